// Candy: the fall, lying, homing in on the bat, the pick and the end of its life; the manager's
// pass over its list.
#include "GhostWorld.h"

#include "Game/Candy.h"
#include "Game/ItemCatchEffect.h"
#include "Game/ItemTrail.h"

#include <cmath>
#include <vector>

namespace {

// The bat stands at `at` (its world is a plain translation).
void PlaceBat(GameScene* scene, const Vector3& at)
{
    scene->player->world = Matrix::CreateTranslation(at);
}

} // namespace

TEST_F(GhostWorld, CandyDrawsItsRandomNumbersInAFixedOrderAndSoundsItsDrop)
{
    std::vector<int> script{7, 45, 3, 9};
    size_t next = 0;
    // The draws come back in the order 7, 45, 3, 9; the modulo keeps any extra draw inside the
    // script, and `next` counts how many draws were made.
    platform.randScript = [&] { return script[next++ % script.size()]; };
    Candy candy(scene, Matrix::CreateTranslation(10.0f, 15.0f, 20.0f));
    platform.randScript = nullptr;
    EXPECT_EQ(next, 4u);
    // The first draw is taken as the burst count as it is. The drifts below fit draw/10 − 0.5: 3
    // gives −0.2, 9 gives 0.4, and the 0 at the next test gives −0.5.
    EXPECT_EQ(candy.burstCount, 7);
    EXPECT_FLOAT_EQ(candy.driftX, -0.2f);
    EXPECT_FLOAT_EQ(candy.driftZ, 0.4f);
    EXPECT_EQ(candy.world.Translation(), Vector3(10.0f, 15.0f, 20.0f));
    // _31 of a rotation about y by 45° is sin 45°, so the second draw became the spin.
    EXPECT_NEAR(candy.world._31, std::sin(45.0f * kDegToRad), 1e-6f);   // spun about its own y axis
    EXPECT_EQ(candy.startWorld, candy.world);
    EXPECT_EQ(GhostTest::PlaysOf("Data/Sound/itemDrop.wav"), 1);
    EXPECT_EQ(GhostTest::PlaysOf("Data/Sound/itemPick.wav"), 0);
    // Dropped in 3D at the spawn point.
    const std::vector<SoundCall> drop = SoundsOf(SoundOp::Play3D, candy.itemDropSound.get());
    ASSERT_EQ(drop.size(), 1u);
    EXPECT_EQ(drop[0].pos, Vector3(10.0f, 15.0f, 20.0f));
    EXPECT_EQ(drop[0].curveScale, 1.0f);
    EXPECT_EQ(drop[0].vol, 1.0f);
}

TEST_F(GhostWorld, CandyFalls23UpdatesWithoutHomingEvenBesideTheBat)
{
    const Vector3 spawn(0.0f, 15.0f, 100.0f);
    PlaceBat(scene, spawn);
    // Every draw returns 0, so the candy drifts −0.5 on x and on z in each falling update.
    platform.randScript = [] { return 0; };   // drift -0.5 on both axes
    Candy candy(scene, Matrix::CreateTranslation(spawn));
    platform.randScript = nullptr;
    for (int update = 1; update <= 23; ++update)
    {
        EXPECT_FALSE(candy.landed) << update;
        ASSERT_TRUE(candy.Update());
        EXPECT_FALSE(candy.homing) << update;
        EXPECT_EQ(candy.life, 300.0f);
        // It lands on exactly the 23rd update, its life stays at 300 while it falls, and it never
        // homes, even though the bat sits at the spawn point.
        EXPECT_EQ(candy.landed, update == 23) << update;
    }
    EXPECT_NEAR(spawn.y - candy.world._42, 13.8f, 1e-3f);
    // 23 updates × −0.5 = −11.5.
    EXPECT_NEAR(candy.world._41, -0.5f * 23.0f, 1e-3f);

    // The first landed update only switches to homing and starts the trail; no move yet.
    PlaceBat(scene, candy.world.Translation() + Vector3(0.0f, 0.0f, 10.0f));
    const Matrix lying = candy.world;
    ASSERT_TRUE(candy.Update());
    EXPECT_TRUE(candy.homing);
    EXPECT_EQ(candy.world, lying);
    ASSERT_NE(candy.trail, nullptr);
    ASSERT_EQ(scene->effectManager->itemTrails.size(), 1u);
    EXPECT_EQ(scene->effectManager->itemTrails[0], candy.trail);
}

TEST_F(GhostWorld, CandyHomesInFromUnder25)
{
    for (float distance : {25.0f, 24.99f})
    {
        Candy candy(scene, Matrix::CreateTranslation(0.0f, 15.0f, 100.0f));
        while (!candy.landed)
            candy.Update();
        PlaceBat(scene, candy.world.Translation() + Vector3(distance, 0.0f, 0.0f));
        candy.Update();
        // 25 exactly does not start homing but 24.99 does, so the range test is strict.
        EXPECT_EQ(candy.homing, distance < 25.0f) << distance;
        if (candy.homing)
        {
            // The next update: one unit toward the bat (n = +x here), then one unit to the side,
            // (-n.z, 0, n.x) = +z.
            const Vector3 before = candy.world.Translation();
            candy.Update();
            const Vector3 step = candy.world.Translation() - before;
            EXPECT_NEAR(step.x, 1.0f, 1e-4f);
            EXPECT_NEAR(step.y, 0.0f, 1e-4f);
            EXPECT_NEAR(step.z, 1.0f, 1e-4f);
        }
        scene->effectManager->Release();
    }
}

TEST_F(GhostWorld, APickedCandyCountsOnceSoundsOnceSparklesAndFinishesItsTrail)
{
    Candy* candy = new Candy(scene, Matrix::CreateTranslation(0.0f, 15.0f, 100.0f));
    CandyManager::GetInstance()->candies.push_back(candy);
    while (!candy->landed)
        CandyManager::GetInstance()->Update();
    // The bat is 24 away horizontally and 3 above, √(576 + 9) ≈ 24.19, which is just inside the
    // range of 25.
    PlaceBat(scene, candy->world.Translation() + Vector3(0.0f, 3.0f, 24.0f));
    const Vector3 bat = scene->player->world.Translation();
    const int burst = candy->burstCount;
    const MzSoundEffect* pick = candy->itemPickSound.get();
    // The drop sound played at construction is cleared here, so only the pick is counted below.
    GhostTest::ClearPlays();

    int updates = 0;
    float lastDistance = 1e9f;
    while (!CandyManager::GetInstance()->candies.empty() && updates < 100)
    {
        // It is measured before each update, so at the end it holds the distance at the start of
        // the update that removed the candy.
        lastDistance = Vector3::Distance(candy->world.Translation(), bat);
        CandyManager::GetInstance()->Update();
        ++updates;
    }
    ASSERT_TRUE(CandyManager::GetInstance()->candies.empty());
    EXPECT_LE(updates, 30);
    EXPECT_LT(lastDistance, 25.0f);
    EXPECT_EQ(CandyManager::GetInstance()->collectedCount, 1);
    EXPECT_EQ(GhostTest::PlaysOf("Data/Sound/itemPick.wav"), 1);
    const std::vector<SoundCall> picks = SoundsOf(SoundOp::Play, pick);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].vol, 1.0f);
    ASSERT_EQ(scene->effectManager->itemTrails.size(), 1u);
    EXPECT_TRUE(scene->effectManager->itemTrails[0]->isFinished);
    EXPECT_GE(burst, 5);
    EXPECT_LE(burst, 9);
    // One catch effect is made for each unit of the burst count drawn at construction, which lies
    // between 5 and 9 here.
    EXPECT_EQ(scene->effectManager->itemCatchEffects.size(), static_cast<size_t>(burst));
}

TEST_F(GhostWorld, AnUnpickedCandyIsRemovedOnIts301stLandedUpdate)
{
    // The bat is more than 400 units away, so the candy never homes and only the end of its life
    // removes it.
    PlaceBat(scene, Vector3(0.0f, 30.0f, -300.0f));
    Candy* candy = new Candy(scene, Matrix::CreateTranslation(0.0f, 15.0f, 100.0f));
    CandyManager::GetInstance()->candies.push_back(candy);
    while (!candy->landed)
        CandyManager::GetInstance()->Update();
    int landedUpdates = 0;
    while (!CandyManager::GetInstance()->candies.empty() && landedUpdates < 1000)
    {
        CandyManager::GetInstance()->Update();
        ++landedUpdates;
    }
    // A life of 300 lasts 300 landed updates, and the candy goes on the next one; it never homed,
    // so it never made a trail.
    EXPECT_EQ(landedUpdates, 301);
    EXPECT_EQ(CandyManager::GetInstance()->collectedCount, 0);
    EXPECT_TRUE(scene->effectManager->itemTrails.empty());
}

TEST_F(GhostWorld, ACandyWhoseLifeEndsWhileHomingFinishesItsTrail)
{
    Candy candy(scene, Matrix::CreateTranslation(0.0f, 15.0f, 100.0f));
    while (!candy.landed)
        candy.Update();
    PlaceBat(scene, candy.world.Translation() + Vector3(0.0f, 0.0f, 20.0f));
    ASSERT_TRUE(candy.Update());
    ASSERT_TRUE(candy.homing);
    // With half an update of life left, the next update ends the candy: Update returns false and
    // the trail it started while homing is marked finished.
    candy.life = 0.5f;
    EXPECT_FALSE(candy.Update());
    EXPECT_TRUE(candy.trail->isFinished);
    EXPECT_EQ(CandyManager::GetInstance()->collectedCount, 0);
}

TEST_F(GhostWorld, AdjacentRemovalsLeaveEverySurvivorUpdatedOnce)
{
    // The bat is far away, so none of these candies can start homing.
    PlaceBat(scene, Vector3(0.0f, 30.0f, -300.0f));
    CandyManager* manager = CandyManager::GetInstance();
    std::vector<Candy*> made;
    for (int i = 0; i < 5; ++i)
    {
        made.push_back(new Candy(scene, Matrix::CreateTranslation(static_cast<float>(i) * 10.0f, 15.0f, 100.0f)));
        manager->candies.push_back(made.back());
    }
    // Candies 1 and 2 are at the end of their lives; 0, 3 and 4 still fall.
    for (int i : {1, 2})
    {
        made[i]->landed = true;
        made[i]->life = 0.0f;
    }
    manager->Update();
    ASSERT_EQ(manager->candies.size(), 3u);
    EXPECT_EQ(manager->candies, (std::vector<Candy*>{made[0], made[3], made[4]}));
    for (Candy* c : manager->candies)
        EXPECT_FLOAT_EQ(c->rise, 0.4f);   // exactly one falling update each
}

TEST_F(GhostWorld, ANewGameStartsWithNoCandyAndACountOfZero)
{
    CandyManager* manager = CandyManager::GetInstance();
    manager->candies.push_back(new Candy(scene, Matrix::CreateTranslation(0.0f, 15.0f, 100.0f)));
    manager->collectedCount = 17;
    // The old scene is gone before the next one starts; its candies stay until then.
    delete scene;
    EXPECT_EQ(manager->candies.size(), 1u);
    EXPECT_EQ(manager->collectedCount, 17);
    scene = new GameScene();
    EXPECT_TRUE(manager->candies.empty());
    EXPECT_EQ(manager->collectedCount, 0);
}
