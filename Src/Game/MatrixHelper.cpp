#include "Game/MatrixHelper.h"

#include <algorithm>
#include <cmath>

void LerpMatrix(Matrix& out, const Matrix& a, const Matrix& b, const float& t)
{
    const Quaternion qa = Quaternion::CreateFromRotationMatrix(a);
    const Quaternion qb = Quaternion::CreateFromRotationMatrix(b);
    const Quaternion q = Quaternion::Slerp(qa, qb, t);

    out = Matrix::CreateFromQuaternion(q);
    const Vector3 position = Vector3::Lerp(a.Translation(), b.Translation(), t);
    out._41 = position.x;
    out._42 = position.y;
    out._43 = position.z;
    out._44 = 1.0f;
}

Vector3 RotateY(Vector3 v, float degrees)
{
    float s, c;
    ScalarSinCos(&s, &c, degrees * kDegToRad);
    return Vector3(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
}

float AngleBetween(Vector3 a, Vector3 b)
{
    const Vector3 ha = Normalize(Vector3(a.x, 0.0f, a.z));
    const Vector3 hb = Normalize(Vector3(b.x, 0.0f, b.z));
    float d = Dot(ha, hb);
    // Two equal directions can give d a hair above 1 (or two opposite ones below -1);
    // acos would return NaN and every comparison with the angle would then fail.
    d = std::clamp(d, -1.0f, 1.0f);
    return static_cast<float>(std::acos(static_cast<double>(d))) * kRadToDeg;
}
