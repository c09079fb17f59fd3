#pragma once
// The sky model around the stage, scaled by 80. Its callers switch the lighting off around Draw.
#include "System/Math/MzMath.h"

class MzModel;

class Sky
{
public:
    MzModel* model = nullptr;   // owned by the model cache
    Matrix world;               // uniform scale 80

    Sky();
    void Draw();
};
