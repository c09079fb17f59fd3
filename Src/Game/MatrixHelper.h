#pragma once
// Pose blending and horizontal-angle helpers shared by the game-world objects.
#include "System/Math/MzMath.h"

// Writes into out the pose between a (t = 0) and b (t = 1): the rotations (upper 3x3,
// taken as pure rotations) are blended by quaternion slerp along the shorter arc, the
// translations linearly. t is not clamped. The result carries no scale. out must be
// distinct from a and b.
void LerpMatrix(Matrix& out, const Matrix& a, const Matrix& b, const float& t);

// v turned about the Y axis by degrees; a positive angle turns +Z toward +X.
Vector3 RotateY(Vector3 v, float degrees);

// Unsigned angle in degrees (0 to 180) between the horizontal (XZ) projections of a and
// b; heights are ignored. A vector with no horizontal extent counts as zero: 90 degrees.
float AngleBetween(Vector3 a, Vector3 b);
