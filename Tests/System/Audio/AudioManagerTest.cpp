// Audio manager, sound effects and instances without real playback: start-up, silent running,
// loading, the play list's bookkeeping, release and the emitter/listener records.
#include "AudioTestFixture.h"

using namespace AudioTest;

TEST_F(AudioFixture, InitMakesAnEngineAndFacesTheListenerAlongZ)
{
    // Turned away first, so that the check sees what Init itself does.
    Manager().Listener.OrientFront = Vector3(0.0f, 0.0f, -1.0f);
    ASSERT_TRUE(Manager().Init());
    // Init creates the engine with the default reverb and only the ReverbUseFilters flag.
    EXPECT_EQ(Manager().Engine->GetReverb(), AudioKit::Reverb_Default);
    EXPECT_EQ(Manager().Engine->GetFlags(), static_cast<unsigned>(AudioKit::AudioEngine_ReverbUseFilters));
    // Init sets the listener to face +Z with +Y up and no cone.
    EXPECT_EQ(Manager().Listener.OrientFront, Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Manager().Listener.OrientTop, Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(Manager().Listener.pCone, nullptr);
    EXPECT_TRUE(Manager().PlayList.empty());
    // A second Init replaces the engine and empties the list.
    auto effect = LoadTone({});
    auto inst = effect->CreateInstance(false);
    // The listed instance is dropped by the next Init along with the old engine.
    Manager().AddPlayList(inst);
    ASSERT_TRUE(Manager().Init());
    EXPECT_TRUE(Manager().PlayList.empty());
    EXPECT_TRUE(Manager().Engine);
}

TEST_F(AudioFixture, WithoutADeviceTheEngineRunsSilent)
{
    MZ_REQUIRE_NO_AUDIO_DEVICE();
    AudioKit::AudioEngine& engine = *Manager().Engine;
    // With no device, Update returns false and the engine reports zero output channels.
    EXPECT_FALSE(engine.Update());
    EXPECT_EQ(engine.GetOutputChannels(), 0u);

    auto effect = LoadTone({2, 16, 48000, 50});
    ASSERT_TRUE(effect->Effect);
    auto inst2D = effect->CreateInstance(false);
    auto inst3D = effect->CreateInstance(true);
    ASSERT_TRUE(inst2D && inst3D);

    inst2D->SetVolume(0.5f);
    inst2D->Play(true, true);
    inst3D->SetCurveDistanceScaler(3.0f);
    inst3D->Play3D(Vector3(1.0f, 2.0f, 3.0f), false, true);
    inst3D->SetPos(Vector3(4.0f, 5.0f, 6.0f));
    inst3D->Apply3D();
    // Neither voice plays and the 2D one has no voice at all, yet both Play calls still listed
    // their instances.
    EXPECT_FALSE(inst2D->IsPlaying());
    EXPECT_FALSE(inst3D->IsPlaying());
    EXPECT_FALSE(inst2D->Instance->HasVoice());
    EXPECT_EQ(Manager().PlayList.size(), 2u);
    // Positions are still recorded on the emitter without a device.
    EXPECT_EQ(inst3D->Emitter.Position, Vector3(4.0f, 5.0f, 6.0f));

    Manager().Update();   // nothing plays, so nothing stays listed
    EXPECT_TRUE(Manager().PlayList.empty());
}

TEST_F(AudioFixture, LoadFailureLeavesTheEffectAsItWas)
{
    auto effect = std::make_shared<MzSoundEffect>();
    EXPECT_FALSE(effect->Load(TempPath("no_such_file.wav")));
    // A failed first load leaves the effect empty, and no instance of either kind can be made from
    // it.
    EXPECT_TRUE(effect->FileName.empty());
    EXPECT_FALSE(effect->Effect);
    EXPECT_FALSE(effect->CreateInstance(false));
    EXPECT_FALSE(effect->CreateInstance(true));

    const std::string good = WriteTone({1, 8, 22050, 30});
    ASSERT_TRUE(effect->Load(good));
    EXPECT_EQ(effect->FileName, good);
    const AudioKit::SoundEffect* loaded = effect->Effect.get();

    const std::string broken = TempPath(UniqueName("broken"));
    auto image = MakeToneWav({1, 16, 22050, 30});
    image.resize(image.size() / 2);   // data chunk cut short
    WriteBytes(broken, image);
    EXPECT_FALSE(effect->Load(broken));
    // A failed reload keeps the previous file name and the same effect object, which can still
    // make instances.
    EXPECT_EQ(effect->FileName, good);
    EXPECT_EQ(effect->Effect.get(), loaded);
    EXPECT_TRUE(effect->CreateInstance(false));
}

TEST_F(AudioFixture, AnEffectNotOwnedBySharedPointerMakesNoVoice)
{
    // Held on the stack rather than by a shared pointer; instances keep their effect through
    // SrcData, so none can be made here.
    MzSoundEffect effect;
    ASSERT_TRUE(effect.Load(WriteTone({})));
    EXPECT_FALSE(effect.CreateInstance(false));   // and no exception
}

TEST_F(AudioFixture, NewInstancesAreStoppedUnlistedAndCarryTheEmitterDefaults)
{
    auto effect = LoadTone({});
    auto inst = effect->CreateInstance(true);
    ASSERT_TRUE(inst);
    EXPECT_TRUE(inst->Is3D);
    EXPECT_TRUE(inst->Instance->Is3D());
    // 3D instances get Use3D together with ReverbUseFilters, while 2D ones get only the default
    // flags.
    EXPECT_EQ(inst->Instance->GetFlags(), static_cast<unsigned>(AudioKit::SoundEffectInstance_Use3D |
                                                                 AudioKit::SoundEffectInstance_ReverbUseFilters));
    EXPECT_EQ(inst->SrcData, effect);
    EXPECT_FALSE(inst->IsPlaying());
    EXPECT_FALSE(effect->CreateInstance(false)->Is3D);
    EXPECT_EQ(effect->CreateInstance(false)->Instance->GetFlags(),
              static_cast<unsigned>(AudioKit::SoundEffectInstance_Default));

    const AudioKit::AudioEmitter& e = inst->Emitter;
    EXPECT_EQ(e.pCone, nullptr);
    EXPECT_EQ(e.OrientFront, Vector3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(e.OrientTop, Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(e.Position, Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(e.Velocity, Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(e.InnerRadius, 0.0f);
    EXPECT_EQ(e.InnerRadiusAngle, 0.7853982f);
    EXPECT_EQ(e.ChannelCount, 1u);
    EXPECT_EQ(e.ChannelRadius, 1.0f);
    // The emitter's channel azimuths point into its own EmitterAzimuths array, all zero.
    EXPECT_EQ(e.pChannelAzimuths, e.EmitterAzimuths);
    for (float a : e.EmitterAzimuths)
        EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(e.pVolumeCurve, nullptr);
    EXPECT_EQ(e.pLFECurve, nullptr);
    EXPECT_EQ(e.pLPFDirectCurve, nullptr);
    EXPECT_EQ(e.pLPFReverbCurve, nullptr);
    EXPECT_EQ(e.pReverbCurve, nullptr);
    EXPECT_EQ(e.CurveDistanceScaler, 1.0f);
    EXPECT_EQ(e.DopplerScaler, 1.0f);

    // Never played: the list never sees it, whatever else is done to it.
    inst->SetVolume(0.3f);
    inst->SetPos(Vector3(1.0f, 0.0f, 0.0f));
    inst->SetCurveDistanceScaler(2.0f);
    Manager().Update();
    EXPECT_TRUE(Manager().PlayList.empty());
    // The setters take effect on a voice that never played, without listing it.
    EXPECT_EQ(inst->Emitter.CurveDistanceScaler, 2.0f);
    EXPECT_EQ(inst->Instance->GetVolume(), 0.3f);
}

TEST_F(AudioFixture, AddPlayListIgnoresEmptyPointersAndListsEachInstanceOnce)
{
    auto effect = LoadTone({});
    auto a = effect->CreateInstance(false);
    auto b = effect->CreateInstance(false);
    // An empty pointer is ignored rather than listed.
    Manager().AddPlayList(nullptr);
    EXPECT_TRUE(Manager().PlayList.empty());
    Manager().AddPlayList(a);
    Manager().AddPlayList(a);
    Manager().AddPlayList(b);
    ASSERT_EQ(Manager().PlayList.size(), 2u);
    // The list is keyed by the raw pointer, so adding a twice keeps one entry; use_count 2 is the
    // local copy plus the list's.
    EXPECT_EQ(Manager().PlayList.at(a.get()), a);
    EXPECT_EQ(a.use_count(), 2);
}

TEST_F(AudioFixture, ReleaseTwiceThenNothingLoadsAndNoVoiceIsMade)
{
    auto effect = LoadTone({2, 16, 48000, 200});
    auto kept = effect->CreateInstance(true);
    kept->Play3D(Vector3(1.0f, 0.0f, 0.0f), true, true);
    std::weak_ptr<MzSoundInstance> listedOnly;
    {
        // After the block the list holds the only reference, so emptying the list in Release
        // expires it.
        auto oneShot = effect->CreateInstance(false);
        oneShot->Play(false, true);
        listedOnly = oneShot;
    }

    Manager().Release();
    EXPECT_FALSE(Manager().Engine);
    EXPECT_TRUE(Manager().PlayList.empty());
    EXPECT_TRUE(listedOnly.expired());
    // A second Release and an Update with no engine do nothing.
    Manager().Release();
    Manager().Update();
    EXPECT_FALSE(Manager().Engine);

    auto fresh = std::make_shared<MzSoundEffect>();
    // Loading needs an engine, so it fails after Release, and so does making instances.
    EXPECT_FALSE(fresh->Load(WriteTone({})));
    EXPECT_FALSE(effect->CreateInstance(false));

    // The voice that outlived its engine answers harmlessly, and goes quietly.
    EXPECT_FALSE(kept->IsPlaying());
    // An instance that outlived its engine has no voice; calls on it do nothing and report not
    // playing.
    EXPECT_FALSE(kept->Instance->HasVoice());
    kept->Play(false, false);
    kept->SetPos(Vector3(2.0f, 0.0f, 0.0f));
    kept->Instance->Stop(true);
    EXPECT_FALSE(kept->IsPlaying());
    kept.reset();
    effect.reset();
}
