// The in-game HUD over a real game scene: opening fade and music, the end and quit sequences with
// their frame counts, the gauge, the door arrow, the shake and the second hand; the bar drawn and
// read back from the back buffer.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "Game/CandyManager.h"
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
    // One HUD sprite pass (Draw, then DrawArrow) into a cleared back buffer, saved as name.
    PixelBox DrawHud(const std::string& name, const std::function<bool(const uint8_t* rgba)>& match)
    {
        return DrawnBox(name,
                        [this] {
                            MzSpriteShader& sprite = MzShaderManager::GetInstance().SpriteShader;
                            sprite.Begin(false, true);
                            ui->Draw();
                            ui->DrawArrow();
                            sprite.End();
                        },
                        match);
    }
    // The arrow shown at full alpha toward door 0 straight behind the player: at (0, -320).
    void ShowArrowBehind()
    {
        scene->player->world = Matrix::CreateTranslation(0.0f, 20.0f, 250.0f);
        ui->AlertDoor(0);
        ui->UpdateArrow();
        ui->arrowAlpha = 1.0f;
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
    ASSERT_NE(First(SoundOp::PlayLoop), nullptr);
    EXPECT_EQ(First(SoundOp::PlayLoop)->vol, 1.0f);
}

TEST_F(GameUITest, EndSequenceRunsSixtyThenThreeHundredFramesThenFadesToTheResultRequest)
{
    Open();
    scene->isOver = true;
    int moved = 0, atRest = 0, opaque = 0, fading = 0, result = 0;
    for (int frame = 1; frame <= 400 && !result; ++frame)
    {
        const float yBefore = ui->endPictureMat._42;
        const float fadeBefore = ui->fadeAlpha;
        ui->Update();
        if (!moved && ui->endPictureMat._42 != yBefore)
            moved = frame;
        if (!atRest && ui->endPictureMat._42 == 0.0f)
            atRest = frame;
        if (!opaque && ui->endAlpha == 1.0f)
            opaque = frame;
        if (!fading && ui->fadeAlpha > fadeBefore)
            fading = frame;
        if (scene->goResult)
            result = frame;
    }
    EXPECT_EQ(moved, 61);
    EXPECT_EQ(atRest, 260) << "100 units down at 0.5 a frame";
    EXPECT_NEAR(opaque, 160, 1) << "about 100 steps of 0.01";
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
    scene->isOver = true;   // after a game over the gauge goes on following the house
    scene->house->hp = 300.0f;
    ui->Update();
    EXPECT_EQ(ui->hpRatio, 0.25f);
    scene->isOver = false;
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

TEST_F(GameUITest, EachPictureIsItsFileDrawnAtItsOwnSizeAtItsPlaceWithItsAlpha)
{
    // One HUD picture at a time is replaced by the magenta marker and every other picture left out;
    // its own alpha is 1 and the other alphas 0, so a picture drawn with another's alpha, texture or
    // placement goes missing or moves. The door arrow is placed by its own update (the door straight
    // behind the player: the bottom of its circle).
    using Picture = MzTexture* GameUI::*;
    struct Case { const char* name; Picture picture; const char* file; float x, y; };
    const Case cases[] = {
        {"house_icon", &GameUI::houseIconTex, "Data/Texture/GameScene/houseIcon.png", -590.0f, 310.0f},
        {"gauge_frame", &GameUI::hpGageFrameTex, "Data/Texture/GameScene/HPGageFrame.png", -410.0f, 280.0f},
        {"candy_icon", &GameUI::candyIconTex, "Data/Texture/GameScene/candyIcon.png", 400.0f, 300.0f},
        {"clock", &GameUI::clockTex, "Data/Texture/GameScene/clock.png", 0.0f, 290.0f},
        {"second_hand", &GameUI::secondHandTex, "Data/Texture/GameScene/secondHand.png", 0.0f, 290.0f},
        {"game_over", &GameUI::gameOverTex, "Data/Texture/ResultScene/GameOver.png", 0.0f, 100.0f},
        {"game_clear", &GameUI::gameClearTex, "Data/Texture/ResultScene/GameClear.png", 0.0f, 100.0f},
        {"overlay", &GameUI::blackTex, "Data/Texture/Black.png", 0.0f, 0.0f},
        {"door_arrow", &GameUI::arrowTex, "Data/Texture/GameScene/Arrow.png", 0.0f, -320.0f},
    };
    const Picture all[] = {&GameUI::houseIconTex, &GameUI::hpGageTex,    &GameUI::hpGageFrameTex, &GameUI::candyIconTex,
                           &GameUI::clockTex,     &GameUI::secondHandTex, &GameUI::blackTex,      &GameUI::gameClearTex,
                           &GameUI::gameOverTex,  &GameUI::arrowTex};
    EXPECT_STREQ(ui->hpGageTex->FilePath.c_str(), "Data/Texture/GameScene/HPGage.png");
    MzTexture marker;
    ASSERT_TRUE(MakeMarkerPicture(marker));
    for (const Case& c : cases)
        EXPECT_EQ((ui->*c.picture)->FilePath, c.file) << c.name;
    for (Picture p : all)
        ui->*p = nullptr;

    for (const Case& c : cases)
    {
        const std::string name = c.name;
        ui->*c.picture = &marker;
        ui->fadeAlpha = name == "overlay" ? 1.0f : 0.0f;
        ui->endAlpha = name == "game_over" || name == "game_clear" ? 1.0f : 0.0f;
        scene->isOver = name == "game_over";
        scene->isClear = name == "game_clear";
        ui->arrowShown = false;
        if (name == "door_arrow")
            ShowArrowBehind();
        ExpectMarkerAt(DrawHud("hud_" + name, IsMagenta), c.x, c.y, name);
        ui->*c.picture = nullptr;
    }
}

TEST_F(GameUITest, OverlayCoversEveryPictureButTheArrow)
{
    // Everything drawn and shown, the overlay fully black: only the arrow, drawn after it, shows.
    ShowArrowBehind();
    scene->isOver = true;
    ui->endAlpha = 1.0f;
    ui->fadeAlpha = 1.0f;
    const float w = static_cast<float>(ui->arrowTex->Desc.Width);
    const float h = static_cast<float>(ui->arrowTex->Desc.Height);
    const PixelBox box = DrawHud("hud_under_black", [](const uint8_t* p) { return p[0] || p[1] || p[2]; });
    ASSERT_FALSE(box.Empty()) << "the arrow shows over the overlay";
    // Within the arrow's own rectangle, centred on (640, 680).
    EXPECT_GE(box.left, static_cast<int>(640.0f - w / 2.0f));
    EXPECT_LE(box.right, static_cast<int>(640.0f + w / 2.0f));
    EXPECT_GE(box.top, static_cast<int>(680.0f - h / 2.0f));
    EXPECT_LE(box.bottom, static_cast<int>(680.0f + h / 2.0f));
}

TEST_F(GameUITest, CandyCountStandsRightAlignedUnderTheTopRightCorner)
{
    // Only the count: its right edge at x 600 (pixel 1240), its top at y 328 (pixel 32), one glyph
    // 42 x 70 scaled by 0.8 per digit.
    for (MzTexture** p : {&ui->houseIconTex, &ui->hpGageTex, &ui->hpGageFrameTex, &ui->candyIconTex, &ui->clockTex,
                          &ui->secondHandTex, &ui->blackTex})
        *p = nullptr;
    CandyManager::GetInstance()->collectedCount = 0;
    ExpectOneDigitAt(DrawHud("hud_candy_count", IsNotBlue), 1240, 32, 34, 56, "HUD count");
}

TEST_F(GameUITest, DoorArrowSitsOnItsCircleTowardTheDoorAndBlinks)
{
    // The player, placed relative to the alerted door, faces +z (yaw 0). The doors stand around the
    // house, so a player behind door 2 has the other doors elsewhere.
    struct Case { const char* name; int door; Vector3 fromDoor; float x; float y; };
    const Case cases[] = {
        {"door behind", 0, Vector3(0, 20, 38), 0.0f, -320.0f},
        {"door ahead", 0, Vector3(0, 20, -112), 0.0f, 200.0f},
        {"door to the right", 0, Vector3(-100, 20, 0), 260.0f, -60.0f},
        {"player above the door", 0, Vector3(0, 20, 0), 260.0f, -60.0f},
        {"another door behind", 2, Vector3(0, 20, 38), 0.0f, -320.0f},
    };
    for (const Case& c : cases)
    {
        scene->player->world = Matrix::CreateTranslation(scene->door->leafBClosed[c.door].Translation() + c.fromDoor);
        ui->AlertDoor(c.door);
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
    EXPECT_EQ(ui->hpGageFrameMat._41, -407.0f);
    EXPECT_EQ(ui->hpGageFrameMat._42, 286.0f);
    for (int i = 0; i < 10; ++i)
        ui->Update();
    EXPECT_EQ(ui->shakeX, 0.0f);
    EXPECT_EQ(ui->shakeY, 0.0f);
}

TEST_F(GameUITest, SecondHandTurnsOnceIn7200FramesAndStopsAfterTheEnd)
{
    // A quarter of the game: turned a quarter clockwise about its own pivot, which stays put.
    for (int i = 0; i < 1800; ++i)
        ui->Update();
    const float quarter[4][4] = {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 290, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(ui->secondHandMat.m[r][c], quarter[r][c], 1e-3f) << r << "," << c;
    for (int i = 1800; i < 7200; ++i)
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

TEST_F(GameUITest, EnterDuringTheEndSequenceRaisesTheTitleRequestAloneOrTogetherWithTheResult)
{
    // A game over from the HUD's first frame; Enter taken at the end of frame enterFrame, so the HUD
    // sees the quit from the next one. Either the quit's rise passes 1 first and only the title is
    // asked for, or the closing fade fills the overlay first and the quit step of the same frame
    // raises the title request as well, stopping the music a second time. The game scene then
    // leaves the title pending: asked for last, it replaces the result scene.
    struct Case { const char* name; int enterFrame; int requestFrame; bool result; int stops; };
    const Case cases[] = {
        {"quit fade ends first", 300, 349, false, 1},
        {"closing fade ends first", 313, 361, true, 2},
    };
    for (const Case& c : cases)
    {
        scene = std::make_unique<GameScene>();
        ui = scene->ui;
        scene->isOver = true;
        int frame = 0, stops = 0;
        while (!scene->goResult && !scene->goTitle && frame < 400)
        {
            ++frame;
            calls.clear();
            ui->Update();
            stops = Count(SoundOp::Stop);
            if (frame == c.enterFrame)
                scene->isQuit = true;
        }
        EXPECT_EQ(frame, c.requestFrame) << c.name;
        EXPECT_TRUE(scene->goTitle) << c.name;
        EXPECT_EQ(scene->goResult, c.result) << c.name;
        EXPECT_EQ(stops, c.stops) << c.name;

        scene->Update();
        EXPECT_NE(dynamic_cast<TitleScene*>(Pending()), nullptr) << c.name;
        SceneSwitcher& switcher = SceneManager::GetInstance().switcher;
        switcher.ChangeScene(switcher.nowScene);
    }
}
