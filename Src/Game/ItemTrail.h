#pragma once
// The glowing ribbon behind a homing candy: a cross-piece from the candy's local x = -1 to +1 at
// each of its last 50 world matrices, joined into one 100-vertex triangle strip in world space.
// The candy hands its matrix over every frame through SetMatrix and sets isFinished when it ends;
// the effect manager owns, updates and deletes the trail.
#include "System/Core/MzBuffer.h"
#include "System/Math/MzMath.h"

class MzTexture;

class ItemTrail
{
public:
    static constexpr int kHistory = 50;

    explicit ItemTrail(const Matrix& m);
    ~ItemTrail();
    ItemTrail(const ItemTrail&) = delete;
    ItemTrail& operator=(const ItemTrail&) = delete;

    // history[0] = m.
    void SetMatrix(const Matrix& m);
    // Rebuilds and uploads the ribbon, moves the history on; false once finished and shrunk.
    bool Update();
    // Draws the ribbon with the identity world.
    void Draw();

    MzTexture* texture = nullptr;   // borrowed from the texture cache
    MzBuffer vertexBuffer;          // 100 effect vertices, dynamic
    Matrix history[kHistory];       // entry 0 the newest
    bool isFinished = false;        // set by the candy
};
