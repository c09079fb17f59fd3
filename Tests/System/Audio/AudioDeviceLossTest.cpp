// A lost output device: once the platform engine reports its critical error, the engine's Update
// says so, every voice reports stopped, one-shots leave the play list and idle-only starts fire
// again, instead of every voice looking busy for ever. The notification is raised here through
// the very object the engine registers with the platform.
#include "AudioTestFixture.h"

#include "System/Audio/Kit/SoundEffect.h"
#include "System/Audio/SoundManager.h"

#include <windows.h>
#include <xaudio2.h>

#include <string>

using namespace AudioTest;

namespace {

// The platform's "the audio device became unusable" result.
const HRESULT kDeviceInvalidated = static_cast<HRESULT>(0x88960004);

SoundManager& Sounds()
{
    return *SoundManager::GetInstance();
}

void LoseDevice(AudioKit::AudioEngine& engine)
{
    IXAudio2EngineCallback* callback = engine.GetEngineCallback();
    ASSERT_NE(callback, nullptr);
    callback->OnCriticalError(kDeviceInvalidated);
}

} // namespace

TEST_F(AudioFixture, ALostDeviceStopsTheKitsVoicesAndUpdateReportsIt)
{
    MZ_REQUIRE_AUDIO_DEVICE();
    AudioKit::AudioEngine& engine = *Manager().Engine;
    const std::string path = WriteTone({1, 16, 48000, 3000});
    AudioKit::SoundEffect effect(&engine, std::wstring(path.begin(), path.end()).c_str());
    auto oneShot = effect.CreateInstance();
    auto loop = effect.CreateInstance(AudioKit::SoundEffectInstance_Use3D);
    oneShot->Play(false);
    loop->Play(true);
    EXPECT_TRUE(engine.Update());
    EXPECT_FALSE(engine.IsCriticalError());
    EXPECT_EQ(oneShot->GetState(), AudioKit::PLAYING);
    EXPECT_EQ(loop->GetState(), AudioKit::PLAYING);

    LoseDevice(engine);
    EXPECT_TRUE(engine.IsCriticalError());
    EXPECT_FALSE(engine.Update());
    EXPECT_FALSE(engine.Update());   // and stays so
    EXPECT_EQ(oneShot->GetState(), AudioKit::STOPPED);
    EXPECT_EQ(loop->GetState(), AudioKit::STOPPED);

    // Starting again produces nothing, so nothing claims to play.
    oneShot->Play(false);
    loop->Play(true);
    EXPECT_EQ(oneShot->GetState(), AudioKit::STOPPED);
    EXPECT_EQ(loop->GetState(), AudioKit::STOPPED);
    // A voice made after the loss is as quiet.
    auto late = effect.CreateInstance();
    late->Play(false);
    EXPECT_EQ(late->GetState(), AudioKit::STOPPED);
}

TEST_F(AudioFixture, AfterADeviceLossOneShotsLeaveTheListAndIdleStartsFireAgain)
{
    MZ_REQUIRE_AUDIO_DEVICE();
    // Long enough to be playing for the whole test on any machine.
    auto effect = Sounds().GetSound(WriteTone({1, 16, 48000, 3000}, "long"));
    const float vol = 1.0f;
    Sounds().Play(effect, vol);
    auto music = effect->CreateInstance(false);
    Sounds().PlayLoop(music, vol);
    auto idleOnly = effect->CreateInstance(true);
    const Vector3 first(1.0f, 0.0f, 0.0f);
    Sounds().Play3DIfIdle(idleOnly, first, false, 1.0f, vol);
    Manager().Update();
    ASSERT_EQ(Manager().PlayList.size(), 3u);

    // While it plays, an idle-only start leaves the voice and its position alone.
    const Vector3 second(-4.0f, 0.0f, 2.0f);
    Sounds().Play3DIfIdle(idleOnly, second, false, 1.0f, vol);
    EXPECT_EQ(idleOnly->Emitter.Position.x, first.x);

    LoseDevice(*Manager().Engine);
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_FALSE(idleOnly->IsPlaying());
    Manager().Update();
    EXPECT_TRUE(Manager().PlayList.empty());

    // Idle now: the idle-only start fires (it takes the new position), and the list does not
    // fill up with voices that can never end.
    Sounds().Play3DIfIdle(idleOnly, second, false, 1.0f, vol);
    EXPECT_EQ(idleOnly->Emitter.Position.x, second.x);
    EXPECT_EQ(idleOnly->Emitter.Position.z, second.z);
    Sounds().Play(effect, vol);
    Sounds().PlayLoop(music, vol);
    Manager().Update();
    EXPECT_TRUE(Manager().PlayList.empty());
}
