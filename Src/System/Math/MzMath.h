#pragma once
// Our own small vector/matrix layer.
//
// Conventions (the same everywhere in the program):
//  - row vectors: a point p is transformed as p x M;
//  - row-major 4x4 matrices, translation in the fourth row (_41, _42, _43);
//  - A x B applies A first, so a child's world = local x parent's world;
//  - left-handed frame (camera looks along +z, +y up), angles in radians here
//    (game code converts degrees with kDegToRad).
//
// Implemented:
//  - Vector2, Vector3, Vector4, Color, Quaternion, Matrix as plain structs of floats,
//    trivially copyable, laid out exactly as float arrays (they go into constant
//    blocks and vertex records byte for byte);
//  - arithmetic operators, Dot, Cross, Length, LengthSquared, Distance, Lerp,
//    Normalize (a zero vector stays the zero vector);
//  - Vector3::Transform (point, w = 1, NO divide by w: affine matrices only),
//    Vector3::TransformCoord (point, DIVIDED by the resulting w: projections),
//    Vector3::TransformNormal (direction, w = 0),
//    Vector4::Transform;
//  - Matrix builders: translation, uniform and per-axis scale, rotations about X/Y/Z,
//    rotation from a quaternion, left-handed look-at, perspective (vertical field of
//    view) and orthographic projections; general 4x4 inverse, transpose, determinant;
//  - Quaternion from a rotation matrix (normalised), slerp along the shorter arc,
//    axis-angle, product;
//  - ScalarSinCos and the two-sided ray-triangle test RayTriangleIntersects.
//
// Left out on purpose: SIMD, right-handed builders, Euler/yaw-pitch-roll builders,
// decomposition, planes, bounding volumes and every other helper the game never calls.
// Everything is single precision and evaluated in the order written (no fused
// multiply-add, no fast-math), so results are reproducible across builds.

#include <cmath>
#include <type_traits>

// Degree <-> radian factors used by all game code.
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.295776f;

inline float ToRadians(float degrees) { return degrees * kDegToRad; }

// Sine and cosine of one angle in radians, single precision.
void ScalarSinCos(float* sinOut, float* cosOut, float radians);

struct Matrix;
struct Quaternion;

// ---------------------------------------------------------------------------
struct Vector2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float ix, float iy) : x(ix), y(iy) {}
    constexpr explicit Vector2(float v) : x(v), y(v) {}

    Vector2& operator+=(const Vector2& v) { x += v.x; y += v.y; return *this; }
    Vector2& operator-=(const Vector2& v) { x -= v.x; y -= v.y; return *this; }
    Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    Vector2& operator/=(float s) { x /= s; y /= s; return *this; }
    Vector2 operator-() const { return Vector2(-x, -y); }

    float LengthSquared() const { return x * x + y * y; }
    float Length() const { return std::sqrt(LengthSquared()); }
    float Dot(const Vector2& v) const { return x * v.x + y * v.y; }
    void Normalize();                          // zero stays zero
    Vector2 Normalized() const { Vector2 r = *this; r.Normalize(); return r; }

    static float Distance(const Vector2& a, const Vector2& b) { return (Vector2(a.x - b.x, a.y - b.y)).Length(); }
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return Vector2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t); }

    static const Vector2 Zero;
    static const Vector2 One;
    static const Vector2 UnitX;
    static const Vector2 UnitY;
};

inline Vector2 operator+(const Vector2& a, const Vector2& b) { return Vector2(a.x + b.x, a.y + b.y); }
inline Vector2 operator-(const Vector2& a, const Vector2& b) { return Vector2(a.x - b.x, a.y - b.y); }
inline Vector2 operator*(const Vector2& a, const Vector2& b) { return Vector2(a.x * b.x, a.y * b.y); }
inline Vector2 operator*(const Vector2& a, float s) { return Vector2(a.x * s, a.y * s); }
inline Vector2 operator*(float s, const Vector2& a) { return Vector2(a.x * s, a.y * s); }
inline Vector2 operator/(const Vector2& a, float s) { return Vector2(a.x / s, a.y / s); }
inline bool operator==(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const Vector2& a, const Vector2& b) { return !(a == b); }

inline const Vector2 Vector2::Zero{0.0f, 0.0f};
inline const Vector2 Vector2::One{1.0f, 1.0f};
inline const Vector2 Vector2::UnitX{1.0f, 0.0f};
inline const Vector2 Vector2::UnitY{0.0f, 1.0f};

// ---------------------------------------------------------------------------
struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float ix, float iy, float iz) : x(ix), y(iy), z(iz) {}
    constexpr explicit Vector3(float v) : x(v), y(v), z(v) {}

    Vector3& operator+=(const Vector3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vector3& operator-=(const Vector3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vector3& operator*=(const Vector3& v) { x *= v.x; y *= v.y; z *= v.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }

    float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(LengthSquared()); }
    float Dot(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
    Vector3 Cross(const Vector3& v) const
    {
        return Vector3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }
    void Normalize();                          // zero stays zero
    void Normalize(Vector3& result) const { result = *this; result.Normalize(); }
    Vector3 Normalized() const { Vector3 r = *this; r.Normalize(); return r; }

    static float Distance(const Vector3& a, const Vector3& b);
    static float DistanceSquared(const Vector3& a, const Vector3& b);
    // a + (b - a) x t, per component; t is not clamped.
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
    // Transform and TransformCoord differ only in the divide by w; pick by the matrix:
    //
    // Transform: does NOT divide by w. Point (x, y, z, 1) x m, keeping x, y, z of the result and
    // dropping its w. Right for affine matrices only (world, view: last column 0, 0, 0, 1).
    // Through a projection it gives undivided clip coordinates: use TransformCoord there.
    static Vector3 Transform(const Vector3& v, const Matrix& m);
    // TransformCoord: DIVIDES by w. Point (x, y, z, 1) x m, then x, y, z divided by the resulting w.
    // The one for any matrix that contains a projection (view x projection to normalised device
    // coordinates, screen positions); for affine matrices w is 1 and it equals Transform.
    static Vector3 TransformCoord(const Vector3& v, const Matrix& m);
    // Direction (x, y, z, 0) x m: the translation row does not apply.
    static Vector3 TransformNormal(const Vector3& v, const Matrix& m);

    static const Vector3 Zero;
    static const Vector3 One;
    static const Vector3 UnitX;
    static const Vector3 UnitY;
    static const Vector3 UnitZ;
    static const Vector3 Up;                   // (0, 1, 0)
};

inline Vector3 operator+(const Vector3& a, const Vector3& b) { return Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector3 operator-(const Vector3& a, const Vector3& b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector3 operator*(const Vector3& a, const Vector3& b) { return Vector3(a.x * b.x, a.y * b.y, a.z * b.z); }
inline Vector3 operator*(const Vector3& a, float s) { return Vector3(a.x * s, a.y * s, a.z * s); }
inline Vector3 operator*(float s, const Vector3& a) { return Vector3(a.x * s, a.y * s, a.z * s); }
inline Vector3 operator/(const Vector3& a, float s) { return Vector3(a.x / s, a.y / s, a.z / s); }
inline bool operator==(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool operator!=(const Vector3& a, const Vector3& b) { return !(a == b); }

inline const Vector3 Vector3::Zero{0.0f, 0.0f, 0.0f};
inline const Vector3 Vector3::One{1.0f, 1.0f, 1.0f};
inline const Vector3 Vector3::UnitX{1.0f, 0.0f, 0.0f};
inline const Vector3 Vector3::UnitY{0.0f, 1.0f, 0.0f};
inline const Vector3 Vector3::UnitZ{0.0f, 0.0f, 1.0f};
inline const Vector3 Vector3::Up{0.0f, 1.0f, 0.0f};

// Free forms, for code that reads better without a receiver.
inline float Dot(const Vector3& a, const Vector3& b) { return a.Dot(b); }
inline Vector3 Cross(const Vector3& a, const Vector3& b) { return a.Cross(b); }
inline Vector3 Normalize(const Vector3& v) { return v.Normalized(); }
inline float Dot(const Vector2& a, const Vector2& b) { return a.Dot(b); }

// ---------------------------------------------------------------------------
struct Vector4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float ix, float iy, float iz, float iw) : x(ix), y(iy), z(iz), w(iw) {}
    constexpr Vector4(const Vector3& v, float iw) : x(v.x), y(v.y), z(v.z), w(iw) {}
    constexpr explicit Vector4(float v) : x(v), y(v), z(v), w(v) {}

    Vector4& operator+=(const Vector4& v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
    Vector4& operator-=(const Vector4& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
    Vector4& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    Vector4 operator-() const { return Vector4(-x, -y, -z, -w); }

    Vector3 XYZ() const { return Vector3(x, y, z); }
    float LengthSquared() const { return x * x + y * y + z * z + w * w; }
    float Length() const { return std::sqrt(LengthSquared()); }
    float Dot(const Vector4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }
    void Normalize();                          // zero stays zero

    static Vector4 Lerp(const Vector4& a, const Vector4& b, float t);
    // v x m, all four components; no divide by w (the caller divides when it needs to).
    static Vector4 Transform(const Vector4& v, const Matrix& m);

    static const Vector4 Zero;
    static const Vector4 One;
};

inline Vector4 operator+(const Vector4& a, const Vector4& b) { return Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline Vector4 operator-(const Vector4& a, const Vector4& b) { return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline Vector4 operator*(const Vector4& a, const Vector4& b) { return Vector4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w); }
inline Vector4 operator*(const Vector4& a, float s) { return Vector4(a.x * s, a.y * s, a.z * s, a.w * s); }
inline Vector4 operator*(float s, const Vector4& a) { return Vector4(a.x * s, a.y * s, a.z * s, a.w * s); }
inline bool operator==(const Vector4& a, const Vector4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
inline bool operator!=(const Vector4& a, const Vector4& b) { return !(a == b); }

inline const Vector4 Vector4::Zero{0.0f, 0.0f, 0.0f, 0.0f};
inline const Vector4 Vector4::One{1.0f, 1.0f, 1.0f, 1.0f};

// ---------------------------------------------------------------------------
// RGBA colour as four floats; the components are reachable as r, g, b, a and as
// x, y, z, w. A default colour is opaque black.
struct Color
{
    union
    {
        struct { float x, y, z, w; };
        struct { float r, g, b, a; };
        float f[4];
    };

    constexpr Color() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Color(float ir, float ig, float ib, float ia = 1.0f) : x(ir), y(ig), z(ib), w(ia) {}
    constexpr Color(const Vector3& rgb, float ia) : x(rgb.x), y(rgb.y), z(rgb.z), w(ia) {}
    constexpr explicit Color(const Vector4& v) : x(v.x), y(v.y), z(v.z), w(v.w) {}

    float R() const { return x; }
    float G() const { return y; }
    float B() const { return z; }
    float A() const { return w; }
    void R(float v) { x = v; }
    void G(float v) { y = v; }
    void B(float v) { z = v; }
    void A(float v) { w = v; }

    Vector3 ToVector3() const { return Vector3(x, y, z); }
    Vector4 ToVector4() const { return Vector4(x, y, z, w); }

    Color& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }

    static Color Lerp(const Color& c0, const Color& c1, float t);
};

inline Color operator+(const Color& c0, const Color& c1) { return Color(c0.x + c1.x, c0.y + c1.y, c0.z + c1.z, c0.w + c1.w); }
inline Color operator-(const Color& c0, const Color& c1) { return Color(c0.x - c1.x, c0.y - c1.y, c0.z - c1.z, c0.w - c1.w); }
inline Color operator*(const Color& c0, const Color& c1) { return Color(c0.x * c1.x, c0.y * c1.y, c0.z * c1.z, c0.w * c1.w); }
inline Color operator*(const Color& c, float s) { return Color(c.x * s, c.y * s, c.z * s, c.w * s); }
inline Color operator*(float s, const Color& c) { return Color(c.x * s, c.y * s, c.z * s, c.w * s); }
inline bool operator==(const Color& c0, const Color& c1) { return c0.x == c1.x && c0.y == c1.y && c0.z == c1.z && c0.w == c1.w; }
inline bool operator!=(const Color& c0, const Color& c1) { return !(c0 == c1); }

// ---------------------------------------------------------------------------
// Rotation quaternion (x, y, z, w), w being the scalar part. Default: identity.
struct Quaternion
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float ix, float iy, float iz, float iw) : x(ix), y(iy), z(iz), w(iw) {}

    float LengthSquared() const { return x * x + y * y + z * z + w * w; }
    float Length() const { return std::sqrt(LengthSquared()); }
    float Dot(const Quaternion& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }
    void Normalize();                          // zero stays zero
    Quaternion Conjugate() const { return Quaternion(-x, -y, -z, w); }

    // Rotation of the upper 3x3 of m (taken to be a pure rotation), normalised.
    static Quaternion CreateFromRotationMatrix(const Matrix& m);
    // Rotation about a unit axis by an angle in radians.
    static Quaternion CreateFromAxisAngle(const Vector3& axis, float radians);
    // Spherical interpolation from q0 (t = 0) to q1 (t = 1) along the shorter arc;
    // nearly equal rotations fall back to a linear blend. t is not clamped.
    static Quaternion Slerp(const Quaternion& q0, const Quaternion& q1, float t);

    static const Quaternion Identity;
};

// Rotation q0 followed by rotation q1 (matches Matrix products: q0 x q1).
Quaternion operator*(const Quaternion& q0, const Quaternion& q1);
inline bool operator==(const Quaternion& a, const Quaternion& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
inline bool operator!=(const Quaternion& a, const Quaternion& b) { return !(a == b); }

inline const Quaternion Quaternion::Identity{0.0f, 0.0f, 0.0f, 1.0f};

// ---------------------------------------------------------------------------
// 4x4 row-major matrix for row vectors; translation in the fourth row.
// A default-constructed matrix is the identity.
struct Matrix
{
    union
    {
        struct
        {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };

    constexpr Matrix()
        : _11(1), _12(0), _13(0), _14(0),
          _21(0), _22(1), _23(0), _24(0),
          _31(0), _32(0), _33(1), _34(0),
          _41(0), _42(0), _43(0), _44(1) {}
    constexpr Matrix(float m11, float m12, float m13, float m14,
                     float m21, float m22, float m23, float m24,
                     float m31, float m32, float m33, float m34,
                     float m41, float m42, float m43, float m44)
        : _11(m11), _12(m12), _13(m13), _14(m14),
          _21(m21), _22(m22), _23(m23), _24(m24),
          _31(m31), _32(m32), _33(m33), _34(m34),
          _41(m41), _42(m42), _43(m43), _44(m44) {}
    // Rows given as vectors.
    Matrix(const Vector4& r0, const Vector4& r1, const Vector4& r2, const Vector4& r3);

    float& operator()(int row, int col) { return m[row][col]; }
    float operator()(int row, int col) const { return m[row][col]; }

    Vector4 Row(int row) const { return Vector4(m[row][0], m[row][1], m[row][2], m[row][3]); }
    void SetRow(int row, const Vector4& v) { m[row][0] = v.x; m[row][1] = v.y; m[row][2] = v.z; m[row][3] = v.w; }

    // The translation: x, y, z of the fourth row.
    Vector3 Translation() const { return Vector3(_41, _42, _43); }
    void Translation(const Vector3& v) { _41 = v.x; _42 = v.y; _43 = v.z; }

    Matrix& operator*=(const Matrix& rhs);
    Matrix& operator+=(const Matrix& rhs);
    Matrix& operator-=(const Matrix& rhs);
    Matrix& operator*=(float s);

    // General 4x4 inverse. A singular matrix (determinant 0) gives the zero matrix,
    // which maps every point and direction to zero.
    Matrix Invert() const;
    void Invert(Matrix& result) const { result = Invert(); }
    Matrix Transpose() const;
    void Transpose(Matrix& result) const { result = Transpose(); }
    float Determinant() const;

    static Matrix CreateTranslation(const Vector3& position);
    static Matrix CreateTranslation(float x, float y, float z);
    static Matrix CreateScale(float scale);
    static Matrix CreateScale(float xs, float ys, float zs);
    static Matrix CreateScale(const Vector3& scales);
    // Rotations in radians. X: rows (1,0,0,0), (0,c,s,0), (0,-s,c,0), (0,0,0,1);
    // Y: rows (c,0,-s,0), (0,1,0,0), (s,0,c,0), (0,0,0,1); Z: rows (c,s,0,0), (-s,c,0,0), (0,0,1,0), (0,0,0,1).
    static Matrix CreateRotationX(float radians);
    static Matrix CreateRotationY(float radians);
    static Matrix CreateRotationZ(float radians);
    // Rotation rows of a unit quaternion; translation zero.
    static Matrix CreateFromQuaternion(const Quaternion& q);
    static Matrix CreateFromAxisAngle(const Vector3& axis, float radians);
    // Left-handed view: z = normalize(target - eye), x = normalize(up x z), y = z x x;
    // rows (x.x, y.x, z.x, 0), (x.y, y.y, z.y, 0), (x.z, y.z, z.z, 0), (-x.eye, -y.eye, -z.eye, 1).
    static Matrix CreateLookAtLH(const Vector3& eye, const Vector3& target, const Vector3& up);
    // Left-handed perspective, vertical field of view in radians, depth 0 at near, 1 at far:
    // h = cos(fov/2) / sin(fov/2), rows (h/aspect,0,0,0), (0,h,0,0), (0,0,f/(f-n),1), (0,0,-n*f/(f-n),0).
    static Matrix CreatePerspectiveFovLH(float fovY, float aspect, float nearZ, float farZ);
    // Left-handed orthographic of width x height around the origin:
    // rows (2/w,0,0,0), (0,2/h,0,0), (0,0,1/(f-n),0), (0,0,-n/(f-n),1).
    static Matrix CreateOrthographicLH(float width, float height, float nearZ, float farZ);

    static const Matrix Identity;
};

Matrix operator*(const Matrix& a, const Matrix& b);   // a applied first
Matrix operator+(const Matrix& a, const Matrix& b);
Matrix operator-(const Matrix& a, const Matrix& b);
Matrix operator*(const Matrix& a, float s);
bool operator==(const Matrix& a, const Matrix& b);
inline bool operator!=(const Matrix& a, const Matrix& b) { return !(a == b); }

inline const Matrix Matrix::Identity{};

// ---------------------------------------------------------------------------
// Two-sided ray-triangle test (Moller-Trumbore). The direction need not be of unit
// length; the distance is the ray parameter t (hit point = origin + t x direction).
//  - hits front and back faces alike; a triangle whose determinant has an absolute
//    value below 1e-20 (ray parallel to its plane, or a degenerate triangle) is missed;
//  - edges, vertices and an origin lying on the triangle (t = 0) count as hits, so a
//    ray through a shared edge hits both triangles at the same distance;
//  - hits behind the origin (t < 0) are missed.
// Returns true and writes distance (>= 0) on a hit; leaves distance untouched on a miss.
bool RayTriangleIntersects(const Vector3& origin, const Vector3& direction,
                           const Vector3& v0, const Vector3& v1, const Vector3& v2,
                           float& distance);

// ---------------------------------------------------------------------------
// Layout guarantees relied on by constant blocks and vertex records.
static_assert(sizeof(Vector2) == 8, "Vector2 must be two floats");
static_assert(sizeof(Vector3) == 12, "Vector3 must be three floats");
static_assert(sizeof(Vector4) == 16, "Vector4 must be four floats");
static_assert(sizeof(Color) == 16, "Color must be four floats");
static_assert(sizeof(Quaternion) == 16, "Quaternion must be four floats");
static_assert(sizeof(Matrix) == 64, "Matrix must be sixteen floats");
static_assert(std::is_trivially_copyable_v<Vector2>);
static_assert(std::is_trivially_copyable_v<Vector3>);
static_assert(std::is_trivially_copyable_v<Vector4>);
static_assert(std::is_trivially_copyable_v<Color>);
static_assert(std::is_trivially_copyable_v<Quaternion>);
static_assert(std::is_trivially_copyable_v<Matrix>);
static_assert(std::is_standard_layout_v<Matrix>);
