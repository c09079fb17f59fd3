// A whole seeded game with an idle bat, frame-stepped from the start to the request for the result
// scene: door 0 opens, ghosts spawn behind it, walk in, lunge until the house falls, the house
// collapses with smoke, and the ghosts go on spawning and lunging after the end.
#include "GhostWorld.h"

#include "Game/Door.h"
#include "Game/EnemyState/EnemyAttackState.h"
#include "Game/EnemyState/EnemyWalkState.h"
#include "Game/House.h"
#include "Game/MatrixHelper.h"
#include "Game/SmokeEffect.h"
#include "System/Core/SceneManager.h"

#include <cmath>
#include <map>
#include <set>

TEST_F(GhostWorld, AnIdleSeededGameEndsInACollapseAndAsksForTheResult377FramesAfterTheEnd)
{
    GameScene& s = *scene;
    SceneSwitcher& switcher = SceneManager::GetInstance().switcher;
    Scene* const pendingBefore = switcher.nextScene;

    int frame = 0;
    int doorOpened = 0;
    int spawned = 0;
    int lunges = 0;
    int endFrame = 0;
    int resultFrame = 0;
    int spawnsAfterEnd = 0;
    int lungesAfterEnd = 0;
    bool firstAttackSeen = false;
    float firstAttackDistance = 0.0f;
    float firstAttackPrevDistance = 0.0f;
    std::set<const Enemy*> known;
    std::set<const Enemy*> attacking;

    while (frame < 9000 && !resultFrame)
    {
        const float hpBefore = s.house->hp;
        // Each walking ghost's distance to the house before this frame.
        std::map<const Enemy*, float> before;
        for (const Enemy* e : s.enemyManager->enemies)
            before[e] = Vector3::Distance(e->world.Translation(), s.house->world.Translation());

        s.Update();
        ++frame;

        if (!doorOpened && s.door->isBroken[0])
            doorOpened = frame;
        for (const Enemy* e : s.enemyManager->enemies)
        {
            if (known.insert(e).second)
            {
                // Spawned this frame, before its first update.
                ++spawned;
                if (endFrame)
                    ++spawnsAfterEnd;
                const Vector3 p = e->world.Translation();
                EXPECT_NEAR(std::hypot(p.x, p.z), 300.0f, 1e-3f);
                EXPECT_FLOAT_EQ(p.y, 15.0f);
                const float bearing = std::atan2(p.x, p.z) * kRadToDeg;   // door 0 lies on +z
                EXPECT_LE(std::fabs(bearing), 5.0f + 1e-3f) << frame;
                EXPECT_LT(AngleBetween(-p, Vector3(e->world._31, e->world._32, e->world._33)), 0.01f);
                EXPECT_EQ(e->doorIndex, 0);   // no candy: door 0 only
                continue;
            }
            if (dynamic_cast<const EnemyAttackState*>(e->state) && attacking.insert(e).second && !firstAttackSeen)
            {
                firstAttackSeen = true;
                firstAttackDistance = Vector3::Distance(e->world.Translation(), s.house->world.Translation());
                firstAttackPrevDistance = before[e];
            }
        }
        const float lost = hpBefore - s.house->hp;
        if (!endFrame)
        {
            if (lost > 0.0f)
                lunges += static_cast<int>(std::lround(lost / 10.0f));
            if (s.isOver)
            {
                endFrame = frame;
                EXPECT_EQ(s.house->hp, 0.0f);
                EXPECT_TRUE(s.house->smokeSpawned == false);
            }
        }
        else
        {
            if (frame == endFrame + 1)
            {
                // The collapse starts the frame after the end: 50 puffs at once, the first sink.
                EXPECT_EQ(s.effectManager->smokeEffects.size(), 50u);
                EXPECT_FLOAT_EQ(s.house->height, 24.8f);
            }
            // Ghosts still lunge: the house keeps being struck (and its hit points clamped to 0).
            lungesAfterEnd += GhostTest::PlaysOf("Data/Sound/enemyAttack.wav");
        }
        GhostTest::ClearPlays();
        if (switcher.nextScene != pendingBefore)
            resultFrame = frame;
    }

    EXPECT_EQ(doorOpened, 301);
    EXPECT_GT(spawned, 0);
    ASSERT_TRUE(firstAttackSeen);
    EXPECT_LE(firstAttackDistance, 45.0f);
    EXPECT_GT(firstAttackPrevDistance, 45.0f);
    ASSERT_GT(endFrame, 0) << "the house never fell";
    EXPECT_FALSE(s.isClear);
    EXPECT_EQ(lunges, 120);
    EXPECT_EQ(s.effectManager->smokeEffects.size(), 50u);
    EXPECT_LT(s.house->height, 0.0f);
    ASSERT_GT(resultFrame, 0);
    EXPECT_TRUE(s.goResult);
    EXPECT_EQ(resultFrame - endFrame + 1, 377);
    EXPECT_GT(spawnsAfterEnd, 0);
    EXPECT_GT(lungesAfterEnd, 0);
    RecordProperty("end_frame", endFrame);
    RecordProperty("ghosts_spawned", spawned);

    // The result scene is not run here: drop the request.
    switcher.ChangeScene(switcher.nowScene);
}
