#pragma once
// A spark of the charging body attack: starts 5 units from the bat's centre on screen in a random
// direction, one unit toward the camera, and falls onto the centre in ten frames.
#include "Game/BillboardEffect.h"

class GameScene;

class BodyAttackParticle : public BillboardEffect
{
public:
    explicit BodyAttackParticle(GameScene* owner);

    // False once the player no longer charges or the spark has passed the centre.
    bool Update();

    GameScene* owner = nullptr;   // borrowed
    Matrix offset;                // Trans(0, height, -1)
    Matrix roll;                  // RotZ of a random whole degree
    float size = 0.1f;            // half-size of the quad
    float height = 5.0f;          // distance from the bat's centre on screen
};
