#pragma once
// A ghost's state. The ghost runs its current state once per frame; Update may move the ghost
// (world) and change its opacity (alpha), and returns a state it has just made with new to hand
// over, or null to stay. The ghost owns its states and destroys each one it replaces.
#include "System/Math/MzMath.h"

class EnemyState
{
public:
    virtual ~EnemyState() = default;
    virtual EnemyState* Update(float* alpha, Matrix* world) = 0;
};
