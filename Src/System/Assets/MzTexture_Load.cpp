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

#include <cstring>
#include <string>
#include <utility>

namespace {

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

HRESULT ReadAnyImage(const wchar_t* file, ImageInfo& info, ImageSet& image)
{
    // Every reader refuses an image no texture could hold before allocating for it. Once a reader
    // has understood the file and found it too large, no other reader gets a turn.
    bool tooLarge = false;
    const ImageSizeGate gate = [&tooLarge](const ImageInfo& described) {
        if (FitsOneTexture(described)) return true;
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
    hr = LoadImageFromTgaFile(file, &info, image, gate);
    if (SUCCEEDED(hr) || tooLarge) return hr;
    return LoadImageFromHdrFile(file, &info, image, gate);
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
