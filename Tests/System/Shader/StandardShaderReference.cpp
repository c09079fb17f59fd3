// CPU evaluation of the standard pixel program.
#include "StandardShaderReference.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPi = 3.1415926535f;

float Saturate(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// d is the direction the light travels in.
float BlinnPhong(const Vector3& d, const Vector3& vCam, const Vector3& n, float p)
{
    // The half vector sits between the direction towards the light (-d) and the direction towards
    // the camera.
    const Vector3 h = Normalize(-d + vCam);
    // The (p + 2) / (2 pi) factor scales the lobe with its power: at p = 1 with N.H = 1 the result
    // is 3 / (2 pi), about 0.477.
    return std::pow(Saturate(Dot(n, h)), p) * (p + 2.0f) / (2.0f * kPi);
}
} // namespace

Vector4 StandardShaderPixel(const cbCamera& cam, const cbLight& light, const StandardSurface& s)
{
    Vector3 vCam = cam.g_CamPos - s.wPos;
    // The distance is taken before normalising, because the fog needs it.
    const float camDist = vCam.Length();
    vCam = Normalize(vCam);
    const Vector3 n = Normalize(s.normal);
    const Vector3 base(s.baseColor.x, s.baseColor.y, s.baseColor.z);
    const float a = s.alpha;

    Vector3 color(0.0f, 0.0f, 0.0f);
    if (s.lit)
    {
        const Vector3 f0(0.04f, 0.04f, 0.04f);
        const Vector3 diffuse = base * (1.0f - s.metallic);
        const Vector3 specular = f0 + (base - f0) * s.metallic;
        // Roughness 1 gives power 1, 0.5 gives 2^6.5 (about 90.51), and 0 gives 8192.
        const float p = std::exp2(13.0f * (1.0f - s.roughness));
        color += light.g_DL_Color * (Saturate(Dot(-light.g_DL_Dir, n)) / kPi) * diffuse * a;
        color += light.g_DL_Color * BlinnPhong(light.g_DL_Dir, vCam, n, p) * specular * a;
        // Negative counts light nothing, and counts above the table stop at kMaxPointLights.
        const int count = std::clamp(light.g_PL_Num, 0, cbLight::kMaxPointLights);
        for (int k = 0; k < count; ++k)
        {
            const PointLight& pl = light.g_PL[k];
            Vector3 l = pl.pos - s.wPos;
            const float len = l.Length();
            // The negated test also skips radius 0 and NaN distances.
            if (!(len < pl.radius))
                continue;
            l = Normalize(l);
            // For example, distance 1 within radius 2 gives 0.5.
            const float attenuation = Saturate(1.0f - len / pl.radius);
            color += pl.color * (Saturate(Dot(n, l)) / kPi * attenuation) * diffuse * a;
            color += pl.color * (BlinnPhong(-l, vCam, n, p) * attenuation) * specular * a;
        }
        color += light.g_AmbientLight * base * a;
        color += s.emissive * a;
    }
    else
    {
        color = base * a;
    }
    if (cam.g_DistanceFogEnable != 0)
    {
        // Density 0.001 at distance 1000 gives f = e^-1, about 0.368.
        const float f = Saturate(1.0f / std::exp(camDist * cam.g_DistanceFogDensity));
        color = cam.g_DistanceFogColor * (1.0f - f) + color * f;
    }
    // Alpha is baseColor's own, unfogged and not multiplied by a.
    return Vector4(color.x, color.y, color.z, s.baseColor.w);
}
