#pragma once
// A 3D sound source of our audio kit: the X3DAudio emitter record with its starting values,
// followed by its own table of channel azimuths (one per possible source channel, all 0).
// Copies point at their own table, never at the original's.

#include "System/Audio/Kit/X3DAudioRecords.h"

#include <cstring>

namespace AudioKit {

constexpr unsigned kMaxEmitterChannels = 64;

struct AudioEmitter : X3DEmitter
{
    float EmitterAzimuths[kMaxEmitterChannels];

    AudioEmitter()
    {
        pCone = nullptr;
        OrientFront = Vector3(0.0f, 0.0f, -1.0f);
        OrientTop = Vector3(0.0f, 1.0f, 0.0f);
        Position = Vector3(0.0f, 0.0f, 0.0f);
        Velocity = Vector3(0.0f, 0.0f, 0.0f);
        InnerRadius = 0.0f;
        InnerRadiusAngle = 0.7853982f;   // pi / 4
        ChannelCount = 1;
        ChannelRadius = 1.0f;
        std::memset(EmitterAzimuths, 0, sizeof(EmitterAzimuths));
        pChannelAzimuths = EmitterAzimuths;
        pVolumeCurve = nullptr;          // null curves: X3DAudio's default curves
        pLFECurve = nullptr;
        pLPFDirectCurve = nullptr;
        pLPFReverbCurve = nullptr;
        pReverbCurve = nullptr;
        CurveDistanceScaler = 1.0f;
        DopplerScaler = 1.0f;
    }

    AudioEmitter(const AudioEmitter& other) : X3DEmitter(other)
    {
        std::memcpy(EmitterAzimuths, other.EmitterAzimuths, sizeof(EmitterAzimuths));
        pChannelAzimuths = EmitterAzimuths;
    }

    AudioEmitter& operator=(const AudioEmitter& other)
    {
        X3DEmitter::operator=(other);
        std::memcpy(EmitterAzimuths, other.EmitterAzimuths, sizeof(EmitterAzimuths));
        pChannelAzimuths = EmitterAzimuths;
        return *this;
    }
};

} // namespace AudioKit
