#include "Game/EnemyState/EnemyBlowAwayState.h"

#include "Game/Candy.h"
#include "Game/CandyManager.h"
#include "Game/CollisionWall.h"
#include "Game/Door.h"
#include "Game/Enemy.h"
#include "Game/EnemyState/CreateRetreatState.h"
#include "Game/GameScene.h"
#include "Game/MatrixHelper.h"
#include "Game/Player.h"
#include "System/Assets/CollisionManager.h"

namespace {

constexpr float kThrowSpeed = 2.0f;
constexpr float kMinTurn = 0.5f;          // degrees
constexpr float kSomersault = -20.0f;     // degrees per frame about the ghost's own x axis
constexpr float kStopRadius = 2.0f;
constexpr float kFadeRadius = 300.0f;
constexpr float kFadeStep = 0.01f;

} // namespace

EnemyBlowAwayState::EnemyBlowAwayState(Matrix* world, GameScene* owner, Enemy* enemy) : owner(owner), enemy(enemy)
{
    restPose = Matrix();
    walkAwaySpeed = 0.3f;

    // The candy of the throw comes at the moment of the hit, before the turn.
    CandyManager::GetInstance()->candies.push_back(new Candy(owner, *world));

    velocity = kThrowSpeed * owner->player->GetDir();

    // Face back along the flight, toward the player's side. An exact reversal turns positively.
    const Vector3 toward = -velocity;
    const Vector3 facing(world->_31, world->_32, world->_33);
    const float angle = AngleBetween(toward, facing);
    if (angle >= kMinTurn)
    {
        const float sign = Cross(facing, toward).y < 0.0f ? -1.0f : 1.0f;
        *world = Matrix::CreateRotationY(sign * angle * kDegToRad) * *world;
    }

    prevPosition = world->Translation();
    restPose = *world;
    stopped = false;
    enemy->isFlying = true;
}

EnemyState* EnemyBlowAwayState::Update(float* alpha, Matrix* world)
{
    if (stopped)
    {
        // Upright again where the flight ended; the somersault is undone, the turn stays.
        restPose.Translation(world->Translation());
        enemy->isFlying = false;
        *world = restPose;
        return CreateRetreatState(owner, enemy, walkAwaySpeed);
    }

    // velocity in the ghost's own frame, so the step is velocity in world space.
    const Vector3 local = Vector3::TransformNormal(velocity, world->Invert());
    *world = Matrix::CreateRotationX(kSomersault * kDegToRad) * Matrix::CreateTranslation(local) * *world;

    const Vector3 position = world->Translation();
    const Vector3 delta = position - prevPosition;
    if (delta.x != 0.0f || delta.y != 0.0f || delta.z != 0.0f)
    {
        const Vector3 dir = Normalize(delta);
        CollisionManager& collision = CollisionManager::GetInstance();
        float distance = 0.0f;
        Vector3 push;
        Vector3 moved = position;
        if (owner->collisionWall && owner->collisionWall->enemyWallModel &&
            collision.HitWallAlongRay(*owner->collisionWall->enemyWallModel, owner->collisionWall->world, moved, dir,
                                      kStopRadius, distance, push))
        {
            moved += push;
            stopped = true;
        }
        // Every closed door, each from the position the tests before it left.
        Door* doors = owner->door;
        if (doors && doors->collisionModel)
        {
            for (int k = 0; k < 4; ++k)
            {
                if (doors->isBroken[k])
                    continue;
                if (collision.HitWall(*doors->collisionModel, doors->leafBClosed[k], moved, dir, kStopRadius, distance,
                                      push))
                {
                    moved += push;
                    stopped = true;
                }
            }
        }
        world->Translation(moved);
    }

    prevPosition = world->Translation();
    if (world->Translation().Length() > kFadeRadius)
        *alpha -= kFadeStep;
    return nullptr;
}
