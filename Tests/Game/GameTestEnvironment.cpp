// Brings up what the program has before any game object exists: Direct3D with the shaders, and the
// audio engine (silent on a machine without a sound device). Models, textures and sounds stay cached
// for the whole test run exactly as they were first loaded, so loading one before these exist would
// leave it without GPU buffers or sound data for every later test.
#include <gtest/gtest.h>

#include "Support/TestD3D.h"
#include "System/Audio/MzAudioManager.h"
#include "System/Shader/MzShaderManager.h"

namespace
{
class GameTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(TestD3D::Ensure());
        MzShaderManager::GetInstance().Init();
        MzAudioManager::GetInstance().Init();
    }

    // The audio engine and its mixing thread stop before main returns; the Direct3D side is
    // released by the test support's end step.
    void TearDown() override { MzAudioManager::GetInstance().Release(); }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new GameTestEnvironment);
}  // namespace
