// The charge glow: grows on the bat while the button is held.
#include "Game/BodyAttackAura.h"

#include "Game/GameScene.h"
#include "Game/Player.h"

BodyAttackAura::BodyAttackAura(GameScene* owner_)
    : BillboardEffect("Data/Texture/GameScene/BodyAttackParticle.png"), owner(owner_)
{
    size = 0.01f;
    if (owner && owner->player)
        world = owner->player->drawMatrix;
}

bool BodyAttackAura::Update()
{
    WriteQuad(size, 1.0f);
    // The quad uploaded this update still uses the old size. From 0.01 the size passes 2.5 after
    // 50 steps (2.51) and is clamped there.
    size += 0.05f;
    if (size > 2.5f)
        size = 2.5f;
    const Player* player = owner ? owner->player : nullptr;
    const Vector3 p = player ? player->drawMatrix.Translation() : Vector3::Zero;
    world = CameraFacing() * Matrix::CreateTranslation(p);
    // A missing owner or player ends the aura. World is still placed at the origin first.
    return player && player->isCharging;
}
