/*
 * Knocks a ghost away from its flier in an arc: the constructor turns it to face the flier, and
 * each Update moves it backward with a shrinking lift until it is grounded, then drops the candies
 * once and counts down before building the retreat.
 */
#include "Game/EnemyState/EnemyBlowState.h"

#include "Game/Candy.h"
#include "Game/CandyManager.h"
#include "Game/Enemy.h"
#include "Game/EnemyState/CreateRetreatState.h"
#include "Game/MatrixHelper.h"

namespace {

constexpr float kMinTurn = 0.5f;     // degrees
constexpr float kLift = 2.5f;
constexpr float kLiftStep = 0.1f;
constexpr int kWaitFrames = 60;

} // namespace

EnemyBlowState::EnemyBlowState(Matrix* world, GameScene* owner, Enemy* enemy, int candies)
    : owner(owner), enemy(enemy)
{
    // Normalize gives a unit vector, so the backward step below is 1 world unit a frame.
    direction = Normalize(enemy->blowDirection) * 1.0f;

    // Face the flier. An exact reversal turns negatively.
    const Vector3 facing(world->_31, world->_32, world->_33);
    const float angle = AngleBetween(direction, facing);
    // Turns under half a degree are skipped.
    if (angle >= kMinTurn)
    {
        const float sign = Cross(facing, direction).y > 0.0f ? 1.0f : -1.0f;
        *world = Matrix::CreateRotationY(sign * angle * kDegToRad) * *world;
    }

    upVelocity = kLift;
    waitFrames = kWaitFrames;
    candiesDropped = false;
    landed = false;
    candyCount = candies;
    walkAwaySpeed = 0.6f;
}

EnemyState* EnemyBlowState::Update(float* /*alpha*/, Matrix* world)
{
    if (!landed)
    {
        // Backward from the flier, 1 a frame in world space, in an arc; the ghost's own gravity
        // brings it down.
        const Vector3 local = Vector3::TransformNormal(direction, world->Invert());
        *world = Matrix::CreateTranslation(-local) * *world;
        // The lift adds 2.5, 2.4 and so on, reaching about 0 after 25 updates, so landing can
        // register only after that and only when the ghost's ground ray also reports ground.
        world->_42 += upVelocity;
        upVelocity -= kLiftStep;
        if (upVelocity < 0.0f && enemy->onGround)
            landed = true;
        return nullptr;
    }

    if (!candiesDropped)
    {
        for (int i = 0; i < candyCount; ++i)
            CandyManager::GetInstance()->candies.push_back(new Candy(owner, *world));
        candiesDropped = true;
    }
    waitFrames -= 1;
    // waitFrames goes 59 down to -1, so the retreat comes on the 61st update after landing, the
    // first of which also drops the candies.
    if (waitFrames >= 0)
        return nullptr;
    return CreateRetreatState(owner, enemy, walkAwaySpeed);
}
