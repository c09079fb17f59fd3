#include "Game/Candy.h"

#include "Game/CandyManager.h"
#include "Game/EffectManager.h"
#include "Game/GamePlatform.h"
#include "Game/GameScene.h"
#include "Game/ItemCatchEffect.h"
#include "Game/ItemTrail.h"
#include "Game/Player.h"
#include "System/Assets/ModelManager.h"
#include "System/Audio/SoundManager.h"
#include "System/Shader/MzShaderManager.h"

namespace {

constexpr float kRiseStart = 0.5f;
constexpr float kRiseStep = 0.1f;
constexpr float kLandingDrop = 13.5f;
constexpr float kLife = 300.0f;
constexpr float kHomingRadius = 25.0f;
constexpr float kPickDistance = 1.5f;

} // namespace

Candy::Candy(GameScene* owner, const Matrix& spawn) : owner(owner)
{
    // The order of the random draws is fixed: sparkle count, spin, drift X, drift Z.
    burstCount = GamePlatform::Rand() % 5 + 5;
    model = ModelManager::GetInstance().GetModel("Data/Model/Item/Candy/Candy.gltf");

    const float spin = static_cast<float>(GamePlatform::Rand() % 360);
    driftX = static_cast<float>(GamePlatform::Rand() % 10 - 5) * 0.1f;
    driftZ = static_cast<float>(GamePlatform::Rand() % 10 - 5) * 0.1f;

    // The spin turns the candy about its own vertical axis at the spawn point.
    world = Matrix::CreateRotationY(spin * kDegToRad) * spawn;
    startWorld = world;
    rise = kRiseStart;
    life = kLife;
    landed = false;
    homing = false;

    SoundManager* sounds = SoundManager::GetInstance();
    itemDropSound = sounds->GetSound("Data/Sound/itemDrop.wav");
    sounds->Play3D(itemDropSound, spawn.Translation(), 1.0f, 1.0f);
    itemPickSound = sounds->GetSound("Data/Sound/itemPick.wav");
}

Candy::~Candy()
{
    itemPickSound.reset();
    itemDropSound.reset();
}

bool Candy::Update()
{
    if (!landed)
    {
        // Falling: no homing and no pick until the fall is over, however near the bat is.
        world = world * Matrix::CreateTranslation(driftX, rise, driftZ);
        rise -= kRiseStep;
        if (startWorld._42 - world._42 > kLandingDrop)
            landed = true;
        return true;
    }

    const Vector3 playerPos = owner->player->world.Translation();
    if (!homing)
    {
        // The first update within reach only switches to homing; the candy moves from the next one.
        if (Vector3::Distance(world.Translation(), playerPos) < kHomingRadius)
        {
            homing = true;
            if (!trail)
            {
                trail = new ItemTrail(world);
                owner->effectManager->itemTrails.push_back(trail);
            }
        }
    }
    else
    {
        // One unit toward the bat, then one unit sideways: the candy spirals in.
        const Vector3 toward = Normalize(playerPos - world.Translation());
        world = world * Matrix::CreateTranslation(toward);
        const Vector3 side = Normalize(Cross(toward, Vector3(0.0f, 1.0f, 0.0f)));
        world = world * Matrix::CreateTranslation(side);

        if (Vector3::Distance(world.Translation(), playerPos) < kPickDistance)
        {
            CandyManager::GetInstance()->collectedCount += 1;
            SoundManager::GetInstance()->Play(itemPickSound, 1.0f);
            if (trail)
                trail->isFinished = true;
            for (int i = 0; i < burstCount; ++i)
                owner->effectManager->itemCatchEffects.push_back(new ItemCatchEffect(world, burstCount, i));
            return false;
        }
    }

    life -= 1.0f;
    if (life < 0.0f)
    {
        if (trail)
            trail->isFinished = true;
        return false;
    }
    if (trail)
        trail->SetMatrix(world);
    return true;
}

void Candy::Draw()
{
    MzStandardShader& shader = MzShaderManager::GetInstance().StandardShader;
    shader.SetToDevice();
    shader.Transform = world;
    shader.DrawModel(model, 1.0f);
}
