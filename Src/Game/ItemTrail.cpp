// The candy's ribbon: 50 cross-pieces from its last world matrices, in world space.
#include "Game/ItemTrail.h"

#include "Game/EffectDraw.h"
#include "System/Assets/TextureManager.h"

namespace
{
// Two vertices per history entry: 2 x 50 = 100. kBytes is the size of one full upload.
constexpr uint32_t kVertices = 2 * ItemTrail::kHistory;
constexpr uint32_t kBytes = kVertices * sizeof(MzEffectVertex);
}  // namespace

ItemTrail::ItemTrail(const Matrix& m)
{
    texture = TextureManager::GetInstance().GetTexture("Data/Texture/GameScene/BodyAttackParticle.png");
    EffectDraw::CreateZeroedVertexBuffer(vertexBuffer, kBytes);
    // Filling the whole history with m collapses the first ribbon onto the candy's current pose
    // instead of stretching it from the origin.
    for (Matrix& h : history)
        h = m;
    isFinished = false;
}

ItemTrail::~ItemTrail()
{
    vertexBuffer.Release();
}

void ItemTrail::SetMatrix(const Matrix& m)
{
    // Only the newest entry is replaced. Update shifts the rest, so SetMatrix must come before
    // Update in a frame for the front of the ribbon to follow the candy.
    history[0] = m;
}

bool ItemTrail::Update()
{
    MzEffectVertex ribbon[kVertices];
    const Vector4 white(1.0f, 1.0f, 1.0f, 1.0f);
    for (int n = 0; n < kHistory; ++n)
    {
        // v runs from 0 at the newest cross-piece to 1 at the oldest (n = 49 gives 49/49).
        const float v = static_cast<float>(n) / static_cast<float>(kHistory - 1);
        ribbon[2 * n] = {Vector3::TransformCoord(Vector3(-1.0f, 0.0f, 0.0f), history[n]), Vector2(0.0f, v), white};
        ribbon[2 * n + 1] = {Vector3::TransformCoord(Vector3(1.0f, 0.0f, 0.0f), history[n]), Vector2(1.0f, v), white};
    }
    vertexBuffer.WriteData(ribbon, kBytes);

    for (int k = kHistory - 1; k >= 1; --k)
        history[k] = history[k - 1];

    // If entry 0 stops changing, the shift copies it down the array. The trail ends once finished
    // and its oldest point is within 1 of its newest.
    if (isFinished && Vector3::Distance(history[0].Translation(), history[kHistory - 1].Translation()) < 1.0f)
        return false;
    return true;
}

void ItemTrail::Draw()
{
    EffectDraw::DrawStrip(Matrix::Identity, vertexBuffer, texture, kVertices);
}
