#pragma once
// Fades the new ghost in and walks it 0.3 a frame along its facing until it is within 45 of the
// house, then hands over to the attack. It does not steer: the ghost turns itself to the centre.
#include "Game/EnemyState/EnemyState.h"

class Enemy;
class GameScene;

class EnemyWalkState : public EnemyState
{
public:
    EnemyWalkState(GameScene* owner, Enemy* enemy);
    EnemyState* Update(float* alpha, Matrix* world) override;

    GameScene* owner = nullptr;   // borrowed
    Enemy* enemy = nullptr;       // borrowed: the ghost this state drives
};
