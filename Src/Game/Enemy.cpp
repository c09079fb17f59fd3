#include "Game/Enemy.h"

#include "Game/Candy.h"
#include "Game/CandyManager.h"
#include "Game/CollisionGround.h"
#include "Game/Door.h"
#include "Game/EffectManager.h"
#include "Game/EnemyState/CreateRetreatState.h"
#include "Game/EnemyState/EnemyBlowAwayState.h"
#include "Game/EnemyState/EnemyWalkState.h"
#include "Game/GamePlatform.h"
#include "Game/GameScene.h"
#include "Game/MatrixHelper.h"
#include "Game/Player.h"
#include "Game/UltraSoundWave.h"
#include "System/Assets/CollisionManager.h"
#include "System/Assets/ModelManager.h"
#include "System/Audio/SoundManager.h"
#include "System/Core/MzDirect3D.h"
#include "System/Shader/MzShaderManager.h"

#include <cmath>

namespace {

constexpr float kSpawnRadius = 300.0f;
constexpr float kMinTurn = 0.5f;             // degrees; smaller angles to the centre are left alone
constexpr float kGravity = 1.0f;
constexpr float kJumpSlowdown = 0.1f;
constexpr float kBodyAttackReach = 20.0f;
constexpr float kBodyAttackCone = 80.0f;     // degrees off the player's facing
constexpr float kBobStep = 3.0f;             // degrees per update

Vector3 DoorPosition(const GameScene* owner, int door)
{
    return owner->door->leafBClosed[door].Translation();
}

} // namespace

Enemy::Enemy(GameScene* owner, int angleDeg, int doorIndex) : owner(owner), doorIndex(doorIndex)
{
    model = ModelManager::GetInstance().GetModel("Data/Model/Enemy/Ghost/Ghost.gltf");
    state = new EnemyWalkState(owner, this);

    // A whole-degree offset of +5 .. -4 around the door's direction; the ghost faces the centre
    // whatever the offset.
    const int theta = angleDeg + 5 - GamePlatform::Rand() % 10;
    world = Matrix::CreateTranslation(0.0f, hoverHeight, -kSpawnRadius) *
            Matrix::CreateRotationY(static_cast<float>(theta) * kDegToRad);
    spawnPose = world;

    MzDirect3D& d3d = MzDirect3D::GetInstance();
    cullNoneState = d3d.CreateRasterizerState(D3D11_CULL_NONE, D3D11_FILL_SOLID, true, false);
    cullBackState = d3d.CreateRasterizerState(D3D11_CULL_BACK, D3D11_FILL_SOLID, true, false);

    SoundManager* sounds = SoundManager::GetInstance();
    jumpSound = sounds->GetSound("Data/Sound/enemyJump.wav");
    walkSound = sounds->GetSound("Data/Sound/enemyWalk.wav");
    walkLoop = walkSound->CreateInstance(true);
    sounds->Play3DIfIdle(walkLoop, world.Translation(), true, 1.0f, 1.0f);
}

Enemy::~Enemy()
{
    delete state;
    state = nullptr;
    delete pendingState;
    pendingState = nullptr;
    SoundManager::GetInstance()->Stop(walkLoop);
    walkLoop.reset();
    walkSound.reset();
    jumpSound.reset();
    if (cullNoneState)
    {
        cullNoneState->Release();
        cullNoneState = nullptr;
    }
    if (cullBackState)
    {
        cullBackState->Release();
        cullBackState = nullptr;
    }
}

bool Enemy::Update()
{
    SoundManager* sounds = SoundManager::GetInstance();

    // 1. The current state; a returned state replaces it at once.
    if (state)
    {
        EnemyState* next = state->Update(&alpha, &world);
        if (next)
        {
            delete state;
            state = next;
        }
    }

    // 2. Face the centre in the ground plane, the whole angle at once.
    if (!isHit)
    {
        const Vector3 forward(world._31, world._32, world._33);
        const Vector3 toCentre = Normalize(-world.Translation());
        const float angle = AngleBetween(toCentre, forward);
        if (angle >= kMinTurn)
        {
            const Vector3 c = Cross(forward, toCentre);
            const float sign = c.y < 0.0f ? -1.0f : 1.0f;
            world = Matrix::CreateRotationY(sign * angle * kDegToRad) * world;
        }
    }

    // 3. The hop after a wave hit, then gravity. The hop ends on the ground found by the previous
    // update's ray.
    if (isJumping)
    {
        if (!jumpSoundPlayed)
        {
            jumpSoundPlayed = true;
            sounds->Play3D(jumpSound, world.Translation(), 1.0f, 1.0f);
        }
        jumpVelocity -= kJumpSlowdown;
        world._42 += jumpVelocity;
        if (jumpVelocity < 0.0f && onGround)
        {
            isJumping = false;
            jumpVelocity = 0.0f;
        }
    }
    if (!isJumping)
        world._42 -= kGravity;

    // 4. Ultrasound waves, the first in list order within reach. The wave is not used up.
    if (!isHit && owner->effectManager)
    {
        for (UltraSoundWave* wave : owner->effectManager->ultraSoundWaves)
        {
            const float distance = Vector3::Distance(world.Translation(), wave->world.Translation());
            if (distance < wave->hitRadius * 0.5f + hoverHeight * 0.5f)
            {
                spawnPose.Translation(world.Translation());
                world = spawnPose;
                isHit = true;
                isJumping = true;
                sounds->Stop(walkLoop);
                CandyManager::GetInstance()->candies.push_back(new Candy(owner, world));
                pendingState = CreateRetreatState(owner, this, walkAwaySpeed);
                break;
            }
        }
    }

    // 5. Hover over the ground.
    onGround = false;
    if (owner->collisionGround && owner->collisionGround->model)
    {
        const bool hit = CollisionManager::GetInstance().RayToMesh(
            *owner->collisionGround->model, owner->collisionGround->world, world.Translation(),
            Vector3(0.0f, -1.0f, 0.0f), groundDistance);
        if (hit && groundDistance < hoverHeight)
        {
            onGround = true;
            world._42 += hoverHeight - groundDistance;
        }
    }

    // 6. Faded out: finished.
    if (alpha < 0.0f)
        return false;

    // 7. Bob along the ghost's own up axis, one unit over 120 frames.
    drawMatrix = Matrix::CreateTranslation(0.0f, std::sin(bobAngle * kDegToRad), 0.0f) * world;
    bobAngle += kBobStep;

    // 8. The walking sound follows the ghost, also after it was stopped.
    if (walkLoop)
    {
        walkLoop->SetPos(world.Translation());
        walkLoop->Apply3D();
    }

    // 9. A pending state takes over once the ghost is not hopping.
    if (!isJumping && pendingState)
    {
        delete state;
        state = pendingState;
        pendingState = nullptr;
    }
    return true;
}

void Enemy::Draw()
{
    ID3D11DeviceContext* context = MzDirect3D::GetInstance().DeviceContext;
    if (context)
        context->RSSetState(cullBackState);
    MzStandardShader& shader = MzShaderManager::GetInstance().StandardShader;
    shader.SetToDevice();
    shader.Transform = drawMatrix;
    shader.DrawModel(model, alpha);
    if (context)
        context->RSSetState(cullNoneState);
}

bool Enemy::IsBodyAttackTarget(float* outDistance)
{
    Vector3 v = world.Translation() - owner->player->world.Translation();
    v.y = 0.0f;
    const float d = v.Length();
    // The angle helper clamps its dot product: a ghost straight ahead of the bat measures 0, not NaN.
    if (d < kBodyAttackReach && AngleBetween(owner->player->GetDir(), v) < kBodyAttackCone)
    {
        *outDistance = d;
        return true;
    }
    return false;
}

void Enemy::OnBodyAttackHit()
{
    isHit = true;
    isFlying = true;
    spawnPose.Translation(world.Translation());
    world = spawnPose;
    delete pendingState;   // never set on an unhit ghost; kept for safety
    pendingState = new EnemyBlowAwayState(&world, owner, this);
    SoundManager::GetInstance()->Stop(walkLoop);
}

void Enemy::ResetAlphaIfOutside()
{
    if (world.Translation().Length() > DoorPosition(owner, doorIndex).Length())
        alpha = 1.0f;
}
