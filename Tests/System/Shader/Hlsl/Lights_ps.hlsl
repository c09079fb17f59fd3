// Lighting of the kind the game's model shader does: normalised Lambert and Blinn-Phong terms for one
// directional light and the first g_PL_Num of 100 point lights, ambient, emissive and exponential fog.
#include "inc_ShaderTest.hlsli"

cbuffer cbMaterial : register(b1)
{
    float4 BaseColor;
    float3 Emissive;
    float Metallic;
    float Roughness;
    float3 g_MaterialPad;
};

static const float PI = 3.1415926535;

float BlinnPhong(float3 D, float3 vCam, float3 N, float p)
{
    float3 H = normalize(-D + vCam);
    float NdotH = saturate(dot(N, H));
    return pow(NdotH, p) * (p + 2) / (2 * PI);
}

float4 main(SurfaceOutput i) : SV_Target0
{
    float3 vCam = g_CamPos - i.wPos;
    float camDist = length(vCam);
    vCam = normalize(vCam);
    float3 N = normalize(i.wN);
    float4 baseColor = BaseColor * i.Color;
    float3 baseDiffuse = baseColor.rgb * (1 - Metallic);
    float3 baseSpecular = lerp(0.04, baseColor.rgb, Metallic);
    float a = BaseColor.a;
    float3 color = 0;
    color += g_DL_Color * (saturate(dot(-g_DL_Dir, N)) / PI) * baseDiffuse * a;
    float specPower = exp2(13 * (1 - Roughness));
    color += g_DL_Color * BlinnPhong(g_DL_Dir, vCam, N, specPower) * baseSpecular * a;
    for (int k = 0; k < g_PL_Num; ++k)
    {
        float3 L = g_PL[k].pos - i.wPos;
        float len = length(L);
        if (len < g_PL[k].radius)
        {
            L = normalize(L);
            float attenuation = saturate(1 - len / g_PL[k].radius);
            float diffuse = saturate(dot(N, L)) / PI * attenuation;
            color += g_PL[k].color * diffuse * baseDiffuse * a;
            float specular = BlinnPhong(-L, vCam, N, specPower) * attenuation;
            color += g_PL[k].color * specular * baseSpecular * a;
        }
    }
    color += g_AmbientLight * baseColor.rgb * a;
    color += Emissive * a;
    if (g_DistanceFogEnable)
    {
        float f = saturate(1 / exp(camDist * g_DistanceFogDensity));
        color = lerp(g_DistanceFogColor, color, f);
    }
    return float4(color, baseColor.a);
}
