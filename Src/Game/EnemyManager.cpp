#include "Game/EnemyManager.h"

#include "Game/CandyManager.h"
#include "Game/Door.h"
#include "Game/Enemy.h"
#include "Game/EnemyState/EnemyBlowState.h"
#include "Game/GamePlatform.h"
#include "Game/GameScene.h"
#include "Game/Player.h"
#include "Game/Scene/GameUI.h"
#include "System/Audio/SoundManager.h"

#include <cfloat>
#include <cmath>

namespace {

struct SpawnRow
{
    int door;
    int angle;       // spawn direction handed to the ghost, degrees
    int candyNeed;   // collected candy needed before the door rolls
};

// Rolled in this order every frame; door 0 always rolls, the others once enough candy is collected.
constexpr SpawnRow kSpawnTable[] = {
    {0, 180, 0},
    {1, 270, 20},
    {3, 90, 60},
    {2, 0, 100},
};

float GroundDistance(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

} // namespace

EnemyManager::EnemyManager(GameScene* owner) : owner(owner)
{
    bodyAttackHitSound = SoundManager::GetInstance()->GetSound("Data/Sound/bodyAttackHit.wav");
}

EnemyManager::~EnemyManager()
{
    Release();
}

void EnemyManager::Update()
{
    // 1. Every ghost once, in list order; a finished ghost's successor moves into its place and
    // is updated in the same pass.
    for (size_t i = 0; i < enemies.size();)
    {
        if (enemies[i]->Update())
        {
            ++i;
            continue;
        }
        delete enemies[i];
        enemies.erase(enemies.begin() + static_cast<std::ptrdiff_t>(i));
    }

    // 2. The body attack throws the nearest ghost in reach; of equal distances the earlier one.
    if (owner->player && owner->player->bodyAttackStarted)
    {
        float best = FLT_MAX;
        Enemy* target = nullptr;
        for (Enemy* enemy : enemies)
        {
            float d = 0.0f;
            if (!enemy->isHit && enemy->IsBodyAttackTarget(&d) && d < best)
            {
                best = d;
                target = enemy;
            }
        }
        if (target)
        {
            target->OnBodyAttackHit();
            target->ResetAlphaIfOutside();
            SoundManager::GetInstance()->Play(bodyAttackHitSound, 1.0f);
        }
    }

    // 3. A flying ghost knocks the unhit ghosts it touches.
    const int count = static_cast<int>(enemies.size());
    for (int i = 0; i < count; ++i)
    {
        if (!enemies[i]->isFlying)
            continue;
        for (int j = 0; j < count; ++j)
        {
            if (j != i && !enemies[j]->isHit)
                CheckChainHit(i, j);
        }
    }

    // 4. Separation.
    for (int i = 0; i < count; ++i)
    {
        for (int j = 0; j < count; ++j)
        {
            if (j != i && !enemies[j]->isHit)
                PushApart(i, j);
        }
    }

    // 5. Door 0 opens on the 301st update.
    Door* doors = owner->door;
    if (doors && !doors->isBroken[0])
    {
        door0Countdown -= 1;
        if (door0Countdown < 0)
        {
            door0Countdown = 0;
            doors->isBroken[0] = true;
            if (owner->ui)
                owner->ui->AlertDoor(0);
        }
    }

    // 6. Spawn rolls, independent of each other: up to four ghosts in one frame.
    const int collected = CandyManager::GetInstance()->collectedCount;
    for (const SpawnRow& row : kSpawnTable)
    {
        if (collected < row.candyNeed)
            continue;
        if (GamePlatform::Rand() % 1000 >= spawnChance)
            continue;
        enemies.push_back(new Enemy(owner, row.angle, row.door));
        // Doors 1, 3 and 2 open with their first ghost.
        if (row.door != 0 && doors && !doors->isBroken[row.door])
        {
            doors->isBroken[row.door] = true;
            if (owner->ui)
                owner->ui->AlertDoor(row.door);
        }
    }
}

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
    bodyAttackHitSound.reset();
    std::vector<Enemy*>().swap(enemies);
}

void EnemyManager::CheckChainHit(int flyer, int other)
{
    Enemy* a = enemies[flyer];
    Enemy* b = enemies[other];
    const Vector3 posA = a->world.Translation();
    const Vector3 posB = b->world.Translation();
    if (GroundDistance(posA, posB) < a->bodyRadius + b->bodyRadius)
    {
        a->chainCount += 1;
        b->isHit = true;
        b->blowDirection = posA - posB;
        // The knocked ghost keeps its walking sound.
        b->pendingState = new EnemyBlowState(&b->world, b->owner, b, a->chainCount);
    }
}

void EnemyManager::PushApart(int first, int second)
{
    Enemy* a = enemies[first];
    Enemy* b = enemies[second];
    const Vector3 d = a->world.Translation() - b->world.Translation();
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    const float r = a->bodyRadius + b->bodyRadius;
    if (r > length)
    {
        const Vector3 n = length != 0.0f ? Vector3(d.x, 0.0f, d.z) / length : Vector3(0.0f, 0.0f, 0.0f);
        const float overlap = r - length;
        const Vector3 step = n * overlap * 0.5f;
        a->world._41 += step.x;
        a->world._43 += step.z;
        b->world._41 -= step.x;
        b->world._43 -= step.z;
    }
}
