// The title scene: fade-in, title and blinking prompt over the still stage, the click that starts
// a game, and the leaving sequence (camera forward, pictures and music out, screen to black).
#include "Game/Scene/TitleScene.h"

#include "Game/GameScene.h"
#include "Game/House.h"
#include "Game/DrawStage.h"
#include "Game/Sky.h"
#include "Game/Scene/FrontEnd.h"
#include "System/Assets/TextureManager.h"
#include "System/Audio/SoundManager.h"
#include "System/Shader/MzShaderManager.h"

TitleScene::TitleScene()
{
    // All setup is in Init, so a constructed scene is ready for Update and Draw.
    Init();
}

TitleScene::~TitleScene()
{
    // Only the stage, house and sky are owned here; textures and sounds belong to their managers
    // and are not deleted.
    delete drawStage;
    drawStage = nullptr;
    delete house;
    house = nullptr;
    delete sky;
    sky = nullptr;
    // The music was faded out and stopped by the leaving sequence; dropping the voice here is all
    // that is left (the members go in reverse order: bgmInstance, bgmSound, sceneChangeSound).
}

void TitleScene::Init()
{
    TextureManager& textures = TextureManager::GetInstance();
    titleTex = textures.GetTexture("Data/Texture/Title/Title Ilust.png");
    clickTex = textures.GetTexture("Data/Texture/Title/ClicktoStart.png");
    blackTex = textures.GetTexture("Data/Texture/Black.png");

    titleMat = Matrix::CreateTranslation(0.0f, 70.0f, 0.0f);
    clickMat = Matrix::CreateTranslation(0.0f, -250.0f, 0.0f);

    titleAlpha = 0.0f;
    // fadeAlpha 1 is the full-screen black drawn last in Draw, so the scene starts hidden behind
    // it.
    fadeAlpha = 1.0f;
    isLeaving = false;
    // The camera's z; while leaving, Update lowers it by 1 a frame, moving the eye towards the
    // target at the origin.
    cameraZ = 250.0f;
    clickAlpha = 0.0f;
    clickShown = false;

    SoundManager* sounds = SoundManager::GetInstance();
    sceneChangeSound = sounds->GetSound("Data/Sound/sceneChange.wav");
    bgmSound = sounds->GetSound("Data/Sound/titleBGM.wav");
    bgmInstance = bgmSound->CreateInstance(false);
    bgmVolume = 1.0f;

    sky = new Sky();
    drawStage = new DrawStage();
    house = new House();

    WriteFrontEndSceneLight();
}

void TitleScene::Update()
{
    SoundManager* sounds = SoundManager::GetInstance();

    if (!FadeIn(fadeAlpha, fadeInSpeed))
        sounds->FadeInBGM(bgmInstance, bgmVolume);

    // The title, the prompt and the click are handled only once the black cover has fully gone.
    if (fadeAlpha <= 0.0f)
    {
        // At 0.01 a frame the title takes 100 frames to go from clear to opaque, then stays at 1.
        titleAlpha += 0.01f;
        if (titleAlpha > 1.0f)
            titleAlpha = 1.0f;
        // clickShown stops the rise after clickAlpha first passes 1; Blink is applied on every
        // frame this block runs.
        if (!clickShown)
        {
            clickAlpha += 0.01f;
            if (clickAlpha > 1.0f)
            {
                clickAlpha = 1.0f;
                clickShown = true;
            }
        }
        // A click sets isLeaving, and only Init sets it back, so the leaving steps below run on
        // every later frame.
        if (TakeFrontEndClick())
        {
            sounds->Play(sceneChangeSound, 1.0f);
            isLeaving = true;
        }
        SceneSwitcher::Blink(clickAlpha);
    }

    if (isLeaving)
    {
        // A newly allocated GameScene is handed to ChangeScene on each frame that CloseFadeStep
        // returns true.
        if (CloseFadeStep(fadeAlpha, fadeOutSpeed))
            SceneManager::GetInstance().switcher.ChangeScene(new GameScene());
        cameraZ -= 1.0f;
        LowerToZero(titleAlpha, 0.02f);
        LowerToZero(clickAlpha, 0.02f);
        sounds->FadeOutBGM(bgmInstance, bgmVolume);
    }
}

void TitleScene::SetCamera()
{
    // At cameraZ 250 the eye is at (0, 10, 250), looking slightly upwards at (0, 40, 0).
    camPos = Vector3(0.0f, 10.0f, cameraZ);
    camTarget = Vector3(0.0f, 40.0f, 0.0f);
    camUp = Vector3(0.0f, 1.0f, 0.0f);

    auto& camera = MzShaderManager::GetInstance().CameraCB;
    const Matrix view = Matrix::CreateLookAtLH(camPos, camTarget, camUp);
    camera.Work().g_mV = view;
    // The translation of the inverse view is the eye position in world space, which is camPos.
    camera.Work().g_CamPos = view.Invert().Translation();
    // Fixed 16:9 projection, not taken from the back buffer: 60 degrees, near 0.01, far 2000.
    camera.Work().g_mP = Matrix::CreatePerspectiveFovLH(60.0f * kDegToRad, 16.0f / 9.0f, 0.01f, 2000.0f);
    camera.Write();
}

void TitleScene::Draw()
{
    MzShaderManager& shaders = MzShaderManager::GetInstance();
    if (drawStage)
        drawStage->Draw();
    if (house)
        house->Draw();
    // Lighting is off only for the sky and is switched back on before the sprites.
    shaders.StandardShader.ObjectCB.Work().g_LightEnable = 0;
    if (sky)
        sky->Draw();
    shaders.StandardShader.ObjectCB.Work().g_LightEnable = 1;

    MzSpriteShader& sprite = shaders.SpriteShader;
    sprite.Begin(false, true);
    // The draw order sets the layering: the prompt, then the title over it, then the full-screen
    // black last so the fade covers everything.
    DrawFrontEndPicture(clickTex, clickMat, clickAlpha);
    DrawFrontEndPicture(titleTex, titleMat, titleAlpha);
    DrawFrontEndPicture(blackTex, Matrix::Identity, fadeAlpha);
    sprite.End();
}
