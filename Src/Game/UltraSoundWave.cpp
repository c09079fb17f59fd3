// The ultrasound wave: flight, growth, ground-following height, fade-out and its draw.
#include "Game/UltraSoundWave.h"

#include "Game/CollisionGround.h"
#include "Game/EffectDraw.h"
#include "Game/GameScene.h"
#include "Game/Player.h"
#include "System/Assets/CollisionManager.h"
#include "System/Assets/TextureManager.h"

namespace
{
constexpr uint32_t kQuadBytes = 4 * sizeof(MzEffectVertex);
}

UltraSoundWave::UltraSoundWave(GameScene* owner_) : owner(owner_)
{
    texture = TextureManager::GetInstance().GetTexture("Data/Texture/GameScene/Attack.png");
    EffectDraw::CreateZeroedVertexBuffer(vertexBuffer, kQuadBytes);
    const Matrix playerWorld = (owner && owner->player) ? owner->player->world : Matrix::Identity;
    world = Matrix::CreateTranslation(0.0f, 0.0f, 1.0f) * playerWorld;
    life = 10;
    alpha = 1.0f;
    hitRadius = 1.0f;
    hover = 20.0f;
}

UltraSoundWave::~UltraSoundWave()
{
    Release();
}

bool UltraSoundWave::Update()
{
    // 1. The quad with the opacity from before this frame's fade step.
    const Vector4 color(1.0f, 1.0f, 1.0f, alpha);
    const MzEffectVertex quad[4] = {
        {Vector3(-1.0f, 1.0f, 0.0f), Vector2(0.0f, 0.0f), color},
        {Vector3(1.0f, 1.0f, 0.0f), Vector2(1.0f, 0.0f), color},
        {Vector3(-1.0f, -1.0f, 0.0f), Vector2(0.0f, 1.0f), color},
        {Vector3(1.0f, -1.0f, 0.0f), Vector2(1.0f, 1.0f), color},
    };
    vertexBuffer.WriteData(quad, kQuadBytes);

    // 2. Ahead and larger: the step grows with the scale, as the scaling follows the translation.
    world = Matrix::CreateTranslation(0.0f, 0.0f, 0.8f) * Matrix::CreateScale(1.1f, 1.1f, 1.1f) * world;

    // 3. Keep 19 above the ground below; beyond the ground sink by 1 a frame.
    float d = 0.0f;
    CollisionGround* ground = owner ? owner->collisionGround : nullptr;
    if (ground && ground->model &&
        CollisionManager::GetInstance().RayToMesh(*ground->model, ground->world, world.Translation(),
                                                   Vector3(0.0f, -1.0f, 0.0f), d))
        world._42 = world._42 + hover - d - 1.0f;
    else
        world._42 = world._42 - 1.0f;

    // 4. Full opacity for the first frames, then fade out.
    --life;
    if (life >= 1)
        return true;
    alpha -= 0.1f;
    if (alpha < 0.0f)
    {
        alpha = 0.0f;
        return false;
    }
    return true;
}

void UltraSoundWave::Draw()
{
    EffectDraw::DrawStrip(world, vertexBuffer, texture, 4);
}

void UltraSoundWave::Release()
{
    vertexBuffer.Release();
}
