// The shader build path end to end: HLSL compiled by our tool at build time, embedded, created by the
// device, drawn and read back.
#include <gtest/gtest.h>

#include "ShaderRig.h"

#include "Basic_ps.h"
#include "Basic_vs.h"
#include "FragCoord_ps.h"

namespace
{

// Position, then RGBA colour: 28 bytes per vertex, laid out to match kBasicLayout, which is used
// with it.
struct BasicVertex
{
    float x, y, z;
    float r, g, b, a;
};

// Two triangles covering the whole viewport at depth z with one colour.
void FullQuad(BasicVertex out[6], float z, float r, float g, float b, float a)
{
    // Clip-space corners. The triangles (-1,-1),(-1,1),(1,1) and (-1,-1),(1,1),(1,-1) share the
    // diagonal and together cover the whole square.
    const float xy[6][2] = {{-1, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}};
    for (int i = 0; i < 6; ++i)
        out[i] = {xy[i][0], xy[i][1], z, r, g, b, a};
}

} // namespace

TEST(ShaderPathBasic, InputLayoutAcceptsTheVertexStage)
{
    ShaderRig rig;
    ASSERT_TRUE(rig.Init(8, 8));
    EXPECT_EQ(S_OK, rig.SetProgram(RIG_BYTES(g_Basic_vs), RIG_BYTES(g_Basic_ps), kBasicLayout, 2));
}

TEST(ShaderPathBasic, CorruptedChecksumIsRefusedByTheInputLayout)
{
    ShaderRig rig;
    ASSERT_TRUE(rig.Init(8, 8));
    std::vector<unsigned char> bytes(g_Basic_vs, g_Basic_vs + sizeof(g_Basic_vs));
    // Flips one bit of the byte the comment names as the checksum's first byte; the device must
    // then refuse the blob.
    bytes[4] ^= 0x01;  // first byte of the checksum
    ID3D11InputLayout* layout = nullptr;
    HRESULT hr = rig.Dev()->CreateInputLayout(kBasicLayout, 2, bytes.data(), bytes.size(), &layout);
    // Released in case the layout was created anyway, so nothing leaks before the expectation
    // fails.
    if (layout)
        layout->Release();
    EXPECT_TRUE(FAILED(hr));
}

TEST(ShaderPathBasic, ColourAndDepthReachTheTarget)
{
    ShaderRig rig;
    ASSERT_TRUE(rig.Init(8, 8));
    ASSERT_EQ(S_OK, rig.SetProgram(RIG_BYTES(g_Basic_vs), RIG_BYTES(g_Basic_ps), kBasicLayout, 2));
    // Cleared to zero colour and depth 1, so any pixel the draw missed fails the checks below.
    rig.Clear({0, 0, 0, 0}, 1.0f);
    BasicVertex quad[6];
    FullQuad(quad, 0.25f, 0.125f, 0.5f, 0.75f, 1.0f);
    ASSERT_TRUE(rig.Draw(quad, sizeof(BasicVertex), 6));
    std::vector<RigPixel> color;
    std::vector<float> depth;
    ASSERT_TRUE(rig.ReadColor(color));
    ASSERT_TRUE(rig.ReadDepth(depth));
    for (size_t i = 0; i < color.size(); ++i)
    {
        // Each expected value is a sum of powers of two, exact in float, which lets FLOAT_EQ
        // compare them.
        ASSERT_FLOAT_EQ(0.125f, color[i].r) << i;
        ASSERT_FLOAT_EQ(0.5f, color[i].g) << i;
        ASSERT_FLOAT_EQ(0.75f, color[i].b) << i;
        ASSERT_FLOAT_EQ(1.0f, color[i].a) << i;
        ASSERT_FLOAT_EQ(0.25f, depth[i]) << i;
    }
}

TEST(ShaderPathBasic, PixelStageReadsItsPosition)
{
    ShaderRig rig;
    // A 4x2 target has its pixel centres at x+0.5 and y+0.5; for example, pixel (3,1) must read
    // r=3.5 and g=1.5.
    ASSERT_TRUE(rig.Init(4, 2));
    ASSERT_EQ(S_OK, rig.SetProgram(RIG_BYTES(g_Basic_vs), RIG_BYTES(g_FragCoord_ps), kBasicLayout, 2));
    rig.Clear({0, 0, 0, 0}, 1.0f);
    BasicVertex quad[6];
    FullQuad(quad, 0.75f, 0, 0, 0, 0.5f);
    ASSERT_TRUE(rig.Draw(quad, sizeof(BasicVertex), 6));
    std::vector<RigPixel> color;
    ASSERT_TRUE(rig.ReadColor(color));
    for (UINT y = 0; y < 2; ++y)
        for (UINT x = 0; x < 4; ++x)
        {
            const RigPixel& p = color[y * 4 + x];
            EXPECT_FLOAT_EQ(x + 0.5f, p.r);
            EXPECT_FLOAT_EQ(y + 0.5f, p.g);
            // b must carry the quad's depth of 0.75, and a the alpha of 0.5 given to FullQuad.
            EXPECT_FLOAT_EQ(0.75f, p.b);
            EXPECT_FLOAT_EQ(0.5f, p.a);
        }
}
