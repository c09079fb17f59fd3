// Texel times vertex colour; pixels whose alpha is at or below the threshold are discarded.
#include "inc_ShaderTest.hlsli"

Texture2D g_tex : register(t0);
SamplerState g_ss : register(s0);

cbuffer cbSelect : register(b0)
{
    int g_Mode;
    float g_AlphaTestThreshold;
    float2 g_SelectPad;
};

float4 main(SurfaceOutput i) : SV_Target0
{
    float4 color = g_tex.Sample(g_ss, i.UV) * i.Color;
    if (color.a <= g_AlphaTestThreshold)
        discard;
    return color;
}
