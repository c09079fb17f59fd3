#pragma once
// A ghost knocked by a flying ghost: knocked away from the flier in an arc, it drops `candies`
// candies on landing, waits 60 frames and retreats.
#include "Game/EnemyState/EnemyState.h"

class Enemy;
class GameScene;

class EnemyBlowState : public EnemyState
{
public:
    // Turns *world in place to face the flier.
    EnemyBlowState(Matrix* world, GameScene* owner, Enemy* enemy, int candies);
    EnemyState* Update(float* alpha, Matrix* world) override;

    GameScene* owner = nullptr;   // borrowed
    Enemy* enemy = nullptr;       // borrowed
    Vector3 direction;            // unit vector toward the flier; the flight goes the other way
    float upVelocity = 2.5f;
    int waitFrames = 60;          // countdown after landing
    bool candiesDropped = false;
    bool landed = false;
    int candyCount = 0;           // candies dropped on landing
    float walkAwaySpeed = 0.6f;   // speed given to the retreat
};
