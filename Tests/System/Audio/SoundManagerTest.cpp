// The sound cache: one effect per exact path (failures cached too), the play operations, the
// idle-only restarts, stop, and the music fades with their 20-step arithmetic.
#include "AudioTestFixture.h"

#include "System/Audio/SoundManager.h"

#include <vector>

using namespace AudioTest;

namespace {

SoundManager& Sounds()
{
    return *SoundManager::GetInstance();
}

} // namespace

TEST_F(AudioFixture, GetSoundKeepsOneEffectPerExactPath)
{
    const std::string path = WriteTone({1, 16, 22050, 20}, "cached");
    auto first = Sounds().GetSound(path);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->Effect);
    EXPECT_EQ(first->FileName, path);

    RemoveFile(path);   // a second request must not need the file again
    auto second = Sounds().GetSound(path);
    EXPECT_EQ(second, first);
    EXPECT_TRUE(second->Effect);

    // Same file on a case-blind file system, but another key: another effect.
    WriteBytes(path, MakeToneWav({1, 16, 22050, 20}));
    std::string upper = path;
    upper.replace(upper.size() - 4, 4, ".WAV");
    auto other = Sounds().GetSound(upper);
    EXPECT_NE(other, first);
    EXPECT_EQ(Sounds().GetSound(upper), other);
}

TEST_F(AudioFixture, AFailedLoadIsCachedEmptyAndNeverRetried)
{
    const std::string path = TempPath(UniqueName("late"));
    auto effect = Sounds().GetSound(path);
    ASSERT_TRUE(effect);
    EXPECT_FALSE(effect->Effect);
    EXPECT_TRUE(effect->FileName.empty());

    WriteBytes(path, MakeToneWav({}));   // appears too late
    auto again = Sounds().GetSound(path);
    EXPECT_EQ(again, effect);
    EXPECT_FALSE(again->Effect);

    const float vol = 1.0f;
    Sounds().Play(again, vol);
    Sounds().Play3D(again, Vector3(1.0f, 2.0f, 3.0f), vol, vol);
    EXPECT_TRUE(Manager().PlayList.empty());
    EXPECT_FALSE(again->CreateInstance(false));
}

TEST_F(AudioFixture, OperationsOnEmptyPointersLeaveEverythingAlone)
{
    const std::shared_ptr<MzSoundInstance> none;
    const float one = 1.0f;
    Sounds().Play(nullptr, one);
    Sounds().Play3D(nullptr, Vector3(), one, one);
    Sounds().PlayLoop(none, one);
    Sounds().Play3DIfIdle(none, Vector3(1.0f, 0.0f, 0.0f), true, one, one);
    Sounds().Stop(none);
    // Temporaries bind to the const references the game scene and the HUD pass.
    Sounds().Stop(std::shared_ptr<MzSoundInstance>());
    Sounds().PlayLoop(std::shared_ptr<MzSoundInstance>(), 0.5f);
    EXPECT_TRUE(Manager().PlayList.empty());

    // The fades leave the missing voice alone but still step the caller's volume.
    float vol = 0.5f;
    Sounds().FadeInBGM(none, vol);
    EXPECT_EQ(vol, 0.55f);
    Sounds().FadeOutBGM(none, vol);
    EXPECT_EQ(vol, 0.55f - 0.05f);
    EXPECT_TRUE(Manager().PlayList.empty());
}

TEST_F(AudioFixture, FadesTakeTwentyCallsEachWayAndClamp)
{
    // The arithmetic alone (single precision, as the music fades run it).
    const std::shared_ptr<MzSoundInstance> none;
    float vol = 0.0f;
    for (int i = 1; i <= 19; ++i)
        Sounds().FadeInBGM(none, vol);
    EXPECT_LT(vol, 1.0f);
    Sounds().FadeInBGM(none, vol);
    EXPECT_EQ(vol, 1.0f);
    Sounds().FadeInBGM(none, vol);
    EXPECT_EQ(vol, 1.0f);

    for (int i = 1; i <= 19; ++i)
        Sounds().FadeOutBGM(none, vol);
    EXPECT_GT(vol, 0.0f);
    Sounds().FadeOutBGM(none, vol);
    EXPECT_EQ(vol, 0.0f);
    Sounds().FadeOutBGM(none, vol);
    EXPECT_EQ(vol, 0.0f);

    vol = 0.98f;
    Sounds().FadeInBGM(none, vol);
    EXPECT_EQ(vol, 1.0f);
    vol = 0.03f;
    Sounds().FadeOutBGM(none, vol);
    EXPECT_EQ(vol, 0.0f);
}

TEST_F(AudioFixture, MusicFadesStartAndStopTheVoice)
{
    MZ_REQUIRE_AUDIO_DEVICE();
    auto music = Sounds().GetSound(WriteTone({2, 16, 48000, 60}, "music"))->CreateInstance(false);
    ASSERT_TRUE(music);

    float vol = 0.0f;
    Sounds().FadeInBGM(music, vol);
    ASSERT_TRUE(music->IsPlaying());
    EXPECT_TRUE(music->Instance->IsLooping());
    EXPECT_EQ(Manager().PlayList.size(), 1u);
    EXPECT_EQ(music->Instance->GetVolume(), 0.05f);
    EXPECT_EQ(VoiceVolume(*music), 0.05f);
    for (int i = 2; i <= 25; ++i)
    {
        Sounds().FadeInBGM(music, vol);
        Manager().Update();
    }
    EXPECT_EQ(vol, 1.0f);
    EXPECT_EQ(VoiceVolume(*music), 1.0f);
    EXPECT_TRUE(music->IsPlaying());   // loops on
    EXPECT_EQ(Manager().PlayList.size(), 1u);

    for (int i = 1; i <= 19; ++i)
        Sounds().FadeOutBGM(music, vol);
    EXPECT_TRUE(music->IsPlaying());
    Sounds().FadeOutBGM(music, vol);
    EXPECT_EQ(vol, 0.0f);
    EXPECT_FALSE(music->IsPlaying());   // stopped by the 20th step

    // Already stopped: only the volume moves.
    vol = 0.5f;
    Sounds().FadeOutBGM(music, vol);
    EXPECT_EQ(vol, 0.45f);
    EXPECT_EQ(music->Instance->GetVolume(), 0.45f);
    EXPECT_FALSE(music->IsPlaying());

    // A fade-out that lands on 0 from 0.03 stops the music in that call.
    vol = 0.98f;
    Sounds().FadeInBGM(music, vol);
    ASSERT_TRUE(music->IsPlaying());
    vol = 0.03f;
    Sounds().FadeOutBGM(music, vol);
    EXPECT_EQ(vol, 0.0f);
    EXPECT_FALSE(music->IsPlaying());
}

TEST_F(AudioFixture, IdleOnlyStartsLeaveAPlayingVoiceAlone)
{
    MZ_REQUIRE_AUDIO_DEVICE();
    // Long enough for the one-shot start at the end to be seen playing (kSeenPlayingMs).
    auto effect = Sounds().GetSound(WriteTone({1, 16, 48000, kSeenPlayingMs}, "loop"));
    auto loop = effect->CreateInstance(false);
    auto loop3D = effect->CreateInstance(true);

    Sounds().PlayLoop(loop, 0.5f);
    ASSERT_TRUE(loop->IsPlaying());
    EXPECT_TRUE(loop->Instance->IsLooping());
    Sounds().PlayLoop(loop, 0.9f);
    EXPECT_EQ(VoiceVolume(*loop), 0.5f);

    Sounds().Play3DIfIdle(loop3D, Vector3(3.0f, 0.0f, 0.0f), true, 2.0f, 0.7f);
    ASSERT_TRUE(loop3D->IsPlaying());
    EXPECT_TRUE(loop3D->Instance->IsLooping());
    EXPECT_EQ(loop3D->Emitter.Position, Vector3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(loop3D->Emitter.CurveDistanceScaler, 2.0f);
    Sounds().Play3DIfIdle(loop3D, Vector3(-3.0f, 0.0f, 0.0f), true, 4.0f, 0.1f);
    EXPECT_EQ(loop3D->Emitter.Position, Vector3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(loop3D->Emitter.CurveDistanceScaler, 2.0f);
    EXPECT_EQ(VoiceVolume(*loop3D), 0.7f);
    EXPECT_EQ(Manager().PlayList.size(), 2u);

    Sounds().Stop(loop);
    EXPECT_FALSE(loop->IsPlaying());
    Sounds().Stop(loop);   // already stopped: nothing
    EXPECT_FALSE(loop->IsPlaying());
    Manager().Update();
    EXPECT_EQ(Manager().PlayList.size(), 1u);

    // Idle again: a one-shot 3D start plays to its end and leaves the list.
    Sounds().Stop(loop3D);
    const std::uint64_t start = Passes();
    Sounds().Play3DIfIdle(loop3D, Vector3(0.0f, 0.0f, 2.0f), false, 1.0f, 1.0f);
    EXPECT_FALSE(loop3D->Instance->IsLooping());
    ExpectPlayingWhileShorter(*loop3D, start, kSeenPlayingMs);
    ASSERT_TRUE(WaitFor([&] { return !loop3D->IsPlaying(); }, 60000));
    Manager().Update();
    EXPECT_TRUE(Manager().PlayList.empty());
}

TEST_F(AudioFixture, OneShotsOverlapAsVoicesOfTheirOwn)
{
    MZ_REQUIRE_AUDIO_DEVICE();
    auto effect = Sounds().GetSound(WriteTone({1, 16, 48000, kSeenPlayingMs}, "shot"));
    const float vol = 0.8f;
    const std::uint64_t start = Passes();
    Sounds().Play(effect, vol);
    Sounds().Play(effect, vol);
    Sounds().Play3D(effect, Vector3(2.0f, 0.0f, 0.0f), 3.0f, vol);
    ASSERT_EQ(Manager().PlayList.size(), 3u);
    int voices3D = 0;
    for (const auto& entry : Manager().PlayList)
    {
        ExpectPlayingWhileShorter(*entry.second, start, kSeenPlayingMs);
        EXPECT_EQ(entry.second->Instance->GetVolume(), vol);
        EXPECT_FALSE(entry.second->Instance->IsLooping());
        EXPECT_EQ(entry.second.use_count(), 1);   // the list alone holds them
        if (entry.second->Is3D)
        {
            ++voices3D;
            EXPECT_EQ(entry.second->Emitter.Position, Vector3(2.0f, 0.0f, 0.0f));
            EXPECT_EQ(entry.second->Emitter.CurveDistanceScaler, 3.0f);
        }
    }
    EXPECT_EQ(voices3D, 1);
    ASSERT_TRUE(WaitFor(
        [&] {
            Manager().Update();
            return Manager().PlayList.empty();
        },
        60000));
}
