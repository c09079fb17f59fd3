#pragma once
// The scene of the play phase: owns every object of the game world, runs the clock and the rules that
// end a game (game over when the house falls, clear when the 120-second clock runs out), turns the
// camera by mouse look, places the audio listener, draws the frame in a fixed order of passes and hands
// over to the result or the title scene when the HUD asks for it. The objects of the world keep a
// GameScene* owner and read (the HUD also writes goResult and goTitle) the public fields below.
#include <windows.h>
#include <d3d11.h>

#include <memory>

#include "System/Core/SceneManager.h"
#include "System/Math/MzMath.h"

class Player;
class EnemyManager;
class EffectManager;
class Door;
class CollisionGround;
class CollisionWall;
class House;
class DrawStage;
class Sky;
class FogPlanes;
class GameUI;
class MzSoundEffect;
class MzSoundInstance;

class GameScene : public Scene
{
public:
    POINT cursorCenter{};                     // screen point the cursor is returned to every frame
    Player* player = nullptr;                 // owned
    EnemyManager* enemyManager = nullptr;     // owned
    EffectManager* effectManager = nullptr;   // owned
    Door* door = nullptr;                     // owned
    CollisionGround* collisionGround = nullptr;   // owned
    CollisionWall* collisionWall = nullptr;   // owned
    House* house = nullptr;                   // owned
    DrawStage* drawStage = nullptr;           // owned
    Sky* sky = nullptr;                       // owned
    FogPlanes* fogPlanes = nullptr;           // owned
    GameUI* ui = nullptr;                     // owned
    Vector3 camPos{};                         // eye; the audio listener's position
    Vector3 camTarget{};
    Vector3 camUp{};
    float pitch = 0.0f;                       // degrees, kept within [-30, 50]
    float yaw = 0.0f;                         // degrees, unbounded
    int secondsLeft = 0;
    int framesInSecond = 0;
    int timeLimit = 120;                      // seconds in one game
    bool isClear = false;
    bool isOver = false;
    bool isQuit = false;
    bool goResult = false;                    // set by the HUD at the end of its clear or game-over sequence
    bool goTitle = false;                     // set by the HUD at the end of its quit fade
    ID3D11BlendState* addBlendState = nullptr;     // owned reference
    ID3D11BlendState* alphaBlendState = nullptr;   // owned reference
    std::shared_ptr<MzSoundEffect> gameOverSound;
    std::shared_ptr<MzSoundEffect> gameClearSound;
    bool resultSoundPlayed = false;
    std::shared_ptr<MzSoundEffect> clockSound;
    std::shared_ptr<MzSoundInstance> clockInstance;
    bool clockStarted = false;
    std::shared_ptr<MzSoundEffect> bgmSound;
    std::shared_ptr<MzSoundInstance> bgmInstance;  // started and stopped by the HUD through GetBGM
    float bgmVolume = 1.0f;

    // Builds and loads the whole scene (runs Init).
    GameScene();
    ~GameScene() override;

    void Init();
    void Release();

    void Update() override;
    void Draw() override;
    void SetCamera() override;

    std::shared_ptr<MzSoundInstance> GetBGM();

    GameScene(const GameScene&) = delete;
    GameScene& operator=(const GameScene&) = delete;
};
