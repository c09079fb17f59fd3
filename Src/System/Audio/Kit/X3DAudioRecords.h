#pragma once
// The few X3DAudio records and entry points our audio kit calls, declared here because the
// MinGW-w64 headers have none. Layouts follow the platform's published record descriptions,
// packed to 1 byte as the platform packs them; the vectors are our own Vector3 (three floats,
// the same layout as the platform's vector record), so the game assigns positions directly.
//
// Declared: the distance-curve, cone, listener, emitter and DSP-settings records, the handle size,
// the calculation flags we use and the two functions (resolved at run time from xaudio2_9.dll).
// Left out: everything else of the X3DAudio interface.

#include "System/Math/MzMath.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace AudioKit {

// The opaque instance handle that X3DAudioInitialize fills in (20 bytes; kept larger on purpose).
constexpr std::size_t kX3DHandleBytes = 20;
using X3DHandle = std::uint8_t[32];

constexpr float kX3DSpeedOfSound = 343.5f;   // world units per second, for Doppler only

constexpr std::uint32_t kX3DCalculateMatrix = 0x00000001;
constexpr std::uint32_t kX3DCalculateLpfDirect = 0x00000004;
constexpr std::uint32_t kX3DCalculateDoppler = 0x00000020;

#pragma pack(push, 1)

struct X3DDistanceCurvePoint
{
    float Distance;
    float DSPSetting;
};

struct X3DDistanceCurve
{
    X3DDistanceCurvePoint* pPoints;
    std::uint32_t PointCount;
};

struct X3DCone
{
    float InnerAngle;
    float OuterAngle;
    float InnerVolume;
    float OuterVolume;
    float InnerLPF;
    float OuterLPF;
    float InnerReverb;
    float OuterReverb;
};

struct X3DListener
{
    Vector3 OrientFront;
    Vector3 OrientTop;
    Vector3 Position;
    Vector3 Velocity;
    X3DCone* pCone;
};

struct X3DEmitter
{
    X3DCone* pCone;
    Vector3 OrientFront;
    Vector3 OrientTop;
    Vector3 Position;
    Vector3 Velocity;
    float InnerRadius;
    float InnerRadiusAngle;
    std::uint32_t ChannelCount;
    float ChannelRadius;
    float* pChannelAzimuths;
    X3DDistanceCurve* pVolumeCurve;
    X3DDistanceCurve* pLFECurve;
    X3DDistanceCurve* pLPFDirectCurve;
    X3DDistanceCurve* pLPFReverbCurve;
    X3DDistanceCurve* pReverbCurve;
    float CurveDistanceScaler;
    float DopplerScaler;
};

struct X3DDspSettings
{
    float* pMatrixCoefficients;
    float* pDelayTimes;
    std::uint32_t SrcChannelCount;
    std::uint32_t DstChannelCount;
    float LPFDirectCoefficient;
    float LPFReverbCoefficient;
    float ReverbLevel;
    float DopplerFactor;
    float EmitterToListenerAngle;
    float EmitterToListenerDistance;
    float EmitterVelocityComponent;
    float ListenerVelocityComponent;
};

#pragma pack(pop)

// Sizes and offsets of the x64 records with 1-byte packing (the curve record is 12 bytes, not 16).
static_assert(sizeof(Vector3) == 12 && std::is_trivially_copyable_v<Vector3>, "vector layout");
static_assert(sizeof(X3DDistanceCurvePoint) == 8 && sizeof(X3DDistanceCurve) == 12 &&
                  offsetof(X3DDistanceCurve, PointCount) == 8, "distance curve layout");
static_assert(sizeof(X3DCone) == 32 && offsetof(X3DCone, OuterReverb) == 28, "cone layout");
static_assert(sizeof(X3DListener) == 56 && offsetof(X3DListener, OrientTop) == 12 &&
                  offsetof(X3DListener, Position) == 24 && offsetof(X3DListener, Velocity) == 36 &&
                  offsetof(X3DListener, pCone) == 48, "listener layout");
static_assert(sizeof(X3DEmitter) == 128 && offsetof(X3DEmitter, OrientFront) == 8 &&
                  offsetof(X3DEmitter, Position) == 32 && offsetof(X3DEmitter, InnerRadius) == 56 &&
                  offsetof(X3DEmitter, ChannelCount) == 64 && offsetof(X3DEmitter, pChannelAzimuths) == 72 &&
                  offsetof(X3DEmitter, pVolumeCurve) == 80 && offsetof(X3DEmitter, pReverbCurve) == 112 &&
                  offsetof(X3DEmitter, CurveDistanceScaler) == 120 && offsetof(X3DEmitter, DopplerScaler) == 124,
              "emitter layout");
static_assert(sizeof(X3DDspSettings) == 56 && offsetof(X3DDspSettings, SrcChannelCount) == 16 &&
                  offsetof(X3DDspSettings, LPFDirectCoefficient) == 24 && offsetof(X3DDspSettings, DopplerFactor) == 36 &&
                  offsetof(X3DDspSettings, ListenerVelocityComponent) == 52,
              "DSP settings layout");

// Entry points of the platform's X3DAudio (exported by xaudio2_9.dll).
using X3DAudioInitializeFn = long(__stdcall*)(std::uint32_t speakerChannelMask, float speedOfSound,
                                              std::uint8_t* instance);
using X3DAudioCalculateFn = void(__stdcall*)(const std::uint8_t* instance, const X3DListener* listener,
                                             const X3DEmitter* emitter, std::uint32_t flags,
                                             X3DDspSettings* dspSettings);

} // namespace AudioKit
