// Three textures at t0..t2 read through the sampler at s0, and the alpha test's discard, which must leave
// both colour and depth of the pixel as they were.
#include <gtest/gtest.h>

#include <cmath>

#include "ShaderRig.h"
#include "ShaderSurface.h"

#include "AlphaTest_ps.h"
#include "Surface_vs.h"
#include "Textures_ps.h"

namespace
{

// Both the target and each texture are 4 by 4, so with point sampling pixel i is compared with
// texel i.
constexpr UINT kSize = 4;

// Distinct texels per texture and position.
std::vector<RigPixel> MakeTexels(int which)
{
    // Channels vary with x, y and the texture index so no two textures or positions share a texel.
    // Example: texture 1 at x = 2, y = 3 gives (0.4, 0.31, 0.46, about 0.708); alpha stays between
    // 0.5 and 0.75.
    std::vector<RigPixel> t(kSize * kSize);
    for (UINT y = 0; y < kSize; ++y)
        for (UINT x = 0; x < kSize; ++x)
            t[y * kSize + x] = {0.05f * x + 0.3f * which, 0.07f * y + 0.1f, 0.5f - 0.1f * which + 0.01f * x * y,
                                0.25f * (x + y) / 6.0f + 0.5f};
    return t;
}

const float kNormal[3] = {0, 1, 0};
const float kWPos[3] = {0, 0, 0};

} // namespace

TEST(ShaderPathTextures, EachOfThreeTexturesAndTheirCombination)
{
    ShaderRig rig;
    ASSERT_TRUE(rig.Init(kSize, kSize));
    ASSERT_EQ(S_OK, rig.SetProgram(RIG_BYTES(g_Surface_vs), RIG_BYTES(g_Textures_ps), kSurfaceLayout, 5));
    std::vector<RigPixel> tex[3];
    // Textures go to t0..t2 and the point sampler to s0 before any draw.
    for (int t = 0; t < 3; ++t)
    {
        tex[t] = MakeTexels(t);
        ASSERT_TRUE(rig.SetTexture(UINT(t), kSize, kSize, tex[t].data()));
    }
    ASSERT_TRUE(rig.SetPointSampler());
    const float color[4] = {0.5f, 0.25f, 2.0f, 1.0f};
    SurfaceVertex quad[6];
    SurfaceQuad(quad, 0.5f, kNormal, color, kWPos);
    // Modes 0 to 2 expect the texture of that index unchanged; mode 3 a combination scaled by the
    // vertex colour; mode 4 the sum of textures 0 and 2.
    for (int mode = 0; mode < 5; ++mode)
    {
        TestCbSelect sel = {mode, 0.0f, {0, 0}};
        ASSERT_TRUE(rig.SetConstants(0, &sel, sizeof(sel)));
        rig.Clear({0, 0, 0, 0}, 1.0f);
        ASSERT_TRUE(rig.Draw(quad, sizeof(SurfaceVertex), 6));
        std::vector<RigPixel> out;
        ASSERT_TRUE(rig.ReadColor(out));
        for (UINT i = 0; i < kSize * kSize; ++i)
        {
            const RigPixel& b = tex[0][i];
            const RigPixel& e = tex[1][i];
            const RigPixel& m = tex[2][i];
            RigPixel want = mode < 3    ? tex[mode][i]
                            : mode == 3 ? RigPixel{b.r * color[0] + e.r * m.b - m.g, b.g * color[1] + e.g * m.b - m.g,
                                                   b.b * color[2] + e.b * m.b - m.g, b.a * color[3] + e.a * m.b - m.g}
                                        : RigPixel{b.r + m.r, b.g + m.g, b.b + m.b, b.a + m.a};  // SampleLevel, SampleBias
            // The 1e-6 tolerance leaves no room for filtering, so a pixel that samples a
            // neighbouring texel fails.
            ExpectPixelNear(want, out[i], 1e-6f, "mode " + std::to_string(mode) + " pixel " + std::to_string(i));
        }
    }
}

TEST(ShaderPathAlphaTest, DiscardLeavesColourAndDepthUntouched)
{
    ShaderRig rig;
    ASSERT_TRUE(rig.Init(kSize, kSize));
    ASSERT_EQ(S_OK, rig.SetProgram(RIG_BYTES(g_Surface_vs), RIG_BYTES(g_AlphaTest_ps), kSurfaceLayout, 5));
    // Alpha 0, 0.01, 0.5 and 1 in turn.
    const float alphas[4] = {0.0f, 0.01f, 0.5f, 1.0f};
    std::vector<RigPixel> texels(kSize * kSize);
    for (UINT i = 0; i < kSize * kSize; ++i)
        texels[i] = {0.1f * (i % 5), 0.2f, 0.05f * i, alphas[i % 4]};
    ASSERT_TRUE(rig.SetTexture(0, kSize, kSize, texels.data()));
    ASSERT_TRUE(rig.SetPointSampler());
    const float color[4] = {1.0f, 0.5f, 1.0f, 1.0f};
    SurfaceVertex quad[6];
    SurfaceQuad(quad, 0.5f, kNormal, color, kWPos);
    const RigPixel background = {0.125f, 0.25f, 0.375f, 0.5f};
    // With threshold 0 only alpha-0 texels are discarded; with 0.5 alphas 0, 0.01 and 0.5 are,
    // since the check uses <=.
    for (float threshold : {0.0f, 0.5f})
    {
        TestCbSelect sel = {0, threshold, {0, 0}};
        ASSERT_TRUE(rig.SetConstants(0, &sel, sizeof(sel)));
        // A background colour that no drawn pixel produces, with depth 1, so a discarded pixel is
        // recognisable by both.
        rig.Clear(background, 1.0f);
        ASSERT_TRUE(rig.Draw(quad, sizeof(SurfaceVertex), 6));
        std::vector<RigPixel> out;
        std::vector<float> depth;
        ASSERT_TRUE(rig.ReadColor(out));
        ASSERT_TRUE(rig.ReadDepth(depth));
        for (UINT i = 0; i < kSize * kSize; ++i)
        {
            const RigPixel& t = texels[i];
            // Mirrors the discard condition; color alpha is 1, so only the texel alpha decides.
            if (t.a * color[3] <= threshold)
            {
                EXPECT_EQ(background.r, out[i].r) << "discarded pixel " << i;
                EXPECT_EQ(background.a, out[i].a) << "discarded pixel " << i;
                EXPECT_EQ(1.0f, depth[i]) << "discarded pixel " << i;
            }
            else
            {
                EXPECT_FLOAT_EQ(t.r * color[0], out[i].r) << "pixel " << i;
                EXPECT_FLOAT_EQ(t.g * color[1], out[i].g) << "pixel " << i;
                EXPECT_FLOAT_EQ(t.a * color[3], out[i].a) << "pixel " << i;
                EXPECT_FLOAT_EQ(0.5f, depth[i]) << "pixel " << i;
            }
        }
    }
}
