#pragma once
// A whole game scene for the ghost and candy tests, stepped by hand: the scripted platform fixes the
// seed (the scene seeds rand with the millisecond timer), the Direct3D object is up so the scene can
// build its models and states, and the audio engine runs (silently without a device) so that every
// started sound lands in the audio manager's play list, which the tests read as a record of plays.
// Every request to the sound manager is also kept, with all its parameters.
#include <gtest/gtest.h>

#include "Game/CandyManager.h"
#include "Game/EffectManager.h"
#include "Game/Enemy.h"
#include "Game/EnemyManager.h"
#include "Game/EnemyState/EnemyState.h"
#include "Game/GameScene.h"
#include "Game/Player.h"
#include "Game/ScriptedPlatform.h"
#include "Support/TestD3D.h"
#include "System/Audio/MzAudioManager.h"
#include "System/Audio/MzSoundInstance.h"
#include "System/Audio/SoundManager.h"

#include <string>
#include <vector>

namespace GhostTest {

// A state that keeps the ghost where it is: the ghost's own turn, gravity and hover still run.
class HoldState : public EnemyState
{
public:
    EnemyState* Update(float*, Matrix*) override { return nullptr; }
};

// Voices of one sound file started since the last ClearPlays.
inline int PlaysOf(const std::string& path)
{
    const auto effect = SoundManager::GetInstance()->GetSound(path);
    int count = 0;
    for (const auto& entry : MzAudioManager::GetInstance().PlayList)
    {
        if (entry.second && entry.second->SrcData == effect)
            ++count;
    }
    return count;
}

// Without a device nothing plays, so one audio update empties the play list.
inline void ClearPlays()
{
    MzAudioManager::GetInstance().Update();
}

// A pose facing yawDeg (0 = +z, 90 = +x) at a position.
inline Matrix PoseAt(const Vector3& position, float yawDeg)
{
    return Matrix::CreateRotationY(yawDeg * kDegToRad) * Matrix::CreateTranslation(position);
}

} // namespace GhostTest

class GhostWorld : public ::testing::Test
{
protected:
    static constexpr DWORD kSeedTime = 20261214;

    void SetUp() override
    {
        ASSERT_TRUE(TestD3D::Ensure());
        // Started once for the run and kept: effects loaded by one engine are not handed to another.
        if (!MzAudioManager::GetInstance().Engine)
        {
            ASSERT_TRUE(MzAudioManager::GetInstance().Init());
            SoundManager::GetInstance()->cache.clear();   // effects cached without an engine are empty
        }
        platform.time = kSeedTime;
        scene = new GameScene();
        // The objects the ghosts and candies read, made here while the scene does not make them.
        if (!scene->player)
            scene->player = new Player(scene);
        if (!scene->enemyManager)
            scene->enemyManager = new EnemyManager(scene);
        if (!scene->effectManager)
            scene->effectManager = new EffectManager(scene);
        GhostTest::ClearPlays();
        SoundManager::GetInstance()->callObserver = [this](const SoundCall& c) { sounds.push_back(c); };
    }

    void TearDown() override
    {
        SoundManager::GetInstance()->callObserver = nullptr;
        // Released here in the scene's own order; the scene then finds the pointers null.
        delete scene->player;
        scene->player = nullptr;
        delete scene->enemyManager;
        scene->enemyManager = nullptr;
        delete scene->effectManager;
        scene->effectManager = nullptr;
        delete scene;
        scene = nullptr;
        CandyManager::GetInstance()->Init();
        GhostTest::ClearPlays();
    }

    // No spawn rolls succeed (the door-0 countdown still runs).
    void StopSpawning() { scene->enemyManager->spawnChance = 0; }

    // A ghost of door `door` placed at a pose, appended to the manager's list; with hold set its
    // state keeps it in place.
    Enemy* AddGhost(int door, const Matrix& pose, bool hold = true)
    {
        Enemy* enemy = new Enemy(scene, door * 90 + 180, door);
        enemy->world = pose;
        enemy->spawnPose = pose;
        enemy->alpha = 1.0f;
        if (hold)
        {
            delete enemy->state;
            enemy->state = new GhostTest::HoldState();
        }
        scene->enemyManager->enemies.push_back(enemy);
        return enemy;
    }

    // The requests of one operation on one effect or voice since SetUp, in order.
    std::vector<SoundCall> SoundsOf(SoundOp op, const void* target) const
    {
        std::vector<SoundCall> out;
        for (const SoundCall& c : sounds)
            if (c.op == op && (c.effect == target || c.inst == target))
                out.push_back(c);
        return out;
    }

    ScriptedPlatform platform;
    GameScene* scene = nullptr;
    std::vector<SoundCall> sounds;
};
