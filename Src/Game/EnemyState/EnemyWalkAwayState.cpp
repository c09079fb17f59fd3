#include "Game/EnemyState/EnemyWalkAwayState.h"

EnemyWalkAwayState::EnemyWalkAwayState(GameScene* owner, Enemy* enemy, const float& speed)
    : owner(owner), enemy(enemy), speed(speed)
{
}

EnemyState* EnemyWalkAwayState::Update(float* /*alpha*/, Matrix* /*world*/)
{
    return nullptr;
}
