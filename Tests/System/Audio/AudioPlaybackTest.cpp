// Real playback through the mixer (needs an audio device; under Wine, MZ_AUDIO_NULL=1 gives it
// an ALSA null device): voices play to their end, the play list follows them, restarts begin
// again, loops last until stopped, and 3D voices pan with the listener.
#include "AudioTestFixture.h"

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace AudioTest;

namespace {

// Generous: only reached when something is wrong; a busy machine slows the mixer down.
constexpr unsigned kTimeoutMs = 60000;

// Output levels of a voice as (left, right), summed over its source channels.
struct Levels
{
    float left = -1.0f;
    float right = -1.0f;
};

Levels OutputLevels(const MzSoundInstance& inst)
{
    std::vector<float> m;
    unsigned src = 0, dst = 0;
    Levels out;
    if (!inst.Instance->GetOutputMatrix(m, src, dst) || dst < 2)
        return out;
    out.left = out.right = 0.0f;
    for (unsigned s = 0; s < src; ++s)
    {
        out.left += m[s + src * 0];
        out.right += m[s + src * 1];
    }
    return out;
}

} // namespace

TEST_F(AudioFixture, ShortTonesOfEveryLayoutPlayToTheirEnd)
{
    MZ_REQUIRE_AUDIO_DEVICE();
    EXPECT_TRUE(Manager().Engine->Update());
    EXPECT_GE(Manager().Engine->GetOutputChannels(), 2u);

    // Long enough to be seen playing before their end (kSeenPlayingMs).
    const unsigned ms = kSeenPlayingMs;
    const ToneParams tones[] = {
        {1, 8, 22050, ms}, {1, 16, 44100, ms}, {2, 8, 11025, ms}, {2, 16, 48000, ms}, {1, 32, 48000, ms, true},
    };
    for (const ToneParams& tone : tones)
    {
        SCOPED_TRACE(testing::Message() << tone.channels << "ch " << tone.bits << "bit " << tone.sampleRate);
        auto effect = LoadTone(tone);
        auto inst = effect->CreateInstance(false);
        ASSERT_TRUE(inst);
        const std::uint64_t start = Passes();
        inst->Play(false, true);
        ExpectPlayingWhileShorter(*inst, start, tone.milliseconds);
        ASSERT_TRUE(WaitFor([&] { return !inst->IsPlaying(); }, kTimeoutMs));
        // To its end: the mixer went through the whole length of the sound.
        EXPECT_GE(Passes() - start + 1, PassesOf(tone.milliseconds));
        EXPECT_EQ(inst->Instance->GetState(), AudioKit::STOPPED);
        EXPECT_EQ(Manager().PlayList.size(), 1u);
        Manager().Update();
        EXPECT_TRUE(Manager().PlayList.empty());
    }
}

TEST_F(AudioFixture, AOneShotLeavesTheListAtTheFirstUpdateAfterItEndsAndIsDestroyed)
{
    MZ_REQUIRE_AUDIO_DEVICE();
    const unsigned ms = 1000;
    auto effect = LoadTone({1, 16, 48000, ms});
    std::weak_ptr<MzSoundInstance> watched;
    const std::uint64_t start = Passes();
    {
        auto inst = effect->CreateInstance(false);
        inst->Play(false, true);
        watched = inst;
    }
    ASSERT_FALSE(watched.expired());   // the list alone keeps it
    Manager().Update();
    if (!Manager().PlayList.empty())
    {
        ASSERT_EQ(Manager().PlayList.size(), 1u);   // still playing after an Update
        MzSoundInstance* raw = Manager().PlayList.begin()->first;
        ASSERT_TRUE(WaitFor([&] { return !raw->IsPlaying(); }, kTimeoutMs));
        EXPECT_FALSE(watched.expired());   // ended, but no Update has seen it yet
        Manager().Update();
    }
    else
    {
        // Only a sound that had already played to its end may leave at that first Update.
        EXPECT_GE(Passes() - start + 1, PassesOf(ms));
    }
    EXPECT_TRUE(Manager().PlayList.empty());
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(effect.use_count(), 1);
}

TEST_F(AudioFixture, PlayingAPlayingInstanceRestartsItWithOneListEntry)
{
    MZ_REQUIRE_AUDIO_DEVICE();
    // Judged in mixing passes, not wall time: a null device runs ahead of the clock and a busy
    // machine behind it, but a pass always mixes the same length of sound.
    // Checked halfway through a play: the half left is long enough to be seen playing (kSeenPlayingMs).
    auto effect = LoadTone({1, 16, 48000, 2 * kSeenPlayingMs});
    auto inst = effect->CreateInstance(false);
    std::uint64_t start = Passes();
    inst->Play(false, true);
    ASSERT_TRUE(WaitFor([&] { return !inst->IsPlaying(); }, kTimeoutMs));
    // The tone's length in passes. What this thread measures can only be longer (it may notice the
    // end late), so the checks below are made against the tone's own length.
    const std::uint64_t fullPass = PassesOf(2 * kSeenPlayingMs);
    ASSERT_GE(Passes() - start + 1, fullPass);

    // Halfway through the second pass it still plays.
    start = Passes();
    inst->Play(false, true);
    ASSERT_TRUE(WaitFor([&] { return Passes() - start >= fullPass / 2; }, kTimeoutMs));
    Manager().Update();
    ExpectPlayingWhileShorter(*inst, start, 2 * kSeenPlayingMs);

    start = Passes();
    inst->Play(false, true);
    EXPECT_EQ(Manager().PlayList.size(), 1u);
    ASSERT_TRUE(WaitFor([&] { return !inst->IsPlaying(); }, kTimeoutMs));
    // From the beginning again: the whole tone, not the remaining half.
    EXPECT_GE(Passes() - start + 1, fullPass);
}

TEST_F(AudioFixture, ALoopStaysListedUntilStoppedAndLivesOnWithItsCreator)
{
    MZ_REQUIRE_AUDIO_DEVICE();
    // Long enough for its one-shot play at the end to be seen playing (kSeenPlayingMs).
    const unsigned ms = kSeenPlayingMs;
    auto effect = LoadTone({2, 16, 48000, ms});
    auto inst = effect->CreateInstance(false);
    const std::uint64_t start = Passes();
    inst->Play(true, true);
    // Several times the tone's length mixed, with the game's per-frame Update in between.
    ASSERT_TRUE(WaitFor(
        [&] {
            Manager().Update();
            return Passes() - start >= 5 * PassesOf(ms) + 2;
        },
        kTimeoutMs));
    EXPECT_TRUE(inst->IsPlaying());
    EXPECT_EQ(Manager().PlayList.size(), 1u);
    // The platform voice itself still holds its buffer and plays on past the tone's own length
    // (a buffer submitted to play once would be used up, whatever the instance believes).
    const std::uint64_t toneSamples = 48000 * 40 / 1000;
    std::uint32_t queued = 0;
    std::uint64_t samples = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            return !inst->Instance->GetVoiceProgress(queued, samples) || queued == 0 || samples > 3 * toneSamples;
        },
        kTimeoutMs));
    EXPECT_EQ(queued, 1u);
    EXPECT_GT(samples, 3 * toneSamples);

    inst->Instance->Stop(true);
    EXPECT_FALSE(inst->IsPlaying());
    EXPECT_EQ(Manager().PlayList.size(), 1u);
    Manager().Update();
    EXPECT_TRUE(Manager().PlayList.empty());
    EXPECT_EQ(inst.use_count(), 1);

    // A kept instance plays again any number of times, listed again each time.
    const std::uint64_t again = Passes();
    inst->Play(false, true);
    ExpectPlayingWhileShorter(*inst, again, ms);
    EXPECT_EQ(Manager().PlayList.size(), 1u);
}

TEST_F(AudioFixture, AThreeDVoiceFollowsTheListener)
{
    MZ_REQUIRE_AUDIO_DEVICE();
    for (unsigned channels : {1u, 2u})
    {
        SCOPED_TRACE(channels);
        Manager().Listener.Position = Vector3(0.0f, 0.0f, 0.0f);
        Manager().Listener.OrientFront = Vector3(0.0f, 0.0f, 1.0f);
        Manager().Listener.OrientTop = Vector3(0.0f, 1.0f, 0.0f);

        auto effect = LoadTone({channels, 16, 48000, 100});
        auto inst = effect->CreateInstance(true);
        inst->Play3D(Vector3(5.0f, 0.0f, 0.0f), true, true);
        ASSERT_TRUE(inst->IsPlaying());
        Levels right = OutputLevels(*inst);
        EXPECT_GT(right.right, right.left + 0.05f) << "emitter on the right";

        // The same numbers as right-handed coordinates: facing +z there, +x is on the left.
        inst->Instance->Apply3D(Manager().Listener, inst->Emitter, true);
        Levels mirrored = OutputLevels(*inst);
        EXPECT_GT(mirrored.left, mirrored.right + 0.05f) << "right-handed input";

        // The listener turns round: the same emitter is now on its left.
        Manager().Listener.OrientFront = Vector3(0.0f, 0.0f, -1.0f);
        inst->Apply3D();
        Levels turned = OutputLevels(*inst);
        EXPECT_GT(turned.left, turned.right + 0.05f) << "listener turned round";

        // The listener walks past it: at x = 10, still facing -z, the emitter is on its right.
        Manager().Listener.Position = Vector3(10.0f, 0.0f, 0.0f);
        inst->Apply3D();
        Levels walked = OutputLevels(*inst);
        EXPECT_GT(walked.right, walked.left + 0.05f) << "listener walked past";

        // Moving the emitter itself.
        Manager().Listener.Position = Vector3(0.0f, 0.0f, 0.0f);
        Manager().Listener.OrientFront = Vector3(0.0f, 0.0f, 1.0f);
        inst->SetPos(Vector3(-5.0f, 0.0f, 0.0f));
        Levels left = OutputLevels(*inst);
        EXPECT_GT(left.left, left.right + 0.05f) << "emitter on the left";

        // Farther away is quieter.
        inst->SetPos(Vector3(-50.0f, 0.0f, 0.0f));
        Levels distant = OutputLevels(*inst);
        EXPECT_LT(distant.left, left.left);
        inst->Instance->Stop(true);

        // A stopped voice keeps following its emitter, ready for its next start.
        inst->SetPos(Vector3(5.0f, 0.0f, 0.0f));
        Levels stopped = OutputLevels(*inst);
        EXPECT_GT(stopped.right, stopped.left + 0.05f) << "stopped voice moved to the right";
    }
}

TEST_F(AudioFixture, AThreeDVoiceKeepsItsRateAndIsLowPassedWithDistance)
{
    MZ_REQUIRE_AUDIO_DEVICE();
    Manager().Listener.Position = Vector3(0.0f, 0.0f, 0.0f);
    Manager().Listener.OrientFront = Vector3(0.0f, 0.0f, 1.0f);
    Manager().Listener.OrientTop = Vector3(0.0f, 1.0f, 0.0f);
    auto effect = LoadTone({1, 16, 48000, 100});
    auto inst = effect->CreateInstance(true);

    // Nothing moves, so there is no Doppler shift: the voice consumes its 48 kHz samples as fast
    // as the mixer's 48 kHz output, 480 in each 10 ms pass.
    const std::uint64_t start = Passes();
    inst->Play3D(Vector3(1.0f, 0.0f, 1.0f), true, true);
    ASSERT_TRUE(WaitFor([&] { return Passes() - start >= 40; }, kTimeoutMs));
    std::uint32_t queued = 0;
    std::uint64_t samples = 0;
    ASSERT_TRUE(inst->Instance->GetVoiceProgress(queued, samples));
    const std::uint64_t passes = Passes() - start;   // read after the samples: never fewer
    EXPECT_GE(samples, 480u * 30) << "after " << passes << " passes";
    EXPECT_LE(samples, 480u * (passes + 2)) << "after " << passes << " passes";

    // The direct path's low-pass cutoff, 2 sin(pi / 6 * c), from X3DAudio's default curve: c = 1 at
    // the listener, 0.75 from one curve distance on.
    const float kPi = 3.14159265f;
    int type = -1;
    float cutoff = -1.0f;
    float oneOverQ = -1.0f;
    inst->SetPos(Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(inst->Instance->GetVoiceFilter(type, cutoff, oneOverQ));
    EXPECT_EQ(type, 0) << "low-pass";
    EXPECT_NEAR(cutoff, 2.0f * std::sin(kPi / 6.0f), 1e-4f);
    EXPECT_EQ(oneOverQ, 1.0f);
    inst->SetPos(Vector3(0.0f, 0.0f, 5.0f));
    ASSERT_TRUE(inst->Instance->GetVoiceFilter(type, cutoff, oneOverQ));
    EXPECT_NEAR(cutoff, 2.0f * std::sin(kPi / 6.0f * 0.75f), 1e-4f);
}

TEST_F(AudioFixture, VolumeAndCurveScalerSetBeforePlay3DTakeEffectForThatPlay)
{
    MZ_REQUIRE_AUDIO_DEVICE();
    auto effect = LoadTone({1, 16, 48000, 100});

    auto plain = effect->CreateInstance(true);
    plain->Play3D(Vector3(5.0f, 0.0f, 0.0f), true, true);
    const Levels near1 = OutputLevels(*plain);

    auto scaled = effect->CreateInstance(true);
    scaled->SetVolume(0.25f);
    scaled->SetCurveDistanceScaler(10.0f);
    scaled->Play3D(Vector3(5.0f, 0.0f, 0.0f), true, true);
    const Levels near10 = OutputLevels(*scaled);

    EXPECT_EQ(scaled->Instance->GetVolume(), 0.25f);
    EXPECT_EQ(VoiceVolume(*scaled), 0.25f) << "the voice made at the first play takes the volume set before";
    EXPECT_EQ(VoiceVolume(*plain), 1.0f);
    EXPECT_GT(near10.right, near1.right * 2.0f) << "a larger scaler carries farther";
    EXPECT_EQ(scaled->Emitter.CurveDistanceScaler, 10.0f);
}

TEST_F(AudioFixture, DeletingTheEngineDetachesLiveVoices)
{
    MZ_REQUIRE_AUDIO_DEVICE();
    auto effect = LoadTone({2, 16, 48000, 300});
    auto loop2D = effect->CreateInstance(false);
    auto loop3D = effect->CreateInstance(true);
    loop2D->Play(true, false);   // playing, not listed: only the test holds them
    loop3D->Play3D(Vector3(1.0f, 0.0f, 1.0f), true, false);
    ASSERT_TRUE(loop2D->IsPlaying() && loop3D->IsPlaying());
    EXPECT_EQ(Manager().Engine->GetVoiceCount(), 2u);

    Manager().Release();
    EXPECT_FALSE(loop2D->IsPlaying());
    EXPECT_FALSE(loop3D->IsPlaying());
    loop3D->SetPos(Vector3(3.0f, 0.0f, 0.0f));
    loop2D->Instance->Stop(true);
    loop2D->SetVolume(0.5f);
    loop2D.reset();
    effect.reset();   // loop3D still holds the effect
    loop3D.reset();
}

