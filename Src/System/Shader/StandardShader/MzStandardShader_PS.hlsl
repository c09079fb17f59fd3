// Standard shader, pixel stage: base colour from texture, material and vertex colour; alpha test;
// normalised Lambert diffuse and Blinn-Phong specular for the directional light and the point lights,
// ambient and emissive, every term scaled by the material alpha; exponential distance fog.
#include "inc_MzStandardShader.hlsl"

// D is the direction the light travels in, so -D points from the surface to the light.
float BlinnPhong(float3 D, float3 vCam, float3 N, float p)
{
    float3 H = normalize(-D + vCam);
    float NdotH = saturate(dot(N, H));
    return pow(NdotH, p) * (p + 2) / (2 * MZ_PI);
}

float4 main(VSOutput i) : SV_Target0
{
    float3 vCam = g_CamPos - i.wPos;
    float camDist = length(vCam);
    vCam = normalize(vCam);
    float3 N = normalize(i.wN);

    float4 mr = g_mrTex.Sample(g_ss, i.UV);
    float metallic = mr.b * g_Material.Metallic;
    float roughness = mr.g * g_Material.Roughness;

    float4 baseColor = g_baseTex.Sample(g_ss, i.UV) * g_Material.BaseColor * i.Color;
    if (baseColor.a <= g_AlphaTestThreshold)
        discard;

    float a = g_Material.BaseColor.a;
    float3 color = 0;
    if (g_LightEnable != 0)
    {
        float3 baseDiffuse = baseColor.rgb * (1 - metallic);
        float3 baseSpecular = lerp(0.04, baseColor.rgb, metallic);
        color += g_DL_Color * (saturate(dot(-g_DL_Dir, N)) / MZ_PI) * baseDiffuse * a;
        float specPower = exp2(13 * (1 - roughness));
        color += g_DL_Color * BlinnPhong(g_DL_Dir, vCam, N, specPower) * baseSpecular * a;

        // The count comes from the CPU: never past the table, never negative.
        int count = clamp(g_PL_Num, 0, MZ_MAX_POINT_LIGHTS);
        for (int k = 0; k < count; ++k)
        {
            float3 L = g_PL[k].pos - i.wPos;
            float len = length(L);
            if (len < g_PL[k].radius)
            {
                L = normalize(L);
                float attenuation = saturate(1 - len / g_PL[k].radius);
                float diffuse = saturate(dot(N, L)) / MZ_PI * attenuation;
                color += g_PL[k].color * diffuse * baseDiffuse * a;
                float specular = BlinnPhong(-L, vCam, N, specPower) * attenuation;
                color += g_PL[k].color * specular * baseSpecular * a;
            }
        }

        color += g_AmbientLight * baseColor.rgb * a;
        color += g_emissiveTex.Sample(g_ss, i.UV).rgb * g_Material.Emissive * a;
    }
    else
    {
        color = baseColor.rgb * a;
    }

    if (g_DistanceFogEnable != 0)
    {
        float f = saturate(1 / exp(camDist * g_DistanceFogDensity));
        color = lerp(g_DistanceFogColor, color, f);
    }
    return float4(color, baseColor.a);
}
