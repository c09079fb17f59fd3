#pragma once
// The game's audio manager: one audio engine for the whole run, the 3D listener that every
// positioned voice is computed against, and the play list that keeps started voices alive until
// the first Update after they stop (a caller may start a one-shot and drop it at once).
//
// A machine without an audio device is no failure: the engine runs silent and every sound
// operation does nothing audible. Without an engine (before Init, after Release) loads fail and
// no voice can be made.

#include "System/Audio/Kit/AudioEngine.h"
#include "System/Audio/Kit/AudioListener.h"

#include <map>
#include <memory>

class MzSoundInstance;

class MzAudioManager
{
public:
    static MzAudioManager& GetInstance();
    // Lets callers that treat the accessor's result as a pointer write GetInstance()->Listener.
    MzAudioManager* operator->() { return this; }

    // Empties the play list, replaces the engine and faces the listener along +z. False (no
    // engine) when the engine cannot be created for any reason but a missing audio device.
    bool Init();
    // Once per frame: the engine's housekeeping, then every listed voice that no longer plays
    // leaves the play list (and is destroyed there when nobody else holds it).
    void Update();
    // Empties the play list while the engine still exists, then deletes the engine. Safe twice.
    void Release();
    // Lists a started voice under its address; an empty pointer is ignored, a listed one stays once.
    void AddPlayList(const std::shared_ptr<MzSoundInstance>& inst);

    std::unique_ptr<AudioKit::AudioEngine> Engine;
    AudioKit::AudioListener Listener;
    std::map<MzSoundInstance*, std::shared_ptr<MzSoundInstance>> PlayList;

private:
    MzAudioManager() = default;
    ~MzAudioManager();
    MzAudioManager(const MzAudioManager&) = delete;
    MzAudioManager& operator=(const MzAudioManager&) = delete;
};
