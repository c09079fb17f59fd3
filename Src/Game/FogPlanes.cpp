// The fog panels: one static quad drawn twenty times through the effect shader.
#include "Game/FogPlanes.h"

#include "System/Assets/MzTexture.h"
#include "System/Core/MzDirect3D.h"
#include "System/Shader/MzShaderManager.h"

FogPlanes::FogPlanes()
{
    // Every vertex shares black at alpha 0.2 and a zero texture coordinate, so the quad samples
    // one texel of whatever texture is bound.
    const Vector4 shade(0.0f, 0.0f, 0.0f, 0.2f);
    // In strip order (top left, top right, bottom left, bottom right) the corners make a 100 by
    // 100 quad centred on its origin in the xy plane.
    vertices[0] = MzEffectVertex{Vector3(-50.0f, 50.0f, 0.0f), Vector2(0.0f, 0.0f), shade};
    vertices[1] = MzEffectVertex{Vector3(50.0f, 50.0f, 0.0f), Vector2(0.0f, 0.0f), shade};
    vertices[2] = MzEffectVertex{Vector3(-50.0f, -50.0f, 0.0f), Vector2(0.0f, 0.0f), shade};
    vertices[3] = MzEffectVertex{Vector3(50.0f, -50.0f, 0.0f), Vector2(0.0f, 0.0f), shade};

    D3D11_SUBRESOURCE_DATA init = {};
    init.pSysMem = vertices;
    // The buffer is filled once here and never rewritten, so later edits to vertices do not reach
    // the GPU.
    vertexBuffer.Create(D3D11_BIND_VERTEX_BUFFER, sizeof(vertices), D3D11_USAGE_DEFAULT, &init);

    // Panels stand 3 apart along z from -470 to -413 (i = 19), all raised 50 so each quad's bottom
    // edge sits at y = 0.
    planeCount = kPlaneCount;
    for (int i = 0; i < kPlaneCount; ++i)
        planeWorlds[i] = Matrix::CreateTranslation(0.0f, 50.0f, -470.0f + 3.0f * static_cast<float>(i));
}

FogPlanes::~FogPlanes()
{
    Release();
}

void FogPlanes::Draw()
{
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    ID3D11DeviceContext* ctx = d3d.DeviceContext;
    // Without a device context or a vertex buffer nothing is drawn.
    if (!ctx || !vertexBuffer.Buffer)
        return;
    const UINT stride = sizeof(MzEffectVertex);
    const UINT offset = 0;
    ctx->IASetVertexBuffers(0, 1, &vertexBuffer.Buffer, &stride, &offset);
    ctx->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    // A missing white texture binds null to slot 0.
    ID3D11ShaderResourceView* white = d3d.WhiteTex ? d3d.WhiteTex->SRView : nullptr;
    ctx->PSSetShaderResources(0, 1, &white);

    MzEffectShader& shader = MzShaderManager::GetInstance().EffectShader;
    for (int i = 0; i < planeCount; ++i)
    {
        shader.SetToDevice();
        // Only the world matrix changes between panels; the same four vertices are drawn each time
        // as a two-triangle strip.
        shader.PerObjectCB.Work().g_mW = planeWorlds[i];
        shader.PerObjectCB.Write();
        ctx->Draw(4, 0);
    }
}

void FogPlanes::Release()
{
    vertexBuffer.Release();
}
