// Block, resources and stage interface of the effect shader. The CPU mirror of cbPerObject is in
// MzEffectShader.h (offsets asserted there).
#ifndef INC_MZEFFECTSHADER_HLSL
#define INC_MZEFFECTSHADER_HLSL

#include "inc_MzCommon.hlsl"

cbuffer cbPerObject : register(b0)
{
    row_major float4x4 g_mW;        // world matrix of the effect
    float2 g_UVOffset;              // added to the tiled texture coordinate
    float2 g_UVTiling;              // factor of the texture coordinate
    float  g_AlphaTestThreshold;    // alpha at or below it is discarded
    float3 g_PerObjectPad;
};

Texture2D g_tex : register(t0);     // the effect's texture, bound by the caller
SamplerState g_ss : register(s0);   // the device object's sampler; never bound here

struct VSOutput
{
    float4 Pos : SV_Position;
    float2 UV : TEXCOORD0;
    float4 Color : TEXCOORD1;
};

#endif
