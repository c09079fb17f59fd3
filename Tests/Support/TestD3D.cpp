// Direct3D for tests: a test window, MzDirect3D on it, and staging read-back.
#include "Support/TestD3D.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "System/Assets/ModelManager.h"
#include "System/Assets/MzTexture.h"
#include "System/Assets/TextureManager.h"
#include "System/Core/MzDirect3D.h"
#include "System/Core/MzWindow.h"
#include "System/Core/SceneManager.h"
#include "System/Shader/MzShaderManager.h"
#include "Support/TestExit.h"

namespace TestD3D
{

namespace
{
MzWindow g_window;
int g_windowCount = 0;

// At the end of the program, everything the tests and the program-wide objects made on the shared
// device is released through the objects' own Release (their destructors never run in a test
// program, which ends its process directly): scenes left in the switcher, deleted while the caches
// they point into still exist as in the game, the shaders, the cached textures and models, then the
// Direct3D object and the test window. The device itself must then be gone: a test that leaked a
// Direct3D object, or a release that leaves one behind, fails every run with exit code 3 instead of
// leaving Wine's rendering thread alive while the graphics libraries are torn down.
int ReleaseGraphics()
{
    ID3D11Device* device = MzDirect3D::GetInstance().GetDev();
    if (device)
        device->AddRef();

    SceneManager::GetInstance().switcher.Release();
    MzShaderManager::GetInstance().Release();
    TextureManager::GetInstance().Release();
    ModelManager::GetInstance().Release();
    MzDirect3D::GetInstance().Release();
    g_window.Release();

    if (!device)
        return 0;
    const ULONG left = device->Release();
    if (left == 0)
        return 0;
    std::fprintf(stderr, "TestD3D: the Direct3D device is still referenced after every object of the "
                         "program was released (%lu left): a test leaked a Direct3D object\n",
                 static_cast<unsigned long>(left));
    return 3;
}

bool IsBlockCompressed(DXGI_FORMAT f)
{
    return (f >= DXGI_FORMAT_BC1_TYPELESS && f <= DXGI_FORMAT_BC5_SNORM) ||
           (f >= DXGI_FORMAT_BC6H_TYPELESS && f <= DXGI_FORMAT_BC7_UNORM_SRGB);
}
} // namespace

bool Ensure()
{
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    if (d3d.GetDev() && d3d.BackBuffer)
        return true;
    TestExit::AtEnd(ReleaseGraphics);
    if (!g_window.WndHandle || !IsWindow(g_window.WndHandle))
    {
        // A class name is registered once per process: every new test window gets its own.
        g_window.WndHandle = nullptr;
        const std::string cls = "MzTestD3DWindow" + std::to_string(g_windowCount++);
        if (!g_window.Create(1280, 720, "MzTestD3D", cls))
            return false;
    }
    std::string error;
    return d3d.Init(g_window.WndHandle, 1280, 720, false, error);
}

HWND Window()
{
    return g_window.WndHandle;
}

UINT BitsPerPixel(DXGI_FORMAT format)
{
    const int f = static_cast<int>(format);
    if (f >= 1 && f <= 4) return 128;
    if (f >= 5 && f <= 8) return 96;
    if (f >= 9 && f <= 22) return 64;
    if (f >= 23 && f <= 47) return 32;
    if (f >= 48 && f <= 59) return 16;
    if (f >= 60 && f <= 65) return 8;
    if (f == 66) return 1;
    if (f == 67) return 32;
    if (f == 68 || f == 69) return 16;   // two pixels share four bytes
    if ((f >= 70 && f <= 72) || (f >= 79 && f <= 81)) return 4;   // BC1, BC4
    if ((f >= 73 && f <= 78) || (f >= 82 && f <= 84)) return 8;   // BC2, BC3, BC5
    if (f == 85 || f == 86) return 16;
    if (f >= 87 && f <= 93) return 32;
    if (f >= 94 && f <= 99) return 8;    // BC6H, BC7
    if (f == 115) return 16;             // B4G4R4A4
    return 0;
}

bool ReadBack(ID3D11Texture2D* texture, Image& out, UINT mip, UINT slice)
{
    out = Image();
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    ID3D11Device* dev = d3d.GetDev();
    ID3D11DeviceContext* ctx = d3d.GetDevContext();
    if (!texture || !dev || !ctx)
        return false;

    D3D11_TEXTURE2D_DESC src = {};
    texture->GetDesc(&src);
    if (mip >= src.MipLevels || slice >= src.ArraySize || src.SampleDesc.Count != 1)
        return false;
    const UINT bpp = BitsPerPixel(src.Format);
    if (bpp == 0)
        return false;

    const UINT w = (src.Width >> mip) ? (src.Width >> mip) : 1;
    const UINT h = (src.Height >> mip) ? (src.Height >> mip) : 1;

    D3D11_TEXTURE2D_DESC sd = {};
    sd.Width = w;
    sd.Height = h;
    sd.MipLevels = 1;
    sd.ArraySize = 1;
    sd.Format = src.Format;
    sd.SampleDesc.Count = 1;
    sd.Usage = D3D11_USAGE_STAGING;
    sd.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ID3D11Texture2D* staging = nullptr;
    if (FAILED(dev->CreateTexture2D(&sd, nullptr, &staging)) || !staging)
        return false;

    const UINT subresource = D3D11CalcSubresource(mip, slice, src.MipLevels);
    ctx->CopySubresourceRegion(staging, 0, 0, 0, 0, texture, subresource, nullptr);

    D3D11_MAPPED_SUBRESOURCE mapped = {};
    if (FAILED(ctx->Map(staging, 0, D3D11_MAP_READ, 0, &mapped)))
    {
        staging->Release();
        return false;
    }

    out.width = w;
    out.height = h;
    out.format = src.Format;
    if (IsBlockCompressed(src.Format))
    {
        out.rowBytes = ((w + 3) / 4) * bpp * 2;   // 16 texels per block
        out.rows = (h + 3) / 4;
    }
    else if (src.Format == DXGI_FORMAT_R8G8_B8G8_UNORM || src.Format == DXGI_FORMAT_G8R8_G8B8_UNORM)
    {
        out.rowBytes = ((w + 1) / 2) * 4;
        out.rows = h;
    }
    else
    {
        out.rowBytes = (w * bpp + 7) / 8;
        out.rows = h;
    }
    out.data.resize(static_cast<size_t>(out.rowBytes) * out.rows);
    const uint8_t* srcRow = static_cast<const uint8_t*>(mapped.pData);
    for (UINT y = 0; y < out.rows; ++y)
    {
        std::copy(srcRow, srcRow + out.rowBytes, out.data.begin() + static_cast<size_t>(y) * out.rowBytes);
        srcRow += mapped.RowPitch;
    }
    ctx->Unmap(staging, 0);
    staging->Release();
    return true;
}

bool ReadBack(ID3D11Buffer* buffer, std::vector<uint8_t>& out)
{
    out.clear();
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    ID3D11Device* dev = d3d.GetDev();
    ID3D11DeviceContext* ctx = d3d.GetDevContext();
    if (!buffer || !dev || !ctx)
        return false;
    D3D11_BUFFER_DESC bd = {};
    buffer->GetDesc(&bd);
    D3D11_BUFFER_DESC sd = {};
    sd.ByteWidth = bd.ByteWidth;
    sd.Usage = D3D11_USAGE_STAGING;
    sd.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ID3D11Buffer* staging = nullptr;
    if (FAILED(dev->CreateBuffer(&sd, nullptr, &staging)) || !staging)
        return false;
    ctx->CopyResource(staging, buffer);
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    if (FAILED(ctx->Map(staging, 0, D3D11_MAP_READ, 0, &mapped)))
    {
        staging->Release();
        return false;
    }
    const uint8_t* p = static_cast<const uint8_t*>(mapped.pData);
    out.assign(p, p + bd.ByteWidth);
    ctx->Unmap(staging, 0);
    staging->Release();
    return true;
}

ID3D11Texture2D* TextureOf(const MzTexture& texture)
{
    ID3D11View* view = texture.SRView ? static_cast<ID3D11View*>(texture.SRView)
                     : texture.RTView ? static_cast<ID3D11View*>(texture.RTView)
                                      : static_cast<ID3D11View*>(texture.DSView);
    if (!view)
        return nullptr;
    ID3D11Resource* res = nullptr;
    view->GetResource(&res);
    if (!res)
        return nullptr;
    ID3D11Texture2D* tex = nullptr;
    if (FAILED(res->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&tex))))
        tex = nullptr;
    res->Release();
    return tex;
}

bool ReadBack(const MzTexture& texture, Image& out, UINT mip, UINT slice)
{
    ID3D11Texture2D* tex = TextureOf(texture);
    if (!tex)
    {
        out = Image();
        return false;
    }
    const bool ok = ReadBack(tex, out, mip, slice);
    tex->Release();
    return ok;
}

} // namespace TestD3D
