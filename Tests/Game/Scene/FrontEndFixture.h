#pragma once
// Shared set-up of the front-end tests: Direct3D and the shader manager up once per process, the
// scripted platform doors, a record of every sound request, a clear key latch, and at the end any
// scene a test left pending in the switcher deleted.
#include <gtest/gtest.h>

#include <vector>

#include "Game/ScriptedPlatform.h"
#include "Support/TestD3D.h"
#include "System/Audio/SoundManager.h"
#include "System/Core/SceneManager.h"
#include "System/Shader/MzShaderManager.h"

class FrontEndTest : public ::testing::Test
{
protected:
    ScriptedPlatform platform;
    std::vector<SoundCall> calls;

    static void SetUpTestSuite()
    {
        static bool shadersUp = false;
        ASSERT_TRUE(TestD3D::Ensure());
        if (!shadersUp)
        {
            MzShaderManager::GetInstance().Init();
            shadersUp = true;
        }
    }

    void SetUp() override
    {
        SceneManager::GetInstance().keyLatch = false;
        SoundManager::GetInstance()->callObserver = [this](const SoundCall& call) { calls.push_back(call); };
    }

    void TearDown() override
    {
        SoundManager::GetInstance()->callObserver = nullptr;
        SceneSwitcher& switcher = SceneManager::GetInstance().switcher;
        switcher.ChangeScene(switcher.nowScene);   // deletes a pending scene the test asked for
    }

    int Count(SoundOp op) const
    {
        int n = 0;
        for (const SoundCall& c : calls)
            n += c.op == op;
        return n;
    }

    static Scene* Pending()
    {
        SceneSwitcher& switcher = SceneManager::GetInstance().switcher;
        return switcher.nextScene != switcher.nowScene ? switcher.nextScene : nullptr;
    }
};
