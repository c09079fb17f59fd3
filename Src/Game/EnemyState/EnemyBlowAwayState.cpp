#include "Game/EnemyState/EnemyBlowAwayState.h"

EnemyBlowAwayState::EnemyBlowAwayState(Matrix* /*world*/, GameScene* owner, Enemy* enemy) : owner(owner), enemy(enemy) {}

EnemyState* EnemyBlowAwayState::Update(float* /*alpha*/, Matrix* /*world*/)
{
    return nullptr;
}
