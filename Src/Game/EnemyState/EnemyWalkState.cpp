#include "Game/EnemyState/EnemyWalkState.h"

EnemyWalkState::EnemyWalkState(GameScene* owner, Enemy* enemy) : owner(owner), enemy(enemy) {}

EnemyState* EnemyWalkState::Update(float* /*alpha*/, Matrix* /*world*/)
{
    return nullptr;
}
