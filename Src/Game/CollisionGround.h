#pragma once
// The ground mesh objects measure their height against (a downward ray). Never drawn.
#include "System/Math/MzMath.h"

class MzModel;

class CollisionGround
{
public:
    MzModel* model = nullptr;   // owned by the model cache
    Matrix world;               // identity

    CollisionGround();
};
