// Doors, house and stage pieces: poses, fall timing and sound, hit points, collapse, shared models.
#include "GameSceneFixture.h"

#include <cmath>

#include "Game/CollisionGround.h"
#include "Game/CollisionWall.h"
#include "Game/Door.h"
#include "Game/DrawStage.h"
#include "Game/EffectManager.h"
#include "Game/EnemyManager.h"
#include "Game/Player.h"
#include "Game/House.h"
#include "Game/Sky.h"
#include "System/Assets/ModelManager.h"
#include "System/Assets/MzModel.h"

namespace
{
void ExpectMatrixNear(const Matrix& got, const Matrix& want, float tol, const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got(r, c), want(r, c), tol) << what << " row " << r << " col " << c;
}
}  // namespace

TEST_F(GameSceneFixture, DoorPosesAreThoseOfTheRing)
{
    Door door;
    const Matrix bFallen0(0.9848f, 0, -0.1736f, 0, -0.1736f, 0, -0.9848f, 0, 0, 1, 0, 0, 0, 0.5f, 200, 1);
    const Matrix aFallen0(-0.9848f, 0, -0.1736f, 0, 0.1736f, 0, -0.9848f, 0, 0, -1, 0, 0, 3.4730f, 0.5f, 180.3038f, 1);
    const Vector3 doorAt[4] = {{0, 0, 212}, {212, 0, 0}, {0, 0, -212}, {-212, 0, 0}};
    for (int k = 0; k < 4; ++k)
    {
        const Matrix turn = Matrix::CreateRotationY(90.0f * k * kDegToRad);
        ExpectMatrixNear(door.leafBFallen[k], bFallen0 * turn, 1e-4f, "leafBFallen");
        ExpectMatrixNear(door.leafAFallen[k], aFallen0 * turn, 1e-4f, "leafAFallen");
        ExpectMatrixNear(door.leafBClosed[k], Matrix::CreateTranslation(0, 0, 212) * turn, 1e-4f, "leafBClosed");
        ExpectMatrixNear(door.leafAClosed[k], Matrix::CreateRotationY(180.0f * kDegToRad) * door.leafBClosed[k], 1e-6f,
                         "leafAClosed");
        EXPECT_NEAR(door.leafBClosed[k]._41, doorAt[k].x, 1e-4f);
        EXPECT_NEAR(door.leafBClosed[k]._43, doorAt[k].z, 1e-4f);
        EXPECT_EQ(door.leafA[k], door.leafAClosed[k]);
        EXPECT_EQ(door.leafB[k], door.leafBClosed[k]);
        EXPECT_FALSE(door.isBroken[k]);
    }
    EXPECT_NE(door.collisionModel, nullptr);
    EXPECT_FALSE(door.collisionModel->Nodes.empty());

    // Without a broken door an update changes nothing.
    door.Update();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(door.leafA[k], door.leafAClosed[k]);
}

TEST_F(GameSceneFixture, BrokenDoorFallsIn32UpdatesWithOneSoundNearTheDoor)
{
    Door door;
    door.isBroken[0] = true;
    door.isBroken[2] = true;   // two doors broken together fall in step
    for (int n = 1; n <= 31; ++n)
    {
        ++frame;
        door.Update();
        EXPECT_NEAR(door.progress[0], 0.001f * n * (n + 1), 1e-5f) << n;
        EXPECT_EQ(door.progress[2], door.progress[0]);
    }
    EXPECT_NEAR(door.progress[0], 0.992f, 1e-5f);
    EXPECT_TRUE(calls.empty());
    ++frame;
    door.Update();
    EXPECT_EQ(door.progress[0], 1.0f);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].call.op, SoundOp::Play3D);
    EXPECT_EQ(calls[0].call.effect, door.breakSound.get());
    EXPECT_NEAR(calls[0].call.pos.x, 3.45f, 0.02f);
    EXPECT_NEAR(calls[0].call.pos.y, 0.74f, 0.02f);
    EXPECT_NEAR(calls[0].call.pos.z, 280.6f, 0.1f);
    EXPECT_NEAR(calls[1].call.pos.z, -280.6f, 0.1f);   // door 2 on the other side
    for (int i = 0; i < 100; ++i)
        door.Update();
    EXPECT_EQ(calls.size(), 2u);
    ExpectMatrixNear(door.leafA[0], door.leafAFallen[0], 1e-4f, "leafA");
    ExpectMatrixNear(door.leafB[0], door.leafBFallen[0], 1e-4f, "leafB");
    EXPECT_EQ(door.leafA[1], door.leafAClosed[1]);
}

TEST_F(GameSceneFixture, HouseHitPointsAndCollapse)
{
    GameScene& s = NewScene();
    House& h = *s.house;
    EXPECT_EQ(h.hp, 1200.0f);
    EXPECT_EQ(h.maxHp, 1200.0f);
    EXPECT_EQ(h.world, Matrix::CreateTranslation(0, 25, 0));

    // 120 lunges of 10 reach exactly 0.
    for (int i = 0; i < 120; ++i)
        h.hp -= 10.0f;
    EXPECT_EQ(h.hp, 0.0f);
    h.hp = -30.0f;
    h.Update();
    EXPECT_EQ(h.hp, 0.0f);
    EXPECT_EQ(h.world, Matrix::CreateTranslation(0, 25, 0));   // standing until isOver

    s.isOver = true;
    for (int n = 1; n <= 130; ++n)
    {
        h.Update();
        EXPECT_EQ(s.effectManager->smokeEffects.size(), 50u) << n;
        EXPECT_NEAR(h.height, 25.0f - 0.2f * n, 1e-3f) << n;
        EXPECT_NEAR(h.world._42, h.height, 1e-5f) << n;
        EXPECT_GE(h.world._41, 0.0f);
        EXPECT_LE(h.world._41, 1.4f + 1e-5f);
        EXPECT_GE(h.world._43, 0.0f);
        EXPECT_LE(h.world._43, 1.4f + 1e-5f);
    }
    EXPECT_NEAR(h.height, -1.0f, 1e-3f);
}

TEST_F(GameSceneFixture, HouseShakeTargetComesFromTwoDrawsXFirst)
{
    std::vector<int> draws = {3, 7, 9, 0};
    size_t next = 0;
    platform->randScript = [&] { return draws[next++ % draws.size()]; };
    GameScene s;
    platform->randScript = nullptr;
    // The scene's house was built with the first two draws.
    EXPECT_EQ(s.house->shakeTo, Matrix::CreateTranslation(0.8f, 0.0f, 1.2f));

    // One shake cycle is 12 frames; the next target is drawn on the 12th.
    next = 2;
    s.house->smokeSpawned = true;   // the puffs draw numbers of their own
    platform->randScript = [&] { return draws[next++ % draws.size()]; };
    s.isOver = true;
    for (int i = 0; i < 11; ++i)
        s.house->Update();
    EXPECT_EQ(s.house->shakeTo, Matrix::CreateTranslation(0.8f, 0.0f, 1.2f));
    s.house->Update();
    EXPECT_EQ(s.house->shakeTo, Matrix::CreateTranslation(1.4f, 0.0f, 0.5f));
    EXPECT_EQ(s.house->shakeT, 0.0f);
}

TEST_F(GameSceneFixture, OwnerlessHouseOnlyClampsItsHitPoints)
{
    House h;
    EXPECT_EQ(h.owner, nullptr);
    h.hp = -1.0f;
    for (int i = 0; i < 20; ++i)
        h.Update();
    EXPECT_EQ(h.hp, 0.0f);
    EXPECT_EQ(h.world, Matrix::CreateTranslation(0, 25, 0));
    EXPECT_EQ(h.height, 25.0f);
}

TEST_F(GameSceneFixture, ClearedGameLeavesTheHouseStandingWhateverItsHitPoints)
{
    GameScene& s = NewScene();
    s.secondsLeft = 1;
    s.framesInSecond = 1;
    Step();
    ASSERT_TRUE(s.isClear);
    s.house->hp = -50.0f;   // ghosts keep lunging after the end
    for (int i = 0; i < 20; ++i)
        Step();
    EXPECT_EQ(s.house->hp, -50.0f);
    EXPECT_FALSE(s.isOver);
    EXPECT_EQ(s.house->world, Matrix::CreateTranslation(0, 25, 0));
}

TEST_F(GameSceneFixture, StageModelsLoadOnceHoweverManyScenesAsk)
{
    GameScene& s = NewScene();
    const size_t cached = ModelManager::GetInstance().models.size();
    {
        Sky sky;
        DrawStage stage;
        House house;
        CollisionGround ground;
        CollisionWall wall;
        EXPECT_EQ(sky.model, s.sky->model);
        EXPECT_EQ(stage.model, s.drawStage->model);
        EXPECT_EQ(house.model, s.house->model);
        EXPECT_EQ(ground.model, s.collisionGround->model);
        EXPECT_EQ(wall.wallModel, s.collisionWall->wallModel);
        EXPECT_EQ(wall.enemyWallModel, s.collisionWall->enemyWallModel);
        EXPECT_EQ(wall.houseModel, s.collisionWall->houseModel);
    }
    GameScene second;
    EXPECT_EQ(ModelManager::GetInstance().models.size(), cached);
    EXPECT_EQ(second.sky->model, s.sky->model);

    // Every stage model is really there, and the fixed matrices are the identity and scale 80.
    for (MzModel* m : {s.sky->model, s.drawStage->model, s.house->model, s.collisionGround->model,
                       s.collisionWall->wallModel, s.collisionWall->enemyWallModel, s.collisionWall->houseModel,
                       s.door->model, s.door->collisionModel})
        EXPECT_FALSE(m->Nodes.empty());
    EXPECT_EQ(s.sky->world, Matrix::CreateScale(80.0f));
    EXPECT_EQ(s.collisionWall->world, Matrix::Identity);
    EXPECT_EQ(s.collisionGround->world, Matrix::Identity);
}

TEST_F(GameSceneFixture, BrokenDoorStopsBlockingFromTheFrameItBreaks)
{
    GameScene& s = NewScene();
    s.enemyManager->spawnChance = 0;
    s.enemyManager->door0Countdown = 100000;
    s.player->position = s.player->prevPosition = Vector3(0, 30, 195);
    platform->Press('W');   // yaw 0: straight at door 0 on +z
    for (int i = 0; i < 60; ++i)
        Step();
    const float stoppedZ = s.player->position.z;
    EXPECT_NEAR(stoppedZ, 212.0f - 1.0f - s.player->wallRadius, 0.3f);   // held off the closed door
    Step();
    EXPECT_NEAR(s.player->position.z, stoppedZ, 0.01f);

    s.door->isBroken[0] = true;   // leaves still upright this frame
    Step();
    EXPECT_GT(s.player->position.z, stoppedZ + 0.5f);
    EXPECT_LT(s.door->progress[0], 0.01f);
    for (int i = 0; i < 30; ++i)
        Step();
    EXPECT_GT(s.player->position.z, 220.0f);   // through the door
}
