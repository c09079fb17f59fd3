#include "Game/BodyAttackParticle.h"

BodyAttackParticle::BodyAttackParticle(GameScene* owner_)
    : BillboardEffect("Data/Texture/GameScene/BodyAttackParticle.png"), owner(owner_)
{
}

bool BodyAttackParticle::Update()
{
    return false;
}
