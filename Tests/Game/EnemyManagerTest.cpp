// The enemy manager: door 0's countdown, the spawn table, the aim of the body attack, chain hits
// and separation.
#include "GhostWorld.h"

#include "Game/Door.h"
#include "Game/EnemyState/EnemyBlowAwayState.h"
#include "Game/EnemyState/EnemyBlowState.h"
#include "Game/Scene/GameUI.h"

#include <algorithm>
#include <cmath>
#include <vector>

using GhostTest::PoseAt;

// Three hundred updates leave door 0 closed and the HUD arrow hidden. The 301st update breaks it,
// points the arrow at door 0 for 300 frames and leaves the countdown at 0. A countdown that is off
// by one shows up as a door opened one update early or late.
TEST_F(GhostWorld, Door0OpensOnThe301stUpdateAndAlertsTheHud)
{
    StopSpawning();
    for (int frame = 1; frame <= 300; ++frame)
        scene->enemyManager->Update();
    EXPECT_FALSE(scene->door->isBroken[0]);
    EXPECT_FALSE(scene->ui->arrowShown);
    scene->enemyManager->Update();
    EXPECT_TRUE(scene->door->isBroken[0]);
    EXPECT_TRUE(scene->ui->arrowShown);
    EXPECT_EQ(scene->ui->arrowDoor, 0);
    EXPECT_EQ(scene->ui->arrowFrames, 300);
    EXPECT_EQ(scene->enemyManager->door0Countdown, 0);
}

// Every case forces each roll to 0, so each door whose candy threshold is met spawns in that one
// update. Doors join in the order 0, 1, 3, 2 at 0, 20, 60 and 100 candies: 59 still gives {0, 1}
// and 60 adds door 3. The first ghost through doors 1 to 3 breaks that door.
TEST_F(GhostWorld, SpawnRollsFollowTheCandyNeedsAndOpenDoorsWithTheirFirstGhost)
{
    struct Case { int collected; std::vector<int> doors; };
    const Case cases[] = {
        {0, {0}}, {19, {0}}, {20, {0, 1}}, {59, {0, 1}}, {60, {0, 1, 3}}, {99, {0, 1, 3}}, {100, {0, 1, 3, 2}},
        {250, {0, 1, 3, 2}},
    };
    for (const Case& c : cases)
    {
        // Doors and the arrow are reset for each case, so each case's broken flags and arrow come
        // from its own update only.
        for (bool& broken : scene->door->isBroken)
            broken = false;
        scene->ui->arrowShown = false;
        CandyManager::GetInstance()->collectedCount = c.collected;
        // Every roll succeeds (0 < 10 in 1000); the ghosts' own draws take the same value.
        platform.randScript = [] { return 0; };
        scene->enemyManager->Update();
        platform.randScript = nullptr;

        std::vector<int> doors;
        for (Enemy* e : scene->enemyManager->enemies)
            doors.push_back(e->doorIndex);
        EXPECT_EQ(doors, c.doors) << c.collected;
        // Doors 1 to 3 must be broken exactly when a ghost came through them in this update.
        for (int door : {1, 2, 3})
        {
            const bool spawned = std::find(doors.begin(), doors.end(), door) != doors.end();
            EXPECT_EQ(scene->door->isBroken[door], spawned) << c.collected << " door " << door;
        }
        EXPECT_FALSE(scene->door->isBroken[0]);   // door 0 opens only by its countdown
        // With several spawns the arrow ends on the last door in roll order. At 100 candies that
        // is door 2, because door 2 rolls after door 3.
        if (c.doors.size() > 1)
        {
            EXPECT_TRUE(scene->ui->arrowShown);
            EXPECT_EQ(scene->ui->arrowDoor, c.doors.back());
        }
        // Release empties the ghost list, so the next case counts its spawns from zero.
        scene->enemyManager->Release();
    }

    // Each successful roll builds its ghost, which draws its spawn offset, before the next door
    // rolls: roll 5 (door 0 spawns), offset 7, roll 1005 (door 1), offset 2, roll 999 (door 3 does
    // not), roll 9 (door 2), offset 0.
    CandyManager::GetInstance()->collectedCount = 100;
    // The expected angles are the door's angle plus 5 minus the offset draw modulo 10. A draw of 7
    // gives -2, so door 0 at 180 stands at 178; 2 gives +3 on door 1's 270; 0 gives +5 on door 2's
    // 0. Roll 1005 succeeds because only its remainder modulo 1000, which is 5, is compared.
    const std::vector<int> script = {5, 7, 1005, 2, 999, 9, 0};
    size_t next = 0;
    // Once the script runs out every draw is 999, which fails any roll. The count check below
    // catches a roll or offset that was never drawn, while a wrong draw order would misplace the
    // ghosts checked after it.
    platform.randScript = [&] { return next < script.size() ? script[next++] : 999; };
    scene->enemyManager->Update();
    platform.randScript = nullptr;
    EXPECT_EQ(next, script.size());
    struct Spawn { int door; float degrees; };
    const Spawn want[] = {{0, 178.0f}, {1, 273.0f}, {2, 5.0f}};
    // Only three ghosts: door 3's roll of 999 failed.
    ASSERT_EQ(scene->enemyManager->enemies.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        const Enemy* e = scene->enemyManager->enemies[i];
        EXPECT_EQ(e->doorIndex, want[i].door) << i;
        // Trans(0, 15, -300) x RotY(theta) stands at (-300 sin theta, 15, -300 cos theta).
        const float theta = want[i].degrees * kDegToRad;
        EXPECT_NEAR(e->world._41, -300.0f * std::sin(theta), 1e-3f) << i;
        EXPECT_NEAR(e->world._43, -300.0f * std::cos(theta), 1e-3f) << i;
    }
    scene->enemyManager->Release();
    CandyManager::GetInstance()->collectedCount = 0;
}

// Draws of 9 and 1009 spawn while 10 and 1010 do not, so the draw modulo 1000 must be strictly
// below 10.
TEST_F(GhostWorld, ARollSucceedsBelowTheSpawnChanceOnly)
{
    for (int value : {9, 10, 1009, 1010})
    {
        platform.randScript = [value] { return value; };
        scene->enemyManager->Update();
        platform.randScript = nullptr;
        EXPECT_EQ(scene->enemyManager->enemies.size(), value % 1000 < 10 ? 1u : 0u) << value;
        scene->enemyManager->Release();
    }
}

// Each case places ghosts around the bat and fires one body attack. The nearest ghost in reach and
// in the cone is thrown, and the earlier one in the list wins a tie. A nearer ghost behind the bat
// is passed over. Any throw costs one hit sound at volume 1 and one candy, however many ghosts are
// in reach.
TEST_F(GhostWorld, TheBodyAttackThrowsTheNearestGhostInReachTheEarlierOnATie)
{
    StopSpawning();
    // The bat stands just inside door 0: the ghosts ahead of it are outside the ring (beyond 212),
    // still fading in.
    scene->player->yaw = 0.0f;
    scene->player->world = Matrix::CreateTranslation(0.0f, 30.0f, 205.0f);
    const Vector3 bat = scene->player->world.Translation();
    const Vector3 dir = scene->player->GetDir();
    // side is dir turned a right angle in the ground plane, so an offset's x moves sideways and
    // its z along the facing. Three units to either side at 10 ahead puts both tie ghosts
    // sqrt(109) ≈ 10.44 away.
    const Vector3 side(dir.z, 0.0f, -dir.x);
    // outside: the thrown ghost is beyond its door and turns fully opaque at once.
    struct Case { const char* name; std::vector<Vector3> offsets; int thrown; bool outside; };
    const Case cases[] = {
        {"nearer_second", {{0.0f, 0.0f, 15.0f}, {0.0f, 0.0f, 10.0f}}, 1, true},
        {"nearer_first", {{0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 15.0f}}, 0, true},
        {"tie_takes_earlier", {{3.0f, 0.0f, 10.0f}, {-3.0f, 0.0f, 10.0f}}, 0, true},
        {"nearest_out_of_cone", {{0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 18.0f}}, 1, true},
        {"inside_the_ring", {{0.0f, 0.0f, 5.0f}}, 0, false},
        {"no_target", {{0.0f, 0.0f, 25.0f}, {0.0f, 0.0f, -10.0f}}, -1, false},
    };
    for (const Case& c : cases)
    {
        std::vector<Enemy*> ghosts;
        for (const Vector3& o : c.offsets)
        {
            const Vector3 at = bat + side * o.x + dir * o.z;
            ghosts.push_back(AddGhost(0, PoseAt(Vector3(at.x, 15.0f, at.z), 180.0f)));
            // Alpha 0.4 marks a ghost still fading in. A thrown ghost beyond the ring is expected
            // to jump to 1, and every other ghost keeps 0.4.
            ghosts.back()->alpha = 0.4f;
        }
        GhostTest::ClearPlays();
        sounds.clear();
        // The flag is raised for this one update only, so the attack is tested on exactly one
        // frame.
        scene->player->bodyAttackStarted = true;
        scene->enemyManager->Update();
        scene->player->bodyAttackStarted = false;
        for (size_t i = 0; i < ghosts.size(); ++i)
        {
            const bool thrown = static_cast<int>(i) == c.thrown;
            EXPECT_EQ(ghosts[i]->isFlying, thrown) << c.name << " " << i;
            EXPECT_EQ(dynamic_cast<EnemyBlowAwayState*>(ghosts[i]->pendingState) != nullptr, thrown) << c.name;
            EXPECT_EQ(ghosts[i]->alpha, thrown && c.outside ? 1.0f : 0.4f) << c.name << " " << i;
        }
        EXPECT_EQ(GhostTest::PlaysOf("Data/Sound/bodyAttackHit.wav"), c.thrown >= 0 ? 1 : 0) << c.name;
        const std::vector<SoundCall> hits = SoundsOf(SoundOp::Play, scene->enemyManager->bodyAttackHitSound.get());
        ASSERT_EQ(hits.size(), c.thrown >= 0 ? 1u : 0u) << c.name;
        if (!hits.empty())
        {
            EXPECT_EQ(hits[0].vol, 1.0f) << c.name;
        }
        EXPECT_EQ(CandyManager::GetInstance()->candies.size(), c.thrown >= 0 ? 1u : 0u) << c.name;
        scene->enemyManager->Release();
        // The hit sound is fetched again and the candy manager reset, so the next case counts its
        // sound calls and candies from zero.
        scene->enemyManager->bodyAttackHitSound = SoundManager::GetInstance()->GetSound("Data/Sound/bodyAttackHit.wav");
        CandyManager::GetInstance()->Init();
    }
}

// Two knocks take the flier's chain count to 3, and each knocked ghost's candy count is the count
// after its own knock: 2 for first, 3 for second, so ghosts are visited in list order. first is
// 5.9 from the flier and second sqrt(17) ≈ 4.12, both below 6, while apart at exactly 6 is left
// alone.
TEST_F(GhostWorld, AThrownGhostKnocksTheGhostsItTouchesCountingTheChain)
{
    StopSpawning();
    Enemy* flier = AddGhost(0, PoseAt(Vector3(0.0f, 15.0f, 100.0f), 180.0f));
    Enemy* first = AddGhost(0, PoseAt(Vector3(5.9f, 15.0f, 100.0f), 180.0f));
    Enemy* apart = AddGhost(0, PoseAt(Vector3(0.0f, 15.0f, 94.0f), 180.0f));   // exactly 6 away
    Enemy* second = AddGhost(0, PoseAt(Vector3(-4.0f, 15.0f, 101.0f), 180.0f));
    flier->isHit = true;
    flier->isFlying = true;

    scene->enemyManager->Update();
    EXPECT_EQ(flier->chainCount, 3);
    ASSERT_TRUE(first->isHit);
    ASSERT_TRUE(second->isHit);
    EXPECT_FALSE(apart->isHit);
    auto* firstBlow = dynamic_cast<EnemyBlowState*>(first->pendingState);
    auto* secondBlow = dynamic_cast<EnemyBlowState*>(second->pendingState);
    ASSERT_NE(firstBlow, nullptr);
    ASSERT_NE(secondBlow, nullptr);
    EXPECT_EQ(firstBlow->candyCount, 2);
    EXPECT_EQ(secondBlow->candyCount, 3);
    // Each knocked ghost is told where the flier stands from it.
    EXPECT_NEAR(first->blowDirection.x, -5.9f, 1e-4f);
    EXPECT_NEAR(first->blowDirection.z, 0.0f, 1e-4f);
    // From second at (-4, 101), the flier at (0, 100) lies at (4, -1).
    EXPECT_NEAR(second->blowDirection.x, 4.0f, 1e-4f);
    EXPECT_NEAR(second->blowDirection.z, -1.0f, 1e-4f);
    // Exactly 6 apart in the ground plane: neither knocked nor pushed.
    EXPECT_EQ(apart->world._41, 0.0f);
    EXPECT_EQ(apart->world._43, 94.0f);

    // A ghost knocked once is not knocked again.
    scene->enemyManager->Update();
    // The count stays 3 because first and second already carry isHit.
    EXPECT_EQ(flier->chainCount, 3);
}

// a at 0 and b at 2 are 2 apart, 4 short of 6, so each moves 2 outward along x, to -2 and 4, and
// heights stay at 15. Ghosts at one ground position have no direction to part along and stay put.
// PushApart takes indices into the enemy list, in AddGhost order.
TEST_F(GhostWorld, OverlappingGhostsArePushedExactlySixApartInTheGroundPlane)
{
    StopSpawning();
    Enemy* a = AddGhost(0, PoseAt(Vector3(0.0f, 15.0f, 100.0f), 180.0f));
    Enemy* b = AddGhost(0, PoseAt(Vector3(2.0f, 15.0f, 100.0f), 180.0f));
    Enemy* same1 = AddGhost(1, PoseAt(Vector3(120.0f, 15.0f, 0.0f), 270.0f));
    Enemy* same2 = AddGhost(1, PoseAt(Vector3(120.0f, 15.0f, 0.0f), 270.0f));
    scene->enemyManager->PushApart(0, 1);
    EXPECT_FLOAT_EQ(a->world._41, -2.0f);
    EXPECT_FLOAT_EQ(b->world._41, 4.0f);
    EXPECT_FLOAT_EQ(b->world._41 - a->world._41, 6.0f);
    EXPECT_EQ(a->world._42, 15.0f);
    scene->enemyManager->PushApart(2, 3);   // same ground position: not pushed apart
    EXPECT_EQ(same1->world.Translation(), same2->world.Translation());
}

// Two neighbouring ghosts set to alpha -1 must both be gone after one update. If the loop stepped
// past the element following each erase, stays would miss its update. bobAngle goes from 30 to 33,
// a step of 3. The draw offset of 0.5 is sin 30°, taken before the step; using the 33 after the
// step would give about 0.545.
TEST_F(GhostWorld, AGhostDeletedInTheUpdateDoesNotMakeTheNextOneSkipped)
{
    StopSpawning();
    Enemy* gone1 = AddGhost(0, PoseAt(Vector3(0.0f, 15.0f, 100.0f), 180.0f));
    Enemy* gone2 = AddGhost(0, PoseAt(Vector3(50.0f, 15.0f, 100.0f), 180.0f));
    Enemy* stays = AddGhost(0, PoseAt(Vector3(-50.0f, 15.0f, 100.0f), 180.0f));
    gone1->alpha = -1.0f;
    gone2->alpha = -1.0f;
    stays->bobAngle = 30.0f;
    scene->enemyManager->Update();
    ASSERT_EQ(scene->enemyManager->enemies.size(), 1u);
    EXPECT_EQ(scene->enemyManager->enemies[0], stays);
    EXPECT_EQ(stays->bobAngle, 33.0f);   // updated exactly once
    // Drawn bobbed up by the sine of the angle before the step, along its own up axis.
    EXPECT_NEAR(stays->drawMatrix._42 - stays->world._42, 0.5f, 1e-5f);
    EXPECT_NEAR(stays->drawMatrix._41, stays->world._41, 1e-5f);
    EXPECT_NEAR(stays->drawMatrix._43, stays->world._43, 1e-5f);
}
