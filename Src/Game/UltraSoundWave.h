#pragma once
// The projectile of the bat's click attack: a square, textured, vertex-coloured quad that starts one
// unit ahead of the bat, flies along the bat's facing growing by a tenth a frame, keeps 19 above the
// ground and fades out. Owned by the effect manager; ghosts read world (its translation) and
// hitRadius to test hits, which do not use the wave up.
#include "System/Core/MzBuffer.h"
#include "System/Math/MzMath.h"

class GameScene;
class MzTexture;

class UltraSoundWave
{
public:
    explicit UltraSoundWave(GameScene* owner);
    ~UltraSoundWave();
    UltraSoundWave(const UltraSoundWave&) = delete;
    UltraSoundWave& operator=(const UltraSoundWave&) = delete;

    // One frame of flight and fading; false once faded out (the owner then deletes the wave).
    bool Update();
    // Draws the quad with the effect shader; blend and depth states are the caller's.
    void Draw();
    // Releases the vertex buffer; harmless when repeated.
    void Release();

    GameScene* owner = nullptr;     // borrowed
    MzBuffer vertexBuffer;          // four effect vertices, dynamic
    MzTexture* texture = nullptr;   // borrowed from the texture cache
    Matrix world;                   // the quad's pose; its translation is the wave's position
    int life = 10;                  // frames at full opacity
    float hitRadius = 1.0f;         // the wave's share of the ghost hit distance
    float alpha = 1.0f;
    float hover = 20.0f;
};
