// Blocks, resources and the stage interface of the standard shader. The CPU mirrors of cbObject and
// cbMaterial are in MzStandardShader.h (offsets asserted there).
#ifndef INC_MZSTANDARDSHADER_HLSL
#define INC_MZSTANDARDSHADER_HLSL

#include "inc_MzCommon.hlsl"

cbuffer cbObject : register(b0)
{
    row_major float4x4 g_mW;        // world matrix of the node being drawn
    float2 g_UVOffset;              // added to the tiled texture coordinate
    float2 g_UVTiling;              // factor of the texture coordinate
    int    g_LightEnable;           // 0: base colour only
    float  g_AlphaTestThreshold;    // alpha at or below it is discarded
    float2 g_ObjectPad;
};

struct Material
{
    float4 BaseColor;               // its alpha (material alpha times draw alpha) scales every lit term
    float3 Emissive;
    float  Metallic;
    float  Roughness;
};

cbuffer cbMaterial : register(b1)
{
    Material g_Material;
};

Texture2D g_baseTex : register(t0);        // base colour
Texture2D g_emissiveTex : register(t1);    // emissive
Texture2D g_mrTex : register(t2);          // metallic in blue, roughness in green
SamplerState g_ss : register(s0);          // the device object's sampler; never bound here

struct VSOutput
{
    float4 Pos : SV_Position;
    float2 UV : TEXCOORD0;          // after tiling and offset
    float3 wN : TEXCOORD1;          // world normal, normalised per vertex
    float4 Color : TEXCOORD2;       // vertex colour
    float3 wPos : TEXCOORD3;        // world position
};

#endif
