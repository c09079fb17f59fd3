#pragma once
// The fixture of the audio-manager tests: a fresh engine per test (released afterwards), the
// run's expected audio mode checked, and small helpers to make loaded effects from tone files.
#include "AudioTestSupport.h"

#include "System/Audio/MzAudioManager.h"
#include "System/Audio/MzSoundEffect.h"
#include "System/Audio/MzSoundInstance.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

class AudioFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Manager().Init());
        ASSERT_TRUE(Manager().Engine);
        switch (AudioTest::ExpectedMode())
        {
        case AudioTest::Expect::Device:
            ASSERT_TRUE(Manager().Engine->IsAudioDevicePresent()) << "this run expects an audio device";
            break;
        case AudioTest::Expect::Silent:
            ASSERT_FALSE(Manager().Engine->IsAudioDevicePresent()) << "this run expects no audio device";
            break;
        case AudioTest::Expect::Any:
            break;
        }
    }

    void TearDown() override { Manager().Release(); }

    static MzAudioManager& Manager() { return MzAudioManager::GetInstance(); }
    static bool HasDevice() { return Manager().Engine && Manager().Engine->IsAudioDevicePresent(); }

    // Writes a tone file and returns its path.
    static std::string WriteTone(const AudioTest::ToneParams& tone, const std::string& stem = "tone")
    {
        const std::string path = AudioTest::TempPath(AudioTest::UniqueName(stem));
        AudioTest::WriteBytes(path, AudioTest::MakeToneWav(tone));
        return path;
    }

    // The volume the platform voice mixes at; -1 without a platform voice.
    static float VoiceVolume(const MzSoundInstance& inst)
    {
        float level = -1.0f;
        if (!inst.Instance || !inst.Instance->GetVoiceVolume(level))
            return -1.0f;
        return level;
    }

    // Mixing passes so far. The platform mixes 10 ms of sound per pass, whatever the wall clock
    // does: a null device runs far ahead of it, a busy machine behind it. Playback is measured
    // in passes.
    static std::uint64_t Passes() { return Manager().Engine->GetProcessingPassCount(); }
    static std::uint64_t PassesOf(unsigned milliseconds) { return milliseconds / 10; }

    // The shortest sound ExpectPlayingWhileShorter looks at. Wine's null device mixes about one and
    // a half times as fast as the clock, so it goes through a second of sound in some 0.7 s: time
    // enough for a test thread held up on a busy machine to look before the end. A shorter sound
    // could end first, and then whether it played cannot be seen.
    static constexpr unsigned kSeenPlayingMs = 1000;

    // A one-shot of the given length (at least kSeenPlayingMs), started when the pass count was
    // startPasses, must be playing. Stopped before the mixer went through (nearly) all of it, it
    // stopped early. Stopped after that, it may simply have ended: whether it played could not be
    // observed, because this thread looked too late. That is a failure as well, never a pass.
    static void ExpectPlayingWhileShorter(MzSoundInstance& inst, std::uint64_t startPasses, unsigned milliseconds)
    {
        EXPECT_GE(milliseconds, kSeenPlayingMs) << "a " << milliseconds << " ms sound may end before a held-up "
                                                << "test thread looks at it: give the check a longer one";
        const bool playing = inst.IsPlaying();   // read before the count: an end seen here is counted
        const std::uint64_t mixed = Passes() - startPasses;
        if (playing)
            return;
        if (mixed + 1 < PassesOf(milliseconds))
            ADD_FAILURE() << "stopped after " << mixed << " passes of a " << milliseconds << " ms sound";
        else
            ADD_FAILURE() << "could not observe whether the " << milliseconds << " ms sound plays: the mixer had "
                          << "gone through " << mixed << " passes of its " << PassesOf(milliseconds)
                          << " before this thread looked, and a sound at its end has stopped either way";
    }

    static std::shared_ptr<MzSoundEffect> LoadTone(const AudioTest::ToneParams& tone)
    {
        auto effect = std::make_shared<MzSoundEffect>();
        EXPECT_TRUE(effect->Load(WriteTone(tone)));
        return effect;
    }
};

#define MZ_REQUIRE_AUDIO_DEVICE()                                                              \
    do                                                                                         \
    {                                                                                          \
        if (!HasDevice())                                                                      \
            GTEST_SKIP() << "needs an audio device (run with MZ_AUDIO_NULL=1 under mzwine)";   \
    } while (0)

#define MZ_REQUIRE_NO_AUDIO_DEVICE()                                                           \
    do                                                                                         \
    {                                                                                          \
        if (HasDevice())                                                                       \
            GTEST_SKIP() << "needs a machine without an audio device";                         \
    } while (0)
