#pragma once
// A candy knocked out of a ghost: it falls in a short arc, lies for a limited time, flies to the
// bat once the bat comes near and counts as collected when it reaches it. Owned by the candy
// manager's list.
#include <memory>

#include "System/Math/MzMath.h"

class GameScene;
class ItemTrail;
class MzModel;
class MzSoundEffect;

class Candy
{
public:
    // spawn is the pose of the ghost that drops the candy; plays the drop sound there.
    Candy(GameScene* owner, const Matrix& spawn);
    // Releases the two sound handles; follows neither owner nor trail (they may be gone).
    ~Candy();
    Candy(const Candy&) = delete;
    Candy& operator=(const Candy&) = delete;

    // False when the candy is to be removed (picked, or its life ran out).
    bool Update();
    void Draw();

    GameScene* owner = nullptr;      // borrowed: the game scene that made the candy
    ItemTrail* trail = nullptr;      // borrowed: owned by the effect manager; null until homing
    MzModel* model = nullptr;        // borrowed from the model cache
    Matrix world;                    // pose; row 3 is the position
    Matrix startWorld;               // world as made; its height is the landing reference
    float driftX = 0.0f;             // world-axis movement per falling update
    float driftZ = 0.0f;
    float rise = 0.5f;               // vertical movement per falling update
    float life = 300.0f;             // lowered by 1 per landed update
    bool landed = false;
    bool homing = false;
    int burstCount = 5;              // pick-up sparkles, 5 to 9
    std::shared_ptr<MzSoundEffect> itemDropSound;
    std::shared_ptr<MzSoundEffect> itemPickSound;
};
