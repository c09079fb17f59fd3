#pragma once
// Our small audio kit over XAudio2 2.9 and X3DAudio (xaudio2_9.dll, loaded at run time because
// MinGW-w64 ships no import library for it).
//
// AudioEngine owns the XAudio2 engine and its mastering voice on the default render device.
// A machine without a render endpoint is no failure: the engine then runs silent, sound effects
// still load, voices are created without a platform voice and every play does nothing.
// Any other failure to bring the engine up throws std::runtime_error from the constructor.
//
// Voices (SoundEffectInstance) and effects (SoundEffect) register with their engine. Deleting
// the engine destroys every platform voice and detaches them, so voices and effects may outlive
// it: later Stop, GetState and destruction are harmless no-ops.
//
// Implemented: engine creation on the default device for a stream category, per-frame Update,
// the reverb preset call (kept only), device query, source-voice creation for voices, the
// X3DAudio handle, and noticing a lost output device. Left out on purpose: an environmental
// reverb voice, device-loss recovery (a new engine on another device),
// one-shot voice pools, streaming, mastering-format and device choice.

#include "System/Audio/Kit/X3DAudioRecords.h"

#include <cstdint>
#include <memory>
#include <set>

#include <audiosessiontypes.h>

struct IXAudio2;
struct IXAudio2EngineCallback;
struct IXAudio2MasteringVoice;
struct IXAudio2SourceVoice;

namespace AudioKit {

struct WaveFormat;
class SoundEffect;
class SoundEffectInstance;
class EngineNotifications;

enum AudioEngineFlags : unsigned
{
    AudioEngine_Default = 0x0,
    AudioEngine_EnvironmentalReverb = 0x1,   // accepted, no reverb voice is made
    AudioEngine_ReverbUseFilters = 0x2,      // 3D voices asking for filters get a low-pass filter
};

enum AudioReverb : int
{
    Reverb_Off = 0,
    Reverb_Default = 1,
};

class AudioEngine
{
public:
    // deviceId null: the default render device (checked for existence before the mastering voice
    // is made, since some platforms fail hard without one).
    AudioEngine(unsigned flags = AudioEngine_Default, const wchar_t* deviceId = nullptr,
                AUDIO_STREAM_CATEGORY category = AudioCategory_GameEffects);
    ~AudioEngine();

    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Per-frame housekeeping. False while silent, and for good once the platform engine reported
    // a critical error (the output device was lost): then no voice plays any more.
    bool Update();

    // True once the platform engine reported a critical error. Voices then report STOPPED and
    // every Play does nothing, so nothing waits for ever on a voice that can no longer end.
    bool IsCriticalError() const;

    // Mixing passes the platform engine has finished so far (each mixes one fixed quantum of
    // audio); 0 while silent. Playback progress measured in passes does not depend on how busy
    // the machine is, unlike the wall clock.
    std::uint64_t GetProcessingPassCount() const;

    // The notification object this engine registers with the platform engine. The platform calls
    // its OnCriticalError from its own thread when the output device is lost.
    IXAudio2EngineCallback* GetEngineCallback();

    // Kept for a reverb voice, which this kit does not make: nothing audible changes.
    void SetReverb(int preset) { reverbPreset = preset; }
    int GetReverb() const { return reverbPreset; }

    bool IsAudioDevicePresent() const { return master != nullptr; }
    unsigned GetFlags() const { return flags; }
    unsigned GetOutputChannels() const { return outputChannels; }
    unsigned GetOutputSampleRate() const { return outputSampleRate; }
    std::size_t GetVoiceCount() const { return instances.size(); }

    // Kit-internal services for effects and voices.
    IXAudio2SourceVoice* CreateSourceVoice(const WaveFormat& format, bool useFilter);
    IXAudio2MasteringVoice* GetMasterVoice() const { return master; }
    void Calculate3D(const X3DListener& listener, const X3DEmitter& emitter, std::uint32_t calcFlags,
                     X3DDspSettings& dsp) const;
    void RegisterInstance(SoundEffectInstance* inst) { instances.insert(inst); }
    void UnregisterInstance(SoundEffectInstance* inst) { instances.erase(inst); }
    void RegisterEffect(SoundEffect* effect) { effects.insert(effect); }
    void UnregisterEffect(SoundEffect* effect) { effects.erase(effect); }

private:
    void Shutdown();

    unsigned flags = 0;
    int reverbPreset = Reverb_Off;
    IXAudio2* xaudio = nullptr;
    IXAudio2MasteringVoice* master = nullptr;
    unsigned outputChannels = 0;
    unsigned outputSampleRate = 0;
    X3DHandle x3dHandle = {};
    std::unique_ptr<EngineNotifications> notifications;
    std::set<SoundEffectInstance*> instances;
    std::set<SoundEffect*> effects;
};

} // namespace AudioKit
