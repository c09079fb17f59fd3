// The common part of the camera-facing quads: buffer, quad upload and draw.
#include "Game/BillboardEffect.h"

#include "Game/EffectDraw.h"
#include "System/Assets/TextureManager.h"

namespace
{
// Byte size of one quad of four effect vertices. The buffer is created at this size and each
// upload writes this size.
constexpr uint32_t kQuadBytes = 4 * sizeof(MzEffectVertex);
}

BillboardEffect::BillboardEffect(const char* texturePath)
{
    texture = TextureManager::GetInstance().GetTexture(texturePath);
    EffectDraw::CreateZeroedVertexBuffer(vertexBuffer, kQuadBytes);
}

BillboardEffect::~BillboardEffect()
{
    vertexBuffer.Release();
}

void BillboardEffect::Draw()
{
    // Four vertices: the two-triangle strip that WriteQuad uploads.
    EffectDraw::DrawStrip(world, vertexBuffer, texture, 4);
}

void BillboardEffect::WriteQuad(float s, float a)
{
    const Vector4 color(1.0f, 1.0f, 1.0f, a);
    // Strip order top-left, top-right, bottom-left, bottom-right gives two triangles with uv (0,0)
    // at the top-left. With s = 0.5 the quad spans -0.5..0.5 on local x and y around the origin.
    const MzEffectVertex quad[4] = {
        {Vector3(-s, s, 0.0f), Vector2(0.0f, 0.0f), color},
        {Vector3(s, s, 0.0f), Vector2(1.0f, 0.0f), color},
        {Vector3(-s, -s, 0.0f), Vector2(0.0f, 1.0f), color},
        {Vector3(s, -s, 0.0f), Vector2(1.0f, 1.0f), color},
    };
    vertexBuffer.WriteData(quad, kQuadBytes);
}

Matrix BillboardEffect::CameraFacing()
{
    return EffectDraw::CameraFacing();
}
