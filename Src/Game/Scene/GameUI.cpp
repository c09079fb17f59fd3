// The in-game HUD: construction, per-frame update (opening fade, end and quit sequences, gauge,
// shake, door arrow) and drawing.
#include "Game/Scene/GameUI.h"

#include <algorithm>

#include "Game/CandyManager.h"
#include "Game/Door.h"
#include "Game/GamePlatform.h"
#include "Game/GameScene.h"
#include "Game/House.h"
#include "Game/MatrixHelper.h"
#include "Game/Player.h"
#include "Game/Scene/FrontEnd.h"
#include "System/Assets/MzTexture.h"
#include "System/Assets/TextureManager.h"
#include "System/Audio/SoundManager.h"
#include "System/Core/SceneManager.h"
#include "System/Shader/MzShaderManager.h"

GameUI::GameUI(GameScene* ownerScene) : owner(ownerScene)
{
    TextureManager& textures = TextureManager::GetInstance();
    houseIconTex = textures.GetTexture("Data/Texture/GameScene/houseIcon.png");
    hpGageTex = textures.GetTexture("Data/Texture/GameScene/HPGage.png");
    hpGageFrameTex = textures.GetTexture("Data/Texture/GameScene/HPGageFrame.png");
    candyIconTex = textures.GetTexture("Data/Texture/GameScene/candyIcon.png");
    clockTex = textures.GetTexture("Data/Texture/GameScene/clock.png");
    secondHandTex = textures.GetTexture("Data/Texture/GameScene/secondHand.png");
    arrowTex = textures.GetTexture("Data/Texture/GameScene/Arrow.png");
    blackTex = textures.GetTexture("Data/Texture/Black.png");
    gameClearTex = textures.GetTexture("Data/Texture/ResultScene/GameClear.png");
    gameOverTex = textures.GetTexture("Data/Texture/ResultScene/GameOver.png");

    houseIconMat = Matrix::CreateTranslation(-590.0f, 310.0f, 0.0f);
    hpGageFrameMat = Matrix::CreateTranslation(-410.0f, 280.0f, 0.0f);
    hpGageMat = Matrix::CreateTranslation(-540.0f, 280.0f, 0.0f);
    candyIconMat = Matrix::CreateTranslation(400.0f, 300.0f, 0.0f);
    candyCountMat = Matrix::CreateTranslation(750.0f, 410.0f, 0.0f);
    clockMat = Matrix::CreateTranslation(0.0f, 290.0f, 0.0f);
    secondHandMat = Matrix::CreateTranslation(0.0f, 290.0f, 0.0f);
    secondHandStep = 6.0f / static_cast<float>(owner->timeLimit);
    endPictureMat = Matrix::CreateTranslation(0.0f, 100.0f, 0.0f);
    arrowOffset = Matrix::CreateTranslation(0.0f, -260.0f, 0.0f);
    arrowRot = Matrix::CreateRotationZ(0.0f);
}

void GameUI::Shake()
{
    shakeX = static_cast<float>(GamePlatform::Rand() % 20);
    shakeY = static_cast<float>(GamePlatform::Rand() % 10);
}

void GameUI::Update()
{
    SoundManager* sounds = SoundManager::GetInstance();
    const bool ended = owner->isClear || owner->isOver;

    // Second hand: turned clockwise about its own pivot while the game runs.
    if (!ended)
        secondHandMat = Matrix::CreateRotationZ(-secondHandStep * kDegToRad) * secondHandMat;

    // Opening fade; the music starts once the overlay is clear (PlayLoop leaves a playing voice).
    if (!FadeIn(fadeAlpha, fadeInSpeed))
        sounds->PlayLoop(owner->GetBGM(), 1.0f);

    // End sequence after a clear or a game over: wait, bring in the picture, hold, fade to black.
    if (ended)
    {
        endDelayFrames -= 1;
        if (endDelayFrames < 0)
        {
            endPictureMat._42 -= 0.5f;
            if (endPictureMat._42 < 0.0f)
                endPictureMat._42 = 0.0f;
            endAlpha += 0.01f;
            if (endAlpha > 1.0f)
                endAlpha = 1.0f;
            endHoldFrames -= 1;
            if (endHoldFrames < 0)
            {
                if (CloseFadeStep(fadeAlpha, fadeOutSpeed))
                {
                    owner->goResult = true;
                    sounds->Stop(owner->GetBGM());
                }
            }
        }
    }

    // Quit sequence after Enter: a fixed rise of the overlay, then the music stops and the title
    // is asked for.
    if (owner->isQuit)
    {
        fadeAlpha += 0.04f;
        if (fadeAlpha > 1.0f)
        {
            fadeAlpha = 1.0f;
            sounds->Stop(owner->GetBGM());
            if (CloseFadeStep(fadeAlpha, fadeOutSpeed))
                owner->goTitle = true;
        }
    }

    // Gauge: frozen after a clear, held to 0..1 whatever the house holds.
    if (!owner->isClear && owner->house)
    {
        hpRatio = owner->house->hp / owner->house->maxHp;
        hpRatio = std::min(hpRatio, 1.0f);
        hpRatio = std::max(hpRatio, 0.0f);
    }

    if (arrowShown)
        UpdateArrow();

    LowerToZero(shakeX, 2.0f);
    LowerToZero(shakeY, 1.0f);
    shakeMat = Matrix::CreateTranslation(shakeX, shakeY, 0.0f);
    hpGageMat = shakeMat * Matrix::CreateTranslation(-540.0f, 280.0f, 0.0f);
    hpGageFrameMat = shakeMat * Matrix::CreateTranslation(-410.0f, 280.0f, 0.0f);
}

void GameUI::UpdateArrow()
{
    const Vector3 facing = owner->player->GetDir();
    const Vector3 toPlayer =
        owner->player->world.Translation() - owner->door->leafBClosed[arrowDoor].Translation();
    // AngleBetween clamps the dot product, so a player facing exactly away gives 180, not NaN.
    const float angle = AngleBetween(toPlayer, facing);
    Vector3 n = toPlayer;
    n.Normalize();
    const Vector3 side = facing.Cross(-n);
    const float theta = side.y < 0.0f ? -angle * kDegToRad : angle * kDegToRad;
    arrowRot = Matrix::CreateRotationZ(theta);
    arrowMat = arrowOffset * arrowRot * Matrix::CreateTranslation(0.0f, -60.0f, 0.0f);

    if (!arrowBrighten)
    {
        arrowAlpha -= 0.1f;
        if (arrowAlpha < 0.3f)
            arrowBrighten = true;
    }
    else
    {
        arrowAlpha += 0.1f;
        if (arrowAlpha > 1.0f)
            arrowBrighten = false;
    }

    arrowFrames -= 1;
    if (arrowFrames < 0)
    {
        arrowShown = false;
        arrowMat = Matrix::Identity;
    }
}

void GameUI::Draw()
{
    DrawFrontEndPicture(houseIconTex, houseIconMat, hudAlpha);

    // The bar is cut, not squeezed: quad and source both narrow with the ratio, from the left end.
    MzSpriteShader& sprite = MzShaderManager::GetInstance().SpriteShader;
    sprite.SpriteCB.Work().g_mTransform = hpGageMat;
    if (hpGageTex)
    {
        const int w = static_cast<int>(static_cast<float>(hpGageTex->Desc.Width) * hpRatio);
        const int h = static_cast<int>(hpGageTex->Desc.Height);
        const MzSpriteShader::Rectangle source{0, 0, w, h};
        const Color tint(1.0f, 1.0f, 1.0f, hudAlpha);
        sprite.DrawTex(hpGageTex, 0, 0, w, h, &source, &tint, Vector2(0.0f, 0.5f));
    }

    DrawFrontEndPicture(hpGageFrameTex, hpGageFrameMat, hudAlpha);
    DrawFrontEndPicture(candyIconTex, candyIconMat, hudAlpha);
    TextureManager::GetInstance().DrawNumber(CandyManager::GetInstance()->collectedCount, candyCountMat,
                                             candyCountScale);
    DrawFrontEndPicture(clockTex, clockMat, hudAlpha);
    DrawFrontEndPicture(secondHandTex, secondHandMat, hudAlpha);
    if (owner->isOver)
        DrawFrontEndPicture(gameOverTex, endPictureMat, endAlpha);
    if (owner->isClear)
        DrawFrontEndPicture(gameClearTex, endPictureMat, endAlpha);
    DrawFrontEndPicture(blackTex, Matrix::Identity, fadeAlpha);
}

void GameUI::DrawArrow()
{
    if (!arrowShown)
        return;
    DrawFrontEndPicture(arrowTex, arrowMat, arrowAlpha);
}
