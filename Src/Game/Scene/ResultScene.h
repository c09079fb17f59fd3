#pragma once
// The result scene: the result picture, the number of candies collected in the game that has just
// ended and a blinking prompt; it fades in from black with its own music and, on a left click in
// the game window, fades back to black while the music fades out and hands over to a new title
// scene. Sprites only: no models and no camera of its own.
#include <memory>

#include "System/Core/SceneManager.h"
#include "System/Math/MzMath.h"

class MzTexture;
class MzSoundEffect;
class MzSoundInstance;

class ResultScene : public Scene
{
public:
    MzTexture* blackTex = nullptr;    // borrowed from the texture cache
    MzTexture* resultTex = nullptr;   // borrowed from the texture cache
    MzTexture* clickTex = nullptr;    // borrowed from the texture cache
    Matrix clickMat;
    Matrix countMat;
    float fadeAlpha = 1.0f;
    bool isLeaving = false;
    float fadeInSpeed = 0.01f;
    float fadeOutSpeed = 0.02f;
    float clickAlpha = 1.0f;
    std::shared_ptr<MzSoundEffect> sceneChangeSound;
    std::shared_ptr<MzSoundEffect> bgmSound;
    std::shared_ptr<MzSoundInstance> bgmInstance;
    float bgmVolume = 1.0f;

    ResultScene();
    ~ResultScene() override;
    ResultScene(const ResultScene&) = delete;
    ResultScene& operator=(const ResultScene&) = delete;

    void Update() override;
    void Draw() override;

private:
    void Init();
};
