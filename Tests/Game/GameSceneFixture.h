#pragma once
// Fixture of the game-scene tests: scripted input, time and randomness; every sound request recorded
// with the frame it came in. Direct3D, the shaders and the audio engine are up for the whole run
// (GameTestEnvironment.cpp), so the scene's models, sounds and voices are complete.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Game/GameScene.h"
#include "Game/ScriptedPlatform.h"
#include "System/Audio/MzAudioManager.h"
#include "System/Audio/SoundManager.h"
#include "System/Core/SceneManager.h"

struct RecordedSoundCall
{
    int frame;
    SoundCall call;
};

class GameSceneFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform = std::make_unique<ScriptedPlatform>();
        SoundManager::GetInstance()->callObserver = [this](const SoundCall& c) { calls.push_back({frame, c}); };
        SceneManager::GetInstance().keyLatch = false;
    }

    void TearDown() override
    {
        SoundManager::GetInstance()->callObserver = nullptr;
        scene.reset();
        platform.reset();
    }

    GameScene& NewScene()
    {
        scene = std::make_unique<GameScene>();
        frame = 0;
        calls.clear();
        return *scene;
    }

    // One Update of the scene, counted from 1.
    void Step()
    {
        ++frame;
        scene->Update();
    }

    int Count(SoundOp op, const void* target) const
    {
        int n = 0;
        for (const RecordedSoundCall& r : calls)
            if (r.call.op == op && (r.call.effect == target || r.call.inst == target))
                ++n;
        return n;
    }
    // Frame of the first matching call; 0 when there is none.
    int FirstFrame(SoundOp op, const void* target) const
    {
        for (const RecordedSoundCall& r : calls)
            if (r.call.op == op && (r.call.effect == target || r.call.inst == target))
                return r.frame;
        return 0;
    }

    std::unique_ptr<ScriptedPlatform> platform;
    std::unique_ptr<GameScene> scene;
    std::vector<RecordedSoundCall> calls;
    int frame = 0;
};
