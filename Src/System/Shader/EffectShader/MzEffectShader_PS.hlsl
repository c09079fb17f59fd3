// Effect shader, pixel stage: texel times vertex colour, discarded at or below the alpha threshold.
#include "inc_MzEffectShader.hlsl"

float4 main(VSOutput i) : SV_Target0
{
    float4 color = g_tex.Sample(g_ss, i.UV) * i.Color;
    if (color.a <= g_AlphaTestThreshold)
        discard;
    return color;
}
