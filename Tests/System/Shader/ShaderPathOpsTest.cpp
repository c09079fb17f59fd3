// Integer and float operations whose SM5 form differs from the SPIR-V one (signed % and /, fmod with
// HLSL's sign, ?:, frac, loops with break and continue, cross, smoothstep ...), one mode at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ShaderRig.h"

#include "OpsPhi_ps.h"
#include "Ops_ps.h"

namespace
{

// CPU image of the block: a at 0, b at 16, i at 32, mode at 48; pad fills the rest of mode's
// register so columnMajor starts on a register boundary at 64.
struct CbOps
{
    float a[4];
    float b[4];
    int i[4];
    int mode;
    float pad[3];
    float columnMajor[16];  // register j holds column j
};

// Fraction by floor, so negative inputs give a positive result: Frac(-0.75) = 0.25.
float Frac(float x) { return x - std::floor(x); }

class ShaderPathOps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_rig.Init(1, 1));
    }
    // Both translations: from the phi-free module and from glslang's SSA form.
    void Expect(int mode, const CbOps& in, RigPixel want, float tol)
    {
        // Copy so the caller's block and its mode stay unchanged.
        CbOps cb = in;
        cb.mode = mode;
        ExpectBothTranslations(m_rig, RIG_BYTES(g_Ops_ps), RIG_BYTES(g_OpsPhi_ps), &cb, sizeof(cb), want, tol,
                               "mode " + std::to_string(mode));
    }
    ShaderRig m_rig;
};

} // namespace

TEST_F(ShaderPathOps, SignedRemainderAndDivisionTruncate)
{
    struct Case { int a, b, c, d; } cases[] = {{-7, 3, 7, -3}, {7, 3, -7, -3}, {0, 5, 9, 9}, {-1, 2, 13, 4}};
    for (const Case& c : cases)
    {
        CbOps cb = {};
        cb.i[0] = c.a;
        cb.i[1] = c.b;
        cb.i[2] = c.c;
        cb.i[3] = c.d;
        // Host / and % truncate toward zero, so -7 % 3 = -1 and -7 / 3 = -2; both translations
        // must agree with that.
        Expect(0, cb, {float(c.a % c.b), float(c.c % c.d), float(c.a / c.b), float(c.c / c.d)}, 0.0f);
    }
}

TEST_F(ShaderPathOps, FmodTakesTheSignOfTheDividend)
{
    CbOps cb = {{-7.5f, 7.5f, -1.25f, 5.0f}, {2.0f, -2.0f, 0.5f, 3.0f}, {}, 0, {}};
    // std::fmod keeps the dividend's sign: fmod(-7.5, 2) = -1.5 and fmod(7.5, -2) = 1.5.
    Expect(1, cb, {std::fmod(-7.5f, 2.0f), std::fmod(7.5f, -2.0f), std::fmod(-1.25f, 0.5f), std::fmod(5.0f, 3.0f)}, 1e-6f);
}

TEST_F(ShaderPathOps, SelectFloorFracSqrt)
{
    CbOps cb = {{3.0f, 11.0f, -2.5f, -0.75f}, {1.0f, 22.0f, -16.0f, 0}, {}, 0, {}};
    Expect(2, cb, {11.0f, -3.0f, Frac(-0.75f), 4.0f}, 1e-6f);
    // Lowering a[0] from 3 to 0.5 moves the first expected component from a[1] (11) to b[1] (22).
    cb.a[0] = 0.5f;
    Expect(2, cb, {22.0f, -3.0f, Frac(-0.75f), 4.0f}, 1e-6f);
}

TEST_F(ShaderPathOps, SinCosRsqrtExp)
{
    CbOps cb = {{0.7f, -2.0f, 0, 0}, {1.5f, 0, 0, 4.0f}, {}, 0, {}};
    Expect(3, cb, {std::sin(0.7f), std::cos(-2.0f), 0.5f, std::exp(1.5f)}, 2e-5f);
}

TEST_F(ShaderPathOps, LoopWithBreakAndContinue)
{
    for (int stop : {0, 1, 9, 64})
    {
        CbOps cb = {{1.5f, 2.0f, 3.0f, 0}, {0, 5.0f, -1.0f, 0}, {stop, 0, 0, 0}, 0, {}};
        float acc = 0;
        int n = 0;
        // Reference loop: only even k add, and the count is capped at 64. Example: stop = 9 takes
        // k = 0, 2, 4, 6, 8, so acc = 1.5 * 20 = 30 and n = 5.
        for (int k = 0; k < std::min(stop, 64); ++k)
            if ((k & 1) == 0)
            {
                acc += 1.5f * k;
                ++n;
            }
        Expect(4, cb, {acc, float(n), 5.0f, -1.0f}, 1e-5f);
    }
}

TEST_F(ShaderPathOps, CrossAndDot)
{
    CbOps cb = {{1, 2, 3, 4}, {-2, 0.5f, 4, 0.25f}, {}, 0, {}};
    // x, y and z are the cross product of the first three components of a and b written out; w is
    // the four-component dot product.
    Expect(5, cb, {2 * 4 - 3 * 0.5f, 3 * -2 - 1 * 4, 1 * 0.5f - 2 * -2, 1 * -2 + 2 * 0.5f + 3 * 4 + 4 * 0.25f}, 1e-5f);
}

TEST_F(ShaderPathOps, ClampStepSmoothstepDistance)
{
    CbOps cb = {{5.0f, 0.25f, 0.3f, 0}, {-1.0f, 2.0f, 0, 0}, {}, 0, {}};
    const float t = 0.3f;
    // Distance between the points (5, 0.25) and (-1, 2); the z expectation is the smoothstep
    // polynomial evaluated at 0.3.
    const float dist = std::sqrt((5.0f + 1.0f) * (5.0f + 1.0f) + (0.25f - 2.0f) * (0.25f - 2.0f));
    Expect(6, cb, {2.0f, 1.0f, t * t * (3 - 2 * t), dist}, 1e-5f);
}

TEST_F(ShaderPathOps, ExpressionRecomputedAfterItsOperandChanges)
{
    CbOps cb = {{1.5f, 0, 0, 0}, {}, {5, 1, 9, 4}, 0, {}, {}};
    Expect(7, cb, {10.0f, 18.0f, 4.5f, (1.5f + 4) * 3}, 1e-6f);
    // Zeroing i[1] and i[3] must change the second and fourth results, so a value computed before
    // the change cannot be reused.
    cb.i[1] = 0;
    cb.i[3] = 0;
    Expect(7, cb, {10.0f, 10.0f, 4.5f, 4.5f}, 1e-6f);
}

TEST_F(ShaderPathOps, ColumnMajorMatrixOnBothSides)
{
    CbOps cb = {{1, -2, 0.5f, 3}, {0.25f, 4, -1, 2}, {}, 0, {}, {}};
    float m[4][4];  // m[row][column]
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            m[r][c] = 0.5f * r - 0.25f * c + (r == c ? 2.0f : 0.0f);
            // Stores m transposed, so the four floats starting at index 4c hold column c.
            cb.columnMajor[c * 4 + r] = m[r][c];
        }
    float want[4];
    for (int j = 0; j < 4; ++j)
    {
        float left = 0, right = 0;
        for (int i = 0; i < 4; ++i)
        {
            left += cb.a[i] * m[i][j];
            right += m[j][i] * cb.b[i];
        }
        // a times m plus half of m times b, reading the same matrix from both sides.
        want[j] = left + right * 0.5f;
    }
    Expect(8, cb, {want[0], want[1], want[2], want[3]}, 1e-5f);
}

TEST_F(ShaderPathOps, NestedLoopsAndDoWhile)
{
    struct Case { int count, skip; float start, limit; } cases[] = {{0, -1, 3.0f, 2.5f}, {4, 2, 100.0f, 2.1f}, {7, 0, 1.0f, 5.0f}};
    for (const Case& c : cases)
    {
        // Reference: for each a except skip, the inner loop adds 1 through a + 1, capped at 10
        // terms. Example count 4, skip 2: 1 + 3 + 10 = 14.
        int total = 0;
        for (int a = 0; a < c.count; ++a)
        {
            if (a == c.skip)
                continue;
            for (int b = 0; b < 10 && b <= a; ++b)
                total += b + 1;
        }
        int d = 0;
        float f = c.start;
        // The do-while always runs once: start 3 gives f = 2.5, not above 2.5, so d = 1; start 100
        // with limit 2.1 halves toward 2 and stops at d = 10 with f about 2.0957.
        do
        {
            f = f * 0.5f + 1.0f;
            ++d;
        } while (f > c.limit && d < 20);
        CbOps cb = {{c.start, 0, 0, 0}, {c.limit, 0, 0, 0}, {c.count, c.skip, 0, 0}, 0, {}, {}};
        Expect(9, cb, {float(total), float(d), f, 0}, 1e-5f);
    }
}

TEST_F(ShaderPathOps, SwitchWithSharedAndDefaultCases)
{
    CbOps cb = {{4, 3, 2, 1}, {}, {}, 0, {}, {}};
    const struct { int x; RigPixel want; } cases[] = {{0, {1, 0, 0, 0}}, {2, {0, 2, 0, 0}}, {3, {0, 3, 0, 0}},
                                                      {-5, {4, 3, 2, 1}}, {1, {0, 0, 0, 9}}, {77, {0, 0, 0, 9}}};
    for (const auto& c : cases)
    {
        // Only i[0] changes; 1 and 77 expect the same pixel, and -5 expects a itself.
        cb.i[0] = c.x;
        Expect(10, cb, c.want, 0.0f);
    }
}
