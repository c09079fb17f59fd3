/*
 * Drives one XAudio2 source voice over samples shared with its effect. Play creates the voice
 * through the engine on first use, queues the whole sample block as one buffer and starts it.
 * GetState polls the voice and clears playing once a one-shot's buffer drains or the engine
 * reports a critical error. Apply3D runs copies of the listener and emitter through the engine's
 * X3DAudio calculation and applies the result to the voice. OnDestroyEngine, also run by the
 * destructor, destroys the voice and then leaves the engine.
 */
#include "System/Audio/Kit/SoundEffectInstance.h"

#include "System/Audio/Kit/AudioEmitter.h"
#include "System/Audio/Kit/AudioEngine.h"
#include "System/Audio/Kit/SoundEffect.h"

#include <windows.h>
#include <xaudio2.h>

#include <algorithm>
#include <cmath>

namespace AudioKit {

SoundEffectInstance::SoundEffectInstance(AudioEngine* owner, std::shared_ptr<const WaveData> data,
                                         unsigned instanceFlags)
    : engine(owner), wave(std::move(data)), flags(instanceFlags)
{
    // Registering lets the engine detach this instance through OnDestroyEngine; with a null engine
    // the instance is detached from the start.
    if (engine)
        engine->RegisterInstance(this);
}

SoundEffectInstance::~SoundEffectInstance()
{
    OnDestroyEngine();
}

void SoundEffectInstance::OnDestroyEngine()
{
    if (voice)
    {
        // DestroyVoice waits for the engine's thread, so the samples are free to go afterwards.
        voice->Stop(0);
        voice->DestroyVoice();
        voice = nullptr;
    }
    if (engine)
    {
        engine->UnregisterInstance(this);
        engine = nullptr;
    }
    playing = false;
    looped = false;
}

bool SoundEffectInstance::Is3D() const
{
    return (flags & SoundEffectInstance_Use3D) != 0;
}

bool SoundEffectInstance::UsesFilter() const
{
    // Both the instance flag and the engine's own filter flag must be set; Play and Apply3D both
    // ask this.
    return engine && (flags & SoundEffectInstance_ReverbUseFilters) &&
           (engine->GetFlags() & AudioEngine_ReverbUseFilters);
}

void SoundEffectInstance::Play(bool loop)
{
    if (!engine || !wave)
        return;
    if (engine->IsCriticalError())
    {
        // The output device is gone: nothing can play, and nothing may look as if it does.
        Stop(true);
        return;
    }
    if (!voice)
    {
        voice = engine->CreateSourceVoice(wave->format, UsesFilter());
        if (!voice)
            return;   // silent engine, or the platform refused the format: nothing plays
        // A volume set before the first Play was only stored; it reaches the platform voice here.
        voice->SetVolume(volume);
    }
    else
    {
        // Restart: drop whatever is queued so the new pass begins at the first sample.
        voice->Stop(0);
        voice->FlushSourceBuffers();
    }
    // Cleared before submitting, so a failed submit or start leaves the instance reporting
    // STOPPED.
    playing = false;

    XAUDIO2_BUFFER buffer{};
    buffer.Flags = XAUDIO2_END_OF_STREAM;
    buffer.AudioBytes = static_cast<UINT32>(wave->samples.size());
    buffer.pAudioData = wave->samples.data();
    // The whole sample block is one buffer; the infinite loop count keeps it queued until ExitLoop
    // or a flush.
    buffer.LoopCount = loop ? XAUDIO2_LOOP_INFINITE : 0;
    if (FAILED(voice->SubmitSourceBuffer(&buffer)))
        return;
    if (FAILED(voice->Start(0)))
    {
        voice->FlushSourceBuffers();
        return;
    }
    playing = true;
    looped = loop;
}

void SoundEffectInstance::Stop(bool immediate)
{
    if (!voice || !playing)
    {
        playing = false;
        return;
    }
    if (immediate)
    {
        voice->Stop(0);
        voice->FlushSourceBuffers();
        playing = false;
        looped = false;
    }
    else if (looped)
    {
        // The current pass finishes and then the buffer ends; a non-immediate Stop of a one-shot
        // changes nothing, and it plays out.
        voice->ExitLoop();
        looped = false;   // GetState now watches for the end of the data
    }
}

void SoundEffectInstance::SetVolume(float newVolume)
{
    volume = newVolume;
    if (voice)
        voice->SetVolume(volume);
}

SoundState SoundEffectInstance::GetState()
{
    if (!voice || !playing)
        return STOPPED;
    if (engine && engine->IsCriticalError())
    {
        // A lost device never plays the rest: stopped now, so one-shots are let go and idle-only
        // starts fire again.
        Stop(true);
        return STOPPED;
    }
    // A looping buffer never drains, so only one-shots and loops already told to exit are polled.
    if (!looped)
    {
        XAUDIO2_VOICE_STATE state{};
        voice->GetState(&state, XAUDIO2_VOICE_NOSAMPLESPLAYED);
        // No queued buffer means the single buffer has been consumed, so the voice is stopped and
        // reported as such.
        if (state.BuffersQueued == 0)
        {
            voice->Stop(0);
            playing = false;
        }
    }
    return playing ? PLAYING : STOPPED;
}

void SoundEffectInstance::Apply3D(const X3DListener& listener, const X3DEmitter& emitter, bool rhcoords)
{
    if (!voice || !engine || !Is3D())
        return;
    const unsigned srcCount = wave->format.channels;
    const unsigned dstCount = engine->GetOutputChannels();
    if (srcCount == 0 || dstCount == 0)
        return;

    X3DListener lis = listener;
    // A source with more channels than the emitter describes gets them all at the emitter,
    // spread by the emitter's own azimuth table.
    float azimuths[kMaxEmitterChannels] = {};
    X3DEmitter emi = emitter;
    if (emi.ChannelCount != srcCount)
    {
        emi.ChannelCount = srcCount;
        // Example: a stereo source with a mono emitter gets ChannelCount 2; the emitter has only
        // one azimuth, so both channels get azimuth 0.
        if (emitter.pChannelAzimuths && emitter.ChannelCount >= srcCount)
            std::copy(emitter.pChannelAzimuths, emitter.pChannelAzimuths + srcCount, azimuths);
        // The local array lives through the Calculate3D call that reads it; the caller's emitter
        // is not changed.
        emi.pChannelAzimuths = azimuths;
    }
    if (rhcoords)
    {
        // X3DAudio works left-handed: mirror z.
        for (Vector3* v : {&lis.OrientFront, &lis.OrientTop, &lis.Position, &lis.Velocity, &emi.OrientFront,
                           &emi.OrientTop, &emi.Position, &emi.Velocity})
            v->z = -v->z;
    }

    // One coefficient per source/output pair: a stereo source on six outputs gets 12 zeros for the
    // calculation to fill.
    matrix.assign(static_cast<std::size_t>(srcCount) * dstCount, 0.0f);
    X3DDspSettings dsp{};
    dsp.pMatrixCoefficients = matrix.data();
    dsp.SrcChannelCount = srcCount;
    dsp.DstChannelCount = dstCount;
    std::uint32_t calc = kX3DCalculateMatrix | kX3DCalculateDoppler;
    const bool filter = UsesFilter();
    if (filter)
        calc |= kX3DCalculateLpfDirect;
    engine->Calculate3D(lis, emi, calc, dsp);

    voice->SetOutputMatrix(engine->GetMasterVoice(), srcCount, dstCount, matrix.data());
    // The Doppler factor is kept between the platform's minimum ratio and its default of 2, so a
    // factor of 3 is applied as 2.
    const float ratio = std::clamp(dsp.DopplerFactor, static_cast<float>(XAUDIO2_MIN_FREQ_RATIO),
                                   static_cast<float>(XAUDIO2_DEFAULT_FREQ_RATIO));
    voice->SetFrequencyRatio(ratio);
    if (filter)
    {
        // Low-pass cutoff from the direct-path coefficient, as the platform documents it.
        XAUDIO2_FILTER_PARAMETERS params{};
        params.Type = LowPassFilter;
        // Example: coefficient 1 gives 2 sin(pi/6) = 1.0, and coefficient 0.5 gives 2 sin(pi/12) ≈
        // 0.52; a lower coefficient lowers the cutoff.
        params.Frequency = 2.0f * std::sin(3.14159265f / 6.0f * dsp.LPFDirectCoefficient);
        params.OneOverQ = 1.0f;
        voice->SetFilterParameters(&params);
    }
}

bool SoundEffectInstance::GetVoiceVolume(float& level) const
{
    if (!voice || !engine)
        return false;
    voice->GetVolume(&level);
    return true;
}

bool SoundEffectInstance::GetOutputMatrix(std::vector<float>& levels, unsigned& srcCount, unsigned& dstCount) const
{
    if (!voice || !engine)
        return false;
    srcCount = wave->format.channels;
    dstCount = engine->GetOutputChannels();
    levels.assign(static_cast<std::size_t>(srcCount) * dstCount, 0.0f);
    voice->GetOutputMatrix(engine->GetMasterVoice(), srcCount, dstCount, levels.data());
    return true;
}

bool SoundEffectInstance::GetVoiceProgress(std::uint32_t& buffersQueued, std::uint64_t& samplesPlayed) const
{
    if (!voice || !engine)
        return false;
    XAUDIO2_VOICE_STATE state{};
    voice->GetState(&state, 0);
    buffersQueued = state.BuffersQueued;
    samplesPlayed = state.SamplesPlayed;
    return true;
}

bool SoundEffectInstance::GetVoiceFilter(int& type, float& frequency, float& oneOverQ) const
{
    if (!voice || !engine)
        return false;
    XAUDIO2_FILTER_PARAMETERS params{static_cast<XAUDIO2_FILTER_TYPE>(type), frequency, oneOverQ};
    voice->GetFilterParameters(&params);
    type = params.Type;
    frequency = params.Frequency;
    oneOverQ = params.OneOverQ;
    return true;
}

} // namespace AudioKit
