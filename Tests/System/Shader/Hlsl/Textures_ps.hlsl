// Three textures through one sampler; g_Mode picks one texture or their combination.
#include "inc_ShaderTest.hlsli"

Texture2D g_baseTex : register(t0);
Texture2D g_emissiveTex : register(t1);
Texture2D g_mrTex : register(t2);
SamplerState g_ss : register(s0);

cbuffer cbSelect : register(b0)
{
    int g_Mode;
    float g_AlphaTestThreshold;
    float2 g_SelectPad;
};

float4 main(SurfaceOutput i) : SV_Target0
{
    float4 base = g_baseTex.Sample(g_ss, i.UV);
    float4 emissive = g_emissiveTex.Sample(g_ss, i.UV);
    float4 mr = g_mrTex.Sample(g_ss, i.UV);
    if (g_Mode == 0)
        return base;
    if (g_Mode == 1)
        return emissive;
    if (g_Mode == 2)
        return mr;
    if (g_Mode == 4)
        return g_baseTex.SampleLevel(g_ss, i.UV, 0.0) + g_mrTex.SampleBias(g_ss, i.UV, 0.0);
    return base * i.Color + emissive * mr.b - mr.g;
}
