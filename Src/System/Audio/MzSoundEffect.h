#pragma once
// One WAV file loaded into the audio engine, shared by pointer; the factory of its voices.
// Must be owned by a std::shared_ptr: every voice keeps its effect alive through one.

#include "System/Audio/Kit/SoundEffect.h"

#include <memory>
#include <string>

class MzSoundInstance;

class MzSoundEffect : public std::enable_shared_from_this<MzSoundEffect>
{
public:
    MzSoundEffect() = default;
    ~MzSoundEffect();

    MzSoundEffect(const MzSoundEffect&) = delete;
    MzSoundEffect& operator=(const MzSoundEffect&) = delete;

    // Loads the file (path in code page 932). False without an engine or when the file is
    // missing, unreadable or not a supported WAV; Effect and FileName are then unchanged.
    bool Load(const std::string& filename);

    // A new, stopped voice (3D: positioned by its emitter), not in the play list. Empty without
    // an engine or without loaded data.
    std::shared_ptr<MzSoundInstance> CreateInstance(bool is3D);

    std::unique_ptr<AudioKit::SoundEffect> Effect;
    std::string FileName;
};
