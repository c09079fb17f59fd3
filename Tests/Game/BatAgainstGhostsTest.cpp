// The bat's two attacks against ghosts through the whole scene frame: a click's waves make the ghost
// in front hop and drop a candy that then flies to the bat and is counted; a held charge released
// into a body attack throws the nearest ghost in the same frame, with its hit sound.
#include "GhostWorld.h"

#include "Game/Candy.h"
#include "Game/EnemyState/EnemyBlowAwayState.h"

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
