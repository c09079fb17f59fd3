#pragma once
// One sparkle of the ring that spreads from a picked candy in the camera's plane and fades.
#include "Game/BillboardEffect.h"

class ItemCatchEffect : public BillboardEffect
{
public:
    // Sparkle i of n around the translation of at.
    ItemCatchEffect(const Matrix& at, int n, int i);

    // False once faded out.
    bool Update();

    Matrix position;       // Trans(candy position)
    Matrix roll;           // RotZ(360 / n x i)
    float size = 0.3f;     // half-size, never changes
    float offset = 0.0f;   // distance from the candy's centre on screen
    float alpha = 1.0f;
};
