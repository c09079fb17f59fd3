// MzDirect3D start-up and shut-down.
#include "System/Core/MzDirect3D.h"

#include "System/Assets/MzTexture.h"
#include "System/Core/MzSafeRelease.h"

namespace
{

// Init creates its device through this pointer; MzSetCreateDeviceFunction swaps it, and a null
// argument restores D3D11CreateDevice, so the pointer is never null.
PFN_D3D11_CREATE_DEVICE g_createDevice = &D3D11CreateDevice;


} // namespace

PFN_D3D11_CREATE_DEVICE MzSetCreateDeviceFunction(PFN_D3D11_CREATE_DEVICE fn)
{
    PFN_D3D11_CREATE_DEVICE previous = g_createDevice;
    g_createDevice = fn ? fn : &D3D11CreateDevice;
    return previous;
}

MzDirect3D& MzDirect3D::GetInstance()
{
    // Constructed on the first call; its destructor releases whatever Init left when the program
    // exits.
    static MzDirect3D instance;
    return instance;
}

MzDirect3D::~MzDirect3D()
{
    Release();
}

bool MzDirect3D::Init(HWND hWnd, int width, int height, bool debug, std::string& errorText)
{
    // Every failing step after this records its text and releases everything made so far; Release
    // copes with members that are still null.
    auto fail = [&](const char* text) {
        errorText = text;
        Release();
        return false;
    };

    // 1. Factory
    if (FAILED(CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&Factory))))
    {
        // Cleared so that the Release inside fail never touches what the failed call left in the
        // out-parameter.
        Factory = nullptr;
        return fail("ファクトリー作成失敗");
    }

    // 2. Device and immediate context
    const D3D_FEATURE_LEVEL levels[] = {
        D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0,
        D3D_FEATURE_LEVEL_9_3,  D3D_FEATURE_LEVEL_9_2,  D3D_FEATURE_LEVEL_9_1,
    };
    D3D_FEATURE_LEVEL obtained = {};
    // The levels are tried in the order listed, and the first one the hardware supports is used; a
    // debug request adds the debug-layer flag.
    if (FAILED(g_createDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, debug ? static_cast<UINT>(D3D11_CREATE_DEVICE_DEBUG) : 0u,
                              levels, static_cast<UINT>(sizeof(levels) / sizeof(levels[0])), D3D11_SDK_VERSION,
                              &Device, &obtained, &DeviceContext)))
    {
        Device = nullptr;
        DeviceContext = nullptr;
        return fail("Direct3D11デバイス作成失敗");
    }

    // 3. Swap chain. No window association is set, so the platform's Alt+Enter stays available.
    DXGI_SWAP_CHAIN_DESC scd = {};
    scd.BufferDesc.Width = static_cast<UINT>(width);
    scd.BufferDesc.Height = static_cast<UINT>(height);
    scd.BufferDesc.RefreshRate.Numerator = 0;
    scd.BufferDesc.RefreshRate.Denominator = 1;
    scd.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    scd.BufferDesc.ScanlineOrdering = DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED;
    scd.BufferDesc.Scaling = DXGI_MODE_SCALING_UNSPECIFIED;
    scd.SampleDesc.Count = 1;
    scd.SampleDesc.Quality = 0;
    scd.BufferUsage = DXGI_USAGE_SHADER_INPUT | DXGI_USAGE_RENDER_TARGET_OUTPUT;
    // Two buffers with the discard swap effect, created windowed; App switches to full screen
    // afterwards if the user asked for it.
    scd.BufferCount = 2;
    scd.OutputWindow = hWnd;
    scd.Windowed = TRUE;
    scd.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    // Lets a full-screen switch, such as the one App makes after Init, change the display mode.
    scd.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
    if (FAILED(Factory->CreateSwapChain(Device, &scd, &SwapChain)))
    {
        SwapChain = nullptr;
        return fail("スワップチェイン作成失敗");
    }

    // 4. Buffer 0 of the swap chain
    ID3D11Texture2D* backTex = nullptr;
    // A null texture returned with a success code is treated as a failure as well.
    if (FAILED(SwapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&backTex))) || !backTex)
        return fail("バックバッファ取得失敗");

    // 5. Back buffer object; its views keep the texture, so the local reference goes.
    BackBuffer = std::make_shared<MzTexture>();
    // The local reference is released whatever Create returned, so a failed Create leaks nothing
    // before fail runs.
    const bool backOk = BackBuffer->Create(backTex);
    backTex->Release();
    if (!backOk)
        return fail("バックバッファ作成失敗");

    // 6. Depth buffer, readable as R32_FLOAT
    D3D11_TEXTURE2D_DESC zd = {};
    zd.Width = static_cast<UINT>(width);
    zd.Height = static_cast<UINT>(height);
    zd.MipLevels = 1;
    zd.ArraySize = 1;
    // A typeless format lets the same texture carry both a depth view and a shader view.
    zd.Format = DXGI_FORMAT_R32_TYPELESS;
    zd.SampleDesc.Count = 1;
    zd.SampleDesc.Quality = 0;
    zd.Usage = D3D11_USAGE_DEFAULT;
    zd.BindFlags = D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE;
    zd.CPUAccessFlags = 0;
    zd.MiscFlags = 0;
    ZBuffer = std::make_shared<MzTexture>();
    if (!ZBuffer->Create(zd, nullptr))
        return fail("Zバッファ作成失敗");

    // 7. Output merger
    DeviceContext->OMSetRenderTargets(1, &BackBuffer->RTView, ZBuffer->DSView);

    // 8. Full-window viewport
    D3D11_VIEWPORT vp = {};
    vp.TopLeftX = 0.0f;
    vp.TopLeftY = 0.0f;
    vp.Width = static_cast<float>(width);
    vp.Height = static_cast<float>(height);
    vp.MinDepth = 0.0f;
    vp.MaxDepth = 1.0f;
    DeviceContext->RSSetViewports(1, &vp);

    // 9-12. Default states, bound once for the whole run. The context keeps them alive; a state
    // the device refuses is left at the platform default.
    if (ID3D11BlendState* blend = CreateBlendState(MzBlendMode::Alpha))
    {
        const float factor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // An all-ones sample mask lets every sample through.
        DeviceContext->OMSetBlendState(blend, factor, 0xFFFFFFFFu);
        blend->Release();
    }
    // Slot 0 repeats texture coordinates and slot 1 clamps them. Both use anisotropic filtering at
    // level 4 and are bound to the vertex, pixel, geometry and compute stages.
    ID3D11SamplerState* samplers[2] = {
        CreateSamplerState(MzSamplerFilter::Anisotropic, 4, MzSamplerAddress::Wrap, false),
        CreateSamplerState(MzSamplerFilter::Anisotropic, 4, MzSamplerAddress::Clamp, false),
    };
    for (UINT slot = 0; slot < 2; ++slot)
    {
        if (!samplers[slot])
            continue;
        DeviceContext->VSSetSamplers(slot, 1, &samplers[slot]);
        DeviceContext->PSSetSamplers(slot, 1, &samplers[slot]);
        DeviceContext->GSSetSamplers(slot, 1, &samplers[slot]);
        DeviceContext->CSSetSamplers(slot, 1, &samplers[slot]);
        samplers[slot]->Release();
    }
    // No culling, so both faces of every triangle are drawn; depth clipping is on and the scissor
    // test is off.
    if (ID3D11RasterizerState* rs = CreateRasterizerState(D3D11_CULL_NONE, D3D11_FILL_SOLID, true, false))
    {
        DeviceContext->RSSetState(rs);
        rs->Release();
    }
    // Depth test and depth writes are both on.
    if (ID3D11DepthStencilState* ds = CreateDepthStencilState(true, true))
    {
        DeviceContext->OMSetDepthStencilState(ds, 0);
        ds->Release();
    }

    // 13. White texture
    const uint8_t white[4] = {255, 255, 255, 255};
    D3D11_SUBRESOURCE_DATA whiteData = {};
    whiteData.pSysMem = white;
    // A pitch of 4 is one row holding a single R8G8B8A8 pixel.
    whiteData.SysMemPitch = 4;
    WhiteTex = std::make_shared<MzTexture>();
    WhiteTex->Create(1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, 1, &whiteData);

    // 14. Pool of dynamic vertex buffers: 80, 160, ... 40960 bytes
    for (int i = 0; i < kTempVertexBufferCount; ++i)
        TempVertexBuffers[i].Create(D3D11_BIND_VERTEX_BUFFER, kSmallestTempVertexBuffer << i, D3D11_USAGE_DYNAMIC, nullptr);

    // A failure of the white texture or of any pool buffer does not make Init fail.
    return true;
}

void MzDirect3D::Release()
{
    // Buffers and textures go before the device and context that made them.
    for (MzBuffer& b : TempVertexBuffers)
        b.Release();
    OverflowVertexBuffer.Release();

    // A texture object lives on while another holder still shares it.
    BackBuffer.reset();
    ZBuffer.reset();
    WhiteTex.reset();

    if (SwapChain)
    {
        // A swap chain must not be released in full-screen state: go back to windowed first.
        BOOL fullscreen = FALSE;
        // A failed query counts as windowed, and the chain is then released as it is.
        if (SUCCEEDED(SwapChain->GetFullscreenState(&fullscreen, nullptr)) && fullscreen)
            SwapChain->SetFullscreenState(FALSE, nullptr);
    }
    // The swap chain goes before the factory and device it was created from, and the context goes
    // before its device.
    MzSafeRelease(SwapChain);
    MzSafeRelease(Factory);
    MzSafeRelease(DeviceContext);
    MzSafeRelease(Device);
}
