// Title and result scenes stepped frame by frame: the fade-in, the click rules with the shared
// latch and the active window, the leaving sequence and the hand-over to the next scene.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "Game/CandyManager.h"
#include "Game/DrawStage.h"
#include "Game/GameScene.h"
#include "Game/House.h"
#include "Game/Sky.h"
#include "Game/Scene/FrontEndFixture.h"
#include "Game/Scene/ResultScene.h"
#include "Game/Scene/TitleScene.h"

namespace
{
// The shared blink direction is whatever the last scene left: the prompt's first step ends at
// one of these two values.
bool IsFirstPromptAlpha(float alpha) { return alpha == 0.3f || alpha == 0.02f; }

// The left button during a scene's 100 fade-in frames: held, let go, pressed again. A release or
// a press looked at too early would clear the latch or start the leaving sequence.
bool ButtonDuringFadeIn(int frame) { return frame <= 30 || frame > 60; }
}  // namespace

TEST_F(FrontEndTest, TitleFadesInIgnoringTheButtonThenStartsMusicAndLeavesToTheGame)
{
    TitleScene title;
    SceneManager::GetInstance().keyLatch = true;   // a press left over from the previous scene
    for (int frame = 1; frame <= 100; ++frame)
    {
        platform.keys[VK_LBUTTON] = ButtonDuringFadeIn(frame);
        title.Update();
        ASSERT_GT(title.fadeAlpha, 0.0f) << frame;
        ASSERT_EQ(title.titleAlpha, 0.0f) << frame;
        ASSERT_EQ(title.clickAlpha, 0.0f) << frame;
        ASSERT_TRUE(SceneManager::GetInstance().keyLatch) << "the button is not looked at while fading in; " << frame;
        ASSERT_FALSE(title.isLeaving) << frame;
    }
    EXPECT_EQ(Count(SoundOp::FadeInBGM), 0);
    EXPECT_EQ(Count(SoundOp::Play), 0);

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
            EXPECT_NEAR(title.titleAlpha, 0.02f, 1e-6f) << "0.04 after four rises, then 0.02 down";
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
    EXPECT_EQ(title.titleAlpha, 0.0f) << "the pictures fade out and do not rise again";
    EXPECT_EQ(title.clickAlpha, 0.0f);
    EXPECT_EQ(title.fadeAlpha, 1.0f);
    EXPECT_NE(dynamic_cast<GameScene*>(Pending()), nullptr);
    EXPECT_EQ(Count(SoundOp::Play), 1) << "one click sound";
    ASSERT_NE(First(SoundOp::Play), nullptr);
    EXPECT_EQ(First(SoundOp::Play)->effect, title.sceneChangeSound.get());
    EXPECT_EQ(First(SoundOp::Play)->vol, 1.0f);
    EXPECT_EQ(Count(SoundOp::FadeOutBGM), 34);
    EXPECT_TRUE(SceneManager::GetInstance().keyLatch);
}

TEST_F(FrontEndTest, ResultTakesOneLatchedClickAndReturnsToTheTitleOnce)
{
    ResultScene result;
    SceneManager::GetInstance().keyLatch = true;   // set by the game scene when it was deleted
    for (int frame = 1; frame <= 100; ++frame)
    {
        platform.keys[VK_LBUTTON] = ButtonDuringFadeIn(frame);
        result.Update();
        ASSERT_TRUE(SceneManager::GetInstance().keyLatch) << "the button is not looked at while fading in; " << frame;
        ASSERT_FALSE(result.isLeaving) << frame;
    }
    EXPECT_LT(result.clickAlpha, 1.0f) << "the prompt blinks under the overlay too";
    result.Update();   // 101: the overlay is clear, the button is still held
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
    ASSERT_NE(First(SoundOp::Play), nullptr);
    EXPECT_EQ(First(SoundOp::Play)->effect, result.sceneChangeSound.get());
    EXPECT_EQ(First(SoundOp::Play)->vol, 1.0f);
}

TEST_F(FrontEndTest, TitlePromptRisesWithTheSharedBlinkUntilFullyShown)
{
    // The shared blink direction at entry decides the prompt's first value and how long it takes
    // to show fully: from 0.3 at 0.02 a frame, or from 0.02 at 0.02 a frame.
    struct Case { const char* name; bool rising; float first; int shownAt; };
    const Case cases[] = {{"falling at entry", false, 0.3f, 37}, {"rising at entry", true, 0.02f, 51}};
    for (const Case& c : cases)
    {
        float set = 1.0f;
        SceneSwitcher::Blink(set);   // from 1 the direction ends falling, whatever it was
        if (c.rising)
        {
            set = 0.3f;
            SceneSwitcher::Blink(set);   // falling below 0.3 turns it
        }
        TitleScene title;
        for (int frame = 1; frame <= 100; ++frame)
            title.Update();
        int shownAt = 0;
        for (int frame = 1; frame <= 100 && !shownAt; ++frame)
        {
            title.Update();
            if (frame == 1)
            {
                EXPECT_EQ(title.clickAlpha, c.first) << c.name;
            }
            if (title.clickShown)
                shownAt = frame;
        }
        EXPECT_EQ(shownAt, c.shownAt) << c.name;
        EXPECT_EQ(title.clickAlpha, 1.0f) << c.name;
    }
}

TEST_F(FrontEndTest, ScenesUploadTheirLightAndTheTitleItsStillCamera)
{
    MzShaderManager& shaders = MzShaderManager::GetInstance();
    for (const char* name : {"title", "result"})
    {
        shaders.LightCB.Work() = cbLight();
        std::unique_ptr<Scene> made;
        if (std::string(name) == "title")
            made = std::make_unique<TitleScene>();
        else
            made = std::make_unique<ResultScene>();
        const cbLight& light = shaders.LightCB.CpuData;
        EXPECT_EQ(light.g_DL_Dir, Vector3(0.0f, 1.0f, 0.0f)) << name;
        EXPECT_EQ(light.g_DL_Color, Vector3(3.0f, 3.0f, 3.0f)) << name;
        EXPECT_EQ(light.g_AmbientLight, Vector3(0.3f, 0.3f, 0.3f)) << name;
        EXPECT_FALSE(shaders.LightCB.IsDirty) << name << ": uploaded";
    }

    // The camera stands at (0, 10, cameraZ) looking at (0, 40, 0), with a fixed 16:9 projection;
    // lighting is on again after the title's draw, whatever the sky needed.
    TitleScene title;
    title.cameraZ = 249.0f;
    title.SetCamera();
    const cbCamera& camera = shaders.CameraCB.CpuData;
    const Matrix view =
        Matrix::CreateLookAtLH(Vector3(0.0f, 10.0f, 249.0f), Vector3(0.0f, 40.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    const float projection[4][4] = {
        {0.97427857f, 0, 0, 0}, {0, 1.7320508f, 0, 0}, {0, 0, 1.000005f, 1}, {0, 0, -0.01000005f, 0}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_NEAR(camera.g_mV.m[r][c], view.m[r][c], 1e-5f) << r << "," << c;
            EXPECT_NEAR(camera.g_mP.m[r][c], projection[r][c], 1e-6f) << r << "," << c;
        }
    EXPECT_NEAR(camera.g_CamPos.x, 0.0f, 1e-3f);
    EXPECT_NEAR(camera.g_CamPos.y, 10.0f, 1e-3f);
    EXPECT_NEAR(camera.g_CamPos.z, 249.0f, 1e-3f);
    EXPECT_FALSE(shaders.CameraCB.IsDirty);

    title.Draw();
    EXPECT_EQ(shaders.StandardShader.ObjectCB.CpuData.g_LightEnable, 1);
}

TEST_F(FrontEndTest, TitleAndResultPicturesAreTheirFilesAtTheirPlacesWithTheirAlpha)
{
    // One picture at a time is replaced by the magenta marker, the others left out; its own alpha
    // is 1 and the scene's other alphas 0. The title's stage, house and sky are left out too.
    TitleScene title;
    ResultScene result;
    delete title.drawStage;
    title.drawStage = nullptr;
    delete title.house;
    title.house = nullptr;
    delete title.sky;
    title.sky = nullptr;
    struct Case { const char* name; Scene* scene; MzTexture** picture; float* alpha; const char* file; float x, y; };
    const Case cases[] = {
        {"title_picture", &title, &title.titleTex, &title.titleAlpha, "Data/Texture/Title/Title Ilust.png", 0, 70},
        {"title_prompt", &title, &title.clickTex, &title.clickAlpha, "Data/Texture/Title/ClicktoStart.png", 0, -250},
        {"title_overlay", &title, &title.blackTex, &title.fadeAlpha, "Data/Texture/Black.png", 0, 0},
        {"result_picture", &result, &result.resultTex, nullptr, "Data/Texture/ResultScene/ResultScene.png", 0, 0},
        {"result_prompt", &result, &result.clickTex, &result.clickAlpha, "Data/Texture/ResultScene/ClicktoTitle.png",
         480, -320},
        {"result_overlay", &result, &result.blackTex, &result.fadeAlpha, "Data/Texture/Black.png", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ((*c.picture)->FilePath, c.file) << c.name;
    for (const Case& c : cases)
        *c.picture = nullptr;
    MzTexture marker;
    ASSERT_TRUE(MakeMarkerPicture(marker));
    for (const Case& c : cases)
    {
        title.titleAlpha = title.clickAlpha = title.fadeAlpha = 0.0f;
        result.clickAlpha = result.fadeAlpha = 0.0f;
        if (c.alpha)
            *c.alpha = 1.0f;
        *c.picture = &marker;
        const PixelBox box = DrawnBox(c.name, [&c] { c.scene->Draw(); }, IsMagenta);
        ExpectMarkerAt(box, c.x, c.y, c.name);
        *c.picture = nullptr;
    }

    // The result's candy count alone: right edge at x 140 (pixel 780), top at y -6 (pixel 366), one
    // glyph 42 x 70 scaled by 2.
    CandyManager::GetInstance()->collectedCount = 0;
    ExpectOneDigitAt(DrawnBox("result_candy_count", [&result] { result.Draw(); }, IsNotBlue), 780, 366, 84, 140,
                     "result count");
}

TEST_F(FrontEndTest, BlackOverlayIsDrawnOverEverythingElse)
{
    // Every picture fully shown and the overlay fully black: nothing else shows.
    TitleScene title;
    title.titleAlpha = title.clickAlpha = title.fadeAlpha = 1.0f;
    ResultScene result;
    result.clickAlpha = result.fadeAlpha = 1.0f;
    struct Case { const char* name; Scene* scene; };
    for (const Case& c : {Case{"title_under_black", &title}, Case{"result_under_black", &result}})
    {
        const PixelBox box =
            DrawnBox(c.name, [&c] { c.scene->Draw(); }, [](const uint8_t* p) { return p[0] || p[1] || p[2]; });
        ASSERT_TRUE(box.seen) << c.name << ": no pixel was looked at, so nothing can be said to show or not";
        EXPECT_TRUE(box.Empty()) << c.name << ": something shows at (" << box.left << ", " << box.top << ")";
    }
}
