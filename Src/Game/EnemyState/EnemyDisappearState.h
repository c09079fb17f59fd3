#pragma once
// A hit ghost heading outward, turning at most 3 degrees a frame and stepping 0.3; beyond radius
// 300 it fades by 0.01 a frame. Never hands over: the ghost is deleted once faded out.
#include "Game/EnemyState/EnemyState.h"

class Enemy;
class GameScene;

class EnemyDisappearState : public EnemyState
{
public:
    EnemyDisappearState(GameScene* owner, Enemy* enemy);
    EnemyState* Update(float* alpha, Matrix* world) override;

    GameScene* owner = nullptr;   // borrowed
    Enemy* enemy = nullptr;       // borrowed
    Vector3 outward;              // position at construction, normalised over all three axes
};
