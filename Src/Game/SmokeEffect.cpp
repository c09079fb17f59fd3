#include "Game/SmokeEffect.h"

SmokeEffect::SmokeEffect(GameScene* owner_, int, int)
    : BillboardEffect("Data/Texture/GameScene/Smoke.png"), owner(owner_)
{
}

bool SmokeEffect::Update()
{
    return true;
}
