// Loading an MzTexture from an image file: the readers are tried in a fixed order (WIC, DDS,
// TGA, Radiance HDR), a mip chain is built on request, and the decoded set becomes one texture.
// Failures are silent: the object stays empty.
#include "System/Assets/MzTexture.h"
#include "System/Assets/MzTexture_Load.h"

#include "System/Core/MzDirect3D.h"
#include "System/Core/MzWindow.h"
#include "System/Image/DdsReader.h"
#include "System/Image/HdrReader.h"
#include "System/Image/MipChain.h"
#include "System/Image/TextureFromImages.h"
#include "System/Image/TgaReader.h"
#include "System/Image/WicReader.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

// The biggest 2D texture a feature-level 11 device can make. Anything larger could never become a
// texture, so the loader refuses it as soon as a reader has read the size, before any pixels are
// allocated or decoded: a small file claiming a giant image costs nothing.
constexpr size_t kMaxTextureSide = D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION;
constexpr size_t kMaxTextureItems = D3D11_REQ_TEXTURE2D_ARRAY_AXIS_DIMENSION;

bool FitsTexture2D(const ImageInfo& info)
{
    return info.Width <= kMaxTextureSide && info.Height <= kMaxTextureSide && info.ArraySize <= kMaxTextureItems &&
           info.Depth <= kMaxTextureItems;
}

// DDS files go to the DDS reader, which keeps their mip chains, arrays, cube faces and compressed
// formats; the platform's DDS decoder would hand the levels over as frames of one 2D image.
bool StartsWithDdsMagic(const wchar_t* file)
{
    HANDLE handle = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    char magic[4] = {};
    DWORD read = 0;
    const BOOL ok = ReadFile(handle, magic, sizeof(magic), &read, nullptr);
    CloseHandle(handle);
    return ok && read == sizeof(magic) && std::memcmp(magic, "DDS ", 4) == 0;
}

// The first `size` bytes of the file (fewer when it is shorter).
std::string ReadHead(const wchar_t* file, DWORD size)
{
    HANDLE handle = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::string();
    std::string head(size, '\0');
    DWORD read = 0;
    if (!ReadFile(handle, head.data(), size, &read, nullptr)) read = 0;
    CloseHandle(handle);
    head.resize(read);
    return head;
}

// The TGA and Radiance readers take no size gate, so the loader looks at the sizes their headers
// state itself and refuses a claim no texture could hold before they allocate for it. Anything it
// cannot read plainly is left to the readers.
bool ClaimsTooLargeForTexture(const wchar_t* file)
{
    const std::string head = ReadHead(file, 4096);
    if (head.size() >= 18) {
        const auto byte = [&head](size_t i) { return static_cast<uint8_t>(head[i]); };
        const uint8_t type = byte(2);
        const bool tgaType = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
        const size_t width = byte(12) | (byte(13) << 8);
        const size_t height = byte(14) | (byte(15) << 8);
        if (tgaType && byte(1) <= 1 && (width > kMaxTextureSide || height > kMaxTextureSide)) return true;
    }
    if (head.rfind("#?", 0) == 0) {
        const size_t blank = head.find("\n\n");
        if (blank != std::string::npos) {
            char axis1[3] = {}, axis2[3] = {};
            unsigned long long n1 = 0, n2 = 0;
            if (std::sscanf(head.c_str() + blank + 2, "%2s %llu %2s %llu", axis1, &n1, axis2, &n2) == 4 &&
                (n1 > kMaxTextureSide || n2 > kMaxTextureSide))
                return true;
        }
    }
    return false;
}

HRESULT ReadAnyImage(const wchar_t* file, ImageInfo& info, ImageSet& image)
{
    // Once a reader has understood the file and found it too large, no other reader gets a turn.
    bool tooLarge = false;
    const ImageSizeGate gate = [&tooLarge](const ImageInfo& described) {
        if (FitsTexture2D(described)) return true;
        tooLarge = true;
        return false;
    };

    HRESULT hr = E_FAIL;
    if (!StartsWithDdsMagic(file)) {
        hr = LoadImageFromWicFile(file, WicLoadFlags::EveryFrame, &info, image, WicMetadataCallback(), gate);
        if (SUCCEEDED(hr) || tooLarge) return hr;
    }
    hr = LoadImageFromDdsFile(file, DdsLoadFlags::None, &info, image, gate);
    if (SUCCEEDED(hr) || tooLarge) return hr;
    if (ClaimsTooLargeForTexture(file)) return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
    hr = LoadImageFromTgaFile(file, &info, image);
    if (SUCCEEDED(hr)) return hr;
    return LoadImageFromHdrFile(file, &info, image);
}

} // namespace

ID3D11Texture2D* MzCreateTexture2DFromImageSet(ImageSet& image, ImageInfo info, UINT bindFlags, bool generateMipChain,
                                               D3D11_USAGE usage, UINT cpuAccessFlags, UINT miscFlags)
{
    // The texture object holds 2D textures only; a file describing a 1D or 3D texture (possible
    // with DDS) is refused here rather than created and handed on as the wrong kind.
    if (info.Dimension != ImageDimension2D) return nullptr;

    if (generateMipChain && info.MipLevels == 1) {
        ImageSet chain;
        if (SUCCEEDED(GenerateMipChain(image.GetSurfaces(), image.GetSurfaceCount(), info, MipFlags::None, 0, chain))) {
            image = std::move(chain); // releases the single level first
            info = image.GetInfo();
        }
    }

    ID3D11Resource* resource = nullptr;
    HRESULT hr = CreateTextureFromImages(MzDirect3D::GetInstance().GetDev(), image.GetSurfaces(),
                                         image.GetSurfaceCount(), info, usage, bindFlags, cpuAccessFlags, miscFlags,
                                         false, &resource);
    if (FAILED(hr) || resource == nullptr) return nullptr;

    ID3D11Texture2D* texture = nullptr;
    hr = resource->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&texture));
    resource->Release();
    if (FAILED(hr)) return nullptr;
    return texture;
}

ID3D11Texture2D* MzLoadTexture2D(const std::string& fileName, UINT bindFlags, bool generateMipChain,
                                 D3D11_USAGE usage, UINT cpuAccessFlags, UINT miscFlags)
{
    const std::wstring wideName = ConvertToWide(fileName, 932);

    ImageSet image;
    ImageInfo info = {};
    if (FAILED(ReadAnyImage(wideName.c_str(), info, image))) return nullptr;
    return MzCreateTexture2DFromImageSet(image, info, bindFlags, generateMipChain, usage, cpuAccessFlags, miscFlags);
}

bool MzTexture::Load(const std::string& fileName, bool renderTarget, bool depthStencil, bool generateMipChain)
{
    Release();
    if (fileName.empty()) return false;

    UINT bindFlags = D3D11_BIND_SHADER_RESOURCE;
    if (renderTarget) bindFlags |= D3D11_BIND_RENDER_TARGET;
    if (depthStencil) bindFlags |= D3D11_BIND_DEPTH_STENCIL;

    ID3D11Texture2D* texture = MzLoadTexture2D(fileName, bindFlags, generateMipChain, D3D11_USAGE_DEFAULT, 0, 0);
    if (texture == nullptr) return false;

    if (!MzCreateViewsFromTexture2D(texture, &SRView, &RTView, &DSView)) {
        texture->Release();
        Release(); // the views made so far, and FilePath
        return false;
    }

    texture->GetDesc(&Desc);
    texture->Release(); // the views keep the texture alive
    FilePath = fileName;
    return true;
}
