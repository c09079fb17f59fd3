/*
 * Picks the retreat state for a hit ghost from two lengths measured from the origin over all three
 * axes: the closed leaf of its own door's and its own.
 */
#include "Game/EnemyState/CreateRetreatState.h"

#include "Game/Door.h"
#include "Game/Enemy.h"
#include "Game/EnemyState/EnemyDisappearState.h"
#include "Game/EnemyState/EnemyWalkAwayState.h"
#include "Game/GameScene.h"

EnemyState* CreateRetreatState(GameScene* owner, Enemy* enemy, const float& speed)
{
    const Vector3 doorPos = owner->door->leafBClosed[enemy->doorIndex].Translation();
    const Vector3 pos = enemy->world.Translation();
    // Walking away needs the door strictly farther out than the ghost.
    if (doorPos.Length() > pos.Length())
        return new EnemyWalkAwayState(owner, enemy, speed);
    // Equal lengths land here too; the speed is unused on this path.
    return new EnemyDisappearState(owner, enemy);
}
