#pragma once
// The heading turn shared by the two retreat states: turn toward a goal direction by at most a
// limit a frame, then step forward along the new facing.
#include "System/Math/MzMath.h"

namespace EnemyTurn
{
// Yaw of a direction in degrees: acos of its z, negated when its x is below 0. The z is clamped
// to [-1, 1] first, so a facing whose length drifted a hair above 1 still has a yaw.
float YawOf(const Vector3& v);

// The turn toward goal from the facing (third row) of world, within [-limit, +limit] degrees,
// the shorter way round; 0 when the difference is not a number.
float TurnToward(const Matrix& world, const Vector3& goal, float limit);

// world = Translation(0, 0, step) x RotationY(turn) x world.
void TurnAndStep(Matrix& world, float turn, float step);
} // namespace EnemyTurn
