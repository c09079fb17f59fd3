/*
 * Measures a direction's yaw from its x and z and turns a pose toward a goal by a clamped angle,
 * then moves it forward along its new facing.
 */
#include "Game/EnemyState/EnemyTurn.h"

#include <algorithm>
#include <cmath>

namespace EnemyTurn
{

float YawOf(const Vector3& v)
{
    const float z = std::clamp(v.z, -1.0f, 1.0f);
    const float yaw = static_cast<float>(std::acos(static_cast<double>(z))) * kRadToDeg;
    return v.x < 0.0f ? -yaw : yaw;
}

float TurnToward(const Matrix& world, const Vector3& goal, float limit)
{
    const float facing = YawOf(Vector3(world._31, world._32, world._33));
    // Wrapping keeps the shorter way round: a facing of 170 and a goal of -170 give -340, wrapped
    // to +20.
    float d = YawOf(goal) - facing;
    if (d > 180.0f)
        d -= 360.0f;
    if (d < -180.0f)
        d += 360.0f;
    if (d >= limit)
        return limit;
    if (d <= -limit)
        return -limit;
    if (std::fabs(d) < limit)
        return d;
    // A NaN difference fails every comparison above, so only it reaches here.
    return 0.0f;   // not a number
}

void TurnAndStep(Matrix& world, float turn, float step)
{
    // The step sits before the rotation in the product, so it runs along the turned facing, not
    // the old one.
    world = Matrix::CreateTranslation(0.0f, 0.0f, step) * Matrix::CreateRotationY(turn * kDegToRad) * world;
}

} // namespace EnemyTurn
