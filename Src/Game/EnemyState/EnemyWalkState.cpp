/*
 * Advances a newly spawned ghost: alpha rises toward 1 every frame, even while hopping, and the
 * pose moves forward until the house is within 45.
 */
#include "Game/EnemyState/EnemyWalkState.h"

#include "Game/Enemy.h"
#include "Game/EnemyState/EnemyAttackState.h"
#include "Game/GameScene.h"
#include "Game/House.h"

namespace {

constexpr float kFadeInStep = 0.05f;
constexpr float kWalkStep = 0.3f;
constexpr float kAttackDistance = 45.0f;

} // namespace

EnemyWalkState::EnemyWalkState(GameScene* owner, Enemy* enemy) : owner(owner), enemy(enemy) {}

EnemyState* EnemyWalkState::Update(float* alpha, Matrix* world)
{
    *alpha += kFadeInStep;
    // From the ghost's starting alpha of 0 this clamp takes hold after 20 updates.
    if (*alpha > 1.0f)
        *alpha = 1.0f;

    // A hopping ghost neither walks nor starts its attack.
    if (enemy->isJumping)
        return nullptr;

    *world = Matrix::CreateTranslation(0.0f, 0.0f, kWalkStep) * *world;

    // The distance is three-dimensional, so the height difference counts toward the 45.
    const float distance = Vector3::Distance(owner->house->world.Translation(), world->Translation());
    if (distance <= kAttackDistance)
        return new EnemyAttackState(owner, enemy);
    return nullptr;
}
