// Title and result scenes stepped frame by frame: the fade-in, the click rules with the shared
// latch and the active window, the leaving sequence and the hand-over to the next scene.
#include <gtest/gtest.h>

#include <windows.h>

#include "Game/GameScene.h"
#include "Game/Scene/FrontEndFixture.h"
#include "Game/Scene/ResultScene.h"
#include "Game/Scene/TitleScene.h"

namespace
{
// The shared blink direction is whatever the last scene left: the prompt's first step ends at
// one of these two values.
bool IsFirstPromptAlpha(float alpha) { return alpha == 0.3f || alpha == 0.02f; }
}  // namespace

TEST_F(FrontEndTest, TitleFadesInIgnoringTheButtonThenStartsMusicAndLeavesToTheGame)
{
    TitleScene title;
    platform.Press(VK_LBUTTON);
    SceneManager::GetInstance().keyLatch = true;   // a press left over from the previous scene
    for (int frame = 1; frame <= 100; ++frame)
    {
        title.Update();
        ASSERT_GT(title.fadeAlpha, 0.0f) << frame;
        ASSERT_EQ(title.titleAlpha, 0.0f) << frame;
        ASSERT_EQ(title.clickAlpha, 0.0f) << frame;
    }
    EXPECT_TRUE(SceneManager::GetInstance().keyLatch) << "the button is not looked at while fading in";
    EXPECT_EQ(Count(SoundOp::FadeInBGM), 0);

    title.Update();   // 101: the overlay is clear, the music starts, the held button is latched
    EXPECT_EQ(title.fadeAlpha, 0.0f);
    EXPECT_EQ(Count(SoundOp::FadeInBGM), 1);
    EXPECT_EQ(title.titleAlpha, 0.01f);
    EXPECT_TRUE(IsFirstPromptAlpha(title.clickAlpha)) << title.clickAlpha;
    EXPECT_FALSE(title.isLeaving);

    // Another window active: neither the button nor the latch is looked at.
    platform.Release(VK_LBUTTON);
    platform.activeWindow = reinterpret_cast<HWND>(0x1234);
    title.Update();
    EXPECT_TRUE(SceneManager::GetInstance().keyLatch);
    platform.activeWindow = nullptr;   // the game window (none in tests) is active again
    title.Update();
    EXPECT_FALSE(SceneManager::GetInstance().keyLatch);

    // The click: one sound, then 34 leaving frames to the game scene.
    platform.Press(VK_LBUTTON);
    calls.clear();
    int requestedAt = 0;
    for (int leaving = 1; leaving <= 40 && !requestedAt; ++leaving)
    {
        title.Update();
        if (leaving == 1)
        {
            EXPECT_TRUE(title.isLeaving);
            EXPECT_FLOAT_EQ(title.fadeAlpha, 0.04f);
            EXPECT_EQ(title.cameraZ, 249.0f);
            EXPECT_FLOAT_EQ(title.bgmVolume, 0.95f);
        }
        if (leaving == 19)
        {
            EXPECT_GT(title.bgmVolume, 0.0f);
        }
        if (leaving == 20)
        {
            EXPECT_EQ(title.bgmVolume, 0.0f);
        }
        if (Pending())
            requestedAt = leaving;
    }
    EXPECT_EQ(requestedAt, 34);
    EXPECT_EQ(title.cameraZ, 216.0f);
    EXPECT_EQ(title.fadeAlpha, 1.0f);
    EXPECT_NE(dynamic_cast<GameScene*>(Pending()), nullptr);
    EXPECT_EQ(Count(SoundOp::Play), 1) << "one click sound";
    EXPECT_EQ(Count(SoundOp::FadeOutBGM), 34);
    EXPECT_TRUE(SceneManager::GetInstance().keyLatch);
}

TEST_F(FrontEndTest, ResultTakesOneLatchedClickAndReturnsToTheTitleOnce)
{
    ResultScene result;
    SceneManager::GetInstance().keyLatch = true;   // set by the game scene when it was deleted
    platform.Press(VK_LBUTTON);
    for (int frame = 1; frame <= 101; ++frame)
        result.Update();
    EXPECT_EQ(result.fadeAlpha, 0.0f);
    EXPECT_EQ(Count(SoundOp::FadeInBGM), 1) << "the music starts on the 101st update";
    EXPECT_FALSE(result.isLeaving) << "a button held from the game must be seen up first";

    platform.Release(VK_LBUTTON);
    result.Update();
    platform.Press(VK_LBUTTON);
    calls.clear();
    int requestedAt = 0;
    for (int leaving = 1; leaving <= 60 && !requestedAt; ++leaving)
    {
        result.Update();
        if (leaving == 20)
        {
            EXPECT_EQ(result.bgmVolume, 0.0f);
        }
        if (Pending())
        {
            requestedAt = leaving;
        }
        else
        {
            EXPECT_LT(result.fadeAlpha, 1.0f);
        }
    }
    EXPECT_EQ(requestedAt, 34) << "the title is asked for once, in the frame the overlay is full";
    EXPECT_NE(dynamic_cast<TitleScene*>(Pending()), nullptr);
    EXPECT_EQ(Count(SoundOp::Play), 1);
}
