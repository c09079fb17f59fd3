#include "Game/ItemCatchEffect.h"

ItemCatchEffect::ItemCatchEffect(const Matrix& at, int, int) : BillboardEffect("Data/Texture/GameScene/ItemCatch.png")
{
    position = Matrix::CreateTranslation(at.Translation());
    world = position;
}

bool ItemCatchEffect::Update()
{
    return false;
}
