// The ghost on its own: where it spawns, what an ultrasound wave does to it, its hop, the retreat
// choice and the reach of the body attack.
#include "GhostWorld.h"

#include "Game/Candy.h"
#include "Game/Door.h"
#include "Game/EnemyState/CreateRetreatState.h"
#include "Game/EnemyState/EnemyDisappearState.h"
#include "Game/EnemyState/EnemyWalkAwayState.h"
#include "Game/EnemyState/EnemyWalkState.h"
#include "Game/MatrixHelper.h"
#include "Game/UltraSoundWave.h"

#include <cmath>
#include <memory>
#include <vector>

using GhostTest::PoseAt;

namespace {

// Registers a wave with the effect manager at the given point with a hit radius of 1; the tests
// clear it again with the effect manager's Release.
UltraSoundWave* AddWave(GameScene* scene, const Vector3& at)
{
    UltraSoundWave* wave = new UltraSoundWave(scene);
    wave->world = Matrix::CreateTranslation(at);
    wave->hitRadius = 1.0f;
    scene->effectManager->ultraSoundWaves.push_back(wave);
    return wave;
}

} // namespace

// Each case gives the door angle, the door, the value every draw returns and the expected offset
// in degrees, which is 5 minus the draw modulo 10 (0 gives 5, 9 gives -4, 14 gives 1, 1005 gives
// 0). The ghost stands 300 out at height 15 on the turned angle. It starts invisible in the walk
// state with its spawn pose saved, and starts its walking loop once at the spawn point.
TEST_F(GhostWorld, SpawnsAtRadius300Height15FacingTheCentreWithinFiveDegrees)
{
    struct Case { int angle; int door; int rand; int offset; };
    const Case cases[] = {
        {180, 0, 0, 5}, {180, 0, 9, -4}, {270, 1, 3, 2}, {0, 2, 14, 1}, {90, 3, 1005, 0},
    };
    for (const Case& c : cases)
    {
        sounds.clear();
        platform.randScript = [&] { return c.rand; };
        Enemy ghost(scene, c.angle, c.door);
        platform.randScript = nullptr;

        const float theta = static_cast<float>(c.angle + c.offset) * kDegToRad;
        const Vector3 pos = ghost.world.Translation();
        EXPECT_NEAR(pos.x, -300.0f * std::sin(theta), 1e-3f) << c.angle << " " << c.rand;
        EXPECT_NEAR(pos.z, -300.0f * std::cos(theta), 1e-3f) << c.angle << " " << c.rand;
        EXPECT_FLOAT_EQ(pos.y, 15.0f);
        EXPECT_NEAR(std::sqrt(pos.x * pos.x + pos.z * pos.z), 300.0f, 1e-3f);
        const Vector3 forward(ghost.world._31, ghost.world._32, ghost.world._33);
        EXPECT_LT(AngleBetween(-pos, forward), 0.01f);
        EXPECT_EQ(ghost.doorIndex, c.door);
        EXPECT_EQ(ghost.spawnPose, ghost.world);
        EXPECT_EQ(ghost.alpha, 0.0f);
        EXPECT_NE(dynamic_cast<EnemyWalkState*>(ghost.state), nullptr);
        EXPECT_EQ(ghost.drawMatrix, Matrix());   // drawn before its first update: identity
        // The walking sound loops in 3D from the spawn point.
        const std::vector<SoundCall> walk = SoundsOf(SoundOp::Play3DIfIdle, ghost.walkLoop.get());
        ASSERT_EQ(walk.size(), 1u);
        EXPECT_EQ(walk[0].pos, pos);
        EXPECT_TRUE(walk[0].loop);
        EXPECT_EQ(walk[0].curveScale, 1.0f);
        EXPECT_EQ(walk[0].vol, 1.0f);
    }
}

// The ghost drops to y 14 and the waves sit at y 14, so the distance is just the x offset. 8
// misses and 7.99 hits, so a hit needs strictly below 8. An out-of-range wave listed first does
// not stop a later one from hitting, and of three waves in range only one acts, so a single candy
// drops.
TEST_F(GhostWorld, AWaveHitsBelowEightOnlyAndTheFirstInRangeActs)
{
    StopSpawning();
    struct Case { const char* name; float waveOffsets[3]; int waves; bool hit; };
    const Case cases[] = {
        {"exactly_8_misses", {8.0f}, 1, false},
        {"just_inside_hits", {7.99f}, 1, true},
        {"far_then_near", {30.0f, 7.0f}, 2, true},
        {"two_in_range_one_candy", {1.0f, 2.0f, 3.0f}, 3, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Enemy* ghost = AddGhost(0, PoseAt(Vector3(0.0f, 15.0f, 100.0f), 180.0f));
        // The hold state leaves the ghost in place; gravity drops it by 1 before the wave test.
        for (int i = 0; i < c.waves; ++i)
            AddWave(scene, Vector3(c.waveOffsets[i], 14.0f, 100.0f));
        const size_t candiesBefore = CandyManager::GetInstance()->candies.size();

        ASSERT_TRUE(ghost->Update());
        EXPECT_EQ(ghost->isHit, c.hit);
        EXPECT_EQ(ghost->isJumping, c.hit);
        EXPECT_EQ(ghost->pendingState != nullptr, c.hit);
        EXPECT_EQ(CandyManager::GetInstance()->candies.size(), candiesBefore + (c.hit ? 1u : 0u));

        // A hit ghost ignores every later wave: no second candy.
        ASSERT_TRUE(ghost->Update());
        EXPECT_EQ(CandyManager::GetInstance()->candies.size(), candiesBefore + (c.hit ? 1u : 0u));

        scene->effectManager->Release();
        scene->enemyManager->Release();
        // Waves, ghosts and candies are cleared so the next case starts alone.
        CandyManager::GetInstance()->Init();
    }
}

// Door 0 is broken, so the retreat taken is a walk-away. The hit drops a candy and plays the drop
// sound. The next update starts the hop 1.4 upward with the jump sound where it began. The hold
// state runs until the ghost lands back at 15, and only then does the pending walk-away become
// current.
TEST_F(GhostWorld, AWaveHitGhostHopsDropsCandyThenTakesItsRetreat)
{
    StopSpawning();
    scene->door->isBroken[0] = true;
    Enemy* ghost = AddGhost(0, PoseAt(Vector3(0.0f, 15.0f, 100.0f), 180.0f));
    AddWave(scene, Vector3(0.0f, 14.0f, 103.0f));

    ASSERT_TRUE(ghost->Update());   // the hit
    ASSERT_TRUE(ghost->isHit);
    ASSERT_EQ(CandyManager::GetInstance()->candies.size(), 1u);
    // Dropped where the ghost was hit: after its fall of 1, before the ground lifts it back.
    EXPECT_EQ(CandyManager::GetInstance()->candies[0]->startWorld.Translation().y, 14.0f);
    EXPECT_EQ(GhostTest::PlaysOf("Data/Sound/itemDrop.wav"), 1);
    scene->effectManager->Release();

    const Vector3 before = ghost->world.Translation();
    ASSERT_TRUE(ghost->Update());
    EXPECT_NEAR(ghost->world._42 - before.y, 1.4f, 1e-5f);   // the first hop step
    EXPECT_EQ(GhostTest::PlaysOf("Data/Sound/enemyJump.wav"), 1);
    // Sounded where the hop starts.
    const std::vector<SoundCall> jump = SoundsOf(SoundOp::Play3D, ghost->jumpSound.get());
    ASSERT_EQ(jump.size(), 1u);
    EXPECT_EQ(jump[0].pos, before);
    EXPECT_EQ(jump[0].curveScale, 1.0f);
    EXPECT_EQ(jump[0].vol, 1.0f);

    // The hold state keeps running until the hop lands; the pending retreat takes over then.
    int updates = 1;
    while (ghost->isJumping && updates < 200)
    {
        EXPECT_NE(dynamic_cast<GhostTest::HoldState*>(ghost->state), nullptr);
        ASSERT_TRUE(ghost->Update());
        ++updates;
    }
    EXPECT_FALSE(ghost->isJumping);
    EXPECT_EQ(ghost->pendingState, nullptr);
    EXPECT_NE(dynamic_cast<EnemyWalkAwayState*>(ghost->state), nullptr);
    EXPECT_EQ(GhostTest::PlaysOf("Data/Sound/enemyJump.wav"), 1);   // once per ghost
    EXPECT_FLOAT_EQ(ghost->world._42, 15.0f);
    // The walking sound, stopped by the hit, still follows the ghost.
    ASSERT_TRUE(ghost->walkLoop);
    EXPECT_EQ(Vector3(ghost->walkLoop->Emitter.Position), ghost->world.Translation());
}

// The ghost is placed at height 0, so its distance from the centre equals z. At 211.9 and 0.5 it
// walks away; at 212 and 250 it disappears, a strict comparison with 212.
TEST_F(GhostWorld, RetreatWalksAwayOnlyWhenTheOwnDoorIsStrictlyFartherOut)
{
    struct Case { float z; bool walksAway; };
    const Case cases[] = {{211.9f, true}, {212.0f, false}, {250.0f, false}, {0.5f, true}};
    for (const Case& c : cases)
    {
        Enemy* ghost = AddGhost(0, PoseAt(Vector3(0.0f, 0.0f, c.z), 180.0f));
        std::unique_ptr<EnemyState> retreat(CreateRetreatState(scene, ghost, ghost->walkAwaySpeed));
        EXPECT_EQ(dynamic_cast<EnemyWalkAwayState*>(retreat.get()) != nullptr, c.walksAway) << c.z;
        EXPECT_EQ(dynamic_cast<EnemyDisappearState*>(retreat.get()) != nullptr, !c.walksAway) << c.z;
    }
}

// A target must be less than 20 away in ground distance and less than 80° off the bat's facing.
// Height is ignored even at 500. The distance is written out only for a target, so -1 survives
// otherwise.
TEST_F(GhostWorld, BodyAttackReachIsUnder20AndUnder80DegreesIgnoringHeight)
{
    scene->player->world = Matrix::CreateTranslation(0.0f, 30.0f, 0.0f);
    const Vector3 dir = scene->player->GetDir();
    const Vector3 side(dir.z, 0.0f, -dir.x);
    struct Case { const char* name; float distance; float degrees; float height; bool target; };
    const Case cases[] = {
        {"straight_ahead", 10.0f, 0.0f, 15.0f, true},
        {"just_inside_reach", 19.9f, 0.0f, 15.0f, true},
        {"at_reach", 20.0f, 0.0f, 15.0f, false},
        {"inside_cone", 19.9f, 79.9f, 15.0f, true},
        {"outside_cone", 10.0f, 80.1f, 15.0f, false},
        {"height_ignored", 10.0f, 0.0f, 500.0f, true},
        {"behind", 5.0f, 180.0f, 15.0f, false},
    };
    for (const Case& c : cases)
    {
        const float a = c.degrees * kDegToRad;
        // The offset turns dir by the case's angle toward side and scales it to the case's
        // distance. The height is then overwritten, so it plays no part in the ground distance.
        Vector3 offset = (dir * std::cos(a) + side * std::sin(a)) * c.distance;
        offset.y = c.height;
        Enemy* ghost = AddGhost(0, PoseAt(offset + Vector3(0.0f, 0.0f, 0.0f), 0.0f));
        float d = -1.0f;
        EXPECT_EQ(ghost->IsBodyAttackTarget(&d), c.target) << c.name;
        if (c.target)
            EXPECT_NEAR(d, c.distance, 1e-4f) << c.name;
        else
            EXPECT_EQ(d, -1.0f) << c.name;
    }
}

// Headings at every seventh degree are tried, with ghosts straight ahead at 1 to 19.4 in steps of
// 2.3 and 15 below the bat.
TEST_F(GhostWorld, AGhostStraightAheadOfTheBatIsATargetWhateverTheHeading)
{
    // Directions whose normalised dot product rounds above 1 would make an unclamped arc cosine NaN
    // and the cone test fail; every heading must find the ghost ahead.
    for (int deg = 0; deg < 360; deg += 7)
    {
        scene->player->yaw = static_cast<float>(deg);
        scene->player->world = Matrix::CreateRotationY(scene->player->yaw * kDegToRad) *
                               Matrix::CreateTranslation(3.0f, 30.0f, -7.0f);
        const Vector3 dir = scene->player->GetDir();
        for (float k = 1.0f; k < 20.0f; k += 2.3f)
        {
            Enemy* ghost = AddGhost(0, PoseAt(Vector3(3.0f, 15.0f, -7.0f) + dir * k, 0.0f));
            float d = 0.0f;
            EXPECT_TRUE(ghost->IsBodyAttackTarget(&d)) << deg << " " << k;
        }
        scene->enemyManager->Release();
    }
}

// At 250 the ghost is beyond 212 and its alpha is reset to 1; at 150 it keeps 0.3.
TEST_F(GhostWorld, ResetAlphaOnlyOutsideTheRing)
{
    Enemy* outside = AddGhost(1, PoseAt(Vector3(250.0f, 15.0f, 0.0f), 0.0f));
    Enemy* inside = AddGhost(1, PoseAt(Vector3(150.0f, 15.0f, 0.0f), 0.0f));
    outside->alpha = 0.3f;
    inside->alpha = 0.3f;
    outside->ResetAlphaIfOutside();
    inside->ResetAlphaIfOutside();
    EXPECT_EQ(outside->alpha, 1.0f);
    EXPECT_EQ(inside->alpha, 0.3f);
}

// The observer records every sound call. Spawning starts the walking loop once, and a wave hit and
// a body attack each stop it once, while a ghost knocked by a flier's touch keeps it playing.
// thrown and knocked stand 3 apart, inside the knock range of 6 from the chain test, and
// CheckChainHit takes list indices.
TEST_F(GhostWorld, TheWalkingLoopStopsOnAWaveOrABodyAttackButNotOnAChainKnock)
{
    StopSpawning();
    std::vector<SoundCall> calls;
    SoundManager::GetInstance()->callObserver = [&](const SoundCall& c) { calls.push_back(c); };
    auto stopsOf = [&](const Enemy* e) {
        int n = 0;
        for (const SoundCall& c : calls)
            n += (c.op == SoundOp::Stop && c.inst == e->walkLoop.get()) ? 1 : 0;
        return n;
    };

    Enemy* waved = AddGhost(0, PoseAt(Vector3(0.0f, 15.0f, 100.0f), 180.0f));
    Enemy* thrown = AddGhost(0, PoseAt(Vector3(60.0f, 15.0f, 100.0f), 180.0f));
    Enemy* knocked = AddGhost(0, PoseAt(Vector3(63.0f, 15.0f, 100.0f), 180.0f));
    ASSERT_TRUE(waved->walkLoop);
    int starts = 0;
    for (const SoundCall& c : calls)
        starts += (c.op == SoundOp::Play3DIfIdle && c.inst == waved->walkLoop.get()) ? 1 : 0;
    EXPECT_EQ(starts, 1);

    AddWave(scene, Vector3(0.0f, 14.0f, 100.0f));
    ASSERT_TRUE(waved->Update());
    thrown->OnBodyAttackHit();
    scene->enemyManager->CheckChainHit(1, 2);   // the flying ghost touches the third
    ASSERT_TRUE(knocked->isHit);
    EXPECT_EQ(stopsOf(waved), 1);
    EXPECT_EQ(stopsOf(thrown), 1);
    EXPECT_EQ(stopsOf(knocked), 0);
    SoundManager::GetInstance()->callObserver = nullptr;
}
