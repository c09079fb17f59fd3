#pragma once
// What the quad and ribbon effects share: their zero-filled vertex buffers, the camera-facing
// rotation read from the camera block, and the one draw call through the effect shader.
#include "System/Core/MzBuffer.h"
#include "System/Math/MzMath.h"
#include "System/Shader/EffectShader/MzEffectShader.h"

#include <cstdint>

class MzTexture;

namespace EffectDraw
{
// Makes a dynamic vertex buffer of `bytes` filled with zeros: drawn before its first write it is a
// degenerate strip that covers no pixel. A failure leaves the buffer empty.
bool CreateZeroedVertexBuffer(MzBuffer& buffer, uint32_t bytes);

// The camera's rotation: the full inverse of the view matrix with its translation cleared. Read
// through the camera block's Work, which marks the block dirty for its next upload.
Matrix CameraFacing();

// Binds the effect shader with `world` as its object matrix, the buffer as a triangle strip of
// `vertexCount` vertices and the texture at slot 0, and draws. Nothing happens for a buffer that
// was never created.
void DrawStrip(const Matrix& world, const MzBuffer& buffer, const MzTexture* texture, uint32_t vertexCount);
}  // namespace EffectDraw
