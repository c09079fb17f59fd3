#pragma once
// A hit ghost inside the ring walks to a point just inside the nearest broken door (the origin
// when no door is broken), turning at most 10 degrees a frame, then heads outward.
#include "Game/EnemyState/EnemyState.h"

class Enemy;
class GameScene;

class EnemyWalkAwayState : public EnemyState
{
public:
    EnemyWalkAwayState(GameScene* owner, Enemy* enemy, const float& speed);
    EnemyState* Update(float* alpha, Matrix* world) override;

    GameScene* owner = nullptr;   // borrowed
    Enemy* enemy = nullptr;       // borrowed
    Vector3 target;               // the point walked to, fixed at construction
    float speed = 0.6f;           // forward step per frame
};
