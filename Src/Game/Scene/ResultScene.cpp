// The result scene: fade-in, result picture with the candy count and a blinking prompt, the click
// back to the title and the leaving sequence (screen to black, music out).
#include "Game/Scene/ResultScene.h"

#include "Game/CandyManager.h"
#include "Game/Scene/FrontEnd.h"
#include "Game/Scene/TitleScene.h"
#include "System/Assets/TextureManager.h"
#include "System/Audio/SoundManager.h"
#include "System/Shader/MzShaderManager.h"

ResultScene::ResultScene()
{
    Init();
}

ResultScene::~ResultScene()
{
    bgmInstance.reset();
    bgmSound.reset();
    sceneChangeSound.reset();
}

void ResultScene::Init()
{
    TextureManager& textures = TextureManager::GetInstance();
    resultTex = textures.GetTexture("Data/Texture/ResultScene/ResultScene.png");
    clickTex = textures.GetTexture("Data/Texture/ResultScene/ClicktoTitle.png");
    blackTex = textures.GetTexture("Data/Texture/Black.png");

    clickMat = Matrix::CreateTranslation(480.0f, -320.0f, 0.0f);
    countMat = Matrix::CreateTranslation(70.0f, -3.0f, 0.0f);

    fadeAlpha = 1.0f;
    isLeaving = false;
    clickAlpha = 1.0f;

    SoundManager* sounds = SoundManager::GetInstance();
    sceneChangeSound = sounds->GetSound("Data/Sound/sceneChange.wav");
    bgmSound = sounds->GetSound("Data/Sound/resultBGM.wav");
    bgmInstance = bgmSound->CreateInstance(false);
    bgmVolume = 1.0f;

    WriteFrontEndSceneLight();
}

void ResultScene::Update()
{
    SoundManager* sounds = SoundManager::GetInstance();

    // Once the overlay is clear, FadeIn reports false; from then on every frame hands the music
    // and bgmVolume to FadeInBGM. At fadeInSpeed 0.01 per frame the picture takes about 100 frames
    // to clear.
    if (!FadeIn(fadeAlpha, fadeInSpeed))
        sounds->FadeInBGM(bgmInstance, bgmVolume);

    // Clicks count only on a fully clear screen, and the latch is not touched before then. After
    // the first click, the closing fade lifts fadeAlpha above 0, so later clicks neither replay
    // the sound nor restart anything.
    if (fadeAlpha <= 0.0f && TakeFrontEndClick())
    {
        sounds->Play(sceneChangeSound, 1.0f);
        isLeaving = true;
    }

    // Blinks every frame, including while leaving.
    SceneSwitcher::Blink(clickAlpha);

    if (isLeaving)
    {
        // CloseFadeStep raises the overlay twice by 0.02 each frame, so from clear it caps at 1
        // after about 25 frames; the title is requested in that frame, and FadeOutBGM still runs
        // after it.
        if (CloseFadeStep(fadeAlpha, fadeOutSpeed))
            SceneManager::GetInstance().switcher.ChangeScene(new TitleScene());
        sounds->FadeOutBGM(bgmInstance, bgmVolume);
    }
}

void ResultScene::Draw()
{
    MzSpriteShader& sprite = MzShaderManager::GetInstance().SpriteShader;
    sprite.Begin(false, true);
    DrawFrontEndPicture(resultTex, Matrix::Identity, 1.0f);
    DrawFrontEndPicture(clickTex, clickMat, clickAlpha);
    TextureManager::GetInstance().DrawNumber(CandyManager::GetInstance()->collectedCount, countMat, 2.0f);
    // Drawn last so the overlay covers the picture, prompt and count.
    DrawFrontEndPicture(blackTex, Matrix::Identity, fadeAlpha);
    sprite.End();
}
