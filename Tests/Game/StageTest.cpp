// Doors, house and stage pieces: poses, fall timing and sound, hit points, collapse, shared models.
#include "GameSceneFixture.h"

#include <cmath>

#include "Game/BodyAttackAura.h"
#include "Game/BodyAttackParticle.h"
#include "Game/Candy.h"
#include "Game/CollisionGround.h"
#include "Game/CollisionWall.h"
#include "Game/Door.h"
#include "Game/DrawStage.h"
#include "Game/EffectManager.h"
#include "Game/Enemy.h"
#include "Game/EnemyManager.h"
#include "Game/EnemyState/EnemyAttackState.h"
#include "Game/Player.h"
#include "Game/House.h"
#include "Game/ItemCatchEffect.h"
#include "Game/ItemTrail.h"
#include "Game/Sky.h"
#include "Game/SmokeEffect.h"
#include "Game/UltraSoundWave.h"
#include "System/Assets/ModelManager.h"
#include "System/Assets/MzModel.h"
#include "System/Assets/TextureManager.h"
#include "System/Audio/MzSoundInstance.h"

namespace
{
// Compares the two matrices element by element within tol, so a failing pose reports the label
// with the exact row and column that differ instead of one verdict on the whole matrix.
void ExpectMatrixNear(const Matrix& got, const Matrix& want, float tol, const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got(r, c), want(r, c), tol) << what << " row " << r << " col " << c;
}
}  // namespace

// Every door's leaf poses must equal door 0's poses turned about Y by a multiple of 90 degrees.
// The four doors at +z, +x, -z and -x therefore all come from one template.
TEST_F(GameSceneFixture, DoorPosesAreThoseOfTheRing)
{
    Door door;
    // Door 0's fallen poses are written out as literal matrices rounded to four places. That
    // rounding is why they are compared within 1e-4.
    const Matrix bFallen0(0.9848f, 0, -0.1736f, 0, -0.1736f, 0, -0.9848f, 0, 0, 1, 0, 0, 0, 0.5f, 200, 1);
    const Matrix aFallen0(-0.9848f, 0, -0.1736f, 0, 0.1736f, 0, -0.9848f, 0, 0, -1, 0, 0, 3.4730f, 0.5f, 180.3038f, 1);
    const Vector3 doorAt[4] = {{0, 0, 212}, {212, 0, 0}, {0, 0, -212}, {-212, 0, 0}};
    for (int k = 0; k < 4; ++k)
    {
        // The turn is multiplied on the right, after the pose, so it swings the leaf around the
        // centre of the stage. For k = 1 it carries (0, 0, 212) to (212, 0, 0), which is
        // doorAt[1].
        const Matrix turn = Matrix::CreateRotationY(90.0f * k * kDegToRad);
        ExpectMatrixNear(door.leafBFallen[k], bFallen0 * turn, 1e-4f, "leafBFallen");
        ExpectMatrixNear(door.leafAFallen[k], aFallen0 * turn, 1e-4f, "leafAFallen");
        ExpectMatrixNear(door.leafBClosed[k], Matrix::CreateTranslation(0, 0, 212) * turn, 1e-4f, "leafBClosed");
        // Leaf A's closed pose is leaf B's with a half turn applied first. The leaf spins in place
        // about its own origin and ends up facing the other way at the same spot. This is a single
        // exact product, so the tolerance is tighter.
        ExpectMatrixNear(door.leafAClosed[k], Matrix::CreateRotationY(180.0f * kDegToRad) * door.leafBClosed[k], 1e-6f,
                         "leafAClosed");
        EXPECT_NEAR(door.leafBClosed[k]._41, doorAt[k].x, 1e-4f);
        EXPECT_NEAR(door.leafBClosed[k]._43, doorAt[k].z, 1e-4f);
        // A new door starts with both leaves at their closed poses and no door broken.
        EXPECT_EQ(door.leafA[k], door.leafAClosed[k]);
        EXPECT_EQ(door.leafB[k], door.leafBClosed[k]);
        EXPECT_FALSE(door.isBroken[k]);
    }
    // The door's collision mesh must be loaded and hold nodes, since the door's blocking is built
    // on it.
    EXPECT_NE(door.collisionModel, nullptr);
    EXPECT_FALSE(door.collisionModel->Nodes.empty());

    // Without a broken door an update changes nothing.
    door.Update();
    // No door is broken, so the update must leave every leaf where it was.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(door.leafA[k], door.leafAClosed[k]);
}

// Each update adds a growing step to a broken door's progress: 0.002, then 0.004, and so on. After
// n updates progress is 0.001·n·(n+1), so update 31 gives 0.992. Update 32 would give 1.056, which
// is held at exactly 1.
TEST_F(GameSceneFixture, BrokenDoorFallsIn32UpdatesWithOneSoundNearTheDoor)
{
    Door door;
    door.isBroken[0] = true;
    // Door 2 is broken in the same frame as door 0, so its progress must match door 0's on every
    // update.
    door.isBroken[2] = true;   // two doors broken together fall in step
    for (int n = 1; n <= 31; ++n)
    {
        // Door::Update is called directly rather than through Step, so the fixture's frame counter
        // is advanced by hand.
        ++frame;
        door.Update();
        EXPECT_NEAR(door.progress[0], 0.001f * n * (n + 1), 1e-5f) << n;
        EXPECT_EQ(door.progress[2], door.progress[0]);
    }
    EXPECT_NEAR(door.progress[0], 0.992f, 1e-5f);
    // No sound is made while the leaves are still falling.
    EXPECT_TRUE(calls.empty());
    ++frame;
    door.Update();
    EXPECT_EQ(door.progress[0], 1.0f);
    // The sound comes only in the update where progress reaches 1. There is one call per broken
    // door, with door 0 first.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].call.op, SoundOp::Play3D);
    EXPECT_EQ(calls[0].call.effect, door.breakSound.get());
    // The sound is placed near the landed leaf, about 280.6 out on z, well past the door ring at
    // 212. Door 2's sound is the mirror of it on -z.
    EXPECT_NEAR(calls[0].call.pos.x, 3.45f, 0.02f);
    EXPECT_NEAR(calls[0].call.pos.y, 0.74f, 0.02f);
    EXPECT_NEAR(calls[0].call.pos.z, 280.6f, 0.1f);
    EXPECT_NEAR(calls[1].call.pos.z, -280.6f, 0.1f);   // door 2 on the other side
    for (const RecordedSoundCall& r : calls)
    {
        // Both door sounds use the same curve scale of 20 and full volume.
        EXPECT_EQ(r.call.curveScale, 20.0f);
        EXPECT_EQ(r.call.vol, 1.0f);
    }
    // After landing, another 100 updates must add no sound and leave the leaves at their fallen
    // poses. Door 1 was never broken, so it stays closed.
    for (int i = 0; i < 100; ++i)
        door.Update();
    EXPECT_EQ(calls.size(), 2u);
    ExpectMatrixNear(door.leafA[0], door.leafAFallen[0], 1e-4f, "leafA");
    ExpectMatrixNear(door.leafB[0], door.leafBFallen[0], 1e-4f, "leafB");
    EXPECT_EQ(door.leafA[1], door.leafAClosed[1]);
}

TEST_F(GameSceneFixture, HouseHitPointsAndCollapse)
{
    // The house starts at 1200 hit points, which is also its maximum, and stands raised 25 units
    // above the origin.
    GameScene& s = NewScene();
    House& h = *s.house;
    EXPECT_EQ(h.hp, 1200.0f);
    EXPECT_EQ(h.maxHp, 1200.0f);
    EXPECT_EQ(h.world, Matrix::CreateTranslation(0, 25, 0));

    // A negative hit-point value is clamped to 0 on update. The house keeps standing until the
    // scene's isOver is set.
    h.hp = -30.0f;
    h.Update();
    EXPECT_EQ(h.hp, 0.0f);
    EXPECT_EQ(h.world, Matrix::CreateTranslation(0, 25, 0));   // standing until isOver

    // Once the scene is over, each update sinks the house by 0.2, giving 25 − 0.2·n after n
    // updates and −1 after 130. The smoke count stays at 50 on every update, so the puffs come
    // once. The x and z offsets stay between 0 and 1.4 while it sinks.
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

TEST_F(GameSceneFixture, TheLungeThatTakesTheLastHitPointsEndsTheGameInItsOwnFrame)
{
    GameScene& s = NewScene();
    // Spawning is turned off so that this one ghost is the only thing taking hit points.
    s.enemyManager->spawnChance = 0;
    Enemy* ghost = new Enemy(&s, 180, 0);
    // The ghost is turned half round and set at z 44, facing the house, and is put straight into
    // its attack state.
    ghost->world = Matrix::CreateRotationY(180.0f * kDegToRad) * Matrix::CreateTranslation(0, 15, 44);
    delete ghost->state;
    ghost->state = new EnemyAttackState(&s, ghost);
    s.enemyManager->enemies.push_back(ghost);
    s.house->hp = 20.0f;

    std::vector<int> lunges;
    // The frame limit ends the loop if the game never ends.
    while (!s.isOver && frame < 400)
    {
        const float hp = s.house->hp;
        Step();
        // Any frame in which the house's hit points change counts as a lunge.
        if (s.house->hp != hp)
            lunges.push_back(frame);
    }
    // Lunges of 10 every 130 frames, the first on the 17th: two take the last 20 to exactly 0.
    EXPECT_EQ(lunges, (std::vector<int>{17, 147}));
    EXPECT_TRUE(s.isOver);
    // The game ends in the same frame as the second lunge, and the game-over sound is played in
    // that frame.
    EXPECT_EQ(frame, 147);
    EXPECT_EQ(s.house->hp, 0.0f);
    EXPECT_EQ(FirstFrame(SoundOp::Play, s.gameOverSound.get()), 147);
}

TEST_F(GameSceneFixture, HouseShakeTargetComesFromTwoDrawsXFirst)
{
    // The scripted draws repeat in a cycle of four: 3, 7, 9, 0.
    std::vector<int> draws = {3, 7, 9, 0};
    size_t next = 0;
    platform->randScript = [&] { return draws[next++ % draws.size()]; };
    GameScene s;
    // The script is cleared once the scene is built, so later rand calls fall back to std::rand.
    platform->randScript = nullptr;
    // The scene's house was built with the first two draws.
    EXPECT_EQ(s.house->shakeTo, Matrix::CreateTranslation(0.8f, 0.0f, 1.2f));

    // One shake cycle is 12 frames; the next target is drawn on the 12th.
    next = 2;
    // Marking the smoke as spawned keeps the puffs from using up scripted draws meant for the next
    // shake target.
    s.house->smokeSpawned = true;   // the puffs draw numbers of their own
    platform->randScript = [&] { return draws[next++ % draws.size()]; };
    s.isOver = true;
    // Eleven updates keep the old target. The twelfth takes draws 9 and 0 for x and z, giving
    // (1.4, 0, 0.5), and resets shakeT to 0.
    for (int i = 0; i < 11; ++i)
        s.house->Update();
    EXPECT_EQ(s.house->shakeTo, Matrix::CreateTranslation(0.8f, 0.0f, 1.2f));
    s.house->Update();
    EXPECT_EQ(s.house->shakeTo, Matrix::CreateTranslation(1.4f, 0.0f, 0.5f));
    EXPECT_EQ(s.house->shakeT, 0.0f);
}

TEST_F(GameSceneFixture, OwnerlessHouseOnlyClampsItsHitPoints)
{
    // A House built on its own has no owner scene.
    House h;
    EXPECT_EQ(h.owner, nullptr);
    h.hp = -1.0f;
    // Without an owner, twenty updates only clamp the hit points. The house neither sinks nor
    // moves.
    for (int i = 0; i < 20; ++i)
        h.Update();
    EXPECT_EQ(h.hp, 0.0f);
    EXPECT_EQ(h.world, Matrix::CreateTranslation(0, 25, 0));
    EXPECT_EQ(h.height, 25.0f);
}

TEST_F(GameSceneFixture, ClearedGameLeavesTheHouseStandingWhateverItsHitPoints)
{
    GameScene& s = NewScene();
    // With one second and one frame left, a single Step finishes the countdown and clears the
    // game.
    s.secondsLeft = 1;
    s.framesInSecond = 1;
    Step();
    ASSERT_TRUE(s.isClear);
    // After a clear, hit points below zero are left as they are, the game is not lost and the
    // house stays put.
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
    // The size of the model cache is noted after one scene has loaded everything.
    const size_t cached = ModelManager::GetInstance().models.size();
    {
        // Stage objects built separately must get the same model pointers as the scene's, which
        // shows they come from the shared cache.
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
    // A second GameScene adds nothing to the cache.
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

TEST_F(GameSceneFixture, EveryObjectTakesItsModelsPicturesAndSoundsFromItsOwnFiles)
{
    GameScene& s = NewScene();
    Enemy ghost(&s, 180, 0);
    EnemyAttackState attack(&s, &ghost);
    Candy candy(&s, Matrix::Identity);
    UltraSoundWave wave(&s);
    BodyAttackAura aura(&s);
    BodyAttackParticle particle(&s);
    ItemCatchEffect sparkle(Matrix::Identity, 5, 0);
    SmokeEffect smoke(&s, 50, 0);
    ItemTrail trail(Matrix::Identity);
    // ModelManager and TextureManager return their cached asset for a path, so an equal pointer
    // shows the object holds the asset loaded from that file.
    ModelManager& models = ModelManager::GetInstance();
    TextureManager& textures = TextureManager::GetInstance();
    SoundManager& sounds = *SoundManager::GetInstance();

    // The pointers are stored as const void* so that models, textures and sounds fit in one table.
    struct File { const char* owner; const void* got; const void* want; };
    const File files[] = {
        {"bat body", s.player->bodyModel, models.GetModel("Data/Model/Player/Bat_main/Bat_main.gltf")},
        {"bat left wing", s.player->leftWingModel, models.GetModel("Data/Model/Player/Bat_left/Bat_left.gltf")},
        {"bat right wing", s.player->rightWingModel, models.GetModel("Data/Model/Player/Bat_right/Bat_right.gltf")},
        {"ghost", ghost.model, models.GetModel("Data/Model/Enemy/Ghost/Ghost.gltf")},
        {"candy", candy.model, models.GetModel("Data/Model/Item/Candy/Candy.gltf")},
        {"door leaf", s.door->model, models.GetModel("Data/Model/Stage/Door/Door.gltf")},
        {"door mesh", s.door->collisionModel, models.GetModel("Data/Model/Stage/CollisionWall/CollisionDoor.gltf")},
        {"house", s.house->model, models.GetModel("Data/Model/Stage/House/House.gltf")},
        {"stage", s.drawStage->model, models.GetModel("Data/Model/Stage/DrawStage/DrawStage.gltf")},
        {"sky", s.sky->model, models.GetModel("Data/Model/Sky/Sky.gltf")},
        {"ground", s.collisionGround->model, models.GetModel("Data/Model/Stage/CollisionGround/CollisionGround.gltf")},
        {"wall", s.collisionWall->wallModel, models.GetModel("Data/Model/Stage/CollisionWall/CollisionWall.gltf")},
        {"ghost wall", s.collisionWall->enemyWallModel,
         models.GetModel("Data/Model/Stage/CollisionWall/EnemyCollisionWall.gltf")},
        {"house mesh", s.collisionWall->houseModel,
         models.GetModel("Data/Model/Stage/CollisionWall/CollisionHouse.gltf")},
        {"wave", wave.texture, textures.GetTexture("Data/Texture/GameScene/Attack.png")},
        {"aura", aura.texture, textures.GetTexture("Data/Texture/GameScene/BodyAttackParticle.png")},
        {"spark", particle.texture, textures.GetTexture("Data/Texture/GameScene/BodyAttackParticle.png")},
        {"sparkle", sparkle.texture, textures.GetTexture("Data/Texture/GameScene/ItemCatch.png")},
        {"smoke", smoke.texture, textures.GetTexture("Data/Texture/GameScene/Smoke.png")},
        {"trail", trail.texture, textures.GetTexture("Data/Texture/GameScene/BodyAttackParticle.png")},
        {"game over", s.gameOverSound.get(), sounds.GetSound("Data/Sound/gameOver.wav").get()},
        {"clear", s.gameClearSound.get(), sounds.GetSound("Data/Sound/gameClear.wav").get()},
        {"clock", s.clockSound.get(), sounds.GetSound("Data/Sound/clockSecond.wav").get()},
        {"music", s.bgmSound.get(), sounds.GetSound("Data/Sound/gameBGM.wav").get()},
        {"wave shot", s.player->ultraSound.get(), sounds.GetSound("Data/Sound/ultraSound.wav").get()},
        {"charge", s.player->chargeSound.get(), sounds.GetSound("Data/Sound/bodyAttackChage.wav").get()},
        {"full charge", s.player->chargeFullSound.get(), sounds.GetSound("Data/Sound/bodyAttackChageFull.wav").get()},
        {"body attack", s.player->bodyAttackSound.get(), sounds.GetSound("Data/Sound/bodyAttack.wav").get()},
        {"body attack hit", s.enemyManager->bodyAttackHitSound.get(),
         sounds.GetSound("Data/Sound/bodyAttackHit.wav").get()},
        {"ghost jump", ghost.jumpSound.get(), sounds.GetSound("Data/Sound/enemyJump.wav").get()},
        {"ghost walk", ghost.walkSound.get(), sounds.GetSound("Data/Sound/enemyWalk.wav").get()},
        {"ghost lunge", attack.attackSound.get(), sounds.GetSound("Data/Sound/enemyAttack.wav").get()},
        {"candy drop", candy.itemDropSound.get(), sounds.GetSound("Data/Sound/itemDrop.wav").get()},
        {"candy pick", candy.itemPickSound.get(), sounds.GetSound("Data/Sound/itemPick.wav").get()},
        {"door break", s.door->breakSound.get(), sounds.GetSound("Data/Sound/doorBreak.wav").get()},
    };
    for (const File& f : files)
        EXPECT_EQ(f.got, f.want) << f.owner;
    // The kept voices play their own sounds: the clock and the music in 2D, the charge in 2D, the
    // ghost's walk in 3D.
    struct Voice { const char* owner; const MzSoundInstance* voice; const MzSoundEffect* sound; bool is3D; };
    // Each looping voice must have been made from its own sound and with the 3D flag its use
    // needs.
    const Voice voices[] = {
        {"clock", s.clockInstance.get(), s.clockSound.get(), false},
        {"music", s.bgmInstance.get(), s.bgmSound.get(), false},
        {"charge", s.player->chargeLoop.get(), s.player->chargeSound.get(), false},
        {"ghost walk", ghost.walkLoop.get(), ghost.walkSound.get(), true},
    };
    for (const Voice& v : voices)
    {
        ASSERT_NE(v.voice, nullptr) << v.owner;
        EXPECT_EQ(v.voice->SrcData.get(), v.sound) << v.owner;
        EXPECT_EQ(v.voice->Is3D, v.is3D) << v.owner;
    }
}

TEST_F(GameSceneFixture, BrokenDoorStopsBlockingFromTheFrameItBreaks)
{
    GameScene& s = NewScene();
    s.enemyManager->spawnChance = 0;
    // The huge countdown and zero spawn chance keep door 0 from being broken during the approach.
    s.enemyManager->door0Countdown = 100000;
    // Setting prevPosition too keeps the first step from treating the move to z 195 as movement.
    s.player->position = s.player->prevPosition = Vector3(0, 30, 195);
    platform->Press('W');   // yaw 0: straight at door 0 on +z
    for (int i = 0; i < 60; ++i)
        Step();
    const float stoppedZ = s.player->position.z;
    // The player stops one unit plus wallRadius short of the closed door at z 212.
    EXPECT_NEAR(stoppedZ, 212.0f - 1.0f - s.player->wallRadius, 0.3f);   // held off the closed door
    Step();
    // One more step with W held must not push the player any further.
    EXPECT_NEAR(s.player->position.z, stoppedZ, 0.01f);

    // Breaking the door by hand leaves the leaves upright. Progress is still under 0.01 after the
    // next step, yet the player is already moving.
    s.door->isBroken[0] = true;   // leaves still upright this frame
    Step();
    EXPECT_GT(s.player->position.z, stoppedZ + 0.5f);
    EXPECT_LT(s.door->progress[0], 0.01f);
    for (int i = 0; i < 30; ++i)
        Step();
    // Thirty steps later the player has passed the door plane at 212.
    EXPECT_GT(s.player->position.z, 220.0f);   // through the door
}
