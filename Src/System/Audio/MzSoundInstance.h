#pragma once
// One voice of a sound effect, 2D or positioned in 3D by its emitter; shared by pointer and also
// held by the audio manager's play list while it plays. Every operation does nothing when the
// voice (Instance) is missing.

#include "System/Audio/Kit/AudioEmitter.h"
#include "System/Audio/Kit/SoundEffectInstance.h"
#include "System/Math/MzMath.h"

#include <memory>

class MzSoundEffect;

class MzSoundInstance : public std::enable_shared_from_this<MzSoundInstance>
{
public:
    ~MzSoundInstance();

    MzSoundInstance(const MzSoundInstance&) = delete;
    MzSoundInstance& operator=(const MzSoundInstance&) = delete;

    // Stops the voice at once and starts it from the beginning; addPlayList lists it.
    void Play(bool loop, bool addPlayList);
    // As Play, then places the emitter at pos and applies the 3D settings. The volume set
    // before stays in force.
    void Play3D(const Vector3& pos, bool loop, bool addPlayList);
    void SetVolume(float vol);
    void SetPos(const Vector3& pos);
    // Scales the distances of the attenuation curve: larger carries farther.
    void SetCurveDistanceScaler(float s);
    // Listener from the audio manager, this emitter, left-handed coordinates. Before the first
    // play there is no platform voice yet and nothing happens; the next Play3D applies them.
    void Apply3D();
    bool IsPlaying();

    std::unique_ptr<AudioKit::SoundEffectInstance> Instance;
    std::shared_ptr<MzSoundEffect> SrcData;   // keeps the effect alive as long as this voice
    AudioKit::AudioEmitter Emitter;
    bool Is3D = false;

private:
    friend class MzSoundEffect;
    MzSoundInstance() = default;
};
