// The bat: movement from scripted keys, heading, hover, wall and door push-outs, and the button
// timeline of its charge, click attack and body attack with the sounds it makes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BatSceneFixture.h"
#include "Game/BodyAttackAura.h"
#include "Game/BodyAttackParticle.h"
#include "Game/UltraSoundWave.h"

using BatTest::BatScene;
using BatTest::SoundEvent;

namespace
{
constexpr float kEps = 1e-4f;
}

TEST_F(BatScene, HoldingWAcceleratesToTopSpeedAndLettingGoStopsIt)
{
    platform.Press('W');
    // Speed of frame n while held: 0.05 n up to 0.9 on the 18th frame, then 0.9.
    for (int n = 1; n <= 24; ++n)
    {
        const Vector3 before = player->position;
        Step();
        const Vector3 d = player->position - before;
        const float expected = n < 18 ? 0.05f * n : 0.9f;
        EXPECT_NEAR(d.z, expected, kEps) << "held frame " << n;
        EXPECT_NEAR(d.x, 0.0f, kEps) << "held frame " << n;
    }
    platform.Release('W');
    // After letting go: 0.85, 0.80, ... 0.10, then still from the 17th frame on.
    for (int k = 1; k <= 20; ++k)
    {
        const Vector3 before = player->position;
        Step();
        const float moved = (player->position - before).Length();
        const float expected = k < 17 ? 0.9f - 0.05f * k : 0.0f;
        EXPECT_NEAR(moved, expected, kEps) << "frame " << k << " after release";
    }
    EXPECT_EQ(player->velocity.Length(), 0.0f);
}

TEST_F(BatScene, AFlapTakesTwentyFramesBobbingTheBodyAndSweepingTheWingsOpposite)
{
    // The flap phase: up by 0.1 to 1 in ten frames, back to 0 in ten more.
    const float phase[20] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f,
                             0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f};
    auto yawOf = [](const Matrix& m) { return std::atan2(m._31, m._33) * kRadToDeg; };
    for (int n = 0; n < 20; ++n)
    {
        Step();
        const float t = phase[n];
        EXPECT_NEAR(player->flapT, t, 1e-5f) << n;
        // The body rises from 1 below the bat at phase 0 to the bat itself at phase 1.
        const Vector3 body = player->drawMatrix.Translation() - player->world.Translation();
        EXPECT_NEAR(body.y, t - 1.0f, 1e-5f) << n;
        EXPECT_NEAR(body.x, 0.0f, 1e-5f) << n;
        EXPECT_NEAR(body.z, 0.0f, 1e-5f) << n;
        // The wings sweep between +60 and -60 degrees, the left one from +60, the right one from -60.
        EXPECT_NEAR(yawOf(player->leftWingPose), 60.0f - 120.0f * t, 1e-3f) << n;
        EXPECT_NEAR(yawOf(player->rightWingPose), -60.0f + 120.0f * t, 1e-3f) << n;
        const Matrix left = player->leftWingPose * player->drawMatrix;
        const Matrix right = player->rightWingPose * player->drawMatrix;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                EXPECT_NEAR(player->leftWingMatrix(r, c), left(r, c), 1e-5f) << n;
                EXPECT_NEAR(player->rightWingMatrix(r, c), right(r, c), 1e-5f) << n;
            }
    }
    EXPECT_FALSE(player->flapDown);
}

TEST_F(BatScene, DiagonalKeysAreCappedAlongTheDiagonal)
{
    platform.Press('W');
    platform.Press('D');
    Step();
    const float first = 0.1f * std::sqrt(2.0f) - 0.05f;
    EXPECT_NEAR(player->velocity.Length(), first, kEps);
    EXPECT_NEAR(player->velocity.x, player->velocity.z, kEps);
    for (int n = 0; n < 30; ++n)
        Step();
    EXPECT_NEAR(player->velocity.Length(), 0.9f, kEps);
    EXPECT_NEAR(player->velocity.x, player->velocity.z, kEps);
}

TEST_F(BatScene, KeysFollowTheYawOfThePreviousFrame)
{
    EXPECT_NEAR(player->GetDir().z, 1.0f, kEps);   // before the first Update
    scene->yaw = 90.0f;
    platform.Press('W');
    Vector3 before = player->position;
    Step();
    // The first frame still moves along the old heading (yaw 0: +z)...
    Vector3 d = player->position - before;
    EXPECT_NEAR(d.z, 0.05f, kEps);
    EXPECT_NEAR(d.x, 0.0f, kEps);
    // ...while the bat already faces the new one.
    EXPECT_EQ(player->yaw, 90.0f);
    EXPECT_NEAR(player->world._31, 1.0f, kEps);
    EXPECT_NEAR(player->world._33, 0.0f, kEps);
    EXPECT_NEAR(player->GetDir().x, 1.0f, kEps);
    EXPECT_NEAR(player->GetDir().z, 0.0f, kEps);

    player->velocity = Vector3::Zero;
    before = player->position;
    Step();
    d = player->position - before;
    EXPECT_NEAR(d.x, 0.05f, kEps);
    EXPECT_NEAR(d.z, 0.0f, kEps);
}

TEST_F(BatScene, HoversTwentyAboveTheGroundAndKeepsItsHeightWithoutGround)
{
    EXPECT_EQ(player->position.y, 30.0f);
    Step();
    EXPECT_NEAR(player->position.y, 20.0f, kEps);
    EXPECT_NEAR(player->world._42, 20.0f, kEps);
    EXPECT_NEAR(player->prevPosition.y, 20.0f, kEps);

    player->position.y = 27.0f;
    scene->collisionGround->model = noWall.get();
    Step();
    EXPECT_EQ(player->position.y, 27.0f);
}

TEST_F(BatScene, AFlatWallHoldsTheBatAtItsRadius)
{
    // A wall in the plane z = 70, its hit side toward the bat at z = 60.
    auto wall = BatTest::Triangle(Vector3(-100, -100, 70), Vector3(-100, 300, 70), Vector3(300, -100, 70));
    scene->collisionWall->wallModel = wall.get();
    platform.Press('W');
    float maxZ = 0.0f;
    for (int n = 0; n < 60; ++n)
    {
        Step();
        maxZ = std::max(maxZ, player->position.z);
    }
    EXPECT_NEAR(player->position.z, 67.0f, kEps);
    EXPECT_LE(maxZ, 67.0f + kEps);
    // Standing still touches the wall but makes no test.
    platform.Release('W');
    for (int n = 0; n < 30; ++n)
        Step();
    EXPECT_NEAR(player->position.z, 67.0f, kEps);
    scene->collisionWall->wallModel = noWall.get();
}

TEST_F(BatScene, AWallAlongsideTheWayIsNotTested)
{
    // The plane x = 2, its hit side toward the bat at x = 0: closer than the radius, but the bat flies
    // along +z and the push-out looks only along the way it moves.
    auto wall = BatTest::Triangle(Vector3(2, -100, -100), Vector3(2, 300, -100), Vector3(2, -100, 300));
    scene->collisionWall->wallModel = wall.get();
    platform.Press('W');
    for (int n = 0; n < 20; ++n)
        Step();
    EXPECT_EQ(player->position.x, 0.0f);
    EXPECT_GT(player->position.z, 70.0f);
    scene->collisionWall->wallModel = noWall.get();
}

TEST_F(BatScene, AClosedDoorBlocksTheBatAndABrokenOneLetsItThrough)
{
    scene->door->collisionModel = doorPanel.get();   // placed at door 0: the plane z = 212
    struct Case { bool broken; bool through; };
    for (const Case c : {Case{false, false}, Case{true, true}})
    {
        delete scene->player;
        scene->player = player = new Player(scene.get());
        player->position = player->prevPosition = Vector3(0.0f, 20.0f, 195.0f);
        scene->door->isBroken[0] = c.broken;
        platform.Press('W');
        for (int n = 0; n < 60; ++n)
            Step();
        platform.Release('W');
        if (c.through)
        {
            EXPECT_GT(player->position.z, 212.0f) << "broken";
        }
        else
        {
            EXPECT_NEAR(player->position.z, 209.0f, kEps) << "closed";
        }
    }
    scene->door->isBroken[0] = false;
}

// The button timeline of one press held for `held` frames and released, stepped until idle.
struct Timeline
{
    int auraFrame = 0;                 // frame an aura was created
    std::vector<int> sparkFrames;      // frames a spark was created
    std::vector<int> waveFrames;       // frames a wave was created
    std::vector<int> startedFrames;    // frames after which bodyAttackStarted was set
    std::vector<int> dashFrames;       // frames after which bodyAttack was set
    std::vector<float> dashT;
    Vector3 dashPeak;                  // the body's offset from the bat at dashT 1, in world axes
    bool wingsWithBody = true;         // the wings' draw matrices were the body's on every dash frame
};

class BatButton : public BatScene
{
protected:
    Timeline Run(int held, int after)
    {
        Timeline t;
        for (int f = 1; f <= held + after; ++f)
        {
            if (f <= held)
                platform.Press(VK_LBUTTON);
            else
                platform.Release(VK_LBUTTON);
            const size_t auras = effects->bodyAttackAuras.size();
            const size_t sparks = effects->bodyAttackParticles.size();
            const size_t waves = effects->ultraSoundWaves.size();
            ++BatTest::Frame();
            player->Update();
            if (effects->bodyAttackAuras.size() > auras)
                t.auraFrame = f;
            if (effects->bodyAttackParticles.size() > sparks)
                t.sparkFrames.push_back(f);
            if (effects->ultraSoundWaves.size() > waves)
                t.waveFrames.push_back(f);
            if (player->bodyAttackStarted)
                t.startedFrames.push_back(f);
            if (player->bodyAttack)
            {
                t.dashFrames.push_back(f);
                t.dashT.push_back(player->dashT);
            }
            player->Animation();
            effects->Update();
            if (player->bodyAttack)
            {
                if (player->dashT == 1.0f)
                    t.dashPeak = player->drawMatrix.Translation() - player->world.Translation();
                t.wingsWithBody = t.wingsWithBody && player->leftWingMatrix == player->drawMatrix &&
                                  player->rightWingMatrix == player->drawMatrix;
            }
        }
        // Every sound of the bat plays at full volume.
        for (const SoundEvent& c : BatTest::Calls())
        {
            if (c.kind == SoundEvent::Play || c.kind == SoundEvent::Loop)
            {
                EXPECT_EQ(c.vol, 1.0f) << "frame " << c.frame;
            }
        }
        return t;
    }

    std::vector<int> FramesOf(SoundEvent::Kind kind, const void* what) const
    {
        std::vector<int> out;
        for (const SoundEvent& c : BatTest::Calls())
            if (c.kind == kind && c.what == what)
                out.push_back(c.frame);
        return out;
    }
};

TEST_F(BatButton, OneFrameClickFiresThreeWavesSixFramesApart)
{
    const Timeline t = Run(1, 20);
    EXPECT_EQ(t.auraFrame, 1);
    EXPECT_TRUE(t.sparkFrames.empty());
    EXPECT_EQ(t.waveFrames, (std::vector<int>{2, 8, 14}));
    EXPECT_TRUE(t.startedFrames.empty());
    EXPECT_TRUE(t.dashFrames.empty());
    EXPECT_EQ(FramesOf(SoundEvent::Play, player->ultraSound.get()), std::vector<int>{2});
    EXPECT_TRUE(FramesOf(SoundEvent::Loop, nullptr).empty());   // no charge loop for a short click
    EXPECT_TRUE(FramesOf(SoundEvent::Play, player->chargeFullSound.get()).empty());
    // The glow is gone on the release frame.
    EXPECT_TRUE(effects->bodyAttackAuras.empty());
}

TEST_F(BatButton, SixtyFramesChargeWithLoopAndSparksThenStillFireWaves)
{
    const Timeline t = Run(60, 20);
    EXPECT_EQ(t.auraFrame, 1);
    EXPECT_EQ(t.sparkFrames, (std::vector<int>{16, 22, 28, 34, 40, 46, 52, 58}));
    EXPECT_EQ(FramesOf(SoundEvent::Loop, nullptr), std::vector<int>{11});
    EXPECT_TRUE(FramesOf(SoundEvent::Play, player->chargeFullSound.get()).empty());
    EXPECT_EQ(t.waveFrames, (std::vector<int>{61, 67, 73}));
    EXPECT_EQ(FramesOf(SoundEvent::Play, player->ultraSound.get()), std::vector<int>{61});
    // The loop is stopped on every frame the button is up, from the release on.
    const std::vector<int> stops = FramesOf(SoundEvent::Stop, nullptr);
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.front(), 61);
    EXPECT_TRUE(t.dashFrames.empty());
}

TEST_F(BatButton, SixtyOneFramesGiveTheFullChargeSoundAndAFourteenFrameDash)
{
    const Timeline t = Run(61, 20);
    EXPECT_EQ(FramesOf(SoundEvent::Play, player->chargeFullSound.get()), std::vector<int>{61});
    EXPECT_TRUE(t.waveFrames.empty());
    EXPECT_EQ(t.startedFrames, std::vector<int>{62});
    std::vector<int> dash;
    for (int f = 62; f < 62 + 13; ++f)
        dash.push_back(f);
    // bodyAttack is still set after 13 updates and cleared by the 14th (dashT back below 0).
    EXPECT_EQ(t.dashFrames, dash);
    const std::vector<float> expectedT = {0.3f, 0.6f, 0.9f, 1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f};
    ASSERT_EQ(t.dashT.size(), expectedT.size());
    for (size_t i = 0; i < expectedT.size(); ++i)
        EXPECT_NEAR(t.dashT[i], expectedT[i], 1e-5f) << i;
    EXPECT_EQ(FramesOf(SoundEvent::Play, player->bodyAttackSound.get()), std::vector<int>{62});
    // At the peak the body is 8 ahead of the bat, which faces +z; the wings are held with it.
    EXPECT_NEAR(t.dashPeak.x, 0.0f, kEps);
    EXPECT_NEAR(t.dashPeak.y, 0.0f, kEps);
    EXPECT_NEAR(t.dashPeak.z, 8.0f, kEps);
    EXPECT_TRUE(t.wingsWithBody);
    EXPECT_FALSE(player->bodyAttack);
    EXPECT_EQ(player->dashT, 0.0f);
}

TEST_F(BatButton, ALaterPressContinuesTheSparkCountdown)
{
    Run(12, 20);   // sparks count 4 at release: 5 - 1 (frame 11) - 1 (frame 12) = 3
    EXPECT_EQ(player->particleInterval, 3);
    BatTest::Frame() = 0;
    const Timeline t = Run(20, 20);
    // The countdown starts again with the loop on frame 11 and runs on from 3: a spark on frame 14.
    EXPECT_EQ(t.sparkFrames, (std::vector<int>{14, 20}));
}

TEST_F(BatButton, TheButtonIsIgnoredWhileTheWavesAreFired)
{
    // Released after one frame, then held again at once: ignored until the third wave is out.
    for (int f = 1; f <= 30; ++f)
    {
        if (f == 2)
            platform.Release(VK_LBUTTON);
        else
            platform.Press(VK_LBUTTON);
        ++BatTest::Frame();
        player->Update();
        player->Animation();
        effects->Update();
        if (f >= 2 && f <= 14)
        {
            EXPECT_EQ(player->holdFrames, 0) << f;
        }
        if (f == 15)
        {
            EXPECT_EQ(player->holdFrames, 1);
            EXPECT_EQ(effects->bodyAttackAuras.size(), 1u);
        }
    }
}
