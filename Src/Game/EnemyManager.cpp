#include "Game/EnemyManager.h"

#include "Game/Enemy.h"

EnemyManager::EnemyManager(GameScene* owner) : owner(owner) {}

EnemyManager::~EnemyManager()
{
    Release();
}

void EnemyManager::Update() {}

void EnemyManager::Draw()
{
    for (Enemy* enemy : enemies)
        enemy->Draw();
}

void EnemyManager::Release()
{
    for (Enemy* enemy : enemies)
        delete enemy;
    enemies.clear();
    enemies.shrink_to_fit();
    bodyAttackHitSound.reset();
}

void EnemyManager::CheckChainHit(int /*flyer*/, int /*other*/) {}

void EnemyManager::PushApart(int /*first*/, int /*second*/) {}
