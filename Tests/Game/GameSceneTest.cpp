// The game scene's frame rules, frame-stepped with scripted input, time and randomness: the clock,
// clear and game over with their sounds, Enter, mouse look, seeding, and the hand-over to the result
// scene.
#include "GameSceneFixture.h"

#include "Game/EnemyManager.h"
#include "Game/House.h"
#include "Game/Player.h"
#include "Game/Scene/GameUI.h"
#include "Game/Scene/ResultScene.h"
#include "Game/Scene/TitleScene.h"
#include "System/Audio/MzSoundInstance.h"

TEST_F(GameSceneFixture, ClockRunsOutAtFrame7200WithTheTickLoopingFrom6240)
{
    GameScene& s = NewScene();
    ASSERT_NE(s.enemyManager, nullptr);
    s.enemyManager->spawnChance = 0;
    ASSERT_NE(s.clockInstance, nullptr);

    int clockStartFrame = 0;
    while (frame < 7200)
    {
        Step();
        if (s.clockStarted && !clockStartFrame)
            clockStartFrame = frame;
        if (frame == 7199)
        {
            EXPECT_FALSE(s.isClear);
            EXPECT_EQ(s.secondsLeft, 1);
        }
    }
    EXPECT_TRUE(s.isClear);
    EXPECT_FALSE(s.isOver);
    EXPECT_EQ(s.secondsLeft, 0);
    EXPECT_EQ(clockStartFrame, 6240);
    EXPECT_EQ(Count(SoundOp::PlayLoop, s.clockInstance.get()), 1);
    EXPECT_EQ(FirstFrame(SoundOp::PlayLoop, s.clockInstance.get()), 6240);

    // One clear sound, after the clock and the charge voices were stopped in the same frame.
    EXPECT_EQ(Count(SoundOp::Play, s.gameClearSound.get()), 1);
    EXPECT_EQ(FirstFrame(SoundOp::Play, s.gameClearSound.get()), 7200);
    EXPECT_EQ(Count(SoundOp::Play, s.gameOverSound.get()), 0);
    // (The bat's own update also stops its idle charge voice each frame before this.)
    std::vector<SoundCall> last;
    for (const RecordedSoundCall& r : calls)
        if (r.frame == 7200 && (!last.empty() || (r.call.op == SoundOp::Stop && r.call.inst == s.clockInstance.get())))
            last.push_back(r.call);
    ASSERT_GE(last.size(), 3u);
    EXPECT_EQ(last[1].op, SoundOp::Stop);
    EXPECT_EQ(last[1].inst, s.player->GetSoundInstance().get());
    EXPECT_EQ(last[2].op, SoundOp::Play);
    EXPECT_EQ(last[2].effect, s.gameClearSound.get());
    // Both at full volume.
    for (const RecordedSoundCall& r : calls)
    {
        if ((r.call.op == SoundOp::Play && r.call.effect == s.gameClearSound.get()) ||
            (r.call.op == SoundOp::PlayLoop && r.call.inst == s.clockInstance.get()))
        {
            EXPECT_EQ(r.call.vol, 1.0f);
        }
    }

    // The clock stands and no second clear sound comes.
    for (int i = 0; i < 120; ++i)
        Step();
    EXPECT_EQ(s.secondsLeft, 0);
    EXPECT_EQ(Count(SoundOp::Play, s.gameClearSound.get()), 1);
    EXPECT_FALSE(s.isOver);
}

TEST_F(GameSceneFixture, HouseFallingInTheLastFrameIsAGameOverNotAClear)
{
    GameScene& s = NewScene();
    s.enemyManager->spawnChance = 0;
    while (frame < 7199)
        Step();
    ASSERT_FALSE(s.isClear);
    s.house->hp = 0.0f;   // falls in the frame in which the clock would run out
    Step();
    EXPECT_EQ(frame, 7200);
    EXPECT_TRUE(s.isOver);
    EXPECT_FALSE(s.isClear);
    EXPECT_EQ(s.secondsLeft, 1);   // the clock froze before it ran out
    EXPECT_EQ(Count(SoundOp::Play, s.gameOverSound.get()), 1);
    EXPECT_EQ(Count(SoundOp::Play, s.gameClearSound.get()), 0);
    EXPECT_EQ(Count(SoundOp::Stop, s.clockInstance.get()), 1);
    // In the frame of the end: the game-over sound at full volume, then the clock and the charge
    // voices stopped.
    std::vector<SoundCall> end;
    for (const RecordedSoundCall& r : calls)
        if (r.frame == 7200 && (!end.empty() || (r.call.op == SoundOp::Play && r.call.effect == s.gameOverSound.get())))
            end.push_back(r.call);
    ASSERT_GE(end.size(), 3u);
    EXPECT_EQ(end[0].vol, 1.0f);
    EXPECT_EQ(end[1].op, SoundOp::Stop);
    EXPECT_EQ(end[1].inst, s.clockInstance.get());
    EXPECT_EQ(end[2].op, SoundOp::Stop);
    EXPECT_EQ(end[2].inst, s.player->GetSoundInstance().get());
    for (int i = 0; i < 30; ++i)
        Step();
    EXPECT_FALSE(s.isClear);
    EXPECT_EQ(Count(SoundOp::Play, s.gameOverSound.get()), 1);
}

TEST_F(GameSceneFixture, GameOverWithTimeLeftNeverStartsTheClockTick)
{
    GameScene& s = NewScene();
    s.house->hp = -5.0f;
    Step();
    EXPECT_TRUE(s.isOver);
    EXPECT_EQ(s.house->hp, 0.0f);
    for (int i = 0; i < 200; ++i)
        Step();
    EXPECT_FALSE(s.clockStarted);
    EXPECT_EQ(Count(SoundOp::PlayLoop, s.clockInstance.get()), 0);
}

TEST_F(GameSceneFixture, AfterTheEndTheBatStopsTakingInputButKeepsFlapping)
{
    for (const bool over : {true, false})
    {
        GameScene& s = NewScene();
        s.enemyManager->spawnChance = 0;
        if (over)
            s.house->hp = 0.0f;
        else
            s.secondsLeft = 0;
        Step();
        ASSERT_TRUE(over ? s.isOver : s.isClear);
        const Vector3 at = s.player->position;
        const float flap = s.player->flapT;
        platform->Press('W');
        for (int i = 0; i < 5; ++i)
            Step();
        platform->Release('W');
        EXPECT_EQ(s.player->position, at) << (over ? "over" : "clear");
        EXPECT_NE(s.player->flapT, flap) << (over ? "over" : "clear");
    }
}

TEST_F(GameSceneFixture, ResultSceneIsAskedFor377FramesAfterTheEnd)
{
    GameScene& s = NewScene();
    for (int i = 0; i < 60; ++i)   // past the opening fade
        Step();
    s.house->hp = 0.0f;
    Step();
    const int endFrame = frame;
    ASSERT_TRUE(s.isOver);
    while (!s.goResult && frame < endFrame + 1000)
        Step();
    EXPECT_EQ(frame - endFrame + 1, 377);
    // The same frame fades the music and hands over to the result scene.
    EXPECT_EQ(FirstFrame(SoundOp::FadeOutBGM, s.bgmInstance.get()), frame);
    SceneSwitcher& sw = SceneManager::GetInstance().switcher;
    EXPECT_NE(sw.nextScene, sw.nowScene);
    EXPECT_NE(dynamic_cast<ResultScene*>(sw.nextScene), nullptr);
    EXPECT_FALSE(s.goTitle);
}

TEST_F(GameSceneFixture, HoldingEnterQuitsOnceAndANewPressRepeats)
{
    GameScene& s = NewScene();
    const void* clock = s.clockInstance.get();
    const void* bgm = s.bgmInstance.get();
    for (int i = 0; i < 60; ++i)   // past the opening fade, so the quit fade takes its full time
        Step();
    platform->Press(VK_RETURN);
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_TRUE(s.isQuit);
    EXPECT_TRUE(SceneManager::GetInstance().keyLatch);
    EXPECT_EQ(Count(SoundOp::Stop, clock), 1);
    EXPECT_EQ(Count(SoundOp::FadeOutBGM, bgm), 1);
    EXPECT_EQ(FirstFrame(SoundOp::Stop, clock), 61);

    platform->Release(VK_RETURN);
    Step();
    EXPECT_FALSE(SceneManager::GetInstance().keyLatch);
    EXPECT_EQ(Count(SoundOp::Stop, clock), 1);

    platform->Press(VK_RETURN);
    Step();
    Step();
    EXPECT_EQ(Count(SoundOp::Stop, clock), 2);
    EXPECT_EQ(Count(SoundOp::FadeOutBGM, bgm), 2);
    EXPECT_TRUE(s.isQuit);
}

TEST_F(GameSceneFixture, QuitFadeAsksForTheTitleScene)
{
    GameScene& s = NewScene();
    for (int i = 0; i < 60; ++i)
        Step();
    platform->Press(VK_RETURN);
    Step();
    platform->Release(VK_RETURN);
    const int quitFrame = frame;
    while (!s.goTitle && frame < quitFrame + 200)
        Step();
    // The HUD sees the quit from the next frame and raises its overlay by 0.02 net a frame.
    EXPECT_NEAR(frame - quitFrame, 50, 1);
    EXPECT_FALSE(s.goResult);
    EXPECT_NE(dynamic_cast<TitleScene*>(SceneManager::GetInstance().switcher.nextScene), nullptr);
}

TEST_F(GameSceneFixture, MouseLookTurnsByAQuarterDegreePerPixelAndClampsThePitch)
{
    struct Case { const char* name; int dx, dy; float yaw, pitch; };
    const Case cases[] = {
        {"right 4", 4, 0, 1.0f, 0.0f},
        {"left 6", -6, 0, -1.5f, 0.0f},
        {"down 8", 0, 8, 0.0f, 2.0f},
        {"up 40", 0, -40, 0.0f, -10.0f},
        {"far down", 0, 1000, 0.0f, 50.0f},
        {"far up", 0, -1000, 0.0f, -30.0f},
        {"yaw unbounded", 4000, 0, 1000.0f, 0.0f},
    };
    platform->clientOrigin = POINT{3, 22};
    GameScene& s = NewScene();
    EXPECT_EQ(s.cursorCenter.x, 643);
    EXPECT_EQ(s.cursorCenter.y, 382);
    EXPECT_EQ(platform->cursorShowCount, -1);
    for (const Case& c : cases)
    {
        s.yaw = 0.0f;
        s.pitch = 0.0f;
        platform->MoveMouse(c.dx, c.dy);
        Step();
        EXPECT_EQ(s.yaw, c.yaw) << c.name;
        EXPECT_EQ(s.pitch, c.pitch) << c.name;
        EXPECT_EQ(platform->cursor.x, 643) << c.name;
        EXPECT_EQ(platform->cursor.y, 382) << c.name;
    }
    // Steps add up until the bound.
    s.pitch = 0.0f;
    for (int i = 0; i < 30; ++i)
    {
        platform->MoveMouse(0, 8);
        Step();
    }
    EXPECT_EQ(s.pitch, 50.0f);
    scene.reset();
    EXPECT_EQ(platform->cursorShowCount, 0);
    EXPECT_TRUE(SceneManager::GetInstance().keyLatch);
}

TEST_F(GameSceneFixture, SeedComesFirstSoASeededGameIsReproducible)
{
    int srandBeforeFirstRand = -1;
    platform->randScript = [&] {
        if (srandBeforeFirstRand < 0)
            srandBeforeFirstRand = platform->srandCalls;
        return std::rand();
    };
    platform->time = 123456;
    NewScene();
    EXPECT_EQ(srandBeforeFirstRand, 1);
    EXPECT_EQ(platform->lastSeed, 123456u);
    const Matrix firstShake = scene->house->shakeTo;

    NewScene();
    EXPECT_EQ(scene->house->shakeTo, firstShake);
}
