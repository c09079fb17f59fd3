#include "Game/EnemyState/EnemyBlowState.h"

EnemyBlowState::EnemyBlowState(Matrix* /*world*/, GameScene* owner, Enemy* enemy, int candies)
    : owner(owner), enemy(enemy), candyCount(candies)
{
}

EnemyState* EnemyBlowState::Update(float* /*alpha*/, Matrix* /*world*/)
{
    return nullptr;
}
