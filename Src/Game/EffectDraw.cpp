/*
 * Effects get their vertex storage, facing and draw call here. The camera rotation comes from the
 * shader manager's camera block and the draw goes through its effect shader.
 */
#include "Game/EffectDraw.h"

#include "System/Assets/MzTexture.h"
#include "System/Core/MzDirect3D.h"
#include "System/Shader/MzShaderManager.h"

#include <vector>

namespace EffectDraw
{

bool CreateZeroedVertexBuffer(MzBuffer& buffer, uint32_t bytes)
{
    // The zero bytes serve as the creation data. They live until Create returns, and D3D11 copies
    // initial data at creation.
    const std::vector<uint8_t> zeros(bytes, 0);
    D3D11_SUBRESOURCE_DATA data = {};
    data.pSysMem = zeros.data();
    return buffer.Create(D3D11_BIND_VERTEX_BUFFER, bytes, D3D11_USAGE_DYNAMIC, &data);
}

Matrix CameraFacing()
{
    Matrix view = MzShaderManager::GetInstance().CameraCB.Work().g_mV;
    // Clearing the fourth row drops the camera position. For a rigid view the inverse is then a
    // pure rotation that turns a quad's local xy plane toward the viewer.
    view._41 = 0.0f;
    view._42 = 0.0f;
    view._43 = 0.0f;
    return view.Invert();
}

void DrawStrip(const Matrix& world, const MzBuffer& buffer, const MzTexture* texture, uint32_t vertexCount)
{
    // A buffer the device refused would bind nothing and draw stale vertices of an earlier effect.
    if (!buffer.Buffer)
        return;
    ID3D11DeviceContext* context = MzDirect3D::GetInstance().GetDevContext();
    if (!context)
        return;

    MzEffectShader& shader = MzShaderManager::GetInstance().EffectShader;
    shader.SetToDevice();
    // The world is stored in the block's working copy, and Write uploads it before the draw reads
    // it.
    shader.PerObjectCB.Work().g_mW = world;
    shader.PerObjectCB.Write();

    ID3D11Buffer* vertexBuffer = buffer.Buffer;
    const UINT stride = sizeof(MzEffectVertex);
    const UINT offset = 0;
    context->IASetVertexBuffers(0, 1, &vertexBuffer, &stride, &offset);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    // A null texture unbinds slot 0 rather than leaving the previous effect's texture bound.
    ID3D11ShaderResourceView* view = texture ? texture->SRView : nullptr;
    context->PSSetShaderResources(0, 1, &view);
    context->Draw(vertexCount, 0);
}

}  // namespace EffectDraw
