/*
 * Every voice operation first checks Instance and returns without it, so a voice built without
 * platform data does nothing. Play and Play3D stop and restart the platform voice, then may hand a
 * shared pointer to this voice to the audio manager's play list. weak_from_this().lock() is empty
 * unless a shared_ptr owns the voice.
 */
#include "System/Audio/MzSoundInstance.h"

#include "System/Audio/MzAudioManager.h"
#include "System/Audio/MzSoundEffect.h"

MzSoundInstance::~MzSoundInstance()
{
    if (Instance)
    {
        // Instance is reset before SrcData because members are destroyed in reverse order, which
        // would otherwise drop the effect first.
        Instance->Stop(true);
        Instance.reset();
    }
    SrcData.reset();
}

void MzSoundInstance::Play(bool loop, bool addPlayList)
{
    if (!Instance)
        return;
    Instance->Stop(true);
    Instance->Play(loop);
    if (addPlayList)
        MzAudioManager::GetInstance().AddPlayList(weak_from_this().lock());
}

void MzSoundInstance::Play3D(const Vector3& pos, bool loop, bool addPlayList)
{
    if (!Instance)
        return;
    Instance->Stop(true);
    Instance->Play(loop);
    Emitter.Position = pos;
    Apply3D();
    if (addPlayList)
        MzAudioManager::GetInstance().AddPlayList(weak_from_this().lock());
}

void MzSoundInstance::SetVolume(float vol)
{
    if (!Instance)
        return;
    Instance->SetVolume(vol);
}

void MzSoundInstance::SetPos(const Vector3& pos)
{
    if (!Instance)
        return;
    Emitter.Position = pos;
    Apply3D();
}

void MzSoundInstance::SetCurveDistanceScaler(float s)
{
    if (!Instance)
        return;
    Emitter.CurveDistanceScaler = s;
    Apply3D();
}

void MzSoundInstance::Apply3D()
{
    if (!Instance)
        return;
    // The game world is left-handed, as X3DAudio is.
    Instance->Apply3D(MzAudioManager::GetInstance().Listener, Emitter, false);
}

bool MzSoundInstance::IsPlaying()
{
    return Instance && Instance->GetState() == AudioKit::PLAYING;
}
