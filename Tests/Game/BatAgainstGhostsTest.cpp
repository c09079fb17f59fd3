// The bat's two attacks against ghosts through the whole scene frame: a click's waves make the ghost
// in front hop and drop a candy that then flies to the bat and is counted; a held charge released
// into a body attack throws the nearest ghost in the same frame, with its hit sound; and the order
// in which one frame runs the ghosts, the effects, the doors and the candy.
#include "GhostWorld.h"

#include "Game/Candy.h"
#include "Game/Door.h"
#include "Game/EnemyState/EnemyBlowAwayState.h"
#include "Game/ItemCatchEffect.h"
#include "Game/UltraSoundWave.h"

using GhostTest::PoseAt;

TEST_F(GhostWorld, AClickMakesTheGhostAheadHopAndItsCandyIsCollected)
{
    StopSpawning();
    GameScene& s = *scene;
    Enemy* ghost = AddGhost(0, PoseAt(Vector3(0.0f, 15.0f, 72.0f), 180.0f));

    int frame = 0;
    int hitFrame = 0;
    platform.Press(VK_LBUTTON);
    for (; frame < 5; ++frame)
        s.Update();
    platform.Release(VK_LBUTTON);
    while (frame < 200 && CandyManager::GetInstance()->collectedCount == 0)
    {
        s.Update();
        ++frame;
        if (!hitFrame && ghost->isHit)
        {
            hitFrame = frame;
            EXPECT_TRUE(ghost->isJumping);
            EXPECT_EQ(CandyManager::GetInstance()->candies.size(), 1u);
        }
        // Once the candy lies, the bat hovers right above it (its drift may have carried it out
        // of reach of where the bat fired from).
        const auto& candies = CandyManager::GetInstance()->candies;
        if (hitFrame && candies.size() == 1 && candies[0]->landed && !candies[0]->homing)
        {
            const Vector3 at = candies[0]->world.Translation();
            s.player->position = Vector3(at.x, s.player->position.y, at.z);
        }
    }
    EXPECT_GT(hitFrame, 5);
    EXPECT_EQ(CandyManager::GetInstance()->collectedCount, 1);
    EXPECT_TRUE(CandyManager::GetInstance()->candies.empty());
    // Falling 23 updates, one update to start homing, then the spiral in.
    EXPECT_GE(frame - hitFrame, 24);
    EXPECT_FALSE(ghost->isFlying);
}

TEST_F(GhostWorld, AReleasedChargeThrowsTheNearestGhostInTheSameFrame)
{
    StopSpawning();
    GameScene& s = *scene;
    Enemy* nearGhost = AddGhost(0, PoseAt(Vector3(2.0f, 15.0f, 70.0f), 180.0f));
    Enemy* farGhost = AddGhost(0, PoseAt(Vector3(-3.0f, 15.0f, 74.0f), 180.0f));

    platform.Press(VK_LBUTTON);
    for (int i = 0; i < 70; ++i)
        s.Update();
    EXPECT_FALSE(nearGhost->isHit);
    GhostTest::ClearPlays();
    platform.Release(VK_LBUTTON);
    s.Update();
    ASSERT_TRUE(s.player->bodyAttackStarted);
    EXPECT_TRUE(nearGhost->isFlying);
    EXPECT_NE(dynamic_cast<EnemyBlowAwayState*>(nearGhost->pendingState), nullptr);
    EXPECT_FALSE(farGhost->isHit);
    EXPECT_EQ(GhostTest::PlaysOf("Data/Sound/bodyAttackHit.wav"), 1);
    EXPECT_EQ(CandyManager::GetInstance()->candies.size(), 1u);

    // The thrown ghost flies along the bat's facing.
    s.Update();
    const float z = nearGhost->world._43;
    s.Update();
    EXPECT_NEAR(nearGhost->world._43 - z, 2.0f, 1e-3f);
}

TEST_F(GhostWorld, OneSceneFrameRunsTheGhostsEffectsDoorsAndCandyInThatOrder)
{
    StopSpawning();
    GameScene& s = *scene;
    s.Update();   // the bat settles at its hover height
    const Vector3 bat = s.player->world.Translation();

    // A ghost with a wave just within reach ahead of it: the wave's own update would carry it out of
    // reach, so the ghost sees it only before the effect manager runs.
    Enemy* ghost = AddGhost(0, PoseAt(Vector3(0.0f, 15.0f, 100.0f), 180.0f));
    UltraSoundWave* wave = new UltraSoundWave(scene);
    wave->world = Matrix::CreateTranslation(0.0f, 14.0f, 107.9f);
    s.effectManager->ultraSoundWaves.push_back(wave);
    // A candy homing beside the bat, picked in this frame.
    Candy* picked = new Candy(scene, Matrix::CreateTranslation(bat + Vector3(0.5f, 0.0f, 0.0f)));
    picked->landed = true;
    picked->homing = true;
    CandyManager::GetInstance()->candies.push_back(picked);
    // Door 0 opens in this frame's enemy update.
    s.enemyManager->door0Countdown = 0;

    s.Update();
    // The ghosts come before the effects: the wave hit at its first pose.
    EXPECT_TRUE(ghost->isHit);
    // The ghosts come before the candy: the dropped candy has had its first fall.
    ASSERT_EQ(CandyManager::GetInstance()->candies.size(), 1u);
    EXPECT_FLOAT_EQ(CandyManager::GetInstance()->candies[0]->rise, 0.4f);
    // The effects come before the candy: the pick's sparkles are drawn once before their first update.
    EXPECT_EQ(CandyManager::GetInstance()->collectedCount, 1);
    ASSERT_FALSE(s.effectManager->itemCatchEffects.empty());
    for (const ItemCatchEffect* e : s.effectManager->itemCatchEffects)
        EXPECT_EQ(e->offset, 0.0f);
    // The ghosts come before the doors: door 0 took its first step of the fall.
    ASSERT_TRUE(s.door->isBroken[0]);
    EXPECT_FLOAT_EQ(s.door->progress[0], 0.002f);
}
