#pragma once
// The bat's one door to the sound manager: the three sound calls it makes. In the program each goes
// to SoundManager; a test installs its own table to record which sound is played, looped or stopped
// on which frame, with no audio device.
#include <memory>

class MzSoundEffect;
class MzSoundInstance;

struct PlayerSoundFunctions
{
    void (*play)(const std::shared_ptr<MzSoundEffect>& effect, const float& vol);
    void (*playLoop)(const std::shared_ptr<MzSoundInstance>& inst, const float& vol);
    void (*stop)(const std::shared_ptr<MzSoundInstance>& inst);
};

namespace PlayerSound
{
void Play(const std::shared_ptr<MzSoundEffect>& effect, const float& vol);
void PlayLoop(const std::shared_ptr<MzSoundInstance>& inst, const float& vol);
void Stop(const std::shared_ptr<MzSoundInstance>& inst);

// Installs a whole table (null restores the sound manager's) and returns the one in place.
PlayerSoundFunctions SetFunctions(const PlayerSoundFunctions* functions);
}  // namespace PlayerSound
