#include "Game/Enemy.h"

#include "Game/EnemyState/EnemyState.h"

Enemy::Enemy(GameScene* owner, int /*angleDeg*/, int doorIndex) : owner(owner), doorIndex(doorIndex) {}

Enemy::~Enemy()
{
    delete state;
    delete pendingState;
}

bool Enemy::Update()
{
    return alpha >= 0.0f;
}

void Enemy::Draw() {}

bool Enemy::IsBodyAttackTarget(float* /*outDistance*/)
{
    return false;
}

void Enemy::OnBodyAttackHit() {}

void Enemy::ResetAlphaIfOutside() {}
