// The ghost's states: walking in, lunging at the house, being thrown and knocked, walking away and
// disappearing.
#include "GhostWorld.h"

#include "Game/Candy.h"
#include "Game/Door.h"
#include "Game/EnemyState/EnemyAttackState.h"
#include "Game/EnemyState/EnemyBlowAwayState.h"
#include "Game/EnemyState/EnemyBlowState.h"
#include "Game/EnemyState/EnemyDisappearState.h"
#include "Game/EnemyState/EnemyWalkAwayState.h"
#include "Game/EnemyState/EnemyWalkState.h"
#include "Game/House.h"
#include "Game/Scene/GameUI.h"
#include "Game/UltraSoundWave.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using GhostTest::PoseAt;

namespace {

// A ghost facing -z at (0, 25, z): its step of 0.3 lands exactly on z - 0.3, so the distance to
// the house (at height 25) is exactly |z - 0.3|.
Matrix FacingMinusZ(float z)
{
    // The two -1 entries turn the identity matrix 180 degrees about y, so the rows stay a proper
    // rotation and the third row, the facing, is (0, 0, -1). Every other field keeps its identity
    // value.
    Matrix m;
    m._11 = -1.0f;
    m._33 = -1.0f;
    m._41 = 0.0f;
    m._42 = 25.0f;
    m._43 = z;
    return m;
}

// The start z whose step ends exactly at `end`.
float StartFor(float end)
{
    // end + 0.3 can round so that subtracting 0.3 misses end. Stepping z one float at a time down
    // while the result is above end, then up while it is below, leaves the smallest z whose step
    // lands at or above end.
    float z = end + 0.3f;
    while (z - 0.3f > end)
        z = std::nextafter(z, 0.0f);
    while (z - 0.3f < end)
        z = std::nextafter(z, 1000.0f);
    return z;
}

} // namespace

// A step ending 45 from the house starts the attack and one ending at the next float above 45 does
// not, so the test is distance ≤ 45. Alpha 0.97 plus the fade of 0.05 would be 1.02 and is held at
// 1.
TEST_F(GhostWorld, WalkStepsAndStartsTheAttackAtExactly45)
{
    ASSERT_EQ(scene->house->world.Translation(), Vector3(0.0f, 25.0f, 0.0f));
    struct Case { float end; bool attacks; };
    const Case cases[] = {{45.0f, true}, {std::nextafter(45.0f, 100.0f), false}, {44.0f, true}, {100.0f, false}};
    for (const Case& c : cases)
    {
        Enemy* ghost = AddGhost(0, FacingMinusZ(StartFor(c.end)), false);
        ghost->alpha = 0.97f;
        // The state is driven directly, outside the manager, with pointers to the ghost's alpha
        // and pose. A non-null return is the state to switch to, and here the test owns it through
        // unique_ptr.
        EnemyWalkState walk(scene, ghost);
        std::unique_ptr<EnemyState> next(walk.Update(&ghost->alpha, &ghost->world));
        EXPECT_EQ(ghost->world._43, c.end);
        EXPECT_EQ(ghost->alpha, 1.0f);   // never above 1
        EXPECT_EQ(dynamic_cast<EnemyAttackState*>(next.get()) != nullptr, c.attacks) << c.end;
    }
}

// While isJumping is set, the walk returns no state and leaves the pose bit for bit unchanged, but
// alpha still rises by 0.05 from 0.
TEST_F(GhostWorld, AHoppingGhostNeitherWalksNorAttacksButFadesIn)
{
    Enemy* ghost = AddGhost(0, FacingMinusZ(StartFor(45.0f)), false);
    ghost->alpha = 0.0f;
    ghost->isJumping = true;
    const Matrix before = ghost->world;
    EnemyWalkState walk(scene, ghost);
    EXPECT_EQ(walk.Update(&ghost->alpha, &ghost->world), nullptr);
    EXPECT_EQ(ghost->world, before);
    EXPECT_FLOAT_EQ(ghost->alpha, 0.05f);
}

// The attack runs a 130-frame cycle whose lunge peaks on the 17th frame. Over 390 frames that
// gives peaks at 17, 147 and 277, each costing the house exactly 10, so 1200 drops to 1170. Each
// peak plays the attack sound once at volume 1 and shakes the HUD by the scripted amounts.
TEST_F(GhostWorld, LungesEvery130FramesPeakingOnThe17thFor10HitPoints)
{
    StopSpawning();
    Enemy* ghost = AddGhost(0, PoseAt(Vector3(0.0f, 15.0f, 44.0f), 180.0f));
    delete ghost->state;
    ghost->state = new EnemyAttackState(scene, ghost);
    EnemyAttackState* attack = static_cast<EnemyAttackState*>(ghost->state);
    // The HUD's shake draws x, then y: 37 % 20 and 23 % 10.
    int draws = 0;
    platform.randScript = [&] { return draws++ % 2 == 0 ? 37 : 23; };

    std::vector<int> peaks;
    for (int frame = 1; frame <= 130 * 3; ++frame)
    {
        // hp is read before the update, so a change marks the peak frame.
        const float hp = scene->house->hp;
        const Vector3 before = ghost->world.Translation();
        // The shake is set to -1 every frame so only a frame that sets it shows a change; off the
        // peak it must stay -1.
        scene->ui->shakeX = scene->ui->shakeY = -1.0f;
        sounds.clear();
        ASSERT_TRUE(ghost->Update());
        const std::vector<SoundCall> attacks = SoundsOf(SoundOp::Play3D, attack->attackSound.get());
        if (scene->house->hp != hp)
        {
            EXPECT_EQ(hp - scene->house->hp, 10.0f);
            EXPECT_EQ(attack->lungeT, 1.0f);
            peaks.push_back(frame);
            EXPECT_EQ(GhostTest::PlaysOf("Data/Sound/enemyAttack.wav"), 1);
            // Played where the ghost stood before this frame's step of the lunge.
            ASSERT_EQ(attacks.size(), 1u);
            EXPECT_EQ(attacks[0].pos, before);
            EXPECT_EQ(attacks[0].curveScale, 1.0f);
            EXPECT_EQ(attacks[0].vol, 1.0f);
            EXPECT_EQ(scene->ui->shakeX, 17.0f);
            EXPECT_EQ(scene->ui->shakeY, 3.0f);
            // The peak pose: Trans(0, 0, 6) x RotX(15) x the start, so the step of 6 is pitched down
            // with the ghost: 6 cos 15 nearer the house, facing 15 degrees down.
            EXPECT_NEAR(ghost->world._41, 0.0f, 1e-4f);
            // 44 - 6 cos 15° ≈ 44 - 5.796 = 38.204, and the facing row's y is -sin 15° ≈ -0.259.
            EXPECT_NEAR(ghost->world._43, 44.0f - 6.0f * std::cos(15.0f * kDegToRad), 1e-4f);
            EXPECT_NEAR(ghost->world._32, -std::sin(15.0f * kDegToRad), 1e-5f);
            GhostTest::ClearPlays();
        }
        else
        {
            EXPECT_TRUE(attacks.empty()) << frame;
            EXPECT_EQ(scene->ui->shakeX, -1.0f) << frame;
        }
    }
    platform.randScript = nullptr;
    EXPECT_EQ(peaks, (std::vector<int>{17, 147, 277}));
    EXPECT_EQ(scene->house->hp, 1170.0f);
}

// Ten updates put the ghost inside the lunge, before its 17th-frame peak. The wave then stops it,
// and lungeT stays at its value from the hit frame. The 300 updates after that never land the 10
// points, so hp stays at 1200.
TEST_F(GhostWorld, AHitMidLungeFreezesThePoseAndDealsNoMoreDamage)
{
    StopSpawning();
    Enemy* ghost = AddGhost(0, PoseAt(Vector3(0.0f, 15.0f, 44.0f), 180.0f));
    delete ghost->state;
    ghost->state = new EnemyAttackState(scene, ghost);
    EnemyAttackState* attack = static_cast<EnemyAttackState*>(ghost->state);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(ghost->Update());
    ASSERT_GT(attack->lungeT, 0.0f);

    // A wave in mid-lunge (the lunge steps once more in the frame of the hit): the ghost hops, its
    // attack stands frozen until the retreat takes over.
    UltraSoundWave* wave = new UltraSoundWave(scene);
    // The wave sits on the ghost itself, well inside the hit range of 8 pinned by the wave test.
    wave->world = Matrix::CreateTranslation(ghost->world.Translation());
    scene->effectManager->ultraSoundWaves.push_back(wave);
    ASSERT_TRUE(ghost->Update());
    ASSERT_TRUE(ghost->isHit);
    const float lunge = attack->lungeT;
    // The wave is removed after its one hit, so later frames run without it.
    scene->effectManager->Release();
    while (ghost->state == attack)
    {
        EXPECT_EQ(attack->lungeT, lunge);
        ASSERT_TRUE(ghost->Update());
    }
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(ghost->Update());
    EXPECT_EQ(scene->house->hp, 1200.0f);
}

// From the origin, door 1 at +x and door 3 at -x are equally near and door 1 wins; one unit toward
// -x makes door 3 nearer. Targets sit 192 out, shifted sideways by the draw modulo 30 minus 15 (0
// gives -15, 29 gives 14, 15 gives 0). With no door broken the target is the origin and no draw is
// taken.
TEST_F(GhostWorld, WalkAwayHeadsInsideTheNearestBrokenDoorTiesToTheLowerIndex)
{
    struct Case { const char* name; bool broken[4]; Vector3 at; int rand; Vector3 target; };
    const Case cases[] = {
        {"tie_1_and_3", {false, true, false, true}, {0.0f, 15.0f, 0.0f}, 15, {192.0f, 15.0f, 0.0f}},
        {"nearer_3", {false, true, false, true}, {-1.0f, 15.0f, 0.0f}, 15, {-192.0f, 15.0f, 0.0f}},
        {"shift_along_ring", {true, false, false, false}, {0.0f, 15.0f, 50.0f}, 0, {-15.0f, 15.0f, 192.0f}},
        {"shift_14", {true, false, false, false}, {0.0f, 15.0f, 50.0f}, 29, {14.0f, 15.0f, 192.0f}},
        {"none_broken_origin", {false, false, false, false}, {10.0f, 15.0f, 50.0f}, 15, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        for (int k = 0; k < 4; ++k)
            scene->door->isBroken[k] = c.broken[k];
        Enemy* ghost = AddGhost(0, PoseAt(c.at, 0.0f));
        int randCalls = 0;
        // Counting draws checks that exactly one is taken when a door is chosen.
        platform.randScript = [&] { ++randCalls; return c.rand; };
        EnemyWalkAwayState walkAway(scene, ghost, 0.6f);
        platform.randScript = nullptr;
        EXPECT_NEAR(walkAway.target.x, c.target.x, 1e-3f) << c.name;
        EXPECT_NEAR(walkAway.target.y, c.target.y, 1e-3f) << c.name;
        EXPECT_NEAR(walkAway.target.z, c.target.z, 1e-3f) << c.name;
        EXPECT_EQ(randCalls, c.target == Vector3(0.0f, 0.0f, 0.0f) ? 0 : 1) << c.name;
        EXPECT_EQ(walkAway.speed, 0.6f);
    }
}

TEST_F(GhostWorld, WalkAwayTurnsAtMost10DegreesAndArrivesWithoutMoving)
{
    Enemy* ghost = AddGhost(1, PoseAt(Vector3(0.0f, 15.0f, 0.0f), 0.0f), false);
    EnemyWalkAwayState walkAway(scene, ghost, 0.6f);
    walkAway.target = Vector3(100.0f, 15.0f, 0.0f);   // at 90 degrees from the facing

    EXPECT_EQ(walkAway.Update(&ghost->alpha, &ghost->world), nullptr);
    const Vector3 facing(ghost->world._31, ghost->world._32, ghost->world._33);
    EXPECT_NEAR(std::atan2(facing.x, facing.z) * kRadToDeg, 10.0f, 1e-3f);
    EXPECT_NEAR(std::hypot(ghost->world._41, ghost->world._43), 0.6f, 1e-5f);

    // Arrival within 2 (all three axes): the disappear state, no step.
    ghost->world = PoseAt(Vector3(98.5f, 15.0f, 0.5f), 0.0f);
    const Matrix before = ghost->world;
    std::unique_ptr<EnemyState> next(walkAway.Update(&ghost->alpha, &ghost->world));
    EXPECT_NE(dynamic_cast<EnemyDisappearState*>(next.get()), nullptr);
    EXPECT_EQ(ghost->world, before);
}

// The raw difference 175 - (-175) = 350 is wrapped to -10. The ghost turns through 180 to -185,
// which atan2 reads back as 175.
TEST_F(GhostWorld, WalkAwayTurnsTheShorterWayAcrossTheSeam)
{
    // Facing -175 degrees, goal at +175: the turn is -10, through 180.
    Enemy* ghost = AddGhost(1, PoseAt(Vector3(0.0f, 15.0f, 0.0f), -175.0f), false);
    EnemyWalkAwayState walkAway(scene, ghost, 0.6f);
    const float goal = 175.0f * kDegToRad;
    walkAway.target = Vector3(std::sin(goal), 0.0f, std::cos(goal)) * 100.0f + Vector3(0.0f, 15.0f, 0.0f);
    walkAway.Update(&ghost->alpha, &ghost->world);
    const Vector3 facing(ghost->world._31, ghost->world._32, ghost->world._33);
    EXPECT_NEAR(std::atan2(facing.x, facing.z) * kRadToDeg, 175.0f, 1e-3f);
}

// The ghost turns 3° toward the way out and steps 0.3 along its new facing: x by 0.3 sin 3° ≈
// 0.0157 and z by 0.3 cos 3° ≈ 0.2996. Alpha stays 1 at x 100 and drops by 0.01 at x 400, beyond
// radius 300.
TEST_F(GhostWorld, DisappearTurnsAtMost3DegreesStepsAndFadesOnlyBeyond300)
{
    // Facing +z on the +x axis: the way out lies 90 degrees to the right.
    struct Case { float x; float alpha; };
    const Case cases[] = {{100.0f, 1.0f}, {400.0f, 0.99f}};
    for (const Case& c : cases)
    {
        Enemy* ghost = AddGhost(1, PoseAt(Vector3(c.x, 15.0f, 0.0f), 0.0f), false);
        EnemyDisappearState disappear(scene, ghost);
        EXPECT_EQ(disappear.Update(&ghost->alpha, &ghost->world), nullptr);
        EXPECT_NEAR(std::atan2(ghost->world._31, ghost->world._33) * kRadToDeg, 3.0f, 1e-3f) << c.x;
        const float turn = 3.0f * kDegToRad;
        EXPECT_NEAR(ghost->world._41, c.x + 0.3f * std::sin(turn), 1e-4f) << c.x;
        EXPECT_NEAR(ghost->world._43, 0.3f * std::cos(turn), 1e-4f) << c.x;
        EXPECT_FLOAT_EQ(ghost->alpha, c.alpha) << c.x;
    }
}

// With doors 0 and 1 broken and the ghost at (20, 150), door 0's target near (x, 192) is at most
// about 55 away and door 1's (192, 0) about 228. So the ghost walks to door 0, switches to
// disappearing, passes radius 300 and is removed. The single candy is the one from the wave hit.
TEST_F(GhostWorld, AWaveHitGhostWalksOutThroughItsDoorAndIsDeletedInIts101stFrameBeyond300)
{
    StopSpawning();
    scene->door->isBroken[0] = true;
    scene->door->isBroken[1] = true;
    Enemy* ghost = AddGhost(0, PoseAt(Vector3(20.0f, 15.0f, 150.0f), 180.0f), false);
    UltraSoundWave* wave = new UltraSoundWave(scene);
    wave->world = Matrix::CreateTranslation(Vector3(20.0f, 15.0f, 150.0f));
    scene->effectManager->ultraSoundWaves.push_back(wave);

    EnemyManager& manager = *scene->enemyManager;
    manager.Update();
    ASSERT_TRUE(ghost->isHit);
    scene->effectManager->Release();

    bool walkedAway = false;
    Vector3 arrival;
    int beyond = 0;
    int frames = 0;
    // The cap of 5000 updates keeps a ghost that never leaves from hanging the test. An arrival
    // still equal to the zero vector means none has been recorded yet.
    while (!manager.enemies.empty() && frames < 5000)
    {
        manager.Update();
        ++frames;
        if (manager.enemies.empty())
            break;
        if (dynamic_cast<EnemyWalkAwayState*>(ghost->state))
            walkedAway = true;
        if (walkedAway && arrival == Vector3() && dynamic_cast<EnemyDisappearState*>(ghost->state))
            arrival = ghost->world.Translation();
        if (ghost->world.Translation().Length() > 300.0f)
            ++beyond;
    }
    ASSERT_TRUE(manager.enemies.empty()) << "still there after " << frames << " frames";
    EXPECT_TRUE(walkedAway);
    // Just inside door 0 (nearer than door 1), 20 in from the door, shifted along the ring.
    EXPECT_NEAR(arrival.z, 192.0f, 2.5f);
    // The sideways shift ranges from -15 to 14, plus the arrival tolerance of 2, so |x| stays
    // under 17.
    EXPECT_LT(std::fabs(arrival.x), 17.0f);
    EXPECT_EQ(beyond, 100);   // deleted in the 101st update beyond radius 300
    EXPECT_EQ(CandyManager::GetInstance()->candies.size(), 1u);
}

// The player at (40, 140) stands on the -z side of the ghost at (40, 150). The thrown ghost flies
// +z at 2 a frame, facing back toward -z, until it stops between z 200 and radius 212.65. One
// update later it stands upright where it stopped and retreats by walking away at 0.3.
TEST_F(GhostWorld, AThrownGhostStopsAtTheEnemyWallThenSnapsUprightAndRetreats)
{
    StopSpawning();
    scene->player->yaw = 0.0f;
    scene->player->world = Matrix::CreateTranslation(40.0f, 30.0f, 140.0f);
    Enemy* ghost = AddGhost(0, PoseAt(Vector3(40.0f, 15.0f, 150.0f), 180.0f), false);
    ghost->OnBodyAttackHit();
    EXPECT_TRUE(ghost->isFlying);
    EXPECT_EQ(CandyManager::GetInstance()->candies.size(), 1u);   // dropped at the moment of the hit
    ASSERT_TRUE(ghost->Update());   // the thrown state becomes current at the end of this update
    EnemyBlowAwayState* thrown = dynamic_cast<EnemyBlowAwayState*>(ghost->state);
    ASSERT_NE(thrown, nullptr);
    // It faces back along its flight.
    EXPECT_NEAR(ghost->world._33, -1.0f, 1e-5f);

    int frames = 0;
    while (!thrown->stopped && frames < 100)
    {
        const float z = ghost->world._43;
        ASSERT_TRUE(ghost->Update());
        if (!thrown->stopped)   // the stopping frame is pushed back from the wall
        {
            EXPECT_NEAR(ghost->world._43 - z, 2.0f, 1e-3f);
        }
        ++frames;
    }
    ASSERT_TRUE(thrown->stopped);
    const Vector3 stop = ghost->world.Translation();
    EXPECT_LT(std::sqrt(stop.x * stop.x + stop.z * stop.z), 212.65f);
    EXPECT_GT(stop.z, 200.0f);
    EXPECT_TRUE(ghost->isFlying);

    // The next frame: upright at the stop position, flying over, retreat current.
    ASSERT_TRUE(ghost->Update());
    EXPECT_FALSE(ghost->isFlying);
    EXPECT_NEAR(ghost->world._22, 1.0f, 1e-5f);
    EXPECT_NEAR(ghost->world._33, -1.0f, 1e-5f);
    EXPECT_NEAR(ghost->world._41, stop.x, 1e-4f);
    EXPECT_NEAR(ghost->world._43, stop.z, 1e-4f);
    EXPECT_NE(dynamic_cast<EnemyWalkAwayState*>(ghost->state), nullptr);
    EXPECT_EQ(static_cast<EnemyWalkAwayState*>(ghost->state)->speed, 0.3f);
}

// With door 0 closed the throw stops short of z 212. With it broken the ghost flies past 212
// without stopping and counts exactly 100 updates beyond radius 300 before Update reports it done.
TEST_F(GhostWorld, AClosedDoorStopsAThrownGhostAndABrokenOneDoesNot)
{
    StopSpawning();
    for (bool broken : {false, true})
    {
        scene->door->isBroken[0] = broken;
        scene->player->world = Matrix::CreateTranslation(0.0f, 30.0f, 140.0f);
        Enemy* ghost = AddGhost(0, PoseAt(Vector3(0.0f, 15.0f, 150.0f), 180.0f), false);
        ghost->OnBodyAttackHit();
        ASSERT_TRUE(ghost->Update());
        EnemyBlowAwayState* thrown = dynamic_cast<EnemyBlowAwayState*>(ghost->state);
        ASSERT_NE(thrown, nullptr);
        for (int i = 0; i < 60 && !thrown->stopped; ++i)
            ASSERT_TRUE(ghost->Update());
        EXPECT_EQ(thrown->stopped, !broken) << broken;
        if (!broken)
        {
            EXPECT_LT(ghost->world._43, 212.0f);
        }
        else
        {
            EXPECT_GT(ghost->world._43, 212.0f);
            // Flying on unstopped, it fades beyond radius 300 and is done in its 101st frame there.
            int beyond = 0;
            // Update returning false ends the loop, and the guard fails the test if the thrown
            // state is left or stops on the way.
            for (int i = 0; i < 1000; ++i)
            {
                if (ghost->state != thrown || thrown->stopped)
                {
                    ADD_FAILURE() << "stopped after " << i << " frames";
                    break;
                }
                if (!ghost->Update())
                    break;
                if (ghost->world.Translation().Length() > 300.0f)
                    ++beyond;
            }
            EXPECT_EQ(beyond, 100);
        }
        scene->enemyManager->Release();
    }
}

// blowDirection points from the ghost toward the flier at -z, so the knocked ghost faces -z and
// flies +z at 1 a frame for at least 26 frames. No candy appears in flight. By the first waiting
// update the 3 candies passed to the state are down and no more appear. The 61st waiting update
// hands over to the walk-away retreat.
TEST_F(GhostWorld, AKnockedGhostArcsAwayDropsItsCandiesOnceAndRetreatsAfter61Updates)
{
    StopSpawning();
    Enemy* ghost = AddGhost(0, PoseAt(Vector3(0.0f, 15.0f, 100.0f), 180.0f), false);
    ghost->isHit = true;
    ghost->blowDirection = Vector3(0.0f, 0.0f, -4.0f);   // the flier sits toward the centre
    // The constructor already turns the ghost to face the flier, before any update. As a pending
    // state it becomes current at the end of the next update.
    ghost->pendingState = new EnemyBlowState(&ghost->world, scene, ghost, 3);
    EXPECT_NEAR(ghost->world._33, -1.0f, 1e-5f);   // faces the flier
    ASSERT_TRUE(ghost->Update());
    EnemyBlowState* knocked = dynamic_cast<EnemyBlowState*>(ghost->state);
    ASSERT_NE(knocked, nullptr);

    const float z0 = ghost->world._43;
    int flight = 0;
    while (!knocked->landed && flight < 200)
    {
        ASSERT_TRUE(ghost->Update());
        ++flight;
    }
    ASSERT_TRUE(knocked->landed);
    EXPECT_GE(flight, 26);
    EXPECT_NEAR(ghost->world._43 - z0, static_cast<float>(flight), 1e-3f);   // 1 a frame away from the flier
    EXPECT_TRUE(CandyManager::GetInstance()->candies.empty());

    int waits = 0;
    while (ghost->state == knocked && waits < 200)
    {
        ASSERT_TRUE(ghost->Update());
        ++waits;
        EXPECT_EQ(CandyManager::GetInstance()->candies.size(), 3u);
    }
    EXPECT_EQ(waits, 61);
    EXPECT_NE(dynamic_cast<EnemyWalkAwayState*>(ghost->state), nullptr);
}

// With no door broken the target is the origin, so the arrival test never passes and the state
// never changes. Turning at most 10° while stepping 0.6 a frame, the tightest circle the ghost can
// walk has radius 0.6 / 0.1745 ≈ 3.4, under the 10 checked after frame 1000. Its height stays 15.
TEST_F(GhostWorld, ARetreatWithNoBrokenDoorCirclesTheOriginForEver)
{
    StopSpawning();
    Enemy* ghost = AddGhost(0, PoseAt(Vector3(0.0f, 15.0f, 100.0f), 0.0f), false);
    delete ghost->state;
    ghost->state = new EnemyWalkAwayState(scene, ghost, 0.6f);
    EnemyState* const walkAway = ghost->state;
    float farthestLate = 0.0f;
    for (int frame = 1; frame <= 3000; ++frame)
    {
        ASSERT_TRUE(ghost->Update());
        if (frame > 1000)
            farthestLate = std::max(farthestLate, std::hypot(ghost->world._41, ghost->world._43));
    }
    // The origin lies 15 below the hovering ghost: never within 2, so it keeps circling there.
    EXPECT_EQ(ghost->state, walkAway);
    EXPECT_LT(farthestLate, 10.0f);
    EXPECT_FLOAT_EQ(ghost->world._42, 15.0f);
}

TEST_F(GhostWorld, AFacingWhoseLengthDriftedAboveOneStillTurns)
{
    // After many turns a facing's z can round a hair above 1; its yaw is still 0, not a NaN that
    // would leave the ghost walking straight for ever.
    Matrix pose = PoseAt(Vector3(0.0f, 15.0f, 0.0f), 0.0f);
    // nextafter(1, 2) is the smallest float above 1, standing for the drifted z.
    pose._33 = std::nextafter(1.0f, 2.0f);
    Enemy* ghost = AddGhost(1, pose, false);
    EnemyWalkAwayState walkAway(scene, ghost, 0.6f);
    walkAway.target = Vector3(100.0f, 15.0f, 0.0f);
    walkAway.Update(&ghost->alpha, &ghost->world);
    EXPECT_NEAR(std::atan2(ghost->world._31, ghost->world._33) * kRadToDeg, 10.0f, 1e-3f);
}
