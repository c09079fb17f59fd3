#pragma once
// The 3D listener of our audio kit: the X3DAudio listener record with its starting values.
// The game writes Position, OrientFront and OrientTop directly each frame.

#include "System/Audio/Kit/X3DAudioRecords.h"

namespace AudioKit {

struct AudioListener : X3DListener
{
    AudioListener()
    {
        OrientFront = Vector3(0.0f, 0.0f, -1.0f);
        OrientTop = Vector3(0.0f, 1.0f, 0.0f);
        Position = Vector3(0.0f, 0.0f, 0.0f);
        Velocity = Vector3(0.0f, 0.0f, 0.0f);
        pCone = nullptr;
    }
};

} // namespace AudioKit
