// Tests of the vector/matrix layer against the numbers the renderer, camera, sprite and
// collision code depend on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "System/Math/MzMath.h"

namespace
{
using Rows = float[4][4];

// Compares all 16 elements and names each failure by case, row and column; a tolerance of 0
// requires exact equality.
void ExpectMatrixNear(const Matrix& actual, const Rows& expected, float tol, const std::string& what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected[r][c], tol) << what << " row " << r << " col " << c;
}

// Checks the three components within tol, tagging any failure with what.
void ExpectVectorNear(const Vector3& actual, const Vector3& expected, float tol, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, tol) << what;
    EXPECT_NEAR(actual.y, expected.y, tol) << what;
    EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

// ---------------------------------------------------------------------------
// Builders and inverse against fixed numbers.

struct MatrixCase
{
    const char* name;
    Matrix actual;
    Rows expected;
    // Exact builders use 0, while cases that involve trig or division allow a small absolute
    // error.
    float tol;
};

std::vector<MatrixCase> MatrixCases()
{
    // Both perspective cases give y scale 1/tan(30°) = 1.7320508 and x scale 1.7320508/1.7777778 =
    // 0.97427857. Depth terms are far/(far−near), e.g. 1000/999.99 ≈ 1.00001, and
    // −near·far/(far−near).
    const float deg60 = 60.0f * kDegToRad;
    // Orthographic scales are 2/width and 2/height, e.g. 2/1280 = 0.0015625; with near 1 and far
    // 11 depth gives 1/10 = 0.1 and offset −1/10.
    const float deg90 = 90.0f * kDegToRad;
    // Title look-at: forward (0, 30, −250)/251.79 = (0, 0.119, −0.993), right is (−1, 0, 0), and
    // row 3 holds −dot(axis, eye), e.g. −(0.99287684·10 + 0.11914522·250) = −39.715. The singular
    // case expects Invert to return all zeros.
    return {
        // Shader manager default: 60 degrees, back buffer aspect, near 0.01, far 1000.
        {"perspective_1280x720_far1000",
         Matrix::CreatePerspectiveFovLH(deg60, 1280.0f / 720.0f, 0.01f, 1000.0f),
         {{0.97427857f, 0, 0, 0}, {0, 1.7320508f, 0, 0}, {0, 0, 1.00001f, 1}, {0, 0, -0.0100001f, 0}},
         1.2e-7f},
        // Scene cameras: fixed aspect 1.7777778, far 2000.
        {"perspective_16x9_far2000",
         Matrix::CreatePerspectiveFovLH(deg60, 1.7777778f, 0.01f, 2000.0f),
         {{0.97427857f, 0, 0, 0}, {0, 1.7320508f, 0, 0}, {0, 0, 1.000005f, 1}, {0, 0, -0.01000005f, 0}},
         1.2e-7f},
        // Default view: a camera at (0, 0, -5) inverted.
        {"inverse_of_translation",
         Matrix::CreateTranslation(0.0f, 0.0f, -5.0f).Invert(),
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 5, 1}},
         0.0f},
        // Sprite projection of the 1280x720 viewport.
        {"orthographic_1280x720",
         Matrix::CreateOrthographicLH(1280.0f, 720.0f, 0.0f, 1.0f),
         {{0.0015625f, 0, 0, 0}, {0, 0.0027777778f, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},
         0.0f},
        // A depth range that does not start at 0: depth (z - near) / (far - near).
        {"orthographic_near1_far11",
         Matrix::CreateOrthographicLH(200.0f, 100.0f, 1.0f, 11.0f),
         {{0.01f, 0, 0, 0}, {0, 0.02f, 0, 0}, {0, 0, 0.1f, 0}, {0, 0, -0.1f, 1}},
         0.0f},
        // Title camera: eye (0, 10, 250) looking at (0, 40, 0), up +y.
        {"lookat_title_camera",
         Matrix::CreateLookAtLH(Vector3(0, 10, 250), Vector3(0, 40, 0), Vector3(0, 1, 0)),
         {{-1, 0, 0, 0},
          {0, 0.99287684f, 0.11914522f, 0},
          {0, 0.11914522f, -0.99287684f, 0},
          {0, -39.715074f, 247.02776f, 1}},
         3e-5f},
        // Look-at straight down +z from 10 units behind: the identity turn.
        {"lookat_along_z",
         Matrix::CreateLookAtLH(Vector3(0, 3, -10), Vector3(0, 3, 0), Vector3(0, 2, 0)),
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, -3, 10, 1}},
         1e-6f},
        {"rotation_x_90", Matrix::CreateRotationX(deg90),
         {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}}, 1e-6f},
        {"rotation_y_90", Matrix::CreateRotationY(deg90),
         {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}}, 1e-6f},
        {"rotation_z_90", Matrix::CreateRotationZ(deg90),
         {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 1e-6f},
        {"quaternion_y_90", Matrix::CreateFromQuaternion(Quaternion(0, 0.7071068f, 0, 0.7071068f)),
         {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}}, 1e-6f},
        // Scale, then rotation, then translation, as a glTF node composes them.
        {"scale_rotate_translate_order",
         Matrix::CreateScale(2.0f) * Matrix::CreateFromQuaternion(Quaternion(0, 0.7071068f, 0, 0.7071068f)) *
             Matrix::CreateTranslation(1, 2, 3),
         {{0, 0, -2, 0}, {0, 2, 0, 0}, {2, 0, 0, 0}, {1, 2, 3, 1}}, 1e-6f},
        {"scale_per_axis", Matrix::CreateScale(2, 3, 4),
         {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}}, 0.0f},
        {"transpose", Matrix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16).Transpose(),
         {{1, 5, 9, 13}, {2, 6, 10, 14}, {3, 7, 11, 15}, {4, 8, 12, 16}}, 0.0f},
        {"singular_inverse_is_zero", Matrix::CreateScale(0.0f).Invert(),
         {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0.0f},
    };
}

TEST(MzMath, BuildersMatchKnownMatrices)
{
    // Each case carries its own tolerance, so exact and approximate builders share one loop.
    for (const MatrixCase& c : MatrixCases())
        ExpectMatrixNear(c.actual, c.expected, c.tol, c.name);
}

TEST(MzMath, ViewInverseGivesEyePosition)
{
    const Vector3 eye(0, 10, 250);
    const Matrix view = Matrix::CreateLookAtLH(eye, Vector3(0, 40, 0), Vector3(0, 1, 0));
    // Row 3 of the inverse view is the eye position; 2e-4 allows for float error at coordinates
    // near 250.
    ExpectVectorNear(view.Invert().Translation(), eye, 2e-4f, "eye from inverse view");
}

// ---------------------------------------------------------------------------
// Inverse x M = identity for rigid and scaled placements (fixed seed).

TEST(MzMath, InverseTimesMatrixIsIdentity)
{
    // A fixed seed makes all 300 cases repeat from run to run.
    std::mt19937 rng(20261214u);
    std::uniform_real_distribution<float> angle(-3.14159f, 3.14159f);
    std::uniform_real_distribution<float> offset(-300.0f, 300.0f);
    std::uniform_real_distribution<float> scale(0.1f, 10.0f);

    const Rows identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (int i = 0; i < 300; ++i)
    {
        // A default Matrix is the identity (DefaultsAndAliases checks this), so the rigid case
        // adds no scale.
        Matrix s;
        // i % 3 cycles rigid, uniform and per-axis scale, giving 100 cases of each.
        switch (i % 3)
        {
        case 0: break;                                                         // rigid
        case 1: s = Matrix::CreateScale(scale(rng)); break;                    // uniform scale
        default: s = Matrix::CreateScale(scale(rng), scale(rng), scale(rng)); break;  // per-axis
        }
        // Row-vector order: scale first, then X, Y and Z rotations, then translation.
        const Matrix m = s * Matrix::CreateRotationX(angle(rng)) * Matrix::CreateRotationY(angle(rng)) *
                         Matrix::CreateRotationZ(angle(rng)) *
                         Matrix::CreateTranslation(offset(rng), offset(rng), offset(rng));
        const Matrix inv = m.Invert();
        // Both product orders are held to the same tolerance.
        ExpectMatrixNear(inv * m, identity, 2e-4f, "inv x M, case " + std::to_string(i));
        ExpectMatrixNear(m * inv, identity, 2e-4f, "M x inv, case " + std::to_string(i));
    }
}

// ---------------------------------------------------------------------------
// Points, directions and the division by w.

TEST(MzMath, PointAndDirectionTransforms)
{
    // Turned 90 degrees about Y, then moved to (10, 0, 0).
    const Matrix m = Matrix::CreateRotationY(90.0f * kDegToRad) * Matrix::CreateTranslation(10, 0, 0);

    struct Case { const char* name; Vector3 result; Vector3 expected; };
    const Case cases[] = {
        {"point", Vector3::Transform(Vector3(0, 0, 1), m), Vector3(11, 0, 0)},
        {"direction", Vector3::TransformNormal(Vector3(0, 0, 1), m), Vector3(1, 0, 0)},
        {"point_coord_affine", Vector3::TransformCoord(Vector3(0, 0, 1), m), Vector3(11, 0, 0)},
        {"vector4_w1", Vector4::Transform(Vector4(0, 0, 1, 1), m).XYZ(), Vector3(11, 0, 0)},
        {"vector4_w0", Vector4::Transform(Vector4(0, 0, 1, 0), m).XYZ(), Vector3(1, 0, 0)},
    };
    for (const Case& c : cases)
        ExpectVectorNear(c.result, c.expected, 1e-5f, c.name);
}

TEST(MzMath, TransformCoordDividesByW)
{
    // A point 3 units up the bat's own up axis: position plus 3 x row 1 of its world.
    const Matrix world = Matrix::CreateRotationZ(30.0f * kDegToRad) * Matrix::CreateTranslation(5, 6, 7);
    // Row 1 of world is its rotated y axis, so (0, 3, 0) lands at the translation plus 3 times
    // that row.
    const Vector3 expected = world.Translation() + 3.0f * world.Row(1).XYZ();
    ExpectVectorNear(Vector3::TransformCoord(Vector3(0, 3, 0), world), expected, 1e-5f, "affine");

    // Through a projection: depth 0 at the near plane, 1 at the far plane, x scaled by 1/z.
    const Matrix proj = Matrix::CreatePerspectiveFovLH(60.0f * kDegToRad, 1.0f, 1.0f, 100.0f);
    // With near 1 and far 100, depth after the divide by w = z is 0 at z = 1 and 1 at z = 100.
    ExpectVectorNear(Vector3::TransformCoord(Vector3(0, 0, 1), proj), Vector3(0, 0, 0), 1e-6f, "near");
    ExpectVectorNear(Vector3::TransformCoord(Vector3(0, 0, 100), proj), Vector3(0, 0, 1), 1e-6f, "far");
    const Vector3 p = Vector3::TransformCoord(Vector3(2, 0, 10), proj);
    // Clip x is 2·_11 and w is 10, so after the divide x is 2·_11/10.
    EXPECT_NEAR(p.x, 2.0f * proj._11 / 10.0f, 1e-6f);

    // Without the divide the same point keeps the un-normalised clip values.
    EXPECT_NEAR(Vector3::Transform(Vector3(2, 0, 10), proj).x, 2.0f * proj._11, 1e-6f);
}

// ---------------------------------------------------------------------------
// Ray-triangle test.

struct RayCase
{
    const char* name;
    Vector3 origin;
    Vector3 direction;
    bool hit;
    // Ignored on a miss, where the test instead checks that the out value is untouched.
    float distance;   // expected on a hit
};

TEST(MzMath, RayTriangleCases)
{
    // Triangle in the plane z = 5, hypotenuse from (-1, 1) to (1, -1) through (0, 0).
    const Vector3 v0(-1, -1, 5), v1(-1, 1, 5), v2(1, -1, 5);
    // The oblique ray climbs 4 in z at 0.8 per unit, so t = 5 and y = −3.5 + 0.6·5 = −0.5. A
    // direction of (0, 0, 2) gives t = 2.5, the ray parameter, not the distance.
    const RayCase cases[] = {
        {"front_face", {-0.5f, -0.5f, 0}, {0, 0, 1}, true, 5.0f},
        {"back_face", {-0.5f, -0.5f, 10}, {0, 0, -1}, true, 5.0f},
        {"oblique", {-0.5f, -0.5f - 3.0f, 1}, {0, 0.6f, 0.8f}, true, 5.0f},
        {"start_on_triangle_forward", {-0.5f, -0.5f, 5}, {0, 0, 1}, true, 0.0f},
        {"start_on_triangle_backward", {-0.5f, -0.5f, 5}, {0, 0, -1}, true, 0.0f},
        {"triangle_behind_start", {-0.5f, -0.5f, 10}, {0, 0, 1}, false, 0.0f},
        {"parallel_off_plane", {-0.5f, -0.5f, 0}, {1, 0, 0}, false, 0.0f},
        {"parallel_in_plane", {-3.0f, -0.5f, 5}, {1, 0, 0}, false, 0.0f},
        {"outside", {0.8f, 0.8f, 0}, {0, 0, 1}, false, 0.0f},
        {"through_edge", {0, 0, 0}, {0, 0, 1}, true, 5.0f},
        {"through_vertex", {-1, -1, 0}, {0, 0, 1}, true, 5.0f},
        {"through_vertex_from_back", {1, -1, 9}, {0, 0, -1}, true, 4.0f},
        {"non_unit_direction_gives_ray_parameter", {-0.5f, -0.5f, 0}, {0, 0, 2}, true, 2.5f},
        {"zero_direction", {-0.5f, -0.5f, 0}, {0, 0, 0}, false, 0.0f},
    };
    for (const RayCase& c : cases)
    {
        // 42 is a sentinel: any write on a miss changes it.
        float distance = 42.0f;
        const bool hit = RayTriangleIntersects(c.origin, c.direction, v0, v1, v2, distance);
        EXPECT_EQ(hit, c.hit) << c.name;
        if (c.hit)
        {
            EXPECT_NEAR(distance, c.distance, 1e-5f) << c.name;
            // signbit also rejects −0.0, which EXPECT_NEAR would accept in the start-on-triangle
            // cases.
            EXPECT_FALSE(std::signbit(distance)) << c.name << ": distance must not be negative";
        }
        else
        {
            EXPECT_EQ(distance, 42.0f) << c.name << ": a miss leaves the distance untouched";
        }
    }
}

TEST(MzMath, RayThroughSharedEdgeHitsBothTriangles)
{
    // Two triangles of one quad sharing the edge (-1, 1)-(1, -1) in the plane z = 5.
    const Vector3 a(-1, -1, 5), b(-1, 1, 5), c(1, -1, 5), d(1, 1, 5);
    float d1 = -1.0f, d2 = -1.0f;
    // (0.25, −0.25) lies on x + y = 0, the shared edge, so both triangles must report it at the
    // same distance and the quad shows no gap there.
    EXPECT_TRUE(RayTriangleIntersects(Vector3(0.25f, -0.25f, 0), Vector3(0, 0, 1), a, b, c, d1));
    EXPECT_TRUE(RayTriangleIntersects(Vector3(0.25f, -0.25f, 0), Vector3(0, 0, 1), b, d, c, d2));
    EXPECT_EQ(d1, d2);
    EXPECT_NEAR(d1, 5.0f, 1e-6f);
}

TEST(MzMath, RayTriangleDegenerateTriangleMisses)
{
    float distance = 7.0f;
    // The three vertices are collinear on y = 0, so the triangle has no area.
    EXPECT_FALSE(RayTriangleIntersects(Vector3(0, 0, 0), Vector3(0, 0, 1),
                                       Vector3(-1, 0, 5), Vector3(0, 0, 5), Vector3(1, 0, 5), distance));
    EXPECT_EQ(distance, 7.0f);
}

TEST(MzMath, RayIntoScaledPlacementMeasuresWorldDistance)
{
    // A triangle at local z = 5 placed with a world scale of 2: a unit world ray from the
    // origin along +z meets it 10 units away once the local parameter is divided by the
    // length of the local direction.
    const Matrix inv = Matrix::CreateScale(2.0f).Invert();
    const Vector3 originLocal = Vector3::Transform(Vector3(0, 0, 0), inv);
    const Vector3 dirLocal = Vector3::TransformNormal(Vector3(0, 0, 1), inv);
    const float len = dirLocal.Length();
    float t = 0.0f;
    ASSERT_TRUE(RayTriangleIntersects(originLocal, dirLocal / len, Vector3(-1, -1, 5), Vector3(-1, 1, 5),
                                      Vector3(1, -1, 5), t));
    // The unit local ray meets z = 5 at t = 5, and 5/0.5 gives 10 world units.
    EXPECT_NEAR(t / len, 10.0f, 1e-5f);
}

// ---------------------------------------------------------------------------
// Vectors and quaternions.

TEST(MzMath, VectorOperations)
{
    EXPECT_EQ(Cross(Vector3::UnitX, Vector3::UnitY), Vector3::UnitZ);
    EXPECT_EQ(Cross(Vector3::UnitY, Vector3::UnitZ), Vector3::UnitX);
    // 4 − 10 + 18 = 12.
    EXPECT_EQ(Dot(Vector3(1, 2, 3), Vector3(4, -5, 6)), 12.0f);
    EXPECT_EQ(Vector3(3, 4, 0).Length(), 5.0f);
    EXPECT_EQ(Vector3(3, 4, 0).LengthSquared(), 25.0f);
    EXPECT_EQ(Vector3::Distance(Vector3(1, 1, 1), Vector3(1, 4, 5)), 5.0f);
    // At t = 0.25: 0 + 4·0.25 = 1, 10 + 10·0.25 = 12.5 and −2 + 4·0.25 = −1.
    EXPECT_EQ(Vector3::Lerp(Vector3(0, 10, -2), Vector3(4, 20, 2), 0.25f), Vector3(1, 12.5f, -1));
    EXPECT_EQ(Vector3::Lerp(Vector3(0, 10, -2), Vector3(4, 20, 2), 0.0f), Vector3(0, 10, -2));
    EXPECT_EQ(Vector3(1, 2, 3) * 2.0f - Vector3(1, 1, 1), Vector3(1, 3, 5));
    EXPECT_EQ(-Vector3(1, -2, 3), Vector3(-1, 2, -3));

    ExpectVectorNear(Normalize(Vector3(0, 3, 4)), Vector3(0, 0.6f, 0.8f), 1e-7f, "normalize");
    // A zero vector stays zero instead of becoming NaN.
    EXPECT_EQ(Normalize(Vector3(0, 0, 0)), Vector3(0, 0, 0));
    Vector3 z;
    // Normalize on a default-built vector must end at Zero too, in both 3 and 2 components.
    z.Normalize();
    EXPECT_EQ(z, Vector3::Zero);
    Vector2 z2;
    z2.Normalize();
    EXPECT_EQ(z2, Vector2::Zero);
}

TEST(MzMath, DefaultsAndAliases)
{
    EXPECT_EQ(Matrix(), Matrix::Identity);
    EXPECT_EQ(Quaternion(), Quaternion::Identity);
    // A default Color is opaque black.
    const Color black;
    EXPECT_EQ(black, Color(0, 0, 0, 1));

    Color c(0.1f, 0.2f, 0.3f, 0.4f);
    // Channel names share storage with x to w, so writing g changes y and G().
    EXPECT_EQ(c.r, c.x);
    EXPECT_EQ(c.a, 0.4f);
    c.g = 0.5f;
    EXPECT_EQ(c.y, 0.5f);
    EXPECT_EQ(c.G(), 0.5f);

    Matrix m;
    // Translation(v) writes row 3, which _41 and m[3][1] read back.
    m.Translation(Vector3(7, 8, 9));
    EXPECT_EQ(m._41, 7.0f);
    EXPECT_EQ(m.m[3][1], 8.0f);
    EXPECT_EQ(m.Translation(), Vector3(7, 8, 9));
    // Byte layout: row 3 starts at byte 48, element (r, c) at 16r + 4c.
    EXPECT_EQ(offsetof(Matrix, _41), 48u);
    EXPECT_EQ(offsetof(Matrix, _23), 24u);
    EXPECT_EQ(offsetof(Color, a), 12u);
}

TEST(MzMath, QuaternionRoundTripsRotationMatrices)
{
    // A fixed seed keeps the 50 random rotations the same on every run.
    std::mt19937 rng(7u);
    std::uniform_real_distribution<float> angle(-3.14159f, 3.14159f);
    std::vector<Matrix> rotations = {
        Matrix::Identity,
        Matrix::CreateRotationX(3.14159265f),   // half turns take the diagonal branches
        Matrix::CreateRotationY(3.14159265f),
        Matrix::CreateRotationZ(3.14159265f),
        Matrix::CreateRotationY(170.0f * kDegToRad),
        Matrix::CreateRotationX(-100.0f * kDegToRad),
    };
    for (int i = 0; i < 50; ++i)
        rotations.push_back(Matrix::CreateRotationX(angle(rng)) * Matrix::CreateRotationY(angle(rng)) *
                            Matrix::CreateRotationZ(angle(rng)));

    for (size_t i = 0; i < rotations.size(); ++i)
    {
        const Quaternion q = Quaternion::CreateFromRotationMatrix(rotations[i]);
        // A rotation matrix must give a unit quaternion.
        EXPECT_NEAR(q.Length(), 1.0f, 1e-6f) << "case " << i;
        const Matrix back = Matrix::CreateFromQuaternion(q);
        // Comparing matrices rather than quaternions accepts either sign of q, since q and −q
        // rebuild the same matrix.
        ExpectMatrixNear(back, rotations[i].m, 2e-6f, "round trip " + std::to_string(i));
    }
}

TEST(MzMath, QuaternionProductMatchesMatrixProduct)
{
    const Matrix a = Matrix::CreateRotationX(0.7f);
    const Matrix b = Matrix::CreateRotationY(-1.2f);
    // The product of the quaternions for a and b, in that order, must give the matrix a * b.
    const Quaternion q = Quaternion::CreateFromRotationMatrix(a) * Quaternion::CreateFromRotationMatrix(b);
    ExpectMatrixNear(Matrix::CreateFromQuaternion(q), (a * b).m, 2e-6f, "a then b");
    ExpectMatrixNear(Matrix::CreateFromAxisAngle(Vector3::UnitY, -1.2f), b.m, 2e-6f, "axis angle");
}

TEST(MzMath, SlerpTakesTheShorterArc)
{
    // 170° and −170° are 20° apart across 180°; the shorter arc's midpoint is a half turn about Y,
    // while the longer arc would pass through the identity.
    const Quaternion a = Quaternion::CreateFromAxisAngle(Vector3::UnitY, 170.0f * kDegToRad);
    const Quaternion b = Quaternion::CreateFromAxisAngle(Vector3::UnitY, -170.0f * kDegToRad);
    const Matrix mid = Matrix::CreateFromQuaternion(Quaternion::Slerp(a, b, 0.5f));
    const Rows halfTurn = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}};
    ExpectMatrixNear(mid, halfTurn, 1e-6f, "through 180");

    const Quaternion quarter = Quaternion::Slerp(Quaternion::Identity,
                                                 Quaternion::CreateFromAxisAngle(Vector3::UnitZ, 1.0f), 0.25f);
    // A quarter of the way to 1 radian about Z is 0.25 radians, so z and w must match that
    // rotation.
    const Quaternion expected = Quaternion::CreateFromAxisAngle(Vector3::UnitZ, 0.25f);
    EXPECT_NEAR(quarter.z, expected.z, 1e-6f);
    EXPECT_NEAR(quarter.w, expected.w, 1e-6f);

    // q and -q are one rotation: blending them stays on it for every t (no pass through zero).
    for (float t : {0.0f, 0.5f, 1.0f})
    {
        // Blending a with −a must return a's own rotation at each t.
        const Quaternion s = Quaternion::Slerp(a, Quaternion(-a.x, -a.y, -a.z, -a.w), t);
        EXPECT_NEAR(s.y, a.y, 1e-6f) << "t = " << t;
        EXPECT_NEAR(s.w, a.w, 1e-6f) << "t = " << t;
    }

    // Equal inputs take the linear branch and return the input.
    const Quaternion same = Quaternion::Slerp(a, a, 0.3f);
    EXPECT_NEAR(same.y, a.y, 1e-6f);
    EXPECT_NEAR(same.w, a.w, 1e-6f);
}

TEST(MzMath, ScalarSinCos)
{
    float s = 0.0f, c = 0.0f;
    // 0.5235988 is 30° in radians, so sin is 0.5, cos is 0.8660254 and their ratio is √3 =
    // 1.7320508.
    ScalarSinCos(&s, &c, 0.5235988f);
    EXPECT_NEAR(s, 0.5f, 1e-7f);
    EXPECT_NEAR(c, 0.8660254f, 1e-7f);
    EXPECT_NEAR(c / s, 1.7320508f, 2e-7f);
}
} // namespace
