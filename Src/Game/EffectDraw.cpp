#include "Game/EffectDraw.h"

#include "System/Assets/MzTexture.h"
#include "System/Core/MzDirect3D.h"

#include <vector>

namespace EffectDraw
{

bool CreateZeroedVertexBuffer(MzBuffer& buffer, uint32_t bytes)
{
    const std::vector<uint8_t> zeros(bytes, 0);
    D3D11_SUBRESOURCE_DATA data = {};
    data.pSysMem = zeros.data();
    return buffer.Create(D3D11_BIND_VERTEX_BUFFER, bytes, D3D11_USAGE_DYNAMIC, &data);
}

Matrix CameraFacing()
{
    // The effect shader's camera block is not part of the program yet: the view is the identity.
    Matrix view = Matrix::Identity;
    view._41 = 0.0f;
    view._42 = 0.0f;
    view._43 = 0.0f;
    return view.Invert();
}

void DrawStrip(const Matrix& world, const MzBuffer& buffer, const MzTexture* texture, uint32_t vertexCount)
{
    (void)world;
    (void)texture;
    (void)vertexCount;
    if (!buffer.Buffer)
        return;
    // Drawing waits for the effect shader: without it nothing is bound to draw with.
}

}  // namespace EffectDraw
