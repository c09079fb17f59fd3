// A lit pixel: the light loop over the first N of 100 point lights in the block at b8 (N read from the
// block, entries reached by a dynamic index), pow, exp, exp2, normalize, saturate, lerp, length and fog,
// against the same formula evaluated on the CPU.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "ShaderRig.h"
#include "ShaderSurface.h"

#include "LightsPhi_ps.h"
#include "Lights_ps.h"
#include "Surface_vs.h"

namespace
{

// The material block at b1: 16 + 12 + 4 + 4 + 12 = 48 bytes.
struct CbMaterial
{
    float baseColor[4];
    float emissive[3];
    float metallic;
    float roughness;
    float pad[3];
};

struct V3
{
    float x, y, z;
};
// float3 arithmetic as in HLSL: * between two V3 multiplies component by component, not as a dot
// product.
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, V3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(V3 a) { return std::sqrt(Dot(a, a)); }
// Like HLSL's normalize, this does not guard against a zero length.
V3 Normalize(V3 a) { return a * (1.0f / std::sqrt(Dot(a, a))); }
float Saturate(float x) { return std::min(1.0f, std::max(0.0f, x)); }
V3 Load(const float* p) { return {p[0], p[1], p[2]}; }

const float kPi = 3.1415926535f;

// A normalised Blinn-Phong term, with the half vector between the view direction and the reversed
// light direction d. For nDotH = 1 and p = 2^6.5 ≈ 90.5 it gives (90.5+2)/(2π) ≈ 14.7.
float BlinnPhong(V3 d, V3 vCam, V3 n, float p)
{
    V3 h = Normalize(vCam - d);
    float nDotH = Saturate(Dot(n, h));
    return std::pow(nDotH, p) * (p + 2) / (2 * kPi);
}

// The pixel stage's formula, step for step.
void Reference(const TestCbCamera& cam, const TestCbLight& light, const CbMaterial& mat, V3 wN, const float color[4],
               V3 wPos, float out[4])
{
    // The camera distance is taken before vCam is normalised, because the fog needs it.
    V3 vCam = Load(cam.camPos) - wPos;
    float camDist = Length(vCam);
    vCam = Normalize(vCam);
    V3 n = Normalize(wN);
    float base[4];
    for (int c = 0; c < 4; ++c)
        base[c] = mat.baseColor[c] * color[c];
    V3 baseRgb = {base[0], base[1], base[2]};
    V3 baseDiffuse = baseRgb * (1 - mat.metallic);
    // This is lerp(0.04, base, metallic); for example, base r 0.9 and metallic 0.25 give 0.04 +
    // 0.86*0.25 = 0.255.
    V3 baseSpecular = V3{0.04f, 0.04f, 0.04f} + (baseRgb - V3{0.04f, 0.04f, 0.04f}) * mat.metallic;
    // The light terms are scaled by the material alpha alone, while the output alpha is material
    // alpha times vertex alpha (0.8 * 0.75 = 0.6 with SetUp's values).
    float a = mat.baseColor[3];
    V3 dlDir = Load(light.dlDir), dlColor = Load(light.dlColor);
    V3 result = {0, 0, 0};
    // The directional light's direction points toward the surface, so its negation is dotted with
    // the normal.
    result = result + dlColor * (Saturate(Dot(dlDir * -1.0f, n)) / kPi) * baseDiffuse * a;
    // specPower = 2^(13*(1 - roughness)): roughness 0.5 gives 2^6.5 ≈ 90.5, and roughness 1 gives
    // 1.
    float specPower = std::exp2(13 * (1 - mat.roughness));
    result = result + dlColor * BlinnPhong(dlDir, vCam, n, specPower) * baseSpecular * a;
    // Only the first plNum entries are visited; the rest of the 100 are ignored.
    for (int k = 0; k < light.plNum; ++k)
    {
        const TestPointLight& pl = light.pl[k];
        V3 l = Load(pl.pos) - wPos;
        float len = Length(l);
        // The comparison is strict, so a light exactly at its radius adds nothing, and neither
        // does a zero-radius light, since no length is below 0.
        if (len < pl.radius)
        {
            l = Normalize(l);
            // Linear falloff, from 1 at the light's position to 0 at its radius.
            float att = Saturate(1 - len / pl.radius);
            float diffuse = Saturate(Dot(n, l)) / kPi * att;
            result = result + Load(pl.color) * diffuse * baseDiffuse * a;
            // l points from the surface toward the light, so it is negated to match BlinnPhong's
            // direction toward the surface.
            float specular = BlinnPhong(l * -1.0f, vCam, n, specPower) * att;
            result = result + Load(pl.color) * specular * baseSpecular * a;
        }
    }
    result = result + Load(light.ambient) * baseRgb * a;
    result = result + Load(mat.emissive) * a;
    if (cam.fogEnable)
    {
        // f = 1/e^(dist*density), then lerp(fog, result, f): a larger distance pulls the result
        // toward the fog colour.
        float f = Saturate(1 / std::exp(camDist * cam.fogDensity));
        V3 fog = Load(cam.fogColor);
        result = fog + (result - fog) * f;
    }
    out[0] = result.x;
    out[1] = result.y;
    out[2] = result.z;
    out[3] = base[3];
}

class ShaderPathLighting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // All vertices carry the same values, so each of the four pixels must match the single
        // reference result.
        ASSERT_TRUE(m_rig.Init(2, 2));
        const float camPos[3] = {0.5f, 3.0f, -6.0f};
        std::memcpy(m_cam.camPos, camPos, sizeof(camPos));
        m_cam.fogColor[0] = 0.2f;
        m_cam.fogColor[1] = 0.3f;
        m_cam.fogColor[2] = 0.9f;
        m_cam.fogDensity = 0.05f;
        const float dir[3] = {0.3f, -0.9f, 0.2f};
        std::memcpy(m_light.dlDir, dir, sizeof(dir));
        m_light.dlColor[0] = 1.0f;
        m_light.dlColor[1] = 0.9f;
        m_light.dlColor[2] = 0.8f;
        m_light.ambient[0] = 0.05f;
        m_light.ambient[1] = 0.06f;
        m_light.ambient[2] = 0.07f;
        // Every entry would light the pixel strongly if it were counted.
        for (int k = 0; k < 100; ++k)
        {
            TestPointLight& pl = m_light.pl[k];
            pl.color[0] = 1.0f + 0.01f * k;
            pl.color[1] = 2.0f - 0.01f * k;
            pl.color[2] = 0.5f + 0.02f * k;
            // Radii run from 6 to 15.9, and light 0 sits about 2.02 from the surface point (0.25,
            // 0.5, 0.125), so every entry is in reach.
            pl.radius = 6.0f + 0.1f * k;
            pl.pos[0] = 1.0f + 0.03f * k;
            pl.pos[1] = 2.0f - 0.02f * k;
            pl.pos[2] = -1.0f + 0.05f * (k % 7);
            // Reference never reads tmp4, so if the shader's output depended on this large value,
            // the results would fail to match.
            pl.tmp4 = 1e9f;
        }
        m_mat.baseColor[0] = 0.9f;
        m_mat.baseColor[1] = 0.6f;
        m_mat.baseColor[2] = 0.3f;
        m_mat.baseColor[3] = 0.8f;
        m_mat.emissive[0] = 0.01f;
        m_mat.emissive[1] = 0.02f;
        m_mat.emissive[2] = 0.03f;
        m_mat.metallic = 0.25f;
        m_mat.roughness = 0.5f;
    }

    // Both translations of the pixel stage: from the phi-free module and from glslang's SSA form.
    void Check(const char* what)
    {
        // Five input elements in kSurfaceLayout; the vertex stage stays the same for both pixel
        // stages.
        ASSERT_EQ(S_OK, m_rig.SetProgram(RIG_BYTES(g_Surface_vs), RIG_BYTES(g_Lights_ps), kSurfaceLayout, 5));
        CheckOne(what);
        ASSERT_EQ(S_OK, m_rig.SetProgram(RIG_BYTES(g_Surface_vs), RIG_BYTES(g_LightsPhi_ps), kSurfaceLayout, 5));
        CheckOne((std::string(what) + " (phi)").c_str());
    }

    void CheckOne(const char* what)
    {
        // The blocks are uploaded again on every call because the tests change m_light and m_cam
        // between calls.
        ASSERT_TRUE(m_rig.SetConstants(7, &m_cam, sizeof(m_cam)));
        ASSERT_TRUE(m_rig.SetConstants(8, &m_light, sizeof(m_light)));
        ASSERT_TRUE(m_rig.SetConstants(1, &m_mat, sizeof(m_mat)));
        const float wN[3] = {0.2f, 1.0f, -0.3f};
        const float color[4] = {1.0f, 0.95f, 0.9f, 0.75f};
        const float wPos[3] = {0.25f, 0.5f, 0.125f};
        SurfaceVertex quad[6];
        SurfaceQuad(quad, 0.5f, wN, color, wPos);
        m_rig.Clear({0, 0, 0, 0}, 1.0f);
        ASSERT_TRUE(m_rig.Draw(quad, sizeof(SurfaceVertex), 6));
        std::vector<RigPixel> pixels;
        ASSERT_TRUE(m_rig.ReadColor(pixels));
        float want[4];
        Reference(m_cam, m_light, m_mat, Load(wN), color, Load(wPos), want);
        for (const RigPixel& p : pixels)
        {
            const float got[4] = {p.r, p.g, p.b, p.a};
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(want[c], got[c], 2e-5f + 2e-4f * std::fabs(want[c])) << what << " component " << c;
        }
    }

    ShaderRig m_rig;
    TestCbCamera m_cam = {};
    TestCbLight m_light = {};
    CbMaterial m_mat = {};
};

} // namespace

TEST_F(ShaderPathLighting, DirectionalOnlyWhenNoPointLightIsCounted)
{
    m_light.plNum = 0;
    Check("no point lights");
}

TEST_F(ShaderPathLighting, FirstNPointLightsOnly)
{
    // Each count is checked against both pixel-stage translations.
    for (int n : {1, 3, 17})
    {
        m_light.plNum = n;
        Check("first n lights");
    }
}

TEST_F(ShaderPathLighting, AllHundredLightsWithFog)
{
    m_light.plNum = 100;
    m_cam.fogEnable = 1;
    Check("100 lights and fog");
}

TEST_F(ShaderPathLighting, LightAtOrBeyondItsRadiusAndZeroRadiusAddNothing)
{
    m_light.plNum = 3;
    // Radius 0 never passes the strict test. Light 1 moved to x = 100 lies about 99 away, far
    // beyond its radius of 6.1.
    m_light.pl[0].radius = 0.0f;
    m_light.pl[1].pos[0] = 100.0f;
    Check("out of reach");
    // The reference must not simply agree with a shader that ignores point lights.
    TestCbLight none = m_light;
    none.plNum = 0;
    float with[4], without[4];
    const float wN[3] = {0.2f, 1.0f, -0.3f}, color[4] = {1.0f, 0.95f, 0.9f, 0.75f}, wPos[3] = {0.25f, 0.5f, 0.125f};
    Reference(m_cam, m_light, m_mat, Load(wN), color, Load(wPos), with);
    Reference(m_cam, none, m_mat, Load(wN), color, Load(wPos), without);
    // Light 2 is still in reach, and the lights' green components are large, so counting it must
    // raise green clearly above the result without point lights.
    EXPECT_GT(with[1], without[1] + 0.01f);
}

TEST_F(ShaderPathLighting, RoughAndMetallicSurface)
{
    m_light.plNum = 5;
    // Roughness 1 gives a specular power of 1; metallic 1 removes the diffuse part and makes the
    // specular colour the base colour.
    m_mat.roughness = 1.0f;
    m_mat.metallic = 1.0f;
    m_cam.fogEnable = 1;
    Check("rough metal");
}

// Run by hand (--gtest_also_run_disabled_tests): frames per second of the light loop at 1280x720.
TEST(ShaderPathLightingSpeed, DISABLED_HundredLightsAt1280x720)
{
    ShaderRig rig;
    ASSERT_TRUE(rig.Init(1280, 720));
    ASSERT_EQ(S_OK, rig.SetProgram(RIG_BYTES(g_Surface_vs), RIG_BYTES(g_Lights_ps), kSurfaceLayout, 5));
    TestCbCamera cam = {};
    cam.fogEnable = 1;
    cam.fogDensity = 0.01f;
    TestCbLight light = {};
    light.plNum = 100;
    for (int k = 0; k < 100; ++k)
    {
        light.pl[k].radius = 50.0f;
        light.pl[k].color[0] = light.pl[k].color[1] = light.pl[k].color[2] = 0.01f;
        light.pl[k].pos[0] = float(k % 10);
        light.pl[k].pos[1] = 1.0f;
    }
    // Twelve floats in CbMaterial's order: base colour 1,1,1,1; emissive 0,0,0; metallic 0.5;
    // roughness 0.5; then padding.
    const float mat[12] = {1, 1, 1, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0};
    ASSERT_TRUE(rig.SetConstants(7, &cam, sizeof(cam)));
    ASSERT_TRUE(rig.SetConstants(8, &light, sizeof(light)));
    ASSERT_TRUE(rig.SetConstants(1, mat, sizeof(mat)));
    const float wN[3] = {0, 1, 0}, color[4] = {1, 1, 1, 1}, wPos[3] = {0, 0, 0};
    SurfaceVertex quad[6];
    SurfaceQuad(quad, 0.5f, wN, color, wPos);
    std::vector<RigPixel> pixels;
    // A first draw and read-back happen before timing starts, so first-use costs stay out of the
    // measurement.
    rig.Draw(quad, sizeof(SurfaceVertex), 6);
    ASSERT_TRUE(rig.ReadColor(pixels));
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    const int frames = 20;
    for (int i = 0; i < frames; ++i)
    {
        rig.Clear({0, 0, 0, 0}, 1.0f);
        rig.Draw(quad, sizeof(SurfaceVertex), 6);
    }
    // Reading back before the second counter reading needs the queued frames to be finished, so
    // the time covers the GPU's work and not only the queued calls.
    ASSERT_TRUE(rig.ReadColor(pixels));
    QueryPerformanceCounter(&t1);
    const double seconds = double(t1.QuadPart - t0.QuadPart) / double(f.QuadPart);
    std::printf("100 lights at 1280x720: %.1f frames per second\n", frames / seconds);
}
