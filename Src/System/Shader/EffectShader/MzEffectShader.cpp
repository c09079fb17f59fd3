// MzEffectShader: creation from the embedded programs, binding and release.
#include "System/Shader/EffectShader/MzEffectShader.h"

#include "System/Core/MzDirect3D.h"
#include "System/Core/MzSafeRelease.h"
#include "System/Shader/MzShaderObjects.h"

#include "MzEffectShader_PS.h"
#include "MzEffectShader_VS.h"

namespace
{
// MzEffectVertex: 36 bytes, one buffer at slot 0.
const D3D11_INPUT_ELEMENT_DESC kEffectLayout[] = {
    { "POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0 },
    { "TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0 },
    { "COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 20, D3D11_INPUT_PER_VERTEX_DATA, 0 },
};

// MzMeshVertex against the same program (its normal is not read).
const D3D11_INPUT_ELEMENT_DESC kModelLayout[] = {
    { "POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0 },
    { "TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0 },
    { "NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 20, D3D11_INPUT_PER_VERTEX_DATA, 0 },
    { "COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 32, D3D11_INPUT_PER_VERTEX_DATA, 0 },
};
} // namespace

MzEffectShader::~MzEffectShader()
{
    Release();
}

bool MzEffectShader::Init()
{
    ID3D11Device* dev = MzDirect3D::GetInstance().GetDev();
    if (!dev)
        return false;
    // A failed creation leaves its pointer null, so Release frees exactly what was made.
    const bool ok = MzShaderObjects::VertexShader(dev, g_MzEffectShader_VS, VS) &&
                    MzShaderObjects::InputLayout(dev, kEffectLayout, g_MzEffectShader_VS, InputLayout) &&
                    MzShaderObjects::InputLayout(dev, kModelLayout, g_MzEffectShader_VS, InputLayoutModel) &&
                    MzShaderObjects::PixelShader(dev, g_MzEffectShader_PS, PS);
    if (!ok)
    {
        Release();
        return false;
    }
    // The GPU copy starts with the construction values of the block.
    PerObjectCB.Create();
    return true;
}

void MzEffectShader::SetToDevice()
{
    ID3D11DeviceContext* ctx = MzDirect3D::GetInstance().GetDevContext();
    if (!ctx)
        return;
    MzShaderObjects::BindStages(ctx, VS, InputLayout, PS);
    MzShaderObjects::BindBlock(ctx, kPerObjectSlot, PerObjectCB.Buffer.Buffer);
}

void MzEffectShader::Release()
{
    MzSafeRelease(VS);
    MzSafeRelease(PS);
    MzSafeRelease(InputLayout);
    MzSafeRelease(InputLayoutModel);
    PerObjectCB.Release();
}
