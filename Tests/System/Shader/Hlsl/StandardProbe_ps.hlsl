// Probe for the standard shader's scene test: behind the real vertex stage, with the real blocks and
// material textures, it writes what the real pixel stage starts from, one quantity a pass, so that the
// test can evaluate the lighting on the CPU at every place. Discards like the real one.
#include "StandardShader/inc_MzStandardShader.hlsl"

cbuffer cbProbe : register(b2)
{
    int g_ProbePass;
    float3 g_ProbePad;
};

float4 main(VSOutput i) : SV_Target0
{
    float4 baseColor = g_baseTex.Sample(g_ss, i.UV) * g_Material.BaseColor * i.Color;
    if (baseColor.a <= g_AlphaTestThreshold)
        discard;
    float4 mr = g_mrTex.Sample(g_ss, i.UV);
    float4 result = baseColor;
    if (g_ProbePass == 0)
        result = float4(i.wPos, g_Material.BaseColor.a);
    else if (g_ProbePass == 1)
        result = float4(normalize(i.wN), mr.g * g_Material.Roughness);
    else if (g_ProbePass == 3)
        result = float4(g_emissiveTex.Sample(g_ss, i.UV).rgb * g_Material.Emissive, mr.b * g_Material.Metallic);
    else if (g_ProbePass == 4)
        result = float4(g_LightEnable != 0 ? 1.0 : 0.0, 0.0, 0.0, 0.0);
    return result;
}
