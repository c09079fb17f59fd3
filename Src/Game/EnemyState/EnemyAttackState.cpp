/*
 * Drives a ghost's repeated lunge by blending its pose from startPose toward endPose with lungeT,
 * which rises 0.06 a frame, falls 0.03 a frame, then holds at 0 while the cooldown runs.
 */
#include "Game/EnemyState/EnemyAttackState.h"

#include "Game/Enemy.h"
#include "Game/GameScene.h"
#include "Game/House.h"
#include "Game/MatrixHelper.h"
#include "Game/Scene/GameUI.h"
#include "System/Audio/SoundManager.h"

namespace {

constexpr float kLungeStep = 0.06f;
constexpr float kReturnStep = 0.03f;
constexpr int kRestFrames = 80;
constexpr float kDamage = 10.0f;

} // namespace

EnemyAttackState::EnemyAttackState(GameScene* owner, Enemy* enemy) : owner(owner), enemy(enemy)
{
    startPose = enemy->world;
    // The 6 forward step is applied before the 15 degree pitch, both in the ghost's own frame at
    // the start pose.
    endPose = Matrix::CreateTranslation(0.0f, 0.0f, 6.0f) * Matrix::CreateRotationX(15.0f * kDegToRad) * startPose;
    cooldown = kRestFrames;
    lungeT = 0.0f;
    returning = false;
    attackSound = SoundManager::GetInstance()->GetSound("Data/Sound/enemyAttack.wav");
}

EnemyState* EnemyAttackState::Update(float* /*alpha*/, Matrix* world)
{
    // A hit ghost freezes in this frame's pose; its pending state takes over.
    if (enemy->isHit)
        return nullptr;

    if (!returning)
    {
        // 0.06 steps first pass 1 on the 17th frame (17 × 0.06 = 1.02), so that peak frame clamps
        // to exactly 1.
        lungeT += kLungeStep;
        if (lungeT > 1.0f)
        {
            // The peak: sound, damage and the HUD's shake.
            lungeT = 1.0f;
            SoundManager::GetInstance()->Play3D(attackSound, world->Translation(), 1.0f, 1.0f);
            owner->house->hp -= kDamage;
            if (owner->ui)
                owner->ui->Shake();
            returning = true;
        }
    }
    else
    {
        // From 1, steps of 0.03 drop below 0 on the 34th frame; every later frame at 0 counts the
        // cooldown down.
        lungeT -= kReturnStep;
        if (lungeT < 0.0f)
        {
            lungeT = 0.0f;
            cooldown -= 1;
            if (cooldown <= 0)
            {
                cooldown = kRestFrames;
                returning = false;
            }
        }
    }

    // Blending from the stored startPose makes the pose depend only on lungeT.
    LerpMatrix(*world, startPose, endPose, lungeT);
    return nullptr;
}
