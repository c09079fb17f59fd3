#include "Game/BodyAttackAura.h"

BodyAttackAura::BodyAttackAura(GameScene* owner_)
    : BillboardEffect("Data/Texture/GameScene/BodyAttackParticle.png"), owner(owner_)
{
}

bool BodyAttackAura::Update()
{
    return false;
}
