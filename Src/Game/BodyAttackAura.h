#pragma once
// The glow on the bat while the attack button is held: grows by 0.05 a frame up to a half-size of
// 2.5 and ends on the first update after the charge stops.
#include "Game/BillboardEffect.h"

class GameScene;

class BodyAttackAura : public BillboardEffect
{
public:
    explicit BodyAttackAura(GameScene* owner);

    // False once the player no longer charges.
    bool Update();

    GameScene* owner = nullptr;   // borrowed
    float size = 0.01f;           // half-size of the quad
};
