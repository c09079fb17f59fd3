#include "Game/EnemyState/EnemyDisappearState.h"

#include "Game/Enemy.h"
#include "Game/EnemyState/EnemyTurn.h"

namespace {

constexpr float kTurnLimit = 3.0f;      // degrees per frame
constexpr float kStep = 0.3f;
constexpr float kFadeRadius = 300.0f;
constexpr float kFadeStep = 0.01f;

} // namespace

EnemyDisappearState::EnemyDisappearState(GameScene* owner, Enemy* enemy) : owner(owner), enemy(enemy)
{
    // Unflattened: the hover height tilts it slightly upward, the more so near the centre.
    outward = Normalize(enemy->world.Translation());
}

EnemyState* EnemyDisappearState::Update(float* alpha, Matrix* world)
{
    const float turn = EnemyTurn::TurnToward(*world, outward, kTurnLimit);
    EnemyTurn::TurnAndStep(*world, turn, kStep);
    if (world->Translation().Length() > kFadeRadius)
        *alpha -= kFadeStep;
    return nullptr;
}
