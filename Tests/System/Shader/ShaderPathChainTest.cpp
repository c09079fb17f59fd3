// Matrix chains through row-major constant blocks at b0 and b7, computed by the vertex stage and shown by
// the pixel stage, against the same products on the CPU.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ShaderRig.h"
#include "ShaderSurface.h"

#include "Chain_ps.h"
#include "Chain_vs.h"

namespace
{

// Position, then the probe in the NORMAL element at offset 12, then uv at offset 24: 32 bytes,
// matching kChainLayout.
struct ChainVertex
{
    float pos[3];
    float probe[3];
    float uv[2];
};

const D3D11_INPUT_ELEMENT_DESC kChainLayout[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 24, D3D11_INPUT_PER_VERTEX_DATA, 0},
};

// The block at b0: a 64-byte matrix, 8 bytes of offset, 8 of tiling and then the mode with 12
// bytes of padding, giving 96, a multiple of 16.
struct CbObject
{
    float mW[4][4];
    float uvOffset[2];
    float uvTiling[2];
    int mode;
    float pad[3];
};
static_assert(sizeof(CbObject) == 96, "cbObject layout");

struct Vec4
{
    float v[4];
};

// Row vector times row-major matrix, in the order the shader adds the products.
Vec4 RowTimes(const Vec4& a, const float m[4][4])
{
    Vec4 r = {};
    for (int j = 0; j < 4; ++j)
        r.v[j] = a.v[0] * m[0][j] + a.v[1] * m[1][j] + a.v[2] * m[2][j] + a.v[3] * m[3][j];
    return r;
}

// Puts the column vector on the right: r[i] is row i dotted with a. For the same matrix this is
// the transpose of RowTimes, so mode 4 is told apart from mode 2.
Vec4 MatrixTimesColumn(const float m[4][4], const Vec4& a)
{
    Vec4 r = {};
    for (int i = 0; i < 4; ++i)
        r.v[i] = m[i][0] * a.v[0] + m[i][1] * a.v[1] + m[i][2] * a.v[2] + m[i][3] * a.v[3];
    return r;
}

class ShaderPathChain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_rig.Init(4, 4));
        ASSERT_EQ(S_OK, m_rig.SetProgram(RIG_BYTES(g_Chain_vs), RIG_BYTES(g_Chain_ps), kChainLayout, 3));
        // Row-vector convention: w's last row holds the translation (3.5, -2.25, 7). p has the
        // same values ShaderManagerTest expects for the default 1280x720 camera, with _34 = 1
        // copying view z into clip w.
        const float w[4][4] = {{0.8f, 0.3f, -0.5f, 0}, {-0.2f, 1.1f, 0.4f, 0}, {0.6f, -0.7f, 0.9f, 0}, {3.5f, -2.25f, 7.0f, 1}};
        const float v[4][4] = {{0.96f, 0.0f, 0.28f, 0}, {0.1f, 0.99f, -0.05f, 0}, {-0.28f, 0.05f, 0.96f, 0}, {-1.0f, 2.0f, 12.0f, 1}};
        const float p[4][4] = {{0.97427857f, 0, 0, 0}, {0, 1.7320508f, 0, 0}, {0, 0, 1.00001f, 1}, {0, 0, -0.0100001f, 0}};
        std::memcpy(m_object.mW, w, sizeof(w));
        m_object.uvOffset[0] = 0.25f;
        m_object.uvOffset[1] = -0.5f;
        m_object.uvTiling[0] = 3.0f;
        m_object.uvTiling[1] = 0.5f;
        std::memcpy(m_camera.mV, v, sizeof(v));
        std::memcpy(m_camera.mP, p, sizeof(p));
        // The camera goes to b7 once; the object block is uploaded again in each Show because the
        // mode changes.
        ASSERT_TRUE(m_rig.SetConstants(7, &m_camera, sizeof(m_camera)));
    }

    // Draws the viewport-filling quad with one probe point and returns the colour of every pixel.
    std::vector<RigPixel> Show(int mode, const float probe[3], const float uv[2])
    {
        // Going by the tests, the modes show clip position (0), normal (1), world position (2), uv
        // (3) and matrix times column (4).
        m_object.mode = mode;
        EXPECT_TRUE(m_rig.SetConstants(0, &m_object, sizeof(m_object)));
        const auto& xy = kViewportQuad;
        ChainVertex quad[6];
        for (int i = 0; i < 6; ++i)
            quad[i] = {{xy[i][0], xy[i][1], 0.5f}, {probe[0], probe[1], probe[2]}, {uv[0], uv[1]}};
        // Cleared to -9, a value no checked result here equals, so an undrawn pixel cannot pass.
        m_rig.Clear({-9, -9, -9, -9}, 1.0f);
        EXPECT_TRUE(m_rig.Draw(quad, sizeof(ChainVertex), 6));
        std::vector<RigPixel> out;
        EXPECT_TRUE(m_rig.ReadColor(out));
        return out;
    }

    void ExpectAll(const std::vector<RigPixel>& pixels, const Vec4& want, const char* what)
    {
        ASSERT_FALSE(pixels.empty());
        for (const RigPixel& p : pixels)
        {
            const float got[4] = {p.r, p.g, p.b, p.a};
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(want.v[c], got[c], 1e-5f * (1.0f + std::fabs(want.v[c]))) << what << " component " << c;
        }
    }

    ShaderRig m_rig;
    CbObject m_object = {};
    TestCbCamera m_camera = {};
};

const float kProbes[][3] = {{0, 0, 0}, {1.5f, -2.0f, 0.75f}, {-10.0f, 4.0f, 25.0f}};
const float kUv[2] = {0.125f, 2.5f};

} // namespace

TEST_F(ShaderPathChain, WorldViewProjectionChain)
{
    for (const auto& probe : kProbes)
    {
        Vec4 w = RowTimes({{probe[0], probe[1], probe[2], 1.0f}}, m_object.mW);
        Vec4 clip = RowTimes(RowTimes(w, m_camera.mV), m_camera.mP);
        ExpectAll(Show(0, probe, kUv), clip, "clip");
        ExpectAll(Show(2, probe, kUv), {{w.v[0], w.v[1], w.v[2], 1.0f}}, "world position");
    }
}

TEST_F(ShaderPathChain, NormalThroughUpperLeft3x3)
{
    for (const auto& probe : kProbes)
    {
        // The zero probe is skipped because normalising a zero vector divides by zero.
        if (probe[0] == 0 && probe[1] == 0 && probe[2] == 0)
            continue;
        float n[3];
        for (int j = 0; j < 3; ++j)
            n[j] = probe[0] * m_object.mW[0][j] + probe[1] * m_object.mW[1][j] + probe[2] * m_object.mW[2][j];
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        ExpectAll(Show(1, probe, kUv), {{n[0] / len, n[1] / len, n[2] / len, 0.0f}}, "normal");
    }
}

TEST_F(ShaderPathChain, TexcoordTiledAndOffset)
{
    // uv * tiling + offset: 0.125*3 + 0.25 = 0.625 and 2.5*0.5 - 0.5 = 0.75.
    ExpectAll(Show(3, kProbes[1], kUv), {{kUv[0] * 3.0f + 0.25f, kUv[1] * 0.5f - 0.5f, 0, 0}}, "uv");
}

TEST_F(ShaderPathChain, MatrixOnTheLeft)
{
    for (const auto& probe : kProbes)
        ExpectAll(Show(4, probe, kUv), MatrixTimesColumn(m_object.mW, {{probe[0], probe[1], probe[2], 1.0f}}), "M*v");
}
