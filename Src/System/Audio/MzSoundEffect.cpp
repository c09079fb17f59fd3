/*
 * Loads an effect through the manager's engine and makes voices that hold a shared pointer back to
 * it.
 */
#include "System/Audio/MzSoundEffect.h"

#include "System/Audio/MzAudioManager.h"
#include "System/Audio/MzSoundInstance.h"
#include "System/Core/MzWindow.h"

MzSoundEffect::~MzSoundEffect()
{
    Effect.reset();
    FileName.clear();
}

bool MzSoundEffect::Load(const std::string& filename)
{
    AudioKit::AudioEngine* engine = MzAudioManager::GetInstance().Engine.get();
    if (!engine)
        return false;
    // Any failure, from the path conversion or from reading the file, is reported as false; Effect
    // and FileName keep their earlier values.
    try
    {
        const std::wstring widePath = ConvertToWide(filename, 932);
        Effect = std::make_unique<AudioKit::SoundEffect>(engine, widePath.c_str());
    }
    catch (...)
    {
        return false;
    }
    FileName = filename;
    return true;
}

std::shared_ptr<MzSoundInstance> MzSoundEffect::CreateInstance(bool is3D)
{
    if (!MzAudioManager::GetInstance().Engine || !Effect)
        return {};
    // An effect not owned by a shared pointer cannot be shared with a voice: no voice then.
    std::shared_ptr<MzSoundEffect> self = weak_from_this().lock();
    if (!self)
        return {};

    std::shared_ptr<MzSoundInstance> inst(new MzSoundInstance());
    // 3D voices also request filtering, which takes effect only if the engine enables it too.
    const unsigned flags = is3D ? (AudioKit::SoundEffectInstance_Use3D | AudioKit::SoundEffectInstance_ReverbUseFilters)
                                : AudioKit::SoundEffectInstance_Default;
    inst->Instance = Effect->CreateInstance(flags);
    // SrcData keeps this effect alive as long as the voice exists.
    inst->SrcData = std::move(self);
    inst->Is3D = is3D;
    return inst;
}
