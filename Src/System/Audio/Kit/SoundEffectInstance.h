#pragma once
// One voice of a SoundEffect in our audio kit: plays the effect's samples once or looping,
// stops at once, keeps a volume, reports playing/stopped by polling the platform voice, and
// pans a 3D voice with X3DAudio from a listener and an emitter.
//
// The platform voice is made at the first Play (silent engine: never), so SetVolume before
// then is kept and applied when it is made, and Apply3D before then does nothing.
// After the engine is deleted the voice is detached: every operation does nothing.
// Left out on purpose: pause/resume, pitch and pan controls, reverb sends, buffer callbacks.

#include "System/Audio/Kit/WavFile.h"

#include <cstdint>
#include <memory>
#include <vector>

struct IXAudio2SourceVoice;

namespace AudioKit {

class AudioEngine;
struct X3DListener;
struct X3DEmitter;

enum SoundState : int
{
    STOPPED = 0,
    PLAYING = 1,
};

class SoundEffectInstance
{
public:
    ~SoundEffectInstance();

    SoundEffectInstance(const SoundEffectInstance&) = delete;
    SoundEffectInstance& operator=(const SoundEffectInstance&) = delete;

    // From the start of the data; loop repeats it without end. A playing voice restarts.
    void Play(bool loop = false);
    // immediate: silence now. Otherwise a loop finishes its current pass and ends.
    void Stop(bool immediate = true);
    void SetVolume(float volume);
    // PLAYING while sound is produced; a one-shot reports STOPPED once all its data has played,
    // every voice once the engine reported a critical error (the output device was lost).
    SoundState GetState();
    // Panning, distance attenuation and Doppler from X3DAudio; only for voices made with
    // SoundEffectInstance_Use3D that have started at least once. rhcoords: right-handed inputs.
    void Apply3D(const X3DListener& listener, const X3DEmitter& emitter, bool rhcoords = true);

    bool Is3D() const;
    // True while the voice plays its data in an endless loop.
    bool IsLooping() const { return playing && looped; }
    // The SoundEffectInstance_* flags the voice was made with.
    unsigned GetFlags() const { return flags; }
    bool HasVoice() const { return voice != nullptr; }
    float GetVolume() const { return volume; }
    // The volume the platform voice itself mixes at. False without a platform voice.
    bool GetVoiceVolume(float& level) const;
    // The levels from each source channel to each output channel, element [src + srcCount * dst].
    // False without a platform voice.
    bool GetOutputMatrix(std::vector<float>& levels, unsigned& srcCount, unsigned& dstCount) const;
    // What the platform voice reports: the buffers it still holds, and the samples it has played
    // since it was started (every pass of a loop counts). False without a platform voice.
    bool GetVoiceProgress(std::uint32_t& buffersQueued, std::uint64_t& samplesPlayed) const;
    // The platform voice's filter: its type as the platform numbers it (0: low-pass), its cutoff
    // as 2 sin(pi f / rate), and 1/Q. Left untouched when the voice was made without a filter.
    // False without a platform voice.
    bool GetVoiceFilter(int& type, float& frequency, float& oneOverQ) const;

    // Called by the engine when it is deleted.
    void OnDestroyEngine();

private:
    friend class SoundEffect;
    SoundEffectInstance(AudioEngine* engine, std::shared_ptr<const WaveData> wave, unsigned flags);

    bool UsesFilter() const;

    AudioEngine* engine = nullptr;
    std::shared_ptr<const WaveData> wave;
    unsigned flags = 0;
    IXAudio2SourceVoice* voice = nullptr;
    float volume = 1.0f;
    bool playing = false;
    bool looped = false;
    std::vector<float> matrix;
};

} // namespace AudioKit
