// HUD stand-in: timing of the opening fade, the end and quit sequences, the arrow countdown and the
// gauge shake; nothing is drawn.
#include "Game/Scene/GameUI.h"

#include "Game/GamePlatform.h"
#include "Game/GameScene.h"
#include "System/Audio/SoundManager.h"
#include "System/Core/SceneManager.h"

GameUI::GameUI(GameScene* ownerScene) : owner(ownerScene)
{
}

void GameUI::Update()
{
    SoundManager* sound = SoundManager::GetInstance();

    // Opening fade; the music starts once the overlay is clear (and keeps being asked while it is).
    if (!FadeIn(fadeAlpha, fadeInSpeed))
        sound->PlayLoop(owner->GetBGM(), 1.0f);

    if (owner->isClear || owner->isOver)
    {
        if (--endDelayFrames < 0 && --endHoldFrames < 0)
        {
            FadeOut(fadeAlpha, fadeOutSpeed);
            if (!FadeOut(fadeAlpha, fadeOutSpeed))
            {
                owner->goResult = true;
                sound->Stop(owner->GetBGM());
            }
        }
    }

    if (owner->isQuit)
    {
        fadeAlpha += 0.04f;
        if (fadeAlpha > 1.0f)
        {
            fadeAlpha = 1.0f;
            sound->Stop(owner->GetBGM());
            FadeOut(fadeAlpha, fadeOutSpeed);
            if (!FadeOut(fadeAlpha, fadeOutSpeed))
                owner->goTitle = true;
        }
    }

    if (arrowShown && --arrowFrames < 0)
        arrowShown = false;

    shakeX -= 2.0f;
    if (shakeX < 0.0f)
        shakeX = 0.0f;
    shakeY -= 1.0f;
    if (shakeY < 0.0f)
        shakeY = 0.0f;
}

void GameUI::Draw()
{
}

void GameUI::DrawArrow()
{
}

void GameUI::Shake()
{
    shakeX = static_cast<float>(GamePlatform::Rand() % 20);
    shakeY = static_cast<float>(GamePlatform::Rand() % 10);
}
