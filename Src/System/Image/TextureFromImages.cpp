// ImageSet surfaces -> Direct3D 11 texture with all its initial data.
#include "System/Image/TextureFromImages.h"

#include <cstdlib>

namespace {

constexpr size_t kMaxD3DCount = 0xFFFF;

size_t HalfOf(size_t v) { return v > 1 ? v / 2 : 1; }

// A size beyond 32 bits must reach the device as too large, never wrapped into a small one.
UINT ToUint(size_t v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<UINT>(v); }

} // namespace

HRESULT CreateTextureFromImages(ID3D11Device* device, const ImageSurface* surfaces, size_t count,
                                const ImageInfo& info, D3D11_USAGE usage, UINT bindFlags, UINT cpuAccessFlags,
                                UINT miscFlags, bool forceSrgb, ID3D11Resource** texture)
{
    if (device == nullptr || surfaces == nullptr || texture == nullptr || count == 0) return E_INVALIDARG;
    *texture = nullptr;

    if (info.MipLevels == 0 || info.MipLevels > kMaxD3DCount || info.ArraySize == 0 || info.ArraySize > kMaxD3DCount)
        return E_INVALIDARG;

    // Both counts are at most 0xFFFF, so the product and its byte size cannot overflow.
    const size_t entries = info.MipLevels * info.ArraySize;
    auto* initData = static_cast<D3D11_SUBRESOURCE_DATA*>(std::malloc(entries * sizeof(D3D11_SUBRESOURCE_DATA)));
    if (initData == nullptr) return E_OUTOFMEMORY;

    auto fail = [&](HRESULT hr) {
        std::free(initData);
        return hr;
    };

    if (info.Dimension == ImageDimension3D) {
        if (info.Depth == 0 || info.Depth > kMaxD3DCount) return fail(E_INVALIDARG);
        if (info.ArraySize > 1) return fail(HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED));

        size_t d = info.Depth;
        for (size_t level = 0; level < info.MipLevels; ++level) {
            const size_t first = SurfaceIndex(info, level, 0, 0);
            if (first >= count) return fail(E_FAIL);
            const ImageSurface& base = surfaces[first];
            if (base.Format != info.Format) return fail(E_FAIL);
            if (base.Pixels == nullptr) return fail(E_POINTER);

            // The device reads a level's slices at one slice pitch from each other, so they must
            // lie back to back.
            const uint8_t* previous = base.Pixels;
            for (size_t slice = 1; slice < d; ++slice) {
                const size_t index = SurfaceIndex(info, level, 0, slice);
                if (index >= count) return fail(E_FAIL);
                const ImageSurface& s = surfaces[index];
                if (s.Pixels == nullptr) return fail(E_POINTER);
                if (s.Pixels != previous + base.SlicePitch) return fail(E_FAIL);
                if (s.Format != info.Format || s.RowPitch != base.RowPitch || s.SlicePitch != base.SlicePitch)
                    return fail(E_FAIL);
                previous = s.Pixels;
            }
            initData[level].pSysMem = base.Pixels;
            initData[level].SysMemPitch = static_cast<UINT>(base.RowPitch);
            initData[level].SysMemSlicePitch = static_cast<UINT>(base.SlicePitch);
            d = HalfOf(d);
        }
    } else {
        size_t entry = 0;
        for (size_t item = 0; item < info.ArraySize; ++item) {
            for (size_t level = 0; level < info.MipLevels; ++level) {
                const size_t index = SurfaceIndex(info, level, item, 0);
                if (index >= count) return fail(E_FAIL);
                const ImageSurface& s = surfaces[index];
                if (s.Format != info.Format) return fail(E_FAIL);
                if (s.Pixels == nullptr) return fail(E_POINTER);
                initData[entry].pSysMem = s.Pixels;
                initData[entry].SysMemPitch = static_cast<UINT>(s.RowPitch);
                initData[entry].SysMemSlicePitch = static_cast<UINT>(s.SlicePitch);
                ++entry;
            }
        }
    }

    const DXGI_FORMAT format = forceSrgb ? ToSrgbFormat(info.Format) : info.Format;
    const UINT cubeBit = D3D11_RESOURCE_MISC_TEXTURECUBE;
    HRESULT hr = E_FAIL;

    switch (info.Dimension) {
    case ImageDimension1D: {
        D3D11_TEXTURE1D_DESC desc = {};
        desc.Width = ToUint(info.Width);
        desc.MipLevels = static_cast<UINT>(info.MipLevels);
        desc.ArraySize = static_cast<UINT>(info.ArraySize);
        desc.Format = format;
        desc.Usage = usage;
        desc.BindFlags = bindFlags;
        desc.CPUAccessFlags = cpuAccessFlags;
        desc.MiscFlags = miscFlags & ~cubeBit;
        ID3D11Texture1D* tex = nullptr;
        hr = device->CreateTexture1D(&desc, initData, &tex);
        *texture = tex;
        break;
    }
    case ImageDimension2D: {
        D3D11_TEXTURE2D_DESC desc = {};
        desc.Width = ToUint(info.Width);
        desc.Height = ToUint(info.Height);
        desc.MipLevels = static_cast<UINT>(info.MipLevels);
        desc.ArraySize = static_cast<UINT>(info.ArraySize);
        desc.Format = format;
        desc.SampleDesc.Count = 1;
        desc.SampleDesc.Quality = 0;
        desc.Usage = usage;
        desc.BindFlags = bindFlags;
        desc.CPUAccessFlags = cpuAccessFlags;
        desc.MiscFlags = (info.MiscFlags & kImageMiscTextureCube) != 0 ? (miscFlags | cubeBit) : (miscFlags & ~cubeBit);
        ID3D11Texture2D* tex = nullptr;
        hr = device->CreateTexture2D(&desc, initData, &tex);
        *texture = tex;
        break;
    }
    case ImageDimension3D: {
        D3D11_TEXTURE3D_DESC desc = {};
        desc.Width = ToUint(info.Width);
        desc.Height = ToUint(info.Height);
        desc.Depth = ToUint(info.Depth);
        desc.MipLevels = static_cast<UINT>(info.MipLevels);
        desc.Format = format;
        desc.Usage = usage;
        desc.BindFlags = bindFlags;
        desc.CPUAccessFlags = cpuAccessFlags;
        desc.MiscFlags = miscFlags & ~cubeBit;
        ID3D11Texture3D* tex = nullptr;
        hr = device->CreateTexture3D(&desc, initData, &tex);
        *texture = tex;
        break;
    }
    default:
        break; // unreachable: the surface walk above found no index for other dimensions
    }

    std::free(initData);
    if (FAILED(hr) && *texture != nullptr) {
        (*texture)->Release();
        *texture = nullptr;
    }
    return hr;
}
