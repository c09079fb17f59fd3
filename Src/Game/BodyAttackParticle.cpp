// A charge spark: falls onto the bat's centre on screen from a random direction.
#include "Game/BodyAttackParticle.h"

#include "Game/GamePlatform.h"
#include "Game/GameScene.h"
#include "Game/Player.h"

BodyAttackParticle::BodyAttackParticle(GameScene* owner_)
    : BillboardEffect("Data/Texture/GameScene/BodyAttackParticle.png"), owner(owner_)
{
    size = 0.1f;
    // A random whole degree from 0 to 359 sets the direction in the screen plane from which the
    // spark falls.
    roll = Matrix::CreateRotationZ(static_cast<float>(GamePlatform::Rand() % 360) * kDegToRad);
    height = 5.0f;
    offset = Matrix::CreateTranslation(0.0f, height, -1.0f);
    world = offset * roll;
}

bool BodyAttackParticle::Update()
{
    WriteQuad(size, 1.0f);
    size += 0.05f;
    if (size > 0.5f)
        size = 0.5f;
    // Height drops 0.5 per update from 5 and reaches 0 on the tenth update, which still returns
    // true. The eleventh update gives -0.5 and returns false.
    height -= 0.5f;
    offset = Matrix::CreateTranslation(0.0f, height, -1.0f);
    const Player* player = owner ? owner->player : nullptr;
    const Vector3 p = player ? player->drawMatrix.Translation() : Vector3::Zero;
    // Offset then roll places the spark in a plane around the origin. CameraFacing turns that
    // plane toward the viewer, and the translation moves it onto the bat.
    world = offset * roll * CameraFacing() * Matrix::CreateTranslation(p);
    return player && player->isCharging && height >= 0.0f;
}
