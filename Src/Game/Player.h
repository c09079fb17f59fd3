#pragma once
// The bat the user steers. Each Update turns W/A/S/D into a damped movement relative to the
// camera's yaw of the previous frame, pushes the bat out of the wall and the closed doors, keeps it
// a fixed height over the ground, and turns the left mouse button into a charge that ends in a
// click attack (three ultrasound waves) or a body attack (a dash of the drawn body). Animation flaps
// the wings and bobs the body; Draw draws body and wings as three models.
//
// Other objects read the public fields directly: world (position and facing), drawMatrix and
// isCharging (the charge effects), bodyAttackStarted (the enemy manager), GetDir (ghosts, HUD).
#include "System/Math/MzMath.h"

#include <memory>

class GameScene;
class MzModel;
class MzSoundEffect;
class MzSoundInstance;

class Player
{
public:
    explicit Player(GameScene* owner);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Movement, collision, hover, facing, attack input and the running attack.
    void Update();
    // Flap and bob; holds the dash pose while a body attack runs.
    void Animation();
    // Body, left wing, right wing through the standard shader.
    void Draw();

    // The unit facing in the ground plane: (sin yaw, 0, cos yaw).
    Vector3 GetDir();
    // The looping charge voice; the scene stops it at a clear or game over.
    std::shared_ptr<MzSoundInstance> GetSoundInstance();

    GameScene* owner = nullptr;        // borrowed: the scene that created the bat
    MzModel* bodyModel = nullptr;      // borrowed from the model cache
    Matrix world;                      // RotationY(yaw) x Translation(position)
    Matrix drawMatrix;                 // bodyOffset x world
    Matrix bodyOffset;                 // flap bob, or the dash lunge during a body attack
    Vector3 position;
    Matrix bobKeyA;                    // body offset at flap phase 0
    Matrix bobKeyB;                    // body offset at flap phase 1
    float flapT = 0.0f;
    bool flapDown = false;
    Matrix dashKeyA;                   // body offset at dash phase 0
    Matrix dashKeyB;                   // body offset at dash phase 1: pitched 30 degrees, 8 ahead
    float dashT = 0.0f;
    bool dashBack = false;
    Vector3 velocity;                  // per frame; y stays 0
    float yaw = 0.0f;                  // degrees, taken from the scene's camera yaw each Update
    MzModel* leftWingModel = nullptr;  // borrowed from the model cache
    MzModel* rightWingModel = nullptr; // borrowed from the model cache
    Matrix leftWingMatrix;
    Matrix rightWingMatrix;
    Matrix wingKeyA;                   // RotationY(60)
    Matrix wingKeyB;                   // RotationY(-60)
    Matrix leftWingPose;
    Matrix rightWingPose;
    float wallRadius = 3.0f;           // radius of the wall and door push-outs
    float hover = 20.0f;               // height kept above the ground
    Vector3 prevPosition;
    bool isCharging = false;           // the button is held in the current press
    int holdFrames = 0;                // frames held in the current press
    bool ultraActive = false;          // a click attack is emitting its waves
    int ultraInterval = 0;             // frames until the next wave
    int ultraShots = 0;                // waves emitted by the current click attack
    bool bodyAttack = false;           // a dash is running
    bool bodyAttackStarted = false;    // true only after the Update that released a body attack
    int particleInterval = 5;          // countdown to the next charge spark; not reset by a release
    int chargeDelay = 10;              // held frames before the charge loop and sparks begin
    std::shared_ptr<MzSoundEffect> ultraSound;
    std::shared_ptr<MzSoundEffect> chargeSound;
    std::shared_ptr<MzSoundInstance> chargeLoop;
    bool loopStarted = false;
    std::shared_ptr<MzSoundEffect> chargeFullSound;
    bool fullSoundPlayed = false;
    std::shared_ptr<MzSoundEffect> bodyAttackSound;
    bool bodyAttackSoundPlayed = false;
};
