// MzDirect3D state factories and transient vertex drawing through the buffer pool.
#include "System/Core/MzDirect3D.h"

#include <cfloat>

// Fills only render target 0, because independent blending is off. An unknown mode returns false
// and leaves desc with the shared settings but no source or destination colour factors.
bool MzDirect3D::MakeBlendDesc(MzBlendMode mode, D3D11_BLEND_DESC& desc)
{
    desc = {};
    desc.AlphaToCoverageEnable = FALSE;
    desc.IndependentBlendEnable = FALSE;
    D3D11_RENDER_TARGET_BLEND_DESC& rt = desc.RenderTarget[0];
    rt.BlendEnable = TRUE;
    rt.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
    rt.BlendOp = D3D11_BLEND_OP_ADD;
    // The source alpha factor is ONE in every mode. The cases differ only in the colour factors
    // and the destination alpha factor.
    rt.SrcBlendAlpha = D3D11_BLEND_ONE;
    rt.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    switch (mode)
    {
    case MzBlendMode::Opaque:   // blending stays on with factors that reproduce the source
        rt.SrcBlend = D3D11_BLEND_ONE;
        rt.DestBlend = D3D11_BLEND_ZERO;
        rt.DestBlendAlpha = D3D11_BLEND_ZERO;
        return true;
    // Standard over-blending: with source alpha 0.25 the result is 0.25 × source + 0.75 ×
    // destination, and alpha is blended the same way.
    case MzBlendMode::Alpha:
        rt.SrcBlend = D3D11_BLEND_SRC_ALPHA;
        rt.DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
        rt.DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;
        return true;
    case MzBlendMode::Add:      // colour added by source alpha; alpha blended as in Alpha
        rt.SrcBlend = D3D11_BLEND_SRC_ALPHA;
        rt.DestBlend = D3D11_BLEND_ONE;
        rt.DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;
        return true;
    default:
        return false;
    }
}

// LESS_EQUAL lets a surface drawn again at exactly the stored depth pass the test. When
// depthEnable is false, D3D11 performs neither the test nor depth writes, whatever the write flag
// says.
D3D11_DEPTH_STENCIL_DESC MzDirect3D::MakeDepthStencilDesc(bool depthEnable, bool depthWriteEnable)
{
    D3D11_DEPTH_STENCIL_DESC desc = {};   // stencil off, masks and face operations 0
    desc.DepthEnable = depthEnable ? TRUE : FALSE;
    desc.DepthWriteMask = depthWriteEnable ? D3D11_DEPTH_WRITE_MASK_ALL : D3D11_DEPTH_WRITE_MASK_ZERO;
    desc.DepthFunc = D3D11_COMPARISON_LESS_EQUAL;
    return desc;
}

// Only the four parameters vary. Depth bias, multisampling and line antialiasing are always off.
D3D11_RASTERIZER_DESC MzDirect3D::MakeRasterizerDesc(D3D11_CULL_MODE cull, D3D11_FILL_MODE fill, bool depthClipEnable, bool scissorEnable)
{
    D3D11_RASTERIZER_DESC desc = {};
    desc.FillMode = fill;
    desc.CullMode = cull;
    desc.FrontCounterClockwise = FALSE;   // clockwise front faces
    desc.DepthBias = 0;
    desc.DepthBiasClamp = 0.0f;
    desc.SlopeScaledDepthBias = 0.0f;
    desc.DepthClipEnable = depthClipEnable ? TRUE : FALSE;
    desc.ScissorEnable = scissorEnable ? TRUE : FALSE;
    desc.MultisampleEnable = FALSE;
    desc.AntialiasedLineEnable = FALSE;
    return desc;
}

// Returns false only for an unknown address mode; an unknown filter falls back to point. For
// example, Anisotropic with 8, Clamp and comparison true gives the comparison linear filter and
// keeps MaxAnisotropy at 8.
bool MzDirect3D::MakeSamplerDesc(MzSamplerFilter filter, int maxAnisotropy, MzSamplerAddress address, bool comparison, D3D11_SAMPLER_DESC& desc)
{
    desc = {};
    desc.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;   // also for unknown filter values
    switch (filter)
    {
    case MzSamplerFilter::Linear:
        desc.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
        break;
    case MzSamplerFilter::Anisotropic:
        desc.Filter = D3D11_FILTER_ANISOTROPIC;
        // Read only for Anisotropic; with the other filters MaxAnisotropy stays 0.
        desc.MaxAnisotropy = static_cast<UINT>(maxAnisotropy);
        break;
    default:
        break;
    }
    switch (address)
    {
    case MzSamplerAddress::Wrap:
        desc.AddressU = desc.AddressV = desc.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
        break;
    case MzSamplerAddress::Clamp:
        desc.AddressU = desc.AddressV = desc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
        break;
    default:
        break;   // address modes stay 0, which is no valid mode
    }
    // Comparison replaces whatever filter the first switch chose, anisotropic included.
    if (comparison)
    {
        desc.Filter = D3D11_FILTER_COMPARISON_MIN_MAG_MIP_LINEAR;
        desc.ComparisonFunc = D3D11_COMPARISON_LESS_EQUAL;
    }
    else
    {
        desc.ComparisonFunc = D3D11_COMPARISON_ALWAYS;
    }
    desc.MipLODBias = 0.0f;
    desc.MinLOD = 0.0f;
    // A MaxLOD of FLT_MAX leaves every mip level of the bound texture reachable.
    desc.MaxLOD = FLT_MAX;
    // AddressU is nonzero exactly when the address mode was Wrap or Clamp.
    return desc.AddressU != 0;
}

// Each Create* factory hands back a new COM reference that the caller must release, for example
// with MzSafeRelease. The result is nullptr when there is no device, the arguments are rejected,
// or the device fails.
ID3D11BlendState* MzDirect3D::CreateBlendState(MzBlendMode mode)
{
    D3D11_BLEND_DESC desc;
    if (!Device || !MakeBlendDesc(mode, desc))
        return nullptr;
    ID3D11BlendState* state = nullptr;
    if (FAILED(Device->CreateBlendState(&desc, &state)))
        return nullptr;
    return state;
}

ID3D11DepthStencilState* MzDirect3D::CreateDepthStencilState(bool depthEnable, bool depthWriteEnable)
{
    if (!Device)
        return nullptr;
    const D3D11_DEPTH_STENCIL_DESC desc = MakeDepthStencilDesc(depthEnable, depthWriteEnable);
    ID3D11DepthStencilState* state = nullptr;
    if (FAILED(Device->CreateDepthStencilState(&desc, &state)))
        return nullptr;
    return state;
}

ID3D11RasterizerState* MzDirect3D::CreateRasterizerState(D3D11_CULL_MODE cull, D3D11_FILL_MODE fill, bool depthClipEnable, bool scissorEnable)
{
    if (!Device)
        return nullptr;
    const D3D11_RASTERIZER_DESC desc = MakeRasterizerDesc(cull, fill, depthClipEnable, scissorEnable);
    ID3D11RasterizerState* state = nullptr;
    if (FAILED(Device->CreateRasterizerState(&desc, &state)))
        return nullptr;
    return state;
}

ID3D11SamplerState* MzDirect3D::CreateSamplerState(MzSamplerFilter filter, int maxAnisotropy, MzSamplerAddress address, bool comparison)
{
    // An unknown address leaves the modes 0; every device refuses that, so it is not asked.
    D3D11_SAMPLER_DESC desc;
    if (!Device || !MakeSamplerDesc(filter, maxAnisotropy, address, comparison, desc))
        return nullptr;
    ID3D11SamplerState* state = nullptr;
    if (FAILED(Device->CreateSamplerState(&desc, &state)))
        return nullptr;
    return state;
}

// The pool is searched in order and the first buffer strictly larger than byteCount wins. With
// pool sizes 1024 and 4096, a 1024-byte request therefore gets the 4096-byte buffer.
MzBuffer* MzDirect3D::PickVertexBuffer(uint32_t byteCount)
{
    for (MzBuffer& b : TempVertexBuffers)
    {
        if (b.BufSize > byteCount)
            return &b;
    }
    // Too large for the pool: the overflow buffer only grows.
    if (OverflowVertexBuffer.BufSize < byteCount)
    {
        // The overflow buffer is recreated at exactly byteCount, so a later request of the same
        // size fits without another Create.
        if (!OverflowVertexBuffer.Create(D3D11_BIND_VERTEX_BUFFER, byteCount, D3D11_USAGE_DYNAMIC, nullptr))
            return nullptr;
    }
    return &OverflowVertexBuffer;
}

// Uploads the vertices into a transient dynamic buffer and draws them from slot 0 at offset 0. For
// example, 100 vertices of stride 32 need 3200 bytes.
void MzDirect3D::DrawVertices(D3D11_PRIMITIVE_TOPOLOGY topology, uint32_t vertexCount, const void* vertices, uint32_t stride)
{
    if (!DeviceContext)
        return;
    // The topology is set before any size check, so it stays on the context even when the draw is
    // then skipped.
    DeviceContext->IASetPrimitiveTopology(topology);

    // A product beyond 32 bits has no buffer to fit in.
    const uint64_t wideCount = static_cast<uint64_t>(vertexCount) * stride;
    if (wideCount > UINT32_MAX)
        return;
    const uint32_t byteCount = static_cast<uint32_t>(wideCount);

    MzBuffer* buffer = PickVertexBuffer(byteCount);
    // Without a buffer large enough nothing is drawn: a smaller one would be overrun.
    if (!buffer || !buffer->Buffer)
        return;

    // The data must be written before binding and drawing. A pool buffer is shared by later calls,
    // so its contents last only until the next DrawVertices picks the same buffer.
    buffer->WriteData(vertices, byteCount);
    const UINT offset = 0;
    DeviceContext->IASetVertexBuffers(0, 1, &buffer->Buffer, &stride, &offset);
    // With vertexCount 0 the draw call still runs but produces no primitives.
    DeviceContext->Draw(vertexCount, 0);
}
