/*
 * Routes the bat's three sound calls through a replaceable table of function pointers. The table
 * lives in a function-local static that starts as forwarders to the SoundManager singleton. Play,
 * PlayLoop and Stop read that table on every call, so a table installed by SetFunctions takes
 * effect on the next call.
 */
#include "Game/PlayerSound.h"

#include "System/Audio/SoundManager.h"

namespace
{

void ManagerPlay(const std::shared_ptr<MzSoundEffect>& effect, const float& vol)
{
    SoundManager::GetInstance()->Play(effect, vol);
}

void ManagerPlayLoop(const std::shared_ptr<MzSoundInstance>& inst, const float& vol)
{
    SoundManager::GetInstance()->PlayLoop(inst, vol);
}

void ManagerStop(const std::shared_ptr<MzSoundInstance>& inst)
{
    SoundManager::GetInstance()->Stop(inst);
}

constexpr PlayerSoundFunctions kManager{&ManagerPlay, &ManagerPlayLoop, &ManagerStop};

PlayerSoundFunctions& Current()
{
    // Initialised from kManager on first use. A table installed before any sound plays is
    // therefore kept.
    static PlayerSoundFunctions current = kManager;
    return current;
}

}  // namespace

namespace PlayerSound
{

void Play(const std::shared_ptr<MzSoundEffect>& effect, const float& vol)
{
    Current().play(effect, vol);
}

void PlayLoop(const std::shared_ptr<MzSoundInstance>& inst, const float& vol)
{
    Current().playLoop(inst, vol);
}

void Stop(const std::shared_ptr<MzSoundInstance>& inst)
{
    Current().stop(inst);
}

PlayerSoundFunctions SetFunctions(const PlayerSoundFunctions* functions)
{
    const PlayerSoundFunctions previous = Current();
    // Null falls back to the manager forwarders. The previous table is returned so a caller can
    // reinstall it afterwards.
    Current() = functions ? *functions : kManager;
    return previous;
}

}  // namespace PlayerSound
