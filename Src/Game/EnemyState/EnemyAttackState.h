#pragma once
// Lunges at the house again and again: 17 frames forward (the last one deals 10 damage, plays the
// attack sound and shakes the HUD's gauge), back, then 80 frames of rest; 130 frames a lunge.
// A hit ghost freezes in the pose of that frame. Never hands over by itself.
#include <memory>

#include "Game/EnemyState/EnemyState.h"

class Enemy;
class GameScene;
class MzSoundEffect;

class EnemyAttackState : public EnemyState
{
public:
    EnemyAttackState(GameScene* owner, Enemy* enemy);
    EnemyState* Update(float* alpha, Matrix* world) override;

    GameScene* owner = nullptr;   // borrowed
    Enemy* enemy = nullptr;       // borrowed
    int cooldown = 80;            // frames of rest between lunges
    Matrix startPose;             // pose at lungeT 0
    Matrix endPose;               // pose at lungeT 1: 6 ahead, pitched 15 degrees
    float lungeT = 0.0f;
    bool returning = false;
    std::shared_ptr<MzSoundEffect> attackSound;
};
