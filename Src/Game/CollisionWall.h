#pragma once
// The wall meshes that keep the bat and the camera inside the stage (wallModel) and stop thrown ghosts
// (enemyWallModel). houseModel is loaded and held only. Never drawn.
#include "System/Math/MzMath.h"

class MzModel;

class CollisionWall
{
public:
    MzModel* wallModel = nullptr;        // owned by the model cache
    MzModel* enemyWallModel = nullptr;   // owned by the model cache
    MzModel* houseModel = nullptr;       // owned by the model cache
    Matrix world;                        // identity; the world of both wall meshes

    CollisionWall();
};
