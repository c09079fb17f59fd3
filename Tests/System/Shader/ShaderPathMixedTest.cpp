// Conversions, per-component selects, packed block members, unsigned and boolean operands, matrix products
// and control flow nested in loops over a block array, one mode at a time, each through both translations;
// and a four-component vertex position fed from three stored components.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "ShaderRig.h"

#include "Basic_ps.h"
#include "MixedPhi_ps.h"
#include "Mixed_ps.h"
#include "Position4_vs.h"

namespace
{

// Mirrors one element of the block's item array: eight floats, so each item fills two 16-byte
// registers and the eight items span 256 bytes.
struct MixedItem
{
    float dir[3];
    float w;
    float col[3];
    float scale;
};

// CPU image of the whole constant block, copied byte for byte into the constant buffer, so every
// field must sit at the offset the shaders read it from.
struct CbMixed
{
    float a[4];
    float b[4];
    int i[4];
    unsigned u[4];
    int mode;
    float s;
    float t[2];
    float f;
    float v[3];  // packed into the row of f
    unsigned flag;
    unsigned count;
    float pad[2];
    MixedItem items[8];
    float m1[4][4];    // row_major: register r holds row r
    float m2cm[4][4];  // column-major: register j holds column j
};
// Pins the packing: f at 80 and v at 84 share the register starting at 80, flag follows at 96,
// items start at 112, and 112 + 256 puts m1 at 368; two 64-byte matrices end at 496, already a
// multiple of 16. Changing any field breaks the build rather than silently shifting what the
// shaders read.
static_assert(offsetof(CbMixed, v) == 84 && offsetof(CbMixed, flag) == 96 && offsetof(CbMixed, items) == 112 &&
                  offsetof(CbMixed, m1) == 368 && sizeof(CbMixed) == 496,
              "cbMixed layout");

class ShaderPathMixed : public ::testing::Test
{
protected:
    // A 1 by 1 target, so each draw produces exactly one pixel to compare.
    void SetUp() override { ASSERT_TRUE(m_rig.Init(1, 1)); }

    void Expect(int mode, const CbMixed& in, RigPixel want, float tol)
    {
        // Works on a copy so the caller's block keeps its own mode and can be reused across
        // several Expect calls.
        CbMixed cb = in;
        cb.mode = mode;
        // Runs both compiled pixel shaders against the same block; the mode in the message tells
        // which call failed.
        ExpectBothTranslations(m_rig, RIG_BYTES(g_Mixed_ps), RIG_BYTES(g_MixedPhi_ps), &cb, sizeof(cb), want, tol,
                               "mode " + std::to_string(mode));
    }

    ShaderRig m_rig;
};

} // namespace

TEST_F(ShaderPathMixed, FloatToIntegerConversionsTruncate)
{
    // Zero-initialised so every field the test does not set is 0 in the buffer.
    CbMixed cb = {};
    cb.a[0] = -2.7f;
    cb.a[1] = 3.9f;
    cb.a[2] = 7.6f;
    cb.a[3] = 1.5f;
    // The first three expected components drop the fraction toward zero: -2.7 gives -2, not -3.
    Expect(0, cb, {-2, 3, 7, -1.5f}, 0.0f);
}

TEST_F(ShaderPathMixed, ComparisonsPerComponent)
{
    // Aggregate initialisation fills a, b and i in declaration order; every later field, mode
    // included, starts at zero.
    CbMixed cb = {{1, -2, 3, 0.5f}, {0.5f, 1, 3, -1}, {3, 1, 3, -3}};
    // Modes 1 and 2 read the same operands, so the two expectations differ only by what each mode
    // computes.
    Expect(1, cb, {1, 2, 6, 0.5f}, 0.0f);
    Expect(2, cb, {2, 1, 2, 0}, 0.0f);
}

TEST_F(ShaderPathMixed, SaturateMinMaxOnVectors)
{
    CbMixed cb = {{0.3f, -1, 3, 0.5f}, {0, 0, 2, -1}};
    Expect(3, cb, {0.6f, 0, 23, -9.5f}, 1e-6f);
}

TEST_F(ShaderPathMixed, Float3PackedBehindAFloat)
{
    CbMixed cb = {};
    cb.s = 0.5f;
    cb.t[0] = 9;
    cb.t[1] = 0.25f;
    cb.f = 4;
    // s, t, f and v all hold different values, so reading v from the wrong offset inside f's
    // register shows up as a wrong result.
    cb.v[0] = 1;
    cb.v[1] = 2;
    cb.v[2] = 3;
    Expect(4, cb, {0.5f, 1, 1.5f, 4.25f}, 0.0f);
}

TEST_F(ShaderPathMixed, BoolAndUnsignedOperands)
{
    CbMixed cb = {};
    cb.u[0] = 17;
    cb.u[1] = 5;
    cb.u[2] = 64;
    cb.count = 3;
    cb.flag = 1;
    Expect(5, cb, {1, 3, 2, 11}, 0.0f);
    // Only flag changes between the two calls, and only the first expected component moves, from 1
    // to 2.
    cb.flag = 0;
    Expect(5, cb, {2, 3, 2, 11}, 0.0f);
}

TEST_F(ShaderPathMixed, NestedIfsInALoopOverBlockStructs)
{
    CbMixed cb = {};
    cb.v[0] = 1;
    cb.v[1] = 0.5f;
    cb.v[2] = -2;
    const MixedItem items[8] = {
        {{1, 2, 3}, 0, {9, 9, 9}, 1},          // w 0: dot(dir, v) = 1 + 1 - 6 = -4 into y
        {{0, 0, 0}, 2, {1, 2, 3}, 0.5f},        // adds (1, 2, 3)
        {{0, 0, 0}, 1, {50, 50, 50}, -1},       // skipped by continue
        {{2, 0, 1}, -1, {0, 0, 0}, 1},          // dot = 2 - 2 = 0
        {{0, 0, 0}, 1, {4, 0.25f, 0}, 2},       // adds (8, 0.5, 0): x = 9
        {{0, 0, 0}, 1, {100, 0, 0}, 1},         // x = 109
        {{0, 4, 0}, 0, {0, 0, 0}, 1},           // y += 2
        {{0, 0, 0}, 3, {1, 1, 1}, 1},           // adds 3
    };
    // The local table has exactly the size of cb.items, 8 items of 32 bytes.
    std::memcpy(cb.items, items, sizeof(items));
    // count bounds how many items are visited and s is the limit; the fourth expected component
    // equals the number of items visited, 2, 5 and 8, and 5 again when the limit of 50 stops the
    // loop at item 5.
    struct Case { unsigned count; float limit; RigPixel want; } cases[] = {
        {0, 1000, {0, 0, 0, 0}},
        {2, 1000, {1, -2, 3, 2}},
        {5, 1000, {9, -1.5f, 3, 5}},
        {8, 1000, {112, 3.5f, 6, 8}},
        {8, 50, {109, -1.5f, 3, 5}},  // breaks at item 5
    };
    for (const Case& c : cases)
    {
        cb.count = c.count;
        cb.s = c.limit;
        Expect(6, cb, c.want, 1e-5f);
    }
}

TEST_F(ShaderPathMixed, IntegerAbsSignAnyAll)
{
    CbMixed cb = {{-0.5f, 1, 2, 3}, {}, {-9, 0, 0, 0}};
    Expect(7, cb, {9, -1, 0, 0}, 0.0f);
    // Raising a[0] to 2 and i[2] to 4 flips the last three expected components: -1 to 1, 0 to 1
    // and 0 to 1.
    cb.a[0] = 2;
    cb.i[2] = 4;
    Expect(7, cb, {9, 1, 1, 1}, 0.0f);
}

TEST_F(ShaderPathMixed, RoundingAndLogarithms)
{
    // b[0] holds exp(2) rounded to float, and the 2e-5 tolerance absorbs that rounding.
    CbMixed cb = {{2.3f, -1.5f, -3.7f, 0}, {std::exp(2.0f), 8, 0, 0}};
    Expect(8, cb, {2, -1, -3, 5}, 2e-5f);
}

TEST_F(ShaderPathMixed, SignedAndUnsignedToFloat)
{
    CbMixed cb = {};
    const int i[4] = {-3, 7, 0, -100};
    // 4000000000 is above INT_MAX, so reading u as signed would give a negative value and a
    // different result.
    const unsigned u[4] = {4, 8, 12, 4000000000u};
    std::memcpy(cb.i, i, sizeof(i));
    std::memcpy(cb.u, u, sizeof(u));
    // The expected value is built with the same float conversions and products, so it must match
    // exactly.
    Expect(9, cb, {-1.5f + 1, 3.5f + 2, 3, float(-100) * 0.5f + float(4000000000u) * 0.25f}, 0.0f);
}

TEST_F(ShaderPathMixed, ReturnFromInsideALoop)
{
    CbMixed cb = {};
    // w runs 0, 10, ..., 70 and each item's colour carries its index, so a result shows which item
    // it came from.
    for (int k = 0; k < 8; ++k)
    {
        cb.items[k].w = float(k * 10);
        cb.items[k].col[0] = float(k);
        cb.items[k].col[1] = -float(k);
        cb.items[k].col[2] = 0.5f;
    }
    // With s = 30 the expected pixel holds item 3's index and colour; with 31, which no w equals,
    // it is (-1, 0, 0, 0).
    cb.s = 30;
    Expect(10, cb, {3, 3, -3, 0.5f}, 0.0f);
    cb.s = 31;
    Expect(10, cb, {-1, 0, 0, 0}, 0.0f);
}

TEST_F(ShaderPathMixed, IntegerMultiplyShiftMinMax)
{
    CbMixed cb = {{}, {}, {3, -4, 5, -7}};
    Expect(11, cb, {-7, 12, -4, -2}, 0.0f);
}

TEST_F(ShaderPathMixed, NestedSelectsAndEarlyReturnsInAFunction)
{
    CbMixed cb = {{1, 1, 0, 0}, {-3, 20, 4, 0}};
    Expect(12, cb, {1, -1, 10, 2}, 0.0f);
    // Each change to a moves only the first expected component, from 1 to 2 to 3.
    cb.a[1] = -1;
    Expect(12, cb, {2, -1, 10, 2}, 0.0f);
    cb.a[0] = 0;
    Expect(12, cb, {3, -1, 10, 2}, 0.0f);
}

namespace
{

// Two distinct, non-symmetric matrices (m[row][column]) written into the block.
void SetMatrices(CbMixed& cb, float m1[4][4], float m2[4][4])
{
    // m1 is written as is into the row-major field; m2 is written transposed into m2cm, so m2cm[j]
    // holds column j. Example: m2[1][0] = (3 + 0) % 7 - 2 = 1 lands in cb.m2cm[0][1]. Neither
    // matrix is symmetric (m1[0][1] = -0.25 but m1[1][0] = 0.5), so a swapped layout changes the
    // result.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            m1[r][c] = 0.5f * r - 0.25f * c + (r == c ? 1.0f : 0.0f);
            m2[r][c] = float((r * 3 + c * 5) % 7) - 2.0f;
            cb.m1[r][c] = m1[r][c];
            cb.m2cm[c][r] = m2[r][c];
        }
}

} // namespace

TEST_F(ShaderPathMixed, MatrixProductsAndTranspose)
{
    CbMixed cb = {{1, -2, 0.5f, 3}, {0.25f, 4, -1, 2}};
    float m1[4][4], m2[4][4];
    SetMatrices(cb, m1, m2);
    float want13[4], want14[4];
    // Reference results: want13 is the row vector a times m1 times m2; want14 is (m2 m1) b plus
    // twice m1 times a as a column vector, so each matrix is read from both sides.
    for (int j = 0; j < 4; ++j)
    {
        float a = 0, b = 0, t = 0;
        for (int i = 0; i < 4; ++i)
        {
            float m12 = 0, m21 = 0;  // (m1 m2)[i][j] and (m2 m1)[j][i]
            for (int k = 0; k < 4; ++k)
            {
                m12 += m1[i][k] * m2[k][j];
                m21 += m2[j][k] * m1[k][i];
            }
            a += cb.a[i] * m12;
            b += m21 * cb.b[i];
            t += cb.a[i] * m1[j][i];
        }
        want13[j] = a;
        want14[j] = b + t * 2;
    }
    Expect(13, cb, {want13[0], want13[1], want13[2], want13[3]}, 1e-4f);
    Expect(14, cb, {want14[0], want14[1], want14[2], want14[3]}, 1e-4f);
}

TEST_F(ShaderPathMixed, LocalMatrixFromRowsAndA3x3Cast)
{
    CbMixed cb = {{1, -2, 0.5f, 3}, {0.25f, 4, -1, 2}};
    cb.t[0] = 2;
    cb.t[1] = -0.5f;
    cb.v[0] = 3;
    cb.v[1] = 1;
    cb.v[2] = -2;
    float m1[4][4], m2[4][4];
    SetMatrices(cb, m1, m2);
    float want[4] = {0, 0, 0, 1};
    // Only the first three components are derived: t[0] times a plus t[1] times (b + v), plus the
    // upper-left 3 by 3 of m2 times v; w is expected to stay 1.
    for (int j = 0; j < 3; ++j)
    {
        want[j] = cb.t[0] * cb.a[j] + cb.t[1] * cb.b[j] + cb.t[1] * cb.v[j];
        for (int i = 0; i < 3; ++i)
            want[j] += m2[j][i] * cb.v[i];
    }
    Expect(15, cb, {want[0], want[1], want[2], want[3]}, 1e-5f);
}

TEST_F(ShaderPathMixed, LogicalAndOrNotAndAWhileWithTwoConditions)
{
    CbMixed cb = {};
    for (int k = 0; k < 8; ++k)
        cb.items[k].w = float(k);
    // Each case sets a, b[0], s and flag; b[1..3] stay zero and each item's w equals its index.
    struct Case { float ax, ay, az, aw, bx, s; unsigned flag; RigPixel want; } cases[] = {
        {1, 1, 1, 1, 0, 3, 1, {1, 1, 0, 13}},
        {1, -1, -1, 1, 0, 9, 0, {0, 1, 1, 8}},
        {-1, 1, 0, -1, 2, 0, 1, {0, 1, 1, 0}},
        {-1, -1, 1, 1, -2, 7, 1, {0, 0, 0, 17}},
    };
    for (const Case& c : cases)
    {
        cb.a[0] = c.ax;
        cb.a[1] = c.ay;
        cb.a[2] = c.az;
        cb.a[3] = c.aw;
        cb.b[0] = c.bx;
        cb.s = c.s;
        cb.flag = c.flag;
        Expect(16, cb, c.want, 0.0f);
    }
}

TEST_F(ShaderPathMixed, VectorComponentsByRunTimeIndex)
{
    for (int count : {0, 2, 4})
        for (int pick : {0, 3})
        {
            // i[0] is the loop count and i[1] the component picked for the last result.
            CbMixed cb = {{1, 2, 3, 4}, {0.5f, -1, 2, 0.25f}, {count, pick, 0, 0}};
            float s = 0, v[4];
            std::memcpy(v, cb.b, sizeof(v));
            // The reference updates v in place in order, so later steps read already-updated
            // values: with count 4, v becomes 3, 19, 192 and 30.25, since step 2 reads the new
            // v[1] = 19 and step 3 the new v[0] = 3.
            for (int k = 0; k < count; ++k)
            {
                s += cb.a[k] * float(k + 1);
                v[k] += v[3 - k] * 10;
            }
            Expect(17, cb, {s, v[0], v[1] + v[2] * 100, v[pick]}, 1e-4f);
        }
}

TEST(ShaderPathPosition, FourComponentPositionFromThreeStoredGetsWOne)
{
    ShaderRig rig;
    // A 2 by 2 target; every pixel is checked.
    ASSERT_TRUE(rig.Init(2, 2));
    ASSERT_EQ(S_OK, rig.SetProgram(RIG_BYTES(g_Position4_vs), RIG_BYTES(g_Basic_ps), kBasicLayout, 2));
    // Seven floats per vertex; the six vertices form two triangles covering the clip square from
    // -1 to 1.
    const float quad[6][7] = {{-1, -1, 0.5f, 0.25f, 0.5f, 0.75f, 9}, {-1, 1, 0.5f, 0.25f, 0.5f, 0.75f, 9},
                              {1, 1, 0.5f, 0.25f, 0.5f, 0.75f, 9},   {-1, -1, 0.5f, 0.25f, 0.5f, 0.75f, 9},
                              {1, 1, 0.5f, 0.25f, 0.5f, 0.75f, 9},   {1, -1, 0.5f, 0.25f, 0.5f, 0.75f, 9}};
    rig.Clear({0, 0, 0, 0}, 1.0f);
    ASSERT_TRUE(rig.Draw(quad, sizeof(quad[0]), 6));
    std::vector<RigPixel> out;
    ASSERT_TRUE(rig.ReadColor(out));
    // Green is not checked; red and blue must equal the stored 0.25 and 0.75, and alpha must be 1.
    for (const RigPixel& p : out)
    {
        EXPECT_FLOAT_EQ(0.25f, p.r);
        EXPECT_FLOAT_EQ(0.75f, p.b);
        EXPECT_FLOAT_EQ(1.0f, p.a);
    }
}
