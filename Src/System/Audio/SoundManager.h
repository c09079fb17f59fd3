#pragma once
// The game's sound cache and the one place through which sounds are started, stopped and faded.
// Each WAV path (exact string, case-sensitive) is loaded once and kept until exit, also when the
// load failed (a silent effect). Operations on an empty voice pointer leave the voice alone.

#include "System/Audio/MzSoundEffect.h"
#include "System/Audio/MzSoundInstance.h"
#include "System/Math/MzMath.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

// One request to the sound manager, as its call observer sees it (before it runs).
enum class SoundOp { Play, Play3D, PlayLoop, Play3DIfIdle, Stop, FadeInBGM, FadeOutBGM };
struct SoundCall
{
    SoundOp op;
    const MzSoundEffect* effect;   // Play and Play3D
    const MzSoundInstance* inst;   // the voice operations
    Vector3 pos;                   // Play3D and Play3DIfIdle
    float vol;                     // the volume asked for; for the fades the caller's volume before the step
};

class SoundManager
{
public:
    static SoundManager* GetInstance();

    // Never empty: a path that fails to load yields a cached effect without sound data.
    std::shared_ptr<MzSoundEffect> GetSound(std::string path);

    // One-shot 2D voice at vol; the play list alone keeps it until it ends.
    void Play(const std::shared_ptr<MzSoundEffect>& effect, const float& vol);
    // One-shot 3D voice at pos.
    void Play3D(const std::shared_ptr<MzSoundEffect>& effect, Vector3 pos, const float& curveScale, const float& vol);
    // Starts the caller's voice looping in 2D unless it is playing.
    void PlayLoop(const std::shared_ptr<MzSoundInstance>& inst, const float& vol);
    // Starts the caller's 3D voice at pos unless it is playing (its position is then left alone).
    void Play3DIfIdle(const std::shared_ptr<MzSoundInstance>& inst, Vector3 pos, bool loop, const float& curveScale,
                      const float& vol);
    // Stops the caller's voice at once if it is playing.
    void Stop(const std::shared_ptr<MzSoundInstance>& inst);
    // One step of a music fade-in: starts the music looping if it is not playing, raises vol by
    // 0.05 up to 1 and applies it.
    void FadeInBGM(const std::shared_ptr<MzSoundInstance>& inst, float& vol);
    // One step of a music fade-out: lowers vol by 0.05 down to 0, applies it, and stops the music
    // once vol is 0. With an empty voice only vol moves.
    void FadeOutBGM(const std::shared_ptr<MzSoundInstance>& inst, float& vol);

    std::map<std::string, std::shared_ptr<MzSoundEffect>> cache;
    // Test seam: when set, told of every play, stop and fade request, empty pointers included.
    std::function<void(const SoundCall&)> callObserver;

private:
    SoundManager() = default;
    ~SoundManager() = default;
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;
};
