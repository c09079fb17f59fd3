/*
 * Brings up the audio kit's engine: the XAudio2 2.9 entry points are resolved once per process,
 * and the constructor then checks for a render endpoint, creates the platform engine, registers
 * the notification object, creates the mastering voice and initializes X3DAudio from its channel
 * mask. Each failed step after creation calls Shutdown before throwing, and a missing device
 * leaves a silent engine instead. The notification object is written on the platform's worker
 * thread and read on the game thread through atomics. The destructor detaches every registered
 * voice, then every effect, before Shutdown.
 */
#include "System/Audio/Kit/AudioEngine.h"

#include "System/Audio/Kit/SoundEffect.h"
#include "System/Audio/Kit/SoundEffectInstance.h"
#include "System/Audio/Kit/WavFile.h"

#include <windows.h>
#include <mmdeviceapi.h>
#include <xaudio2.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace AudioKit {

// Receives the platform engine's notifications on its worker thread; the game thread reads the
// flag it sets.
class EngineNotifications : public IXAudio2EngineCallback
{
public:
    void STDMETHODCALLTYPE OnProcessingPassStart() override {}
    // Atomic because the worker thread increments it while GetProcessingPassCount reads it from
    // the game thread.
    void STDMETHODCALLTYPE OnProcessingPassEnd() override { passes.fetch_add(1); }
    // Nothing here ever stores false again, so once set, Update and CreateSourceVoice refuse for
    // the rest of the engine's life.
    void STDMETHODCALLTYPE OnCriticalError(HRESULT) override { critical.store(true); }

    std::atomic<bool> critical{false};
    std::atomic<std::uint64_t> passes{0};
};

namespace {

using XAudio2CreateFn = HRESULT(__stdcall*)(IXAudio2** engine, UINT32 flags, XAUDIO2_PROCESSOR processor);

// The platform's XAudio2 2.9 entry points, resolved once per process. The module stays loaded
// until exit: the engine's worker thread lives in it.
struct XAudio2Module
{
    HMODULE module = nullptr;
    XAudio2CreateFn create = nullptr;
    X3DAudioInitializeFn x3dInitialize = nullptr;
    X3DAudioCalculateFn x3dCalculate = nullptr;
};

// std::call_once makes the first caller resolve the entries and every later caller wait for it. A
// failed LoadLibraryW is never retried: the fields stay null and each AudioEngine constructor
// throws.
const XAudio2Module& GetXAudio2Module()
{
    static XAudio2Module mod;
    static std::once_flag once;
    std::call_once(once, [] {
        mod.module = LoadLibraryW(L"xaudio2_9.dll");
        if (!mod.module)
            return;
        mod.create = reinterpret_cast<XAudio2CreateFn>(
            reinterpret_cast<void*>(GetProcAddress(mod.module, "XAudio2Create")));
        mod.x3dInitialize = reinterpret_cast<X3DAudioInitializeFn>(
            reinterpret_cast<void*>(GetProcAddress(mod.module, "X3DAudioInitialize")));
        mod.x3dCalculate = reinterpret_cast<X3DAudioCalculateFn>(
            reinterpret_cast<void*>(GetProcAddress(mod.module, "X3DAudioCalculate")));
    });
    return mod;
}

// Device enumerator class and interface identifiers (MinGW-w64's uuid library lacks them).
const GUID kClsidDeviceEnumerator = {0xbcde0395, 0xe52f, 0x467c, {0x8e, 0x3d, 0xc4, 0x57, 0x92, 0x91, 0x69, 0x2e}};
const GUID kIidDeviceEnumerator = {0xa95664d2, 0x9614, 0x4f35, {0xa7, 0x46, 0xde, 0x8d, 0xb6, 0x36, 0x17, 0xe6}};

// The message is cut to fit 160 bytes; the HRESULT prints as eight hex digits, e.g. E_FAIL as
// 0x80004005.
[[noreturn]] void Throw(const char* what, HRESULT hr)
{
    char text[160];
    std::snprintf(text, sizeof(text), "AudioEngine: %s (0x%08lX)", what, static_cast<unsigned long>(hr));
    throw std::runtime_error(text);
}

// True when a default render endpoint exists. Wine's XAudio2 crashes in CreateMasteringVoice
// without one instead of failing, so this is asked first; "not found" means run silent.
bool HasDefaultRenderEndpoint()
{
    IMMDeviceEnumerator* enumerator = nullptr;
    HRESULT hr = CoCreateInstance(kClsidDeviceEnumerator, nullptr, CLSCTX_ALL, kIidDeviceEnumerator,
                                  reinterpret_cast<void**>(&enumerator));
    // Unlike a missing endpoint, a failing enumerator is an error, not a reason to run silent.
    if (FAILED(hr))
        Throw("cannot create the audio device enumerator", hr);
    IMMDevice* device = nullptr;
    hr = enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device);
    enumerator->Release();
    // Only whether a device came back matters; the pointer is released at once and afterwards
    // tested only as a flag.
    if (device)
        device->Release();
    return SUCCEEDED(hr) && device;
}

unsigned DefaultChannelMask(unsigned channels)
{
    switch (channels)
    {
    case 1: return SPEAKER_FRONT_CENTER;
    case 2: return SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
    case 4: return SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT | SPEAKER_BACK_LEFT | SPEAKER_BACK_RIGHT;
    case 6:
        return SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT | SPEAKER_FRONT_CENTER | SPEAKER_LOW_FREQUENCY |
               SPEAKER_BACK_LEFT | SPEAKER_BACK_RIGHT;
    default: return SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
    }
}

} // namespace

AudioEngine::AudioEngine(unsigned engineFlags, const wchar_t* deviceId, AUDIO_STREAM_CATEGORY category)
    : flags(engineFlags), notifications(std::make_unique<EngineNotifications>())
{
    const XAudio2Module& mod = GetXAudio2Module();
    if (!mod.module || !mod.create || !mod.x3dInitialize || !mod.x3dCalculate)
        Throw("xaudio2_9.dll or one of its entry points is missing", HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));

    // An explicit deviceId skips the check, so its absence surfaces as the ERROR_NOT_FOUND case
    // below.
    if (!deviceId && !HasDefaultRenderEndpoint())
        return;   // silent: no platform engine at all

    HRESULT hr = mod.create(&xaudio, 0, XAUDIO2_DEFAULT_PROCESSOR);
    if (FAILED(hr) || !xaudio)
    {
        xaudio = nullptr;
        Throw("XAudio2Create failed", hr);
    }

    // Told by the platform when the output device is lost (on its own thread).
    hr = xaudio->RegisterForCallbacks(notifications.get());
    if (FAILED(hr))
    {
        // A constructor that throws never runs the destructor, so the engine is released here by
        // hand.
        Shutdown();
        Throw("RegisterForCallbacks failed", hr);
    }

    hr = xaudio->CreateMasteringVoice(&master, XAUDIO2_DEFAULT_CHANNELS, XAUDIO2_DEFAULT_SAMPLERATE, 0,
                                      deviceId, nullptr, category);
    if (FAILED(hr) || !master)
    {
        // Cleared so Shutdown does not destroy a voice that was never created.
        master = nullptr;
        Shutdown();
        // Returning leaves xaudio released and master null: the same silent state as having no
        // endpoint.
        if (hr == HRESULT_FROM_WIN32(ERROR_NOT_FOUND))
            return;   // the device vanished between the check and here: silent as well
        Throw("CreateMasteringVoice failed", hr);
    }

    XAUDIO2_VOICE_DETAILS details{};
    master->GetVoiceDetails(&details);
    outputChannels = details.InputChannels;
    outputSampleRate = details.InputSampleRate;
    DWORD mask = 0;
    master->GetChannelMask(&mask);
    // A zero mask would give X3DAudio no speaker layout; e.g. 2 output channels become front left
    // plus front right.
    if (mask == 0)
        mask = DefaultChannelMask(outputChannels);

    // Fills x3dHandle, which every later Calculate3D passes back to X3DAudio.
    hr = mod.x3dInitialize(mask, kX3DSpeedOfSound, x3dHandle);
    if (FAILED(hr))
    {
        Shutdown();
        Throw("X3DAudioInitialize failed", hr);
    }
}

AudioEngine::~AudioEngine()
{
    // Voices and effects may outlive the engine: take their platform objects away first.
    const std::vector<SoundEffectInstance*> liveVoices(instances.begin(), instances.end());
    for (SoundEffectInstance* inst : liveVoices)
        inst->OnDestroyEngine();
    instances.clear();
    const std::vector<SoundEffect*> liveEffects(effects.begin(), effects.end());
    for (SoundEffect* effect : liveEffects)
        effect->OnDestroyEngine();
    effects.clear();
    Shutdown();
}

// Destroys the mastering voice before releasing the engine; clearing each pointer makes a second
// call do nothing.
void AudioEngine::Shutdown()
{
    if (master)
    {
        master->DestroyVoice();
        master = nullptr;
    }
    if (xaudio)
    {
        xaudio->UnregisterForCallbacks(notifications.get());
        xaudio->StopEngine();
        xaudio->Release();
        xaudio = nullptr;
    }
    outputChannels = 0;
    outputSampleRate = 0;
}

bool AudioEngine::Update()
{
    // Both a silent engine and a lost device give false.
    return master != nullptr && !IsCriticalError();
}

bool AudioEngine::IsCriticalError() const
{
    return notifications->critical.load();
}

std::uint64_t AudioEngine::GetProcessingPassCount() const
{
    return notifications->passes.load();
}

IXAudio2EngineCallback* AudioEngine::GetEngineCallback()
{
    return notifications.get();
}

IXAudio2SourceVoice* AudioEngine::CreateSourceVoice(const WaveFormat& format, bool useFilter)
{
    // Voices asking while silent or after a critical error get null and play nothing.
    if (!xaudio || !master || IsCriticalError())
        return nullptr;
    WAVEFORMATEX wfx{};
    // Any tag other than the float one is treated as integer PCM.
    wfx.wFormatTag = format.formatTag == kWaveFormatFloat ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM;
    wfx.nChannels = format.channels;
    wfx.nSamplesPerSec = format.sampleRate;
    wfx.nBlockAlign = format.blockAlign;
    // Derived rather than read from the file: e.g. 44100 Hz with a 4-byte block gives 176400 bytes
    // per second.
    wfx.nAvgBytesPerSec = format.sampleRate * format.blockAlign;
    wfx.wBitsPerSample = format.bitsPerSample;
    wfx.cbSize = 0;
    IXAudio2SourceVoice* voice = nullptr;
    const HRESULT hr = xaudio->CreateSourceVoice(&voice, &wfx, useFilter ? XAUDIO2_VOICE_USEFILTER : 0u,
                                                 XAUDIO2_DEFAULT_FREQ_RATIO, nullptr, nullptr, nullptr);
    return SUCCEEDED(hr) ? voice : nullptr;
}

void AudioEngine::Calculate3D(const X3DListener& listener, const X3DEmitter& emitter, std::uint32_t calcFlags,
                              X3DDspSettings& dsp) const
{
    // Uses the handle that the constructor's X3DAudioInitialize filled from the device's speaker
    // layout.
    GetXAudio2Module().x3dCalculate(x3dHandle, &listener, &emitter, calcFlags, &dsp);
}

} // namespace AudioKit
