#pragma once
// One smoke puff of the ring around the collapsing house: sways sideways along world x on an
// eight-frame cycle and never ends.
#include "Game/BillboardEffect.h"

class GameScene;

class SmokeEffect : public BillboardEffect
{
public:
    // Puff i of n on the ring.
    SmokeEffect(GameScene* owner, int n, int i);

    // Always true.
    bool Update();

    GameScene* owner = nullptr;   // borrowed
    Matrix position;              // Trans(place of the puff on the ring)
    Matrix jitterFrom;            // identity
    Matrix jitterTo;              // the sway target
    Matrix jitter;                // current sway
    bool returning = false;       // the sway runs back toward jitterFrom
    float t = 0.0f;               // sway position, 0 (jitterFrom) to 1 (jitterTo)
};
