// A smoke puff around the collapsing house: faces the camera and sways along world x for ever.
#include "Game/SmokeEffect.h"

#include "Game/GamePlatform.h"
#include "Game/MatrixHelper.h"

SmokeEffect::SmokeEffect(GameScene* owner_, int n, int i)
    : BillboardEffect("Data/Texture/GameScene/Smoke.png"), owner(owner_)
{
    const float angle = 360.0f / static_cast<float>(n) * static_cast<float>(i);
    // Height first, then distance: two separate statements fix the order of the draws.
    const float height = 30.0f + static_cast<float>(GamePlatform::Rand() % 5);
    const float distance = 40.0f + static_cast<float>(GamePlatform::Rand() % 10);
    const Matrix placed = Matrix::CreateTranslation(0.0f, height, distance) * Matrix::CreateRotationY(angle * kDegToRad);
    world = placed;
    position = Matrix::CreateTranslation(placed.Translation());
    jitterFrom = Matrix::Identity;
    jitterTo = Matrix::CreateTranslation(0.1f * static_cast<float>(GamePlatform::Rand() % 20), 0.0f, 0.0f);
    jitter = Matrix::Identity;
    returning = false;
    t = 0.0f;
}

bool SmokeEffect::Update()
{
    WriteQuad(5.0f, 1.0f);
    if (!returning)
    {
        t += 0.3f;
        if (t > 1.0f)
        {
            t = 1.0f;
            returning = true;
        }
    }
    else
    {
        t -= 0.3f;
        if (t < 0.0f)
        {
            t = 0.0f;
            returning = false;
            jitterTo = Matrix::CreateTranslation(0.1f * static_cast<float>(GamePlatform::Rand() % 10), 0.0f, 0.0f);
        }
    }
    LerpMatrix(jitter, jitterFrom, jitterTo, t);
    world = CameraFacing() * position * jitter;
    return true;
}
