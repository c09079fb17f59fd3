// The bat: keys to movement, push-outs, hover, the charge and its two attacks, flap animation.
#include "Game/Player.h"

#include "Game/BodyAttackAura.h"
#include "Game/BodyAttackParticle.h"
#include "Game/CollisionGround.h"
#include "Game/CollisionWall.h"
#include "Game/Door.h"
#include "Game/EffectManager.h"
#include "Game/GamePlatform.h"
#include "Game/GameScene.h"
#include "Game/MatrixHelper.h"
#include "Game/UltraSoundWave.h"
#include "System/Assets/CollisionManager.h"
#include "System/Assets/ModelManager.h"
#include "System/Audio/MzSoundEffect.h"
#include "System/Audio/MzSoundInstance.h"
#include "System/Audio/SoundManager.h"
#include "System/Shader/MzShaderManager.h"

namespace
{

// Keys add their vectors: W with D gives 0.1 on each axis, about 0.141 in length.
constexpr float kAccel = 0.1f;        // per held key and frame
constexpr float kFriction = 0.05f;    // speed lost every frame
constexpr float kMaxSpeed = 0.9f;
constexpr int kClickFrames = 60;      // a release after at most this many held frames fires waves
// After a release resets chargeDelay to 10, the charge loop starts on the 11th held frame, when
// the count first drops below 0.
constexpr int kChargeDelay = 10;
// particleInterval counts only after the delay. A spark spawns when it drops below 0 and it is
// reset to 5, so sparks come every 6 frames.
constexpr int kSparkInterval = 5;
constexpr int kWaveInterval = 6;
constexpr int kWaves = 3;

// Only the high bit, the key being down now, is tested.
bool KeyDown(int vKey)
{
    return (GamePlatform::GetAsyncKeyState(vKey) & 0x8000) != 0;
}

}  // namespace

// owner may be null. Every use of owner and its members in Update is guarded, so an ownerless bat
// still moves and animates.
Player::Player(GameScene* owner_) : owner(owner_)
{
    ModelManager& models = ModelManager::GetInstance();
    bodyModel = models.GetModel("Data/Model/Player/Bat_main/Bat_main.gltf");
    leftWingModel = models.GetModel("Data/Model/Player/Bat_left/Bat_left.gltf");
    rightWingModel = models.GetModel("Data/Model/Player/Bat_right/Bat_right.gltf");

    // prevPosition equals position, so push-outs run on the first frame only if the bat moves.
    position = Vector3(0.0f, 30.0f, 60.0f);
    prevPosition = position;
    world = Matrix::CreateTranslation(position);
    drawMatrix = world;
    leftWingMatrix = world;
    rightWingMatrix = world;

    // Key poses: the body bobs between 1 below rest and rest. The dash tilts 30 degrees about x
    // and pushes 8 along local z. The wings swing between +60 and -60 degrees of yaw.
    bobKeyA = Matrix::CreateTranslation(0.0f, -1.0f, 0.0f);
    bobKeyB = Matrix::Identity;
    dashKeyA = Matrix::Identity;
    dashKeyB = Matrix::CreateRotationX(30.0f * kDegToRad) * Matrix::CreateTranslation(0.0f, 0.0f, 8.0f);
    wingKeyA = Matrix::CreateRotationY(60.0f * kDegToRad);
    wingKeyB = Matrix::CreateRotationY(-60.0f * kDegToRad);

    SoundManager* sounds = SoundManager::GetInstance();
    ultraSound = sounds->GetSound("Data/Sound/ultraSound.wav");
    chargeSound = sounds->GetSound("Data/Sound/bodyAttackChage.wav");
    // chargeLoop is the single looping charge instance. GetSoundInstance hands this same instance
    // to the scene so it can stop it.
    chargeLoop = chargeSound->CreateInstance(false);
    chargeFullSound = sounds->GetSound("Data/Sound/bodyAttackChageFull.wav");
    bodyAttackSound = sounds->GetSound("Data/Sound/bodyAttack.wav");
}

Player::~Player()
{
    bodyAttackSound.reset();
    chargeFullSound.reset();
    chargeLoop.reset();
    chargeSound.reset();
    ultraSound.reset();
}

void Player::Update()
{
    // 1. Keys, relative to the heading stored by the previous Update.
    Vector3 accel;
    // yaw is still the one stored by the previous Update, so the heading lags the mouse by a
    // frame. Example: at yaw 90, W's (0, 0, 0.1) becomes (0.1, 0, 0).
    if (KeyDown('W'))
        accel += RotateY(Vector3(0.0f, 0.0f, kAccel), yaw);
    if (KeyDown('A'))
        accel += RotateY(Vector3(-kAccel, 0.0f, 0.0f), yaw);
    if (KeyDown('S'))
        accel += RotateY(Vector3(0.0f, 0.0f, -kAccel), yaw);
    if (KeyDown('D'))
        accel += RotateY(Vector3(kAccel, 0.0f, 0.0f), yaw);

    // 2. Velocity: accelerate, damp, stop when slow, cap.
    velocity += accel;
    // Friction takes 0.05 along the velocity each frame. With one key held the net gain is about
    // 0.05 a frame, reaching the 0.9 cap in about 18 frames. With no key held the speed falls by
    // 0.05 a frame and snaps to zero once it drops below 0.05.
    velocity -= Normalize(velocity) * kFriction;
    if (velocity.Length() < kFriction)
        velocity = Vector3::Zero;
    if (velocity.Length() > kMaxSpeed)
        velocity = Normalize(velocity) * kMaxSpeed;

    // 3. Move.
    position += velocity;

    // 4. Push-outs along the direction of travel: the wall, then every closed door.
    const Vector3 moved = position - prevPosition;
    // prevPosition was set after the previous frame's hover, so moved is this frame's velocity
    // step. With no step there is no push-out.
    if (moved.x != 0.0f || moved.y != 0.0f || moved.z != 0.0f)
    {
        const Vector3 dir = Normalize(moved);
        const CollisionManager& collision = CollisionManager::GetInstance();
        float distance = 0.0f;
        Vector3 push;
        CollisionWall* wall = owner ? owner->collisionWall : nullptr;
        if (wall && wall->wallModel &&
            collision.HitWall(*wall->wallModel, wall->world, position, dir, wallRadius, distance, push))
            position += push;
        Door* door = owner ? owner->door : nullptr;
        if (door && door->collisionModel)
        {
            // The four door leaves are tested in turn and broken ones are skipped, so the bat
            // flies through them. Each push is applied before the next test, so pushes from
            // several leaves add up.
            for (int k = 0; k < 4; ++k)
            {
                if (door->isBroken[k])
                    continue;
                if (collision.HitWall(*door->collisionModel, door->leafBClosed[k], position, dir, wallRadius,
                                      distance, push))
                    position += push;
            }
        }
    }

    // 5. Hover a fixed height over the ground below; without ground the height stays.
    CollisionGround* ground = owner ? owner->collisionGround : nullptr;
    if (ground && ground->model)
    {
        float d = 0.0f;
        // The ray points straight down. Adding hover - d puts the bat exactly hover above the hit
        // point in one frame, without smoothing. Example: if d is 2 more than hover, the bat drops
        // 2 at once.
        if (CollisionManager::GetInstance().RayToMesh(*ground->model, ground->world, position,
                                                       Vector3(0.0f, -1.0f, 0.0f), d))
            position.y += hover - d;
    }

    // 6. Facing.
    if (owner)
        yaw = owner->yaw;
    world = Matrix::CreateRotationY(yaw * kDegToRad) * Matrix::CreateTranslation(position);
    // Stored after the push-outs and the hover, so the next frame measures only its own velocity
    // step.
    prevPosition = position;

    EffectManager* effects = owner ? owner->effectManager : nullptr;

    // 7. Button input, ignored while an attack runs.
    if (!ultraActive && !bodyAttack)
    {
        if (KeyDown(VK_LBUTTON))
        {
            // holdFrames counts every held frame, including the charge delay, and is what step 8
            // reads on release.
            ++holdFrames;
            --chargeDelay;
            if (chargeDelay < 0)
            {
                --particleInterval;
                if (!loopStarted)
                {
                    loopStarted = true;
                    SoundManager::GetInstance()->PlayLoop(chargeLoop, 1.0f);
                }
            }
            if (particleInterval < 0)
            {
                particleInterval = kSparkInterval;
                if (effects)
                    effects->bodyAttackParticles.push_back(new BodyAttackParticle(owner));
            }
            // The aura spawns once per press, on the first held frame.
            if (!isCharging)
            {
                isCharging = true;
                if (effects)
                    effects->bodyAttackAuras.push_back(new BodyAttackAura(owner));
            }
            // The full-charge sound plays once, on the 61st held frame.
            if (holdFrames > kClickFrames && !fullSoundPlayed)
            {
                fullSoundPlayed = true;
                SoundManager::GetInstance()->Play(chargeFullSound, 1.0f);
            }
        }
        else
        {
            // Releasing resets the charge state but not holdFrames, which step 8 reads in this
            // same frame. While an attack runs this branch is skipped, so isCharging stays false
            // and holdFrames stays 0 until the attack ends.
            isCharging = false;
            loopStarted = false;
            fullSoundPlayed = false;
            bodyAttackSoundPlayed = false;
            chargeDelay = kChargeDelay;
            SoundManager::GetInstance()->Stop(chargeLoop);
        }
    }

    // 8. Release: a short press fires waves, a long one dashes.
    bodyAttackStarted = false;
    if (!isCharging)
    {
        // Example: releasing after 30 held frames fires waves; releasing after 61 or more starts
        // the dash. holdFrames 0 (no press) does neither.
        if (holdFrames >= 1 && holdFrames <= kClickFrames)
        {
            SoundManager::GetInstance()->Play(ultraSound, 1.0f);
            ultraActive = true;
            ultraShots = 0;
            ultraInterval = 0;
            holdFrames = 0;
        }
        else if (holdFrames > kClickFrames)
        {
            bodyAttack = true;
            // bodyAttackStarted is true only in the frame the dash begins, because step 8 clears
            // it at the top of every Update.
            bodyAttackStarted = true;
            holdFrames = 0;
        }
    }

    // 9. Click attack: three waves, six frames apart.
    if (ultraActive)
    {
        // ultraInterval starts at 0, so the first wave fires in the release frame. The next ones
        // follow 6 frames apart: frames 1, 7 and 13.
        --ultraInterval;
        if (ultraInterval <= 0)
        {
            if (effects)
                effects->ultraSoundWaves.push_back(new UltraSoundWave(owner));
            ++ultraShots;
            ultraInterval = kWaveInterval;
            // After the third wave ultraActive clears, and the button is read again the next
            // frame.
            if (ultraShots >= kWaves)
                ultraActive = false;
        }
    }

    // 10. Body attack: the drawn body lunges forward and back; the wings stay still in its frame.
    if (bodyAttack)
    {
        if (!dashBack)
        {
            // The lunge goes out at 0.3 a frame (about 4 frames) and back at 0.1 (about 10
            // frames). The dash ends when dashT returns to 0.
            dashT += 0.3f;
            if (dashT > 1.0f)
            {
                dashT = 1.0f;
                dashBack = true;
            }
        }
        else
        {
            dashT -= 0.1f;
            if (dashT < 0.0f)
            {
                dashT = 0.0f;
                dashBack = false;
                bodyAttack = false;
            }
        }
        LerpMatrix(bodyOffset, dashKeyA, dashKeyB, dashT);
        // bodyOffset is applied before world, so the lunge follows the bat's heading. The wings
        // take the body's matrix with no pose of their own.
        drawMatrix = bodyOffset * world;
        leftWingMatrix = drawMatrix;
        rightWingMatrix = drawMatrix;
        // bodyAttackSoundPlayed is reset only by the release branch of step 7, which is skipped
        // during the dash, so the sound plays once per dash.
        if (!bodyAttackSoundPlayed)
        {
            bodyAttackSoundPlayed = true;
            SoundManager::GetInstance()->Play(bodyAttackSound, 1.0f);
        }
    }
}

void Player::Animation()
{
    // The dash matrices written by Update are kept while it runs. The scene calls Animation even
    // when Update is skipped after a clear or game over.
    if (bodyAttack)
        return;

    if (!flapDown)
    {
        // flapT runs 0 to 1 and back at 0.1 a frame, a cycle of about 20 frames. The left wing
        // goes from +60 to -60 and the right wing the mirror of it.
        flapT += 0.1f;
        if (flapT > 1.0f)
        {
            flapT = 1.0f;
            flapDown = true;
        }
    }
    else
    {
        flapT -= 0.1f;
        if (flapT < 0.0f)
        {
            flapT = 0.0f;
            flapDown = false;
        }
    }

    LerpMatrix(bodyOffset, bobKeyA, bobKeyB, flapT);
    LerpMatrix(leftWingPose, wingKeyA, wingKeyB, flapT);
    LerpMatrix(rightWingPose, wingKeyB, wingKeyA, flapT);
    drawMatrix = bodyOffset * world;
    // The wings are composed on top of the bobbed body so they move with it.
    leftWingMatrix = leftWingPose * drawMatrix;
    rightWingMatrix = rightWingPose * drawMatrix;
}

void Player::Draw()
{
    MzStandardShader& shader = MzShaderManager::GetInstance().StandardShader;
    const MzModel* models[3] = {bodyModel, leftWingModel, rightWingModel};
    const Matrix* matrices[3] = {&drawMatrix, &leftWingMatrix, &rightWingMatrix};
    for (int i = 0; i < 3; ++i)
    {
        // The shader is set before each model and given that model's own matrix.
        shader.SetToDevice();
        shader.Transform = *matrices[i];
        shader.DrawModel(models[i], 1.0f, nullptr);
    }
}

Vector3 Player::GetDir()
{
    // The heading as a horizontal unit vector: yaw 0 gives +Z and yaw 90 gives +X.
    return RotateY(Vector3(0.0f, 0.0f, 1.0f), yaw);
}

std::shared_ptr<MzSoundInstance> Player::GetSoundInstance()
{
    // The scene stops this instance when the game ends so the charge loop does not keep sounding.
    return chargeLoop;
}
