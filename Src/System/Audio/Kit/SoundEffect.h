#pragma once
// A WAV file loaded whole into memory for our audio kit, and the factory of its voices.
// The samples are shared with every voice made from it, so a voice never outlives its data.

#include "System/Audio/Kit/WavFile.h"

#include <memory>

namespace AudioKit {

class AudioEngine;
class SoundEffectInstance;

enum SoundEffectInstanceFlags : unsigned
{
    SoundEffectInstance_Default = 0x0,
    SoundEffectInstance_Use3D = 0x1,            // positioned by Apply3D
    SoundEffectInstance_ReverbUseFilters = 0x2, // low-pass filter from the 3D computation
};

class SoundEffect
{
public:
    // Reads and checks the whole file. Throws std::runtime_error when the file is missing,
    // unreadable, malformed or of an unsupported format.
    SoundEffect(AudioEngine* engine, const wchar_t* waveFileName);
    ~SoundEffect();

    SoundEffect(const SoundEffect&) = delete;
    SoundEffect& operator=(const SoundEffect&) = delete;

    // A new voice of this sound, stopped. After the engine is gone the voice is silent.
    std::unique_ptr<SoundEffectInstance> CreateInstance(unsigned flags = SoundEffectInstance_Default);

    const WaveFormat& GetFormat() const { return wave->format; }
    std::size_t GetSampleBytes() const { return wave->samples.size(); }

    // Called by the engine when it is deleted.
    void OnDestroyEngine() { engine = nullptr; }

private:
    AudioEngine* engine = nullptr;
    std::shared_ptr<const WaveData> wave;
};

} // namespace AudioKit
