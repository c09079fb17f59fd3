// ImageSet surfaces -> Direct3D 11 texture with all its initial data.
#include "System/Image/TextureFromImages.h"

#include <cstdlib>

namespace {

constexpr size_t kMaxD3DCount = 0xFFFF;

size_t HalfOf(size_t v) { return v > 1 ? v / 2 : 1; }

// A size beyond 32 bits must reach the device as too large, never wrapped into a small one.
UINT ToUint(size_t v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<UINT>(v); }

// Points one initial-data entry at the surface a subresource starts with: E_FAIL when there is no
// such surface or it holds another format, E_POINTER when it has no pixels.
HRESULT PointEntryAt(const ImageSurface* surfaces, size_t count, size_t index, DXGI_FORMAT format,
                     D3D11_SUBRESOURCE_DATA& entry)
{
    if (index >= count) return E_FAIL;
    const ImageSurface& s = surfaces[index];
    if (s.Format != format) return E_FAIL;
    if (s.Pixels == nullptr) return E_POINTER;
    entry.pSysMem = s.Pixels;
    entry.SysMemPitch = static_cast<UINT>(s.RowPitch);
    entry.SysMemSlicePitch = static_cast<UINT>(s.SlicePitch);
    return S_OK;
}

// The fields the 1D, 2D and 3D texture descriptions have in common.
template <class Desc>
void DescribeCommon(Desc& desc, const ImageInfo& info, DXGI_FORMAT format, D3D11_USAGE usage, UINT bindFlags,
                    UINT cpuAccessFlags, UINT miscFlags)
{
    desc.Width = ToUint(info.Width);
    desc.MipLevels = static_cast<UINT>(info.MipLevels);
    desc.Format = format;
    desc.Usage = usage;
    desc.BindFlags = bindFlags;
    desc.CPUAccessFlags = cpuAccessFlags;
    desc.MiscFlags = miscFlags;
}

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
            const HRESULT entryHr = PointEntryAt(surfaces, count, first, info.Format, initData[level]);
            if (FAILED(entryHr)) return fail(entryHr);
            const ImageSurface& base = surfaces[first];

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
            d = HalfOf(d);
        }
    } else {
        size_t entry = 0;
        for (size_t item = 0; item < info.ArraySize; ++item) {
            for (size_t level = 0; level < info.MipLevels; ++level) {
                const HRESULT entryHr =
                    PointEntryAt(surfaces, count, SurfaceIndex(info, level, item, 0), info.Format, initData[entry]);
                if (FAILED(entryHr)) return fail(entryHr);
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
        DescribeCommon(desc, info, format, usage, bindFlags, cpuAccessFlags, miscFlags & ~cubeBit);
        desc.ArraySize = static_cast<UINT>(info.ArraySize);
        ID3D11Texture1D* tex = nullptr;
        hr = device->CreateTexture1D(&desc, initData, &tex);
        *texture = tex;
        break;
    }
    case ImageDimension2D: {
        D3D11_TEXTURE2D_DESC desc = {};
        const bool cube = (info.MiscFlags & kImageMiscTextureCube) != 0;
        DescribeCommon(desc, info, format, usage, bindFlags, cpuAccessFlags,
                       cube ? (miscFlags | cubeBit) : (miscFlags & ~cubeBit));
        desc.Height = ToUint(info.Height);
        desc.ArraySize = static_cast<UINT>(info.ArraySize);
        desc.SampleDesc.Count = 1;
        desc.SampleDesc.Quality = 0;
        ID3D11Texture2D* tex = nullptr;
        hr = device->CreateTexture2D(&desc, initData, &tex);
        *texture = tex;
        break;
    }
    case ImageDimension3D: {
        D3D11_TEXTURE3D_DESC desc = {};
        DescribeCommon(desc, info, format, usage, bindFlags, cpuAccessFlags, miscFlags & ~cubeBit);
        desc.Height = ToUint(info.Height);
        desc.Depth = ToUint(info.Depth);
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
