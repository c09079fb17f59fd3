#pragma once
// Twenty translucent black panels (100 x 100, 3 apart, z from -470 to -413) that dim the view toward
// -z beyond door 2: each panel keeps 80 % of what lies behind it. Drawn with the effect shader and the
// white texture under the caller's alpha blending and depth state; the stage sees their back faces.
#include "System/Core/MzBuffer.h"
#include "System/Math/MzMath.h"
#include "System/Shader/EffectShader/MzEffectShader.h"

class FogPlanes
{
public:
    static constexpr int kPlaneCount = 20;

    MzBuffer vertexBuffer;               // one quad, default usage, written once
    MzEffectVertex vertices[4];          // the quad as a triangle strip
    int planeCount = kPlaneCount;
    Matrix planeWorlds[kPlaneCount];     // panel i at (0, 50, -470 + 3i): farthest first

    FogPlanes();
    ~FogPlanes();

    void Draw();
    // Releases the vertex buffer; safe to call twice.
    void Release();

    FogPlanes(const FogPlanes&) = delete;
    FogPlanes& operator=(const FogPlanes&) = delete;
};
