// A sparkle of a picked candy: spreads from the candy's last position in the camera's plane, fades.
#include "Game/ItemCatchEffect.h"

ItemCatchEffect::ItemCatchEffect(const Matrix& at, int n, int i) : BillboardEffect("Data/Texture/GameScene/ItemCatch.png")
{
    size = 0.3f;
    const float angle = 360.0f / static_cast<float>(n) * static_cast<float>(i);
    roll = Matrix::CreateRotationZ(angle * kDegToRad);
    offset = 0.0f;
    position = Matrix::CreateTranslation(at.Translation());
    world = roll * position;
    alpha = 1.0f;
}

bool ItemCatchEffect::Update()
{
    WriteQuad(size, alpha);
    offset += 0.3f;
    world = Matrix::CreateTranslation(0.0f, offset, 0.0f) * roll * CameraFacing() * position;
    if (offset > 0.5f)
    {
        alpha -= 0.1f;
        if (alpha < 0.0f)
            return false;
    }
    return true;
}
