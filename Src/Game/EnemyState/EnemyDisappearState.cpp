#include "Game/EnemyState/EnemyDisappearState.h"

EnemyDisappearState::EnemyDisappearState(GameScene* owner, Enemy* enemy) : owner(owner), enemy(enemy) {}

EnemyState* EnemyDisappearState::Update(float* /*alpha*/, Matrix* /*world*/)
{
    return nullptr;
}
