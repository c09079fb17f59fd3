// The game scene: building and deleting the world, one frame of play, the clock and the end rules.
#include "Game/GameScene.h"

#include "Game/CandyManager.h"
#include "Game/CollisionGround.h"
#include "Game/CollisionWall.h"
#include "Game/Door.h"
#include "Game/DrawStage.h"
#include "Game/EffectManager.h"
#include "Game/EnemyManager.h"
#include "Game/FogPlanes.h"
#include "Game/GamePlatform.h"
#include "Game/House.h"
#include "Game/Player.h"
#include "Game/Scene/GameUI.h"
#include "Game/Scene/ResultScene.h"
#include "Game/Scene/TitleScene.h"
#include "Game/Sky.h"
#include "System/Assets/CollisionManager.h"
#include "System/Audio/MzAudioManager.h"
#include "System/Audio/SoundManager.h"
#include "System/Core/App.h"
#include "System/Core/MzDirect3D.h"
#include "System/Core/MzSafeRelease.h"
#include "System/Shader/MzShaderManager.h"

GameScene::GameScene()
{
    Init();
}

GameScene::~GameScene()
{
    Release();
    bgmInstance.reset();
    bgmSound.reset();
    clockInstance.reset();
    clockSound.reset();
    gameClearSound.reset();
    gameOverSound.reset();
}

void GameScene::Init()
{
    // Seeded first: the house draws its shake target in its constructor, and a seeded run must
    // reproduce every draw.
    GamePlatform::Srand(GamePlatform::TimeGetTime());

    secondsLeft = timeLimit;
    framesInSecond = 60;
    isClear = false;
    isOver = false;
    isQuit = false;

    CandyManager::GetInstance()->Init();

    if (!collisionGround)
        collisionGround = new CollisionGround();
    if (!collisionWall)
        collisionWall = new CollisionWall();
    if (!house)
        house = new House(this);
    if (!drawStage)
        drawStage = new DrawStage();
    if (!sky)
        sky = new Sky();
    if (!fogPlanes)
        fogPlanes = new FogPlanes();
    if (!door)
        door = new Door();
    if (!player)
        player = new Player(this);
    if (!enemyManager)
        enemyManager = new EnemyManager(this);
    if (!effectManager)
        effectManager = new EffectManager(this);
    if (!ui)
        ui = new GameUI(this);

    MzDirect3D& d3d = MzDirect3D::GetInstance();
    addBlendState = d3d.CreateBlendState(MzBlendMode::Add);
    alphaBlendState = d3d.CreateBlendState(MzBlendMode::Alpha);

    SoundManager* sound = SoundManager::GetInstance();
    gameOverSound = sound->GetSound("Data/Sound/gameOver.wav");
    gameClearSound = sound->GetSound("Data/Sound/gameClear.wav");
    resultSoundPlayed = false;
    clockSound = sound->GetSound("Data/Sound/clockSecond.wav");
    clockInstance = clockSound->CreateInstance(false);
    clockStarted = false;
    bgmSound = sound->GetSound("Data/Sound/gameBGM.wav");
    bgmInstance = bgmSound->CreateInstance(false);
    bgmVolume = 1.0f;

    // Distance fog, uploaded by the next SetCamera; no scene switches it off again.
    MzShaderManager& shaders = MzShaderManager::GetInstance();
    cbCamera& camera = shaders.CameraCB.Work();
    camera.g_DistanceFogEnable = 1;
    camera.g_DistanceFogColor = Vector3(0.0f, 0.0f, 0.0f);
    camera.g_DistanceFogDensity = 0.001f;

    cbLight& light = shaders.LightCB.Work();
    light.g_DL_Dir = Normalize(Vector3(0.0f, 1.0f, 0.0f));
    light.g_DL_Color = Vector3(3.0f, 3.0f, 3.0f);
    light.g_AmbientLight = Vector3(0.3f, 0.3f, 0.3f);
    shaders.LightCB.Write();

    cursorCenter = POINT{640, 360};
    GamePlatform::ClientToScreen(App::GetInstance().window.WndHandle, &cursorCenter);
    GamePlatform::SetCursorPos(cursorCenter.x, cursorCenter.y);
    GamePlatform::ShowCursor(FALSE);
}

void GameScene::Release()
{
    delete player;
    player = nullptr;
    if (enemyManager)
    {
        enemyManager->Release();
        delete enemyManager;
        enemyManager = nullptr;
    }
    if (effectManager)
    {
        effectManager->Release();
        delete effectManager;
        effectManager = nullptr;
    }
    delete collisionGround;
    collisionGround = nullptr;
    delete collisionWall;
    collisionWall = nullptr;
    delete house;
    house = nullptr;
    delete drawStage;
    drawStage = nullptr;
    delete sky;
    sky = nullptr;
    if (fogPlanes)
    {
        fogPlanes->Release();
        delete fogPlanes;
        fogPlanes = nullptr;
    }
    delete door;
    door = nullptr;
    delete ui;
    ui = nullptr;

    MzSafeRelease(addBlendState);
    MzSafeRelease(alphaBlendState);

    SceneManager::GetInstance().keyLatch = true;
    GamePlatform::ShowCursor(TRUE);
}

void GameScene::Update()
{
    SoundManager* sound = SoundManager::GetInstance();

    // Mouse look: 0.25 degrees per pixel away from the centre, which the cursor returns to.
    POINT p{};
    GamePlatform::GetCursorPos(&p);
    yaw += static_cast<float>(p.x - cursorCenter.x) * 0.25f;
    pitch += static_cast<float>(p.y - cursorCenter.y) * 0.25f;
    if (pitch < -30.0f)
        pitch = -30.0f;
    else if (pitch > 50.0f)
        pitch = 50.0f;
    GamePlatform::SetCursorPos(cursorCenter.x, cursorCenter.y);

    if (player && !isClear && !isOver)
        player->Update();
    if (player)
        player->Animation();
    if (enemyManager)
        enemyManager->Update();
    if (effectManager)
        effectManager->Update();
    if (door)
        door->Update();
    CandyManager::GetInstance()->Update();

    if (!isClear)
    {
        if (house)
            house->Update();
        if (house && house->hp <= 0.0f)
        {
            isOver = true;
            if (!resultSoundPlayed)
            {
                resultSoundPlayed = true;
                sound->Play(gameOverSound, 1.0f);
                sound->Stop(clockInstance);
                if (player)
                    sound->Stop(player->GetSoundInstance());
            }
        }
    }

    if (ui)
        ui->Update();

    if (!isClear && !isOver)
    {
        framesInSecond -= 1;
        if (framesInSecond <= 0)
        {
            secondsLeft -= 1;
            framesInSecond = 60;
        }
    }

    if (!isOver && secondsLeft <= 0)
    {
        isClear = true;
        if (!resultSoundPlayed)
        {
            resultSoundPlayed = true;
            sound->Stop(clockInstance);
            if (player)
                sound->Stop(player->GetSoundInstance());
            sound->Play(gameClearSound, 1.0f);
        }
    }

    if (secondsLeft <= 16 && !clockStarted)
    {
        clockStarted = true;
        sound->PlayLoop(clockInstance, 1.0f);
    }

    // The listener follows the camera the previous frame's SetCamera placed.
    {
        const Matrix cameraWorld = MzShaderManager::GetInstance().CameraCB.CpuData.g_mV.Invert();
        AudioKit::AudioListener& listener = MzAudioManager::GetInstance().Listener;
        listener.Position = camPos;
        listener.OrientFront = cameraWorld.Row(2).XYZ();
        listener.OrientTop = cameraWorld.Row(1).XYZ();
    }

    if (goResult)
    {
        sound->FadeOutBGM(bgmInstance, bgmVolume);
        SceneManager::GetInstance().switcher.ChangeScene(new ResultScene());
    }
    if (goTitle)
    {
        sound->FadeOutBGM(bgmInstance, bgmVolume);
        SceneManager::GetInstance().switcher.ChangeScene(new TitleScene());
    }

    SceneManager& scenes = SceneManager::GetInstance();
    if (GamePlatform::GetAsyncKeyState(VK_RETURN) & 0x8000)
    {
        if (!scenes.keyLatch)
        {
            scenes.keyLatch = true;
            isQuit = true;
            sound->Stop(clockInstance);
            sound->FadeOutBGM(bgmInstance, bgmVolume);
        }
    }
    else
    {
        scenes.keyLatch = false;
    }
}

void GameScene::SetCamera()
{
    const Matrix rot = Matrix::CreateRotationX(pitch * kDegToRad) * Matrix::CreateRotationY(yaw * kDegToRad);
    const Vector3 forward = rot.Row(2).XYZ();

    // 3 above the bat along its own up axis; the eye 10 behind that along the view.
    camTarget = Vector3::TransformCoord(Vector3(0.0f, 3.0f, 0.0f), player->world);
    camPos = camTarget + Vector3::TransformNormal(Vector3(0.0f, 0.0f, -10.0f), rot);

    // No wall between the camera and the bat: from the eye toward the target, the farthest wall
    // crossing short of the target is the one nearest to it, and the eye moves onto it.
    const Vector3 toTarget = camTarget - camPos;
    const float length = toTarget.Length();
    float hit = 0.0f;
    if (CollisionManager::GetInstance().RayToMeshFarthest(*collisionWall->wallModel, collisionWall->world, camPos,
                                                          Normalize(toTarget), hit, length) &&
        hit <= length)
    {
        camPos = camTarget - forward * (length - hit);
    }

    camUp = Vector3(0.0f, 2.0f, 0.0f);

    const Matrix view = Matrix::CreateLookAtLH(camPos, camTarget, camUp);
    MzConstantBuffer<cbCamera>& block = MzShaderManager::GetInstance().CameraCB;
    cbCamera& camera = block.Work();
    camera.g_mV = view;
    camera.g_CamPos = view.Invert().Row(3).XYZ();
    // 60 degrees vertical, a fixed 16:9 whatever the back buffer, near 0.01, far 2000.
    camera.g_mP = Matrix::CreatePerspectiveFovLH(0.5235988f * 2.0f, 1.7777778f, 0.01f, 2000.0f);
    block.Write();
}

void GameScene::Draw()
{
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    ID3D11DeviceContext* ctx = d3d.DeviceContext;
    if (!ctx)
        return;
    MzShaderManager& shaders = MzShaderManager::GetInstance();
    MzConstantBuffer<cbObject>& object = shaders.StandardShader.ObjectCB;
    const float blendFactor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Each depth state is made for one pass; the context keeps it while it is bound.
    auto setDepth = [&](bool test, bool write) {
        ID3D11DepthStencilState* state = d3d.CreateDepthStencilState(test, write);
        ctx->OMSetDepthStencilState(state, 0);
        MzSafeRelease(state);
    };

    // 1: the sky, unlit, under the alpha blending and depth state the previous frame left.
    object.Work().g_LightEnable = 0;
    if (sky)
        sky->Draw();

    // 2: the lit models.
    object.Work().g_LightEnable = 1;
    if (drawStage)
        drawStage->Draw();
    if (house)
        house->Draw();
    if (door)
        door->Draw();
    if (player)
        player->Draw();
    if (enemyManager)
        enemyManager->Draw();
    CandyManager::GetInstance()->Draw();

    // 3: glowing effects, added without writing depth.
    ctx->OMSetBlendState(addBlendState, blendFactor, 0xFFFFFFFF);
    setDepth(true, false);
    if (effectManager)
        effectManager->Draw();

    // 4: fog panels and waves, alpha blended with depth writes.
    setDepth(true, true);
    ctx->OMSetBlendState(alphaBlendState, blendFactor, 0xFFFFFFFF);
    if (fogPlanes)
        fogPlanes->Draw();
    if (effectManager)
        effectManager->DrawUltraSound();

    // 5: smoke without depth writes.
    setDepth(true, false);
    if (effectManager)
        effectManager->DrawSmoke();

    // 6-8: the HUD in screen space; Begin saves the depth state set here and End restores it.
    setDepth(true, true);
    shaders.SpriteShader.Begin(false, true);
    if (ui)
        ui->Draw();
    setDepth(false, true);
    ctx->OMSetBlendState(addBlendState, blendFactor, 0xFFFFFFFF);
    if (ui)
        ui->DrawArrow();
    ctx->OMSetBlendState(alphaBlendState, blendFactor, 0xFFFFFFFF);
    setDepth(true, true);
    shaders.SpriteShader.End();
}

std::shared_ptr<MzSoundInstance> GameScene::GetBGM()
{
    return bgmInstance;
}
