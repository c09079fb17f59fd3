// Blocks shared by every lit shader, bound once for the whole run by the shader manager:
// the camera at b7 and the lights at b8, both read by the vertex and the pixel stage.
// The CPU mirrors are in MzShaderManager.h; both sides keep the same offsets (asserted there).
#ifndef INC_MZCOMMON_HLSL
#define INC_MZCOMMON_HLSL

// The point-light table has a fixed size; a count above it is clamped by the shaders.
#define MZ_MAX_POINT_LIGHTS 100

cbuffer cbCamera : register(b7)
{
    row_major float4x4 g_mV;        // world to view
    row_major float4x4 g_mP;        // view to clip
    float3 g_CamPos;                // camera position in world space
    int    g_DistanceFogEnable;     // non-zero: distance fog on
    float3 g_DistanceFogColor;
    float  g_DistanceFogDensity;    // per world unit: factor 1 / exp(distance * density)
};

struct PointLight
{
    float3 color;                   // may exceed 1
    float  radius;                  // no light at or beyond it
    float3 pos;                     // world space
    float  tmp4;                    // padding, never read
};

cbuffer cbLight : register(b8)
{
    float3 g_AmbientLight;
    float  g_LightPad0;
    float3 g_DL_Dir;                // the direction the directional light shines in
    float  g_LightPad1;
    float3 g_DL_Color;
    float  g_LightPad2;
    PointLight g_PL[MZ_MAX_POINT_LIGHTS];
    int    g_PL_Num;                // entries of g_PL in use, from the first
    float3 g_LightPad3;
};

static const float MZ_PI = 3.1415926535;

#endif
