#pragma once
// Owner of every ghost of one game. Each frame it updates the ghosts and deletes the finished
// ones, aims the player's body attack at the nearest ghost in reach, lets a thrown ghost knock the
// ghosts it touches, keeps ghosts from overlapping, opens door 0 after a fixed delay and spawns
// ghosts behind the doors that the collected candy has opened.
#include <memory>
#include <vector>

class Enemy;
class GameScene;
class MzSoundEffect;

class EnemyManager
{
public:
    explicit EnemyManager(GameScene* owner);
    // Runs Release.
    ~EnemyManager();
    EnemyManager(const EnemyManager&) = delete;
    EnemyManager& operator=(const EnemyManager&) = delete;

    void Update();
    // Every ghost in list order.
    void Draw();
    // Deletes every ghost and frees the list; safe to call twice.
    void Release();

    // Chain hit of one ordered pair of list indices: the flying ghost knocks the other.
    void CheckChainHit(int flyer, int other);
    // Separation of one ordered pair of list indices in the ground plane.
    void PushApart(int first, int second);

    GameScene* owner = nullptr;              // borrowed: the game scene
    std::vector<Enemy*> enemies;             // owned, in spawn order
    int door0Countdown = 300;                // frames until door 0 opens
    int spawnChance = 10;                    // per spawn roll, in thousandths
    std::shared_ptr<MzSoundEffect> bodyAttackHitSound;
};
