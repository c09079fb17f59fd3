/*
 * Loads a WAV file into shared samples, keeps the effect registered with its engine while it
 * lives, and makes voices that share both.
 */
#include "System/Audio/Kit/SoundEffect.h"

#include "System/Audio/Kit/AudioEngine.h"
#include "System/Audio/Kit/SoundEffectInstance.h"

#include <stdexcept>
#include <string>

namespace AudioKit {

SoundEffect::SoundEffect(AudioEngine* owner, const wchar_t* waveFileName)
{
    auto data = std::make_shared<WaveData>();
    std::string error;
    // The throw comes before registration, so the engine never lists an effect that failed to
    // load.
    if (!ReadWavFile(waveFileName, *data, &error))
        throw std::runtime_error("SoundEffect: " + error);
    wave = std::move(data);
    engine = owner;
    if (engine)
        engine->RegisterEffect(this);
}

SoundEffect::~SoundEffect()
{
    if (engine)
        engine->UnregisterEffect(this);
}

std::unique_ptr<SoundEffectInstance> SoundEffect::CreateInstance(unsigned flags)
{
    return std::unique_ptr<SoundEffectInstance>(new SoundEffectInstance(engine, wave, flags));
}

} // namespace AudioKit
