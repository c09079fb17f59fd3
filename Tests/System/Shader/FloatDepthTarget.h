// The target objects both shader test rigs draw into: an RGBA32F colour texture and a D32 depth buffer
// with their views, a depth state with writes on and a solid, non-culling rasterizer state.
#pragma once

#include <d3d11.h>
#include <wrl/client.h>

// A single-level RGBA32F 2D texture of the given size, bound as bindFlags.
D3D11_TEXTURE2D_DESC FloatTextureDesc(UINT width, UINT height, UINT bindFlags);

struct FloatDepthTarget
{
    Microsoft::WRL::ComPtr<ID3D11Texture2D> color;
    Microsoft::WRL::ComPtr<ID3D11RenderTargetView> rtv;
    Microsoft::WRL::ComPtr<ID3D11Texture2D> depth;
    Microsoft::WRL::ComPtr<ID3D11DepthStencilView> dsv;
    Microsoft::WRL::ComPtr<ID3D11DepthStencilState> depthState;
    Microsoft::WRL::ComPtr<ID3D11RasterizerState> raster;

    // Makes the objects above in that order, the depth state testing with depthFunc; false at the first
    // creation that fails.
    bool Create(ID3D11Device* dev, UINT width, UINT height, D3D11_COMPARISON_FUNC depthFunc);
};
