#pragma once
// The ghost thrown by the body attack: flung along twice the player's facing, somersaulting,
// until the enemy wall or a closed door stops it; then it snaps upright and retreats. It drops one
// candy when thrown. While it flies the enemy manager lets it knock other ghosts.
#include "Game/EnemyState/EnemyState.h"

class Enemy;
class GameScene;

class EnemyBlowAwayState : public EnemyState
{
public:
    // Turns *world in place to face back along the flight.
    EnemyBlowAwayState(Matrix* world, GameScene* owner, Enemy* enemy);
    EnemyState* Update(float* alpha, Matrix* world) override;

    GameScene* owner = nullptr;   // borrowed
    Enemy* enemy = nullptr;       // borrowed
    Vector3 velocity;             // world-space motion per frame
    Vector3 prevPosition;         // position at the end of the previous flying frame
    Matrix restPose;              // pose taken back when the flight stops
    bool stopped = false;         // a stop test hit; the next update hands over
    float walkAwaySpeed = 0.3f;   // speed given to the retreat
};
