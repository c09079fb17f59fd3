#include "System/Audio/MzAudioManager.h"

#include "System/Audio/MzSoundInstance.h"

#include <iterator>

MzAudioManager& MzAudioManager::GetInstance()
{
    static MzAudioManager instance;
    return instance;
}

MzAudioManager::~MzAudioManager()
{
    Release();
}

bool MzAudioManager::Init()
{
    PlayList.clear();
    Engine.reset();
    try
    {
        Engine = std::make_unique<AudioKit::AudioEngine>(AudioKit::AudioEngine_ReverbUseFilters, nullptr,
                                                         AudioCategory_GameEffects);
    }
    catch (...)
    {
        Engine.reset();
        return false;
    }
    // Without an environmental-reverb voice the preset changes nothing audible.
    Engine->SetReverb(AudioKit::Reverb_Default);
    Listener.OrientFront = Vector3(0.0f, 0.0f, 1.0f);
    return true;
}

void MzAudioManager::Update()
{
    if (!Engine)
        return;
    Engine->Update();

    for (auto it = PlayList.begin(); it != PlayList.end();)
    {
        MzSoundInstance* inst = it->second.get();
        if (inst && inst->Instance && inst->Instance->GetState() == AudioKit::PLAYING)
        {
            ++it;
            continue;
        }
        // Step past the entry before erasing it: the erase may destroy the instance.
        const auto finished = it++;
        PlayList.erase(finished);
    }
}

void MzAudioManager::Release()
{
    // Voices held only by the list go while the engine still exists.
    PlayList.clear();
    Engine.reset();
}

void MzAudioManager::AddPlayList(const std::shared_ptr<MzSoundInstance>& inst)
{
    if (!inst)
        return;
    PlayList.emplace(inst.get(), inst);
}
