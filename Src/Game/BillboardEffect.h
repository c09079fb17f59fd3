#pragma once
// The common part of the camera-facing quad effects (charge aura and sparks, candy sparkles, house
// smoke): a texture, a four-vertex dynamic buffer and a world matrix. No virtual operations: every
// list of the effect manager holds one concrete class and deletes through it.
#include "System/Core/MzBuffer.h"
#include "System/Math/MzMath.h"

class MzTexture;

class BillboardEffect
{
public:
    ~BillboardEffect();
    BillboardEffect(const BillboardEffect&) = delete;
    BillboardEffect& operator=(const BillboardEffect&) = delete;

    // Draws the quad with the effect shader; blend and depth states are the caller's.
    void Draw();

    MzTexture* texture = nullptr;   // borrowed from the texture cache
    MzBuffer vertexBuffer;          // four effect vertices, dynamic
    Matrix world;                   // recomputed by every Update

protected:
    // Takes the texture and creates the buffer holding a zero quad, so a draw before the first
    // Update shows nothing.
    explicit BillboardEffect(const char* texturePath);

    // Uploads the square of half-size s with alpha a.
    void WriteQuad(float s, float a);
    // The camera's rotation: the inverse of the view matrix without its translation.
    static Matrix CameraFacing();
};
