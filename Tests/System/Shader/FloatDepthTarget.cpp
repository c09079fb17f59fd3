// Target objects of the shader test rigs.
#include "FloatDepthTarget.h"

D3D11_TEXTURE2D_DESC FloatTextureDesc(UINT width, UINT height, UINT bindFlags)
{
    D3D11_TEXTURE2D_DESC td = {};
    td.Width = width;
    td.Height = height;
    td.MipLevels = 1;
    td.ArraySize = 1;
    td.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    td.SampleDesc.Count = 1;
    td.Usage = D3D11_USAGE_DEFAULT;
    td.BindFlags = bindFlags;
    return td;
}

// Makes the colour texture first and then reuses its descriptor for depth, so the two always share
// size, mip count and sample count, which binding them together as target and depth buffer
// requires. ComPtr's operator& releases whatever a member already held, so a second call replaces
// the objects. A failure returns at once and keeps the objects made before it.
bool FloatDepthTarget::Create(ID3D11Device* dev, UINT width, UINT height, D3D11_COMPARISON_FUNC depthFunc)
{
    D3D11_TEXTURE2D_DESC td = FloatTextureDesc(width, height, D3D11_BIND_RENDER_TARGET);
    if (FAILED(dev->CreateTexture2D(&td, nullptr, &color)) ||
        FAILED(dev->CreateRenderTargetView(color.Get(), nullptr, &rtv)))
        return false;
    td.Format = DXGI_FORMAT_D32_FLOAT;
    td.BindFlags = D3D11_BIND_DEPTH_STENCIL;
    if (FAILED(dev->CreateTexture2D(&td, nullptr, &depth)) ||
        FAILED(dev->CreateDepthStencilView(depth.Get(), nullptr, &dsv)))
        return false;

    // Stencil stays off because the rest of the descriptor is zero-filled.
    D3D11_DEPTH_STENCIL_DESC dd = {};
    dd.DepthEnable = TRUE;
    dd.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
    dd.DepthFunc = depthFunc;
    if (FAILED(dev->CreateDepthStencilState(&dd, &depthState)))
        return false;
    D3D11_RASTERIZER_DESC rd = {};
    rd.FillMode = D3D11_FILL_SOLID;
    // No culling, so a quad draws whichever way its faces are wound.
    rd.CullMode = D3D11_CULL_NONE;
    rd.DepthClipEnable = TRUE;
    return SUCCEEDED(dev->CreateRasterizerState(&rd, &raster));
}
