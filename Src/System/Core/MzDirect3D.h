// MzDirect3D: the program's one Direct3D 11 object. Owns the device, the immediate context,
// the DXGI factory and swap chain, the back and depth buffers, a 1x1 white texture, and the
// pool of dynamic vertex buffers behind DrawVertices. Also offers the state factories.
#pragma once

#include <d3d11.h>
#include <dxgi.h>
#include <cstdint>
#include <memory>
#include <string>

#include "System/Core/MzBuffer.h"
#include "System/Core/MzRenderStates.h"

class MzTexture;

class MzDirect3D
{
public:
    static constexpr int kTempVertexBufferCount = 10;
    static constexpr uint32_t kSmallestTempVertexBuffer = 80;   // entry i holds 80 * 2^i bytes

    ID3D11Device* Device = nullptr;               // owned reference
    ID3D11DeviceContext* DeviceContext = nullptr; // owned reference
    IDXGIFactory1* Factory = nullptr;             // owned reference
    IDXGISwapChain* SwapChain = nullptr;          // owned reference
    std::shared_ptr<MzTexture> BackBuffer;        // buffer 0 of the swap chain
    std::shared_ptr<MzTexture> ZBuffer;           // depth buffer with DSV and SRV
    MzBuffer TempVertexBuffers[kTempVertexBufferCount];
    MzBuffer OverflowVertexBuffer;                // grows on demand for data too large for the pool
    std::shared_ptr<MzTexture> WhiteTex;          // 1x1 opaque white

    static MzDirect3D& GetInstance();

    // Brings the device, swap chain, buffers and default states up on the window. On failure
    // errorText receives the failed step's text (UTF-8), everything made is released and the
    // result is false.
    bool Init(HWND hWnd, int width, int height, bool debug, std::string& errorText);

    // Releases everything in a fixed order; safe on a partly built or empty object.
    void Release();

    ID3D11Device* GetDev() const { return Device; }
    ID3D11DeviceContext* GetDevContext() const { return DeviceContext; }

    // State factories: each returns a new object owned by the caller, or null when the device
    // refuses the description.
    ID3D11BlendState* CreateBlendState(MzBlendMode mode);
    ID3D11DepthStencilState* CreateDepthStencilState(bool depthEnable, bool depthWriteEnable);
    ID3D11RasterizerState* CreateRasterizerState(D3D11_CULL_MODE cull, D3D11_FILL_MODE fill, bool depthClipEnable, bool scissorEnable);
    ID3D11SamplerState* CreateSamplerState(MzSamplerFilter filter, int maxAnisotropy, MzSamplerAddress address, bool comparison);

    // The descriptions behind the state factories (the device may store them normalised).
    // False for a mode or address value that has no description.
    static bool MakeBlendDesc(MzBlendMode mode, D3D11_BLEND_DESC& desc);
    static D3D11_DEPTH_STENCIL_DESC MakeDepthStencilDesc(bool depthEnable, bool depthWriteEnable);
    static D3D11_RASTERIZER_DESC MakeRasterizerDesc(D3D11_CULL_MODE cull, D3D11_FILL_MODE fill, bool depthClipEnable, bool scissorEnable);
    static bool MakeSamplerDesc(MzSamplerFilter filter, int maxAnisotropy, MzSamplerAddress address, bool comparison, D3D11_SAMPLER_DESC& desc);

    // Draws vertices held in CPU memory through the pool of dynamic vertex buffers. The picked
    // buffer stays bound at slot 0 and the topology stays set.
    void DrawVertices(D3D11_PRIMITIVE_TOPOLOGY topology, uint32_t vertexCount, const void* vertices, uint32_t stride);

    // The buffer DrawVertices writes for byteCount bytes: the first pool buffer strictly larger
    // than the count, else the overflow buffer (grown when it is smaller than the count). Null
    // when the overflow buffer cannot be made at the size needed.
    MzBuffer* PickVertexBuffer(uint32_t byteCount);

    ~MzDirect3D();
    MzDirect3D(const MzDirect3D&) = delete;
    MzDirect3D& operator=(const MzDirect3D&) = delete;

private:
    MzDirect3D() = default;
};

// Device creation seam: Init creates its device through this function (D3D11CreateDevice
// unless replaced). Passing null restores D3D11CreateDevice; returns the previous function.
PFN_D3D11_CREATE_DEVICE MzSetCreateDeviceFunction(PFN_D3D11_CREATE_DEVICE fn);
