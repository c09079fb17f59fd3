// The in-game HUD over a real game scene: opening fade and music, the end and quit sequences with
// their frame counts, the gauge, the door arrow, the shake and the second hand; the bar drawn and
// read back from the back buffer.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "Game/Door.h"
#include "Game/GameScene.h"
#include "Game/House.h"
#include "Game/Player.h"
#include "Game/Scene/FrontEndFixture.h"
#include "Game/Scene/GameUI.h"
#include "Game/Scene/TitleScene.h"
#include "System/Assets/MzTexture.h"
#include "System/Core/MzDirect3D.h"

namespace
{
class GameUITest : public FrontEndTest
{
protected:
    std::unique_ptr<GameScene> scene;
    GameUI* ui = nullptr;

    void SetUp() override
    {
        FrontEndTest::SetUp();
        scene = std::make_unique<GameScene>();
        ui = scene->ui;
        ASSERT_NE(ui, nullptr);
        calls.clear();
    }
    void TearDown() override
    {
        scene.reset();
        FrontEndTest::TearDown();
    }
    // Runs the opening fade until the overlay is clear (the 51st update starts the music).
    void Open()
    {
        for (int i = 0; i < 51; ++i)
            ui->Update();
        ASSERT_EQ(ui->fadeAlpha, 0.0f);
        calls.clear();
    }
};
}  // namespace

TEST_F(GameUITest, OpeningFadeStartsTheMusicOnItsFirstClearFrame)
{
    ui->Update();
    EXPECT_FLOAT_EQ(ui->fadeAlpha, 0.98f);
    for (int frame = 2; frame <= 50; ++frame)
        ui->Update();
    EXPECT_EQ(Count(SoundOp::PlayLoop), 0);
    ui->Update();
    EXPECT_EQ(Count(SoundOp::PlayLoop), 1);
}

TEST_F(GameUITest, EndSequenceRunsSixtyThenThreeHundredFramesThenFadesToTheResultRequest)
{
    Open();
    scene->isOver = true;
    int moved = 0, fading = 0, result = 0;
    for (int frame = 1; frame <= 400 && !result; ++frame)
    {
        const float yBefore = ui->endPictureMat._42;
        const float fadeBefore = ui->fadeAlpha;
        ui->Update();
        if (!moved && ui->endPictureMat._42 != yBefore)
            moved = frame;
        if (!fading && ui->fadeAlpha > fadeBefore)
            fading = frame;
        if (scene->goResult)
            result = frame;
    }
    EXPECT_EQ(moved, 61);
    EXPECT_EQ(fading, 361);
    EXPECT_EQ(result, 377);
    EXPECT_EQ(ui->endPictureMat._42, 0.0f);
    EXPECT_EQ(ui->endAlpha, 1.0f);
    EXPECT_EQ(Count(SoundOp::Stop), 1) << "the music is stopped once, with the request";
    EXPECT_FALSE(scene->goTitle);
}

TEST_F(GameUITest, QuitFadesToTheTitleInAboutFiftyFrames)
{
    Open();
    scene->isQuit = true;
    int frames = 0;
    while (!scene->goTitle && frames < 200)
    {
        ui->Update();
        ++frames;
    }
    EXPECT_GE(frames, 49);
    EXPECT_LE(frames, 51);
    EXPECT_EQ(Count(SoundOp::Stop), 1);
    EXPECT_FALSE(scene->goResult);
}

TEST_F(GameUITest, EnterDuringTheOpeningNeverStartsTheMusic)
{
    for (int i = 0; i < 10; ++i)
        ui->Update();
    scene->isQuit = true;
    for (int i = 0; i < 200 && !scene->goTitle; ++i)
        ui->Update();
    EXPECT_TRUE(scene->goTitle);
    EXPECT_EQ(Count(SoundOp::PlayLoop), 0);
}

TEST_F(GameUITest, GaugeFollowsTheHouseWithinZeroToOneAndFreezesAfterAClear)
{
    struct Case { float hp; float ratio; };
    const Case cases[] = {{1200.0f, 1.0f}, {600.0f, 0.5f}, {-50.0f, 0.0f}, {5000.0f, 1.0f}};
    for (const Case& c : cases)
    {
        scene->house->hp = c.hp;
        ui->Update();
        EXPECT_EQ(ui->hpRatio, c.ratio) << c.hp;
    }
    scene->house->hp = 600.0f;
    ui->Update();
    scene->isClear = true;
    scene->house->hp = 100.0f;
    ui->Update();
    EXPECT_EQ(ui->hpRatio, 0.5f);
}

TEST_F(GameUITest, BarIsCutToTheRatioFromItsLeftEnd)
{
    // Only the bar (260 texels wide, left end at screen x 100, centre row y 80) and the clear
    // overlay are drawn.
    ui->houseIconTex = ui->hpGageFrameTex = ui->candyIconTex = ui->clockTex = ui->secondHandTex = nullptr;
    ui->fadeAlpha = 0.0f;
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    ID3D11DeviceContext* ctx = d3d.GetDevContext();
    struct Case { float ratio; int columns; };
    const Case cases[] = {{1.0f, 260}, {0.5f, 130}, {0.999f, 259}, {0.0f, 0}};
    for (const Case& c : cases)
    {
        const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        ctx->ClearRenderTargetView(d3d.BackBuffer->RTView, blue);
        ui->hpRatio = c.ratio;
        MzSpriteShader& sprite = MzShaderManager::GetInstance().SpriteShader;
        sprite.Begin(false, true);
        ui->Draw();
        sprite.End();
        TestD3D::Image image;
        ASSERT_TRUE(TestD3D::ReadBack(*d3d.BackBuffer, image));
        int columns = 0, firstColumn = -1;
        for (UINT x = 0; x < 400; ++x)
        {
            const uint8_t* p = image.Pixel(x, 80);
            if (!(p[0] == 0 && p[1] == 0 && p[2] == 255))
            {
                ++columns;
                if (firstColumn < 0)
                    firstColumn = static_cast<int>(x);
            }
        }
        EXPECT_EQ(columns, c.columns) << "ratio " << c.ratio;
        if (c.columns)
        {
            EXPECT_EQ(firstColumn, 100) << "ratio " << c.ratio;
        }
    }
}

TEST_F(GameUITest, DoorArrowSitsOnItsCircleTowardTheDoorAndBlinks)
{
    // Door 0 stands at (0, 0, 212). The player faces +z (yaw 0).
    struct Case { const char* name; Vector3 player; float x; float y; };
    const Case cases[] = {
        {"door behind", Vector3(0, 20, 250), 0.0f, -320.0f},
        {"door ahead", Vector3(0, 20, 100), 0.0f, 200.0f},
        {"door to the right", Vector3(-100, 20, 212), 260.0f, -60.0f},
        {"player above the door", Vector3(0, 20, 212), 260.0f, -60.0f},
    };
    for (const Case& c : cases)
    {
        scene->player->world = Matrix::CreateTranslation(c.player);
        ui->AlertDoor(0);
        ui->UpdateArrow();
        EXPECT_NEAR(ui->arrowMat._41, c.x, 1e-3f) << c.name;
        EXPECT_NEAR(ui->arrowMat._42, c.y, 1e-3f) << c.name;
        EXPECT_FALSE(std::isnan(ui->arrowMat._11)) << c.name;
    }

    // Blink from an alert: -0.1 first, then up to just above 1, then down to 0.2 and up again.
    ui->AlertDoor(0);
    ui->UpdateArrow();
    EXPECT_FLOAT_EQ(ui->arrowAlpha, -0.1f);
    float low = 10.0f, high = -10.0f;
    for (int i = 0; i < 40; ++i)
    {
        ui->UpdateArrow();
        if (i > 20)
        {
            low = std::min(low, ui->arrowAlpha);
            high = std::max(high, ui->arrowAlpha);
        }
    }
    EXPECT_NEAR(low, 0.2f, 1e-5f);
    EXPECT_NEAR(high, 1.0f, 1e-5f);

    // 300 updates shown, the 301st hides it.
    ui->AlertDoor(2);
    for (int i = 0; i < 300; ++i)
        ui->Update();
    EXPECT_TRUE(ui->arrowShown);
    ui->Update();
    EXPECT_FALSE(ui->arrowShown);
    EXPECT_EQ(std::memcmp(&ui->arrowMat, &Matrix::Identity, sizeof(Matrix)), 0);
}

TEST_F(GameUITest, ShakeTakesTwoRandomNumbersAndDecays)
{
    int draws = 0;
    platform.randScript = [&draws] { return draws++ == 0 ? 45 : 27; };
    ui->Shake();
    EXPECT_EQ(ui->shakeX, 5.0f);
    EXPECT_EQ(ui->shakeY, 7.0f);
    ui->Update();
    EXPECT_EQ(ui->shakeX, 3.0f);
    EXPECT_EQ(ui->shakeY, 6.0f);
    EXPECT_EQ(ui->hpGageMat._41, -537.0f);
    EXPECT_EQ(ui->hpGageMat._42, 286.0f);
    for (int i = 0; i < 10; ++i)
        ui->Update();
    EXPECT_EQ(ui->shakeX, 0.0f);
    EXPECT_EQ(ui->shakeY, 0.0f);
}

TEST_F(GameUITest, SecondHandTurnsOnceIn7200FramesAndStopsAfterTheEnd)
{
    for (int i = 0; i < 7200; ++i)
        ui->Update();
    const Matrix start = Matrix::CreateTranslation(0.0f, 290.0f, 0.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(ui->secondHandMat.m[r][c], start.m[r][c], 1e-3f) << r << "," << c;
    scene->isOver = true;
    const Matrix stopped = ui->secondHandMat;
    ui->Update();
    EXPECT_EQ(std::memcmp(&ui->secondHandMat, &stopped, sizeof(Matrix)), 0);
}

TEST_F(GameUITest, EndAndQuitFinishingInOneFrameLeaveTheTitlePending)
{
    // The end sequence's request and the quit's in the same frame: the title scene, asked for last,
    // is the one that runs next; the switcher deletes the result scene it replaces.
    scene->goResult = true;
    scene->goTitle = true;
    scene->Update();
    EXPECT_NE(dynamic_cast<TitleScene*>(Pending()), nullptr);
}
