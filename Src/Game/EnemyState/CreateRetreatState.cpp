#include "Game/EnemyState/CreateRetreatState.h"

#include "Game/EnemyState/EnemyDisappearState.h"

EnemyState* CreateRetreatState(GameScene* owner, Enemy* enemy, const float& /*speed*/)
{
    return new EnemyDisappearState(owner, enemy);
}
