// Bodies of the vector/matrix layer declared in MzMath.h.
#include "System/Math/MzMath.h"

#include <cfloat>
#include <initializer_list>

namespace
{
// Divides each component by the vector's length, taken before any of them changes. A zero vector
// (length 0) stays the zero vector instead of turning into NaNs: the game's direction code relies on it.
void DivideByLength(float length, std::initializer_list<float*> components)
{
    for (float* c : components)
        *c = (length > 0.0f) ? *c / length : 0.0f;
}

// Each element of the result from its row and column.
template <class ElementOf>
Matrix PerElement(ElementOf elementOf)
{
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = elementOf(i, j);
    return r;
}
} // namespace

void ScalarSinCos(float* sinOut, float* cosOut, float radians)
{
    *sinOut = std::sin(radians);
    *cosOut = std::cos(radians);
}

// ---------------------------------------------------------------------------
// Vectors

void Vector2::Normalize()
{
    DivideByLength(Length(), {&x, &y});
}

void Vector3::Normalize()
{
    DivideByLength(Length(), {&x, &y, &z});
}

float Vector3::Distance(const Vector3& a, const Vector3& b)
{
    return (b - a).Length();
}

float Vector3::DistanceSquared(const Vector3& a, const Vector3& b)
{
    return (b - a).LengthSquared();
}

Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t)
{
    return Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

// With w = 1 the fourth terms are exactly the fourth row, so the point forms share Vector4::Transform.
Vector3 Vector3::Transform(const Vector3& v, const Matrix& m)
{
    return Vector4::Transform(Vector4(v, 1.0f), m).XYZ();
}

Vector3 Vector3::TransformCoord(const Vector3& v, const Matrix& m)
{
    const Vector4 p = Vector4::Transform(Vector4(v, 1.0f), m);
    return Vector3(p.x / p.w, p.y / p.w, p.z / p.w);
}

// Not Vector4::Transform with w = 0: the zero products of the fourth row could turn -0 into +0
// (or an infinite entry into NaN) where a direction must ignore that row altogether.
Vector3 Vector3::TransformNormal(const Vector3& v, const Matrix& m)
{
    return Vector3(v.x * m._11 + v.y * m._21 + v.z * m._31,
                   v.x * m._12 + v.y * m._22 + v.z * m._32,
                   v.x * m._13 + v.y * m._23 + v.z * m._33);
}

void Vector4::Normalize()
{
    DivideByLength(Length(), {&x, &y, &z, &w});
}

Vector4 Vector4::Lerp(const Vector4& a, const Vector4& b, float t)
{
    return Vector4(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                   a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t);
}

Vector4 Vector4::Transform(const Vector4& v, const Matrix& m)
{
    return Vector4(v.x * m._11 + v.y * m._21 + v.z * m._31 + v.w * m._41,
                   v.x * m._12 + v.y * m._22 + v.z * m._32 + v.w * m._42,
                   v.x * m._13 + v.y * m._23 + v.z * m._33 + v.w * m._43,
                   v.x * m._14 + v.y * m._24 + v.z * m._34 + v.w * m._44);
}

Color Color::Lerp(const Color& c0, const Color& c1, float t)
{
    return Color(Vector4::Lerp(c0.ToVector4(), c1.ToVector4(), t));
}

// ---------------------------------------------------------------------------
// Quaternions

void Quaternion::Normalize()
{
    DivideByLength(Length(), {&x, &y, &z, &w});
}

Quaternion Quaternion::CreateFromRotationMatrix(const Matrix& m)
{
    // For a unit quaternion the rotation rows are
    //   (1-2y^2-2z^2, 2xy+2zw, 2xz-2yw), (2xy-2zw, 1-2x^2-2z^2, 2yz+2xw), (2xz+2yw, 2yz-2xw, 1-2x^2-2y^2).
    // Solve from the largest of w, x, y, z (through the trace or the largest diagonal
    // element) so that the square root never sees a tiny argument.
    const float trace = m._11 + m._22 + m._33;
    Quaternion q;
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;   // 4w
        q.w = 0.25f * s;
        q.x = (m._23 - m._32) / s;
        q.y = (m._31 - m._13) / s;
        q.z = (m._12 - m._21) / s;
    }
    else if (m._11 >= m._22 && m._11 >= m._33)
    {
        const float s = std::sqrt(1.0f + m._11 - m._22 - m._33) * 2.0f;   // 4x
        q.x = 0.25f * s;
        q.y = (m._12 + m._21) / s;
        q.z = (m._13 + m._31) / s;
        q.w = (m._23 - m._32) / s;
    }
    else if (m._22 >= m._33)
    {
        const float s = std::sqrt(1.0f - m._11 + m._22 - m._33) * 2.0f;   // 4y
        q.y = 0.25f * s;
        q.x = (m._12 + m._21) / s;
        q.z = (m._23 + m._32) / s;
        q.w = (m._31 - m._13) / s;
    }
    else
    {
        const float s = std::sqrt(1.0f - m._11 - m._22 + m._33) * 2.0f;   // 4z
        q.z = 0.25f * s;
        q.x = (m._13 + m._31) / s;
        q.y = (m._23 + m._32) / s;
        q.w = (m._12 - m._21) / s;
    }
    q.Normalize();
    return q;
}

Quaternion Quaternion::CreateFromAxisAngle(const Vector3& axis, float radians)
{
    float s, c;
    ScalarSinCos(&s, &c, radians * 0.5f);
    return Quaternion(axis.x * s, axis.y * s, axis.z * s, c);
}

Quaternion Quaternion::Slerp(const Quaternion& q0, const Quaternion& q1, float t)
{
    float cosOmega = q0.Dot(q1);
    float sign = 1.0f;
    // q and -q are the same rotation: take the one on q0's side for the shorter arc.
    if (cosOmega < 0.0f)
    {
        cosOmega = -cosOmega;
        sign = -1.0f;
    }

    float s0, s1;
    if (cosOmega < 0.99999f)
    {
        const float sinOmega = std::sqrt(1.0f - cosOmega * cosOmega);
        const float omega = std::atan2(sinOmega, cosOmega);
        s0 = std::sin((1.0f - t) * omega) / sinOmega;
        s1 = std::sin(t * omega) / sinOmega;
    }
    else
    {
        // Nearly the same rotation: sin(omega) would divide by almost zero.
        s0 = 1.0f - t;
        s1 = t;
    }
    s1 *= sign;
    return Quaternion(q0.x * s0 + q1.x * s1, q0.y * s0 + q1.y * s1,
                      q0.z * s0 + q1.z * s1, q0.w * s0 + q1.w * s1);
}

Quaternion operator*(const Quaternion& q0, const Quaternion& q1)
{
    // Hamilton product q1 * q0: with row vectors, rotating by q0 and then by q1.
    const Quaternion& a = q1;
    const Quaternion& b = q0;
    return Quaternion(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                      a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                      a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                      a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

// ---------------------------------------------------------------------------
// Matrices

Matrix::Matrix(const Vector4& r0, const Vector4& r1, const Vector4& r2, const Vector4& r3)
    : Matrix(r0.x, r0.y, r0.z, r0.w, r1.x, r1.y, r1.z, r1.w,
             r2.x, r2.y, r2.z, r2.w, r3.x, r3.y, r3.z, r3.w)
{
}

Matrix operator*(const Matrix& a, const Matrix& b)
{
    return PerElement([&](int i, int j) {
        return a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    });
}

Matrix operator+(const Matrix& a, const Matrix& b)
{
    return PerElement([&](int i, int j) { return a.m[i][j] + b.m[i][j]; });
}

Matrix operator-(const Matrix& a, const Matrix& b)
{
    return PerElement([&](int i, int j) { return a.m[i][j] - b.m[i][j]; });
}

Matrix operator*(const Matrix& a, float s)
{
    return PerElement([&](int i, int j) { return a.m[i][j] * s; });
}

bool operator==(const Matrix& a, const Matrix& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (a.m[i][j] != b.m[i][j])
                return false;
    return true;
}

Matrix& Matrix::operator*=(const Matrix& rhs) { *this = *this * rhs; return *this; }
Matrix& Matrix::operator+=(const Matrix& rhs) { *this = *this + rhs; return *this; }
Matrix& Matrix::operator-=(const Matrix& rhs) { *this = *this - rhs; return *this; }
Matrix& Matrix::operator*=(float s) { *this = *this * s; return *this; }

namespace
{
// 2x2 minors of the upper two rows (s) and the lower two rows (c); the 4x4
// determinant and every cofactor are built from them.
struct Minors
{
    float s0, s1, s2, s3, s4, s5;
    float c0, c1, c2, c3, c4, c5;
};

Minors ComputeMinors(const float (&a)[4][4])
{
    Minors n;
    n.s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    n.s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    n.s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    n.s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    n.s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    n.s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    n.c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    n.c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    n.c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    n.c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    n.c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    n.c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    return n;
}

float DeterminantFromMinors(const Minors& n)
{
    return n.s0 * n.c5 - n.s1 * n.c4 + n.s2 * n.c3 + n.s3 * n.c2 - n.s4 * n.c1 + n.s5 * n.c0;
}
} // namespace

float Matrix::Determinant() const
{
    return DeterminantFromMinors(ComputeMinors(m));
}

Matrix Matrix::Invert() const
{
    const auto& a = m;
    const Minors n = ComputeMinors(a);
    const float det = DeterminantFromMinors(n);
    if (det == 0.0f)
    {
        // No inverse exists; the zero matrix turns every ray into a null ray that hits nothing.
        return Matrix(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    const float inv = 1.0f / det;

    Matrix r;
    r.m[0][0] = ( a[1][1] * n.c5 - a[1][2] * n.c4 + a[1][3] * n.c3) * inv;
    r.m[0][1] = (-a[0][1] * n.c5 + a[0][2] * n.c4 - a[0][3] * n.c3) * inv;
    r.m[0][2] = ( a[3][1] * n.s5 - a[3][2] * n.s4 + a[3][3] * n.s3) * inv;
    r.m[0][3] = (-a[2][1] * n.s5 + a[2][2] * n.s4 - a[2][3] * n.s3) * inv;

    r.m[1][0] = (-a[1][0] * n.c5 + a[1][2] * n.c2 - a[1][3] * n.c1) * inv;
    r.m[1][1] = ( a[0][0] * n.c5 - a[0][2] * n.c2 + a[0][3] * n.c1) * inv;
    r.m[1][2] = (-a[3][0] * n.s5 + a[3][2] * n.s2 - a[3][3] * n.s1) * inv;
    r.m[1][3] = ( a[2][0] * n.s5 - a[2][2] * n.s2 + a[2][3] * n.s1) * inv;

    r.m[2][0] = ( a[1][0] * n.c4 - a[1][1] * n.c2 + a[1][3] * n.c0) * inv;
    r.m[2][1] = (-a[0][0] * n.c4 + a[0][1] * n.c2 - a[0][3] * n.c0) * inv;
    r.m[2][2] = ( a[3][0] * n.s4 - a[3][1] * n.s2 + a[3][3] * n.s0) * inv;
    r.m[2][3] = (-a[2][0] * n.s4 + a[2][1] * n.s2 - a[2][3] * n.s0) * inv;

    r.m[3][0] = (-a[1][0] * n.c3 + a[1][1] * n.c1 - a[1][2] * n.c0) * inv;
    r.m[3][1] = ( a[0][0] * n.c3 - a[0][1] * n.c1 + a[0][2] * n.c0) * inv;
    r.m[3][2] = (-a[3][0] * n.s3 + a[3][1] * n.s1 - a[3][2] * n.s0) * inv;
    r.m[3][3] = ( a[2][0] * n.s3 - a[2][1] * n.s1 + a[2][2] * n.s0) * inv;
    return r;
}

Matrix Matrix::Transpose() const
{
    return Matrix(_11, _21, _31, _41,
                  _12, _22, _32, _42,
                  _13, _23, _33, _43,
                  _14, _24, _34, _44);
}

Matrix Matrix::CreateTranslation(const Vector3& position)
{
    return CreateTranslation(position.x, position.y, position.z);
}

Matrix Matrix::CreateTranslation(float x, float y, float z)
{
    Matrix r;
    r._41 = x;
    r._42 = y;
    r._43 = z;
    return r;
}

Matrix Matrix::CreateScale(float scale)
{
    return CreateScale(scale, scale, scale);
}

Matrix Matrix::CreateScale(float xs, float ys, float zs)
{
    Matrix r;
    r._11 = xs;
    r._22 = ys;
    r._33 = zs;
    return r;
}

Matrix Matrix::CreateScale(const Vector3& scales)
{
    return CreateScale(scales.x, scales.y, scales.z);
}

Matrix Matrix::CreateRotationX(float radians)
{
    float s, c;
    ScalarSinCos(&s, &c, radians);
    Matrix r;
    r._22 = c;  r._23 = s;
    r._32 = -s; r._33 = c;
    return r;
}

Matrix Matrix::CreateRotationY(float radians)
{
    float s, c;
    ScalarSinCos(&s, &c, radians);
    Matrix r;
    r._11 = c; r._13 = -s;
    r._31 = s; r._33 = c;
    return r;
}

Matrix Matrix::CreateRotationZ(float radians)
{
    float s, c;
    ScalarSinCos(&s, &c, radians);
    Matrix r;
    r._11 = c;  r._12 = s;
    r._21 = -s; r._22 = c;
    return r;
}

Matrix Matrix::CreateFromQuaternion(const Quaternion& q)
{
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float xw = q.x * q.w, yw = q.y * q.w, zw = q.z * q.w;
    return Matrix(1.0f - 2.0f * yy - 2.0f * zz, 2.0f * xy + 2.0f * zw, 2.0f * xz - 2.0f * yw, 0.0f,
                  2.0f * xy - 2.0f * zw, 1.0f - 2.0f * xx - 2.0f * zz, 2.0f * yz + 2.0f * xw, 0.0f,
                  2.0f * xz + 2.0f * yw, 2.0f * yz - 2.0f * xw, 1.0f - 2.0f * xx - 2.0f * yy, 0.0f,
                  0.0f, 0.0f, 0.0f, 1.0f);
}

Matrix Matrix::CreateFromAxisAngle(const Vector3& axis, float radians)
{
    return CreateFromQuaternion(Quaternion::CreateFromAxisAngle(axis, radians));
}

Matrix Matrix::CreateLookAtLH(const Vector3& eye, const Vector3& target, const Vector3& up)
{
    const Vector3 zAxis = Normalize(target - eye);
    const Vector3 xAxis = Normalize(Cross(up, zAxis));
    const Vector3 yAxis = Cross(zAxis, xAxis);
    return Matrix(xAxis.x, yAxis.x, zAxis.x, 0.0f,
                  xAxis.y, yAxis.y, zAxis.y, 0.0f,
                  xAxis.z, yAxis.z, zAxis.z, 0.0f,
                  -Dot(xAxis, eye), -Dot(yAxis, eye), -Dot(zAxis, eye), 1.0f);
}

Matrix Matrix::CreatePerspectiveFovLH(float fovY, float aspect, float nearZ, float farZ)
{
    float s, c;
    ScalarSinCos(&s, &c, 0.5f * fovY);
    const float height = c / s;
    const float width = height / aspect;
    const float range = farZ / (farZ - nearZ);
    return Matrix(width, 0.0f, 0.0f, 0.0f,
                  0.0f, height, 0.0f, 0.0f,
                  0.0f, 0.0f, range, 1.0f,
                  0.0f, 0.0f, -range * nearZ, 0.0f);
}

Matrix Matrix::CreateOrthographicLH(float width, float height, float nearZ, float farZ)
{
    const float range = 1.0f / (farZ - nearZ);
    return Matrix(2.0f / width, 0.0f, 0.0f, 0.0f,
                  0.0f, 2.0f / height, 0.0f, 0.0f,
                  0.0f, 0.0f, range, 0.0f,
                  0.0f, 0.0f, -range * nearZ, 1.0f);
}

// ---------------------------------------------------------------------------
// Ray-triangle test

bool RayTriangleIntersects(const Vector3& origin, const Vector3& direction,
                           const Vector3& v0, const Vector3& v1, const Vector3& v2,
                           float& distance)
{
    const float kEpsilon = 1e-20f;

    const Vector3 e1 = v1 - v0;
    const Vector3 e2 = v2 - v0;
    const Vector3 p = Cross(direction, e2);
    const float det = Dot(e1, p);

    const Vector3 s = origin - v0;
    float u, v, tNum;
    if (det >= kEpsilon)
    {
        // Front face: barycentrics and distance all scaled by a positive det.
        u = Dot(s, p);
        if (u < 0.0f || u > det)
            return false;
        const Vector3 q = Cross(s, e1);
        v = Dot(direction, q);
        if (v < 0.0f || u + v > det)
            return false;
        tNum = Dot(e2, q);
        if (tNum < 0.0f)
            return false;
    }
    else if (det <= -kEpsilon)
    {
        // Back face: the same quantities scaled by a negative det, so every test flips.
        u = Dot(s, p);
        if (u > 0.0f || u < det)
            return false;
        const Vector3 q = Cross(s, e1);
        v = Dot(direction, q);
        if (v > 0.0f || u + v < det)
            return false;
        tNum = Dot(e2, q);
        if (tNum > 0.0f)
            return false;
    }
    else
    {
        // Parallel to the plane, or a degenerate triangle.
        return false;
    }

    const float t = tNum / det;
    // A start on the triangle of a back face gives -0; report it as a plain 0.
    distance = (t == 0.0f) ? 0.0f : t;
    return true;
}
