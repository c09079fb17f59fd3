#pragma once
// The house at the centre of the stage: its hit points are the game's loss condition. Once the owner's
// isOver is set the house shakes, sinks 0.2 a frame and, in its first collapse frame, rings itself with
// smoke puffs. The title scene's house has no owner and only stands.
#include "System/Math/MzMath.h"

class GameScene;
class MzModel;

class House
{
public:
    GameScene* owner = nullptr;   // borrowed; null for the title house
    MzModel* model = nullptr;     // owned by the model cache
    Matrix world;                 // draw matrix: shake x lift once the collapse runs
    Matrix shake;
    Matrix lift;
    Matrix shakeFrom;
    Matrix shakeTo;
    float shakeT = 0.0f;
    bool shakeReturning = false;
    float height = 25.0f;
    float hp = 1200.0f;
    float maxHp = 1200.0f;
    int smokeCount = 50;
    bool smokeSpawned = false;

    explicit House(GameScene* owner);
    House();

    void Update();
    void Draw();

private:
    void Build();
    void NewShakeTarget();
};
