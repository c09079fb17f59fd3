#pragma once
// The title scene: the stage, the house and the sky from a still camera under the scene light;
// it fades in from black, shows the title picture and a blinking click prompt while the title
// music plays, and on a left click in the game window moves the camera towards the house, fades
// the pictures and the music out and the screen to black, then hands over to a new game scene.
#include <memory>

#include "System/Core/SceneManager.h"
#include "System/Math/MzMath.h"

class DrawStage;
class House;
class Sky;
class MzTexture;
class MzSoundEffect;
class MzSoundInstance;

class TitleScene : public Scene
{
public:
    DrawStage* drawStage = nullptr;   // owned
    House* house = nullptr;           // owned, built without a game scene
    Sky* sky = nullptr;               // owned
    MzTexture* blackTex = nullptr;    // borrowed from the texture cache
    MzTexture* titleTex = nullptr;    // borrowed from the texture cache
    MzTexture* clickTex = nullptr;    // borrowed from the texture cache
    Matrix titleMat;
    Matrix clickMat;
    Vector3 camPos;
    Vector3 camTarget;
    Vector3 camUp;
    float titleAlpha = 0.0f;
    float fadeAlpha = 1.0f;
    bool isLeaving = false;
    float cameraZ = 250.0f;
    float clickAlpha = 0.0f;
    bool clickShown = false;
    float fadeInSpeed = 0.01f;
    float fadeOutSpeed = 0.02f;
    std::shared_ptr<MzSoundEffect> sceneChangeSound;
    std::shared_ptr<MzSoundEffect> bgmSound;
    std::shared_ptr<MzSoundInstance> bgmInstance;
    float bgmVolume = 1.0f;

    TitleScene();
    ~TitleScene() override;
    TitleScene(const TitleScene&) = delete;
    TitleScene& operator=(const TitleScene&) = delete;

    void Update() override;
    void Draw() override;
    void SetCamera() override;

private:
    void Init();
};
