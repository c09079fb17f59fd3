#include "Game/EnemyState/EnemyAttackState.h"

EnemyAttackState::EnemyAttackState(GameScene* owner, Enemy* enemy) : owner(owner), enemy(enemy) {}

EnemyState* EnemyAttackState::Update(float* /*alpha*/, Matrix* /*world*/)
{
    return nullptr;
}
