// Pose blending, turning about Y and horizontal angles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Game/MatrixHelper.h"

namespace
{
// Every one of the 16 elements is checked on its own, so a failure names the row and column that
// drifted along with the label of the case.
void ExpectMatrixNear(const Matrix& actual, const Matrix& expected, float tol, const std::string& what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tol) << what << " row " << r << " col " << c;
}

// Rotation about Y first, then the move, so the translation row of the result is exactly `at`,
// whatever the yaw.
Matrix Pose(float yawDegrees, const Vector3& at)
{
    return Matrix::CreateRotationY(yawDegrees * kDegToRad) * Matrix::CreateTranslation(at);
}

// ---------------------------------------------------------------------------
// LerpMatrix

TEST(LerpMatrix, EndsAndMiddle)
{
    // Yaws of 60 and -60 meet at 0, so at t = 0.5 the rotation part is the identity. The
    // translation is the midpoint: ((1 - 5) / 2, (2 + 10) / 2, (3 + 7) / 2) = (-2, 6, 5).
    const Matrix a = Pose(60.0f, Vector3(1, 2, 3));
    const Matrix b = Pose(-60.0f, Vector3(-5, 10, 7));
    Matrix out;

    LerpMatrix(out, a, b, 0.0f);
    ExpectMatrixNear(out, a, 2e-6f, "t = 0");
    // Compared exactly, not within tolerance: at t = 0 the translation must be a's own values with
    // no rounding from the blend.
    EXPECT_EQ(out.Translation(), a.Translation()) << "t = 0 keeps a's translation exactly";

    LerpMatrix(out, a, b, 1.0f);
    ExpectMatrixNear(out, b, 2e-6f, "t = 1");

    LerpMatrix(out, a, b, 0.5f);
    ExpectMatrixNear(out, Matrix::CreateTranslation(-2, 6, 5), 2e-6f, "t = 0.5: unturned, midpoint");
}

TEST(LerpMatrix, EqualRigidMatricesComeBackUnchanged)
{
    const Matrix m = Matrix::CreateRotationX(0.4f) * Matrix::CreateRotationY(-2.1f) *
                     Matrix::CreateRotationZ(1.3f) * Matrix::CreateTranslation(12, -4, 30);
    Matrix out;
    // An arbitrary t between the ends: equal rigid inputs must come back unchanged, and the fourth
    // column must come back exactly (0, 0, 0, 1).
    LerpMatrix(out, m, m, 0.37f);
    ExpectMatrixNear(out, m, 2e-6f, "equal inputs");
    EXPECT_EQ(out._14, 0.0f);
    EXPECT_EQ(out._24, 0.0f);
    EXPECT_EQ(out._34, 0.0f);
    EXPECT_EQ(out._44, 1.0f);
}

TEST(LerpMatrix, TakesTheShorterArcThrough180)
{
    struct Case { const char* name; Matrix (*rotate)(float); Matrix halfTurn; };
    const Case cases[] = {
        {"about_y", &Matrix::CreateRotationY, Matrix(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1)},
        {"about_x", &Matrix::CreateRotationX, Matrix(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1)},
        {"about_z", &Matrix::CreateRotationZ, Matrix(-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
    };
    for (const Case& c : cases)
    {
        // 170 and -170 degrees lie 20 degrees apart across the half turn. The short arc passes
        // 180, giving the listed half-turn matrix; the long arc would pass 0, the identity.
        const Matrix a = c.rotate(170.0f * kDegToRad);
        const Matrix b = c.rotate(-170.0f * kDegToRad);
        Matrix out;
        LerpMatrix(out, a, b, 0.5f);
        ExpectMatrixNear(out, c.halfTurn, 2e-6f, c.name);
        // A quarter of the way: 175 degrees, still on the far side of the circle.
        LerpMatrix(out, a, b, 0.25f);
        ExpectMatrixNear(out, c.rotate(175.0f * kDegToRad), 2e-6f, std::string(c.name) + " at 0.25");
    }
}

TEST(LerpMatrix, ResultCarriesNoScaleAndTIsNotClamped)
{
    // Each input carries a uniform scale of 3, which the blend must not pass on. The translations
    // 0 and 10 meet at x = 5.
    const Matrix a = Matrix::CreateScale(3.0f) * Pose(20.0f, Vector3(0, 0, 0));
    const Matrix b = Matrix::CreateScale(3.0f) * Pose(40.0f, Vector3(10, 0, 0));
    Matrix out;
    LerpMatrix(out, a, b, 0.5f);
    // The inputs are read as pure rotations; whatever they hold, the rows come out orthonormal.
    for (int r = 0; r < 3; ++r)
    {
        EXPECT_NEAR(out.Row(r).XYZ().Length(), 1.0f, 1e-6f) << "row " << r;
        EXPECT_EQ(out.m[r][3], 0.0f) << "row " << r;
        for (int k = r + 1; k < 3; ++k)
            EXPECT_NEAR(Dot(out.Row(r).XYZ(), out.Row(k).XYZ()), 0.0f, 1e-6f) << "rows " << r << ", " << k;
    }
    EXPECT_EQ(out.Translation(), Vector3(5, 0, 0));
    EXPECT_EQ(out._44, 1.0f);

    // With t = 1.5 the blend runs past b: 0 + 1.5 * (10 - 0) = 15 along x.
    LerpMatrix(out, Pose(0, Vector3(0, 0, 0)), Pose(0, Vector3(10, 0, 0)), 1.5f);
    EXPECT_NEAR(out._41, 15.0f, 1e-5f);
}

// ---------------------------------------------------------------------------
// RotateY

TEST(RotateY, Cases)
{
    // A tolerance of 0 means the result must be exact; 360 degrees is allowed a little float error
    // from sin and cos of a full turn.
    struct Case { const char* name; Vector3 v; float degrees; Vector3 expected; float tol; };
    const Case cases[] = {
        {"plus_z_by_90_is_plus_x", {0, 0, 1}, 90.0f, {1, 0, 0}, 1e-6f},
        {"plus_x_by_90_is_minus_z", {1, 0, 0}, 90.0f, {0, 0, -1}, 1e-6f},
        {"by_minus_90", {0, 0, 1}, -90.0f, {-1, 0, 0}, 1e-6f},
        {"by_0_is_unchanged", {3, -2, 5}, 0.0f, {3, -2, 5}, 0.0f},
        {"by_360_is_unchanged", {3, -2, 5}, 360.0f, {3, -2, 5}, 5e-6f},
        {"by_180_keeps_height", {2, 7, 1}, 180.0f, {-2, 7, -1}, 2e-6f},
    };
    for (const Case& c : cases)
    {
        const Vector3 r = RotateY(c.v, c.degrees);
        EXPECT_NEAR(r.x, c.expected.x, c.tol) << c.name;
        // Height is compared exactly in every case: the turn touches only x and z.
        EXPECT_EQ(r.y, c.v.y) << c.name << ": height unchanged";
        EXPECT_NEAR(r.z, c.expected.z, c.tol) << c.name;
        EXPECT_NEAR(r.Length(), c.v.Length(), 1e-5f) << c.name << ": length kept";
    }
}

// ---------------------------------------------------------------------------
// AngleBetween

TEST(AngleBetween, Cases)
{
    // The expected angles are in degrees between the horizontal parts. Length and height drop out.
    // A vector with no horizontal part, as in the last three cases, gives 90.
    struct Case { const char* name; Vector3 a, b; float expected; };
    const Case cases[] = {
        {"heights_ignored", {1, 5, 0}, {1, -3, 0}, 0.0f},
        {"right_angle", {0, 0, 1}, {1, 0, 0}, 90.0f},
        {"opposite", {0, 0, 1}, {0, 0, -1}, 180.0f},
        {"opposite_scaled", {0, 4, 3}, {0, -1, -0.5f}, 180.0f},
        {"forty_five", {0, 0, 2}, {1, 9, 1}, 45.0f},
        {"vertical_counts_as_zero", {0, 7, 0}, {1, 0, 0}, 90.0f},
        {"zero_vector", {0, 0, 0}, {0, 0, -1}, 90.0f},
        {"both_zero", {0, 0, 0}, {0, 3, 0}, 90.0f},
    };
    // 2e-4 degrees leaves room for acos near 0 and 180, where small float errors in the dot
    // product move the angle most.
    for (const Case& c : cases)
        EXPECT_NEAR(AngleBetween(c.a, c.b), c.expected, 2e-4f) << c.name;
}

TEST(AngleBetween, EqualDirectionsGiveZeroNotNaN)
{
    // This horizontal direction normalises to a vector whose dot product with itself
    // rounds to just above 1; without clamping, acos gives NaN.
    const Vector3 a(-20.6838531f, 3.0f, -81.53228f);
    const Vector3 b(-20.6838531f, -1.0f, -81.53228f);
    const Vector3 h = Normalize(Vector3(a.x, 0.0f, a.z));
    EXPECT_GT(Dot(h, h), 1.0f) << "precondition: float error pushes the dot product above 1";

    const float angle = AngleBetween(a, b);
    EXPECT_FALSE(std::isnan(angle));
    EXPECT_EQ(angle, 0.0f);
    EXPECT_FALSE(angle >= 0.5f);   // a ghost's turn toward the centre: no turn
    EXPECT_TRUE(angle < 80.0f);    // the body-attack cone: a ghost exactly in line is inside it

    // The mirrored direction tests the other end, where the dot product sits at -1 and the angle
    // must be 180 rather than NaN.
    const float opposite = AngleBetween(a, Vector3(-a.x, 0.0f, -a.z));
    EXPECT_FALSE(std::isnan(opposite));
    EXPECT_NEAR(opposite, 180.0f, 1e-3f);
}
} // namespace
