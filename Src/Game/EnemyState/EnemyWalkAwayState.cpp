#include "Game/EnemyState/EnemyWalkAwayState.h"

#include "Game/Door.h"
#include "Game/Enemy.h"
#include "Game/EnemyState/EnemyDisappearState.h"
#include "Game/EnemyState/EnemyTurn.h"
#include "Game/GamePlatform.h"
#include "Game/GameScene.h"

#include <cfloat>

namespace {

constexpr float kTurnLimit = 10.0f;     // degrees per frame
constexpr float kArrival = 2.0f;

} // namespace

EnemyWalkAwayState::EnemyWalkAwayState(GameScene* owner, Enemy* enemy, const float& speed)
    : owner(owner), enemy(enemy), speed(speed)
{
    // The nearest broken door; a door replaces the best only when strictly nearer, so ties go to
    // the lower index.
    const Vector3 pos = enemy->world.Translation();
    float best = FLT_MAX;
    int nearest = -1;
    for (int k = 0; k < 4; ++k)
    {
        if (!owner->door->isBroken[k])
            continue;
        const float d = Vector3::Distance(pos, owner->door->leafBClosed[k].Translation());
        if (d < best)
        {
            best = d;
            nearest = k;
        }
    }
    if (nearest >= 0)
    {
        // 20 in from the door toward the centre, 15 up, shifted along the ring by -15 .. 14.
        const int r = GamePlatform::Rand() % 30 - 15;
        target = (Matrix::CreateTranslation(static_cast<float>(r), 15.0f, -20.0f) *
                  owner->door->leafBClosed[nearest])
                     .Translation();
    }
    else
    {
        // No door is broken: the ghost heads for the origin, which a hovering ghost never reaches.
        target = Vector3(0.0f, 0.0f, 0.0f);
    }
}

EnemyState* EnemyWalkAwayState::Update(float* /*alpha*/, Matrix* world)
{
    Vector3 goal = target - world->Translation();
    goal.y = 0.0f;
    goal.Normalize();
    const float turn = EnemyTurn::TurnToward(*world, goal, kTurnLimit);

    // Arrival is measured over all three axes; the ghost does not move in the arrival update.
    if (Vector3::Distance(world->Translation(), target) < kArrival)
        return new EnemyDisappearState(owner, enemy);

    EnemyTurn::TurnAndStep(*world, turn, speed);
    return nullptr;
}
