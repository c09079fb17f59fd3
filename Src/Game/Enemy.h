#pragma once
// One ghost of the game scene. It runs its current state every frame, turns to the centre of the
// stage, hovers over the ground with a gentle bob and loops a 3D walking sound. An ultrasound
// wave that comes close knocks a candy out of it and makes it hop; the body attack, aimed by the
// enemy manager, throws it. Hits from outside the state only install a pending state, which
// becomes current at the end of an update in which the ghost is not hopping.
#include <d3d11.h>

#include <memory>

#include "System/Math/MzMath.h"

class EnemyState;
class GameScene;
class MzModel;
class MzSoundEffect;
class MzSoundInstance;

class Enemy
{
public:
    // A ghost behind door doorIndex (0 to 3); angleDeg is the spawn direction in whole degrees.
    Enemy(GameScene* owner, int angleDeg, int doorIndex);
    // Stops the walking sound and releases the states, sounds and rasterizer states.
    ~Enemy();
    Enemy(const Enemy&) = delete;
    Enemy& operator=(const Enemy&) = delete;

    // One frame; false once the ghost has faded out (alpha below 0): its owner then deletes it.
    bool Update();
    void Draw();

    // True when the player's body attack can reach the ghost; outDistance then receives the
    // ground-plane distance from the player (untouched otherwise).
    bool IsBodyAttackTarget(float* outDistance);
    // The body attack hit the ghost: it is thrown (pending state) and drops a candy.
    void OnBodyAttackHit();
    // A ghost still outside the ring of doors becomes fully opaque.
    void ResetAlphaIfOutside();

    GameScene* owner = nullptr;            // borrowed: the game scene
    MzModel* model = nullptr;              // borrowed from the model cache
    Matrix world;                          // pose; row 3 is the position, row 2 the facing
    Matrix drawMatrix;                     // world with the bob; drawn with it
    Matrix spawnPose;                      // orientation at spawn; taken back when hit
    EnemyState* state = nullptr;           // owned current state
    EnemyState* pendingState = nullptr;    // owned state set by a hit
    int doorIndex = 0;                     // door the ghost came through
    float hoverHeight = 15.0f;             // height kept over the ground
    float bodyRadius = 3.0f;               // radius for chain hits and separation
    float groundDistance = 0.0f;           // distance found by the last downward ray
    bool onGround = false;                 // the last ray found the ground nearer than hoverHeight
    float bobAngle = 0.0f;                 // degrees, +3 per update
    bool isJumping = false;                // the hop after a wave hit is under way
    float jumpVelocity = 1.5f;             // upward speed of the hop
    bool isHit = false;                    // hit by anything; never cleared
    bool isFlying = false;                 // thrown by the body attack; knocks other ghosts
    int chainCount = 1;                    // raised for every ghost this one knocks while flying
    Vector3 blowDirection;                 // flier's position minus this ghost's, set by a chain hit
    float alpha = 0.0f;                    // opacity; the ghost is finished below 0
    float walkAwaySpeed = 0.6f;            // speed of the retreat after a wave hit
    ID3D11RasterizerState* cullNoneState = nullptr;  // owned reference
    ID3D11RasterizerState* cullBackState = nullptr;  // owned reference
    std::shared_ptr<MzSoundEffect> jumpSound;
    std::shared_ptr<MzSoundEffect> walkSound;
    std::shared_ptr<MzSoundInstance> walkLoop;
    bool jumpSoundPlayed = false;
};
