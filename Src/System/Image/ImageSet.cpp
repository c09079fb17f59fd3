// ImageSet: validation, layout and the two allocations behind a decoded image.
#include "System/Image/ImageSet.h"

#include <d3d11.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint64_t kMax32 = 0xFFFFFFFFull;

size_t HalfOf(size_t v) { return v > 1 ? v / 2 : 1; }

bool FormatOutOfRange(DXGI_FORMAT format)
{
    const auto f = static_cast<uint32_t>(format);
    return f < 1 || f > 190;
}

bool FormatRefused(DXGI_FORMAT format)
{
    const auto f = static_cast<uint32_t>(format);
    return f >= 111 && f <= 114;
}

bool Above32(size_t v) { return static_cast<uint64_t>(v) > kMax32; }

// Direct3D 11's largest resource.
constexpr uint64_t kMaxResourceBytes = static_cast<uint64_t>(D3D11_REQ_RESOURCE_SIZE_IN_MEGABYTES_EXPRESSION_C_TERM)
                                       << 20;

std::atomic<ImagePixelBlockHook> g_pixelBlockHook{ nullptr };

// Surfaces and bytes added up with 32-bit limits. Add takes `surfaces` surfaces of `bytes` bytes
// each and is false once the product or the total passes 32 bits; counts are multiplied rather than
// walked one by one, so a huge array or level count of tiny surfaces is refused at once.
struct Tally {
    uint64_t surfaces = 0;
    uint64_t bytes = 0;

    bool Add(uint64_t count, uint64_t each)
    {
        uint64_t product = 0;
        if (__builtin_mul_overflow(count, each, &product)) return false;
        surfaces += count;
        bytes += product;
        return product <= kMax32 && bytes <= kMax32;
    }
};

// Walks the mip chain of one item (`depth` slices at the top level) from the top, measuring each
// level's pitches. Once width, height and depth are all 1 every further level is the same size, so
// the rest of the chain comes as one visit with its level count. visit(levels, width, height, depth,
// rowPitch, slicePitch) returns false to stop the walk as failed; so does a size with no pitch.
template <class Visit>
bool WalkMipChain(const ImageInfo& info, size_t depth, PitchFlags flags, Visit visit)
{
    size_t w = info.Width;
    size_t h = info.Height;
    size_t d = depth;
    for (size_t mip = 0; mip < info.MipLevels; ++mip) {
        size_t row = 0;
        size_t slice = 0;
        if (FAILED(CalcPitches(info.Format, w, h, row, slice, flags))) return false;
        const size_t levels = (w == 1 && h == 1 && d == 1) ? info.MipLevels - mip : 1;
        if (!visit(levels, w, h, d, row, slice)) return false;
        if (levels > 1) break;
        w = HalfOf(w);
        h = HalfOf(h);
        d = HalfOf(d);
    }
    return true;
}

} // namespace

size_t CountMipLevels(size_t width, size_t height)
{
    return CountMipLevels3D(width, height, 1);
}

size_t CountMipLevels3D(size_t width, size_t height, size_t depth)
{
    size_t levels = 1;
    while (width > 1 || height > 1 || depth > 1) {
        width = HalfOf(width);
        height = HalfOf(height);
        depth = HalfOf(depth);
        ++levels;
    }
    return levels;
}

bool CheckMipLevels(size_t width, size_t height, size_t& levels)
{
    return CheckMipLevels3D(width, height, 1, levels);
}

bool CheckMipLevels3D(size_t width, size_t height, size_t depth, size_t& levels)
{
    if (levels == 0) {
        levels = CountMipLevels3D(width, height, depth);
        return true;
    }
    if (levels == 1) return true;
    return levels <= CountMipLevels3D(width, height, depth);
}

bool CountSurfacesAndBytes(const ImageInfo& info, PitchFlags flags, size_t& surfaceCount, size_t& pixelBytes)
{
    surfaceCount = 0;
    pixelBytes = 0;

    // Adds the levels a walk visits, `depth` slices of one slice pitch each.
    auto addLevels = [](Tally& tally) {
        return [&tally](size_t levels, size_t, size_t, size_t depth, size_t, size_t slice) {
            uint64_t slices = 0;
            if (__builtin_mul_overflow(static_cast<uint64_t>(levels), static_cast<uint64_t>(depth), &slices))
                return false;
            return tally.Add(slices, slice);
        };
    };

    Tally all;
    switch (info.Dimension) {
    case ImageDimension1D:
    case ImageDimension2D: {
        if (info.ArraySize == 0 || info.MipLevels == 0) break;
        // Every item has the same chain: measure one, then multiply by the item count.
        Tally item;
        if (!WalkMipChain(info, 1, flags, addLevels(item))) return false;
        if (!all.Add(info.ArraySize, item.bytes)) return false;
        if (__builtin_mul_overflow(item.surfaces, static_cast<uint64_t>(info.ArraySize), &all.surfaces)) return false;
        break;
    }
    case ImageDimension3D:
        if (!WalkMipChain(info, info.Depth, flags, addLevels(all))) return false;
        break;
    default:
        return false;
    }

    surfaceCount = static_cast<size_t>(all.surfaces);
    pixelBytes = static_cast<size_t>(all.bytes);
    return true;
}

bool LayoutSurfaces(uint8_t* pixels, size_t bytes, const ImageInfo& info, PitchFlags flags,
                    ImageSurface* surfaces, size_t count)
{
    if (surfaces == nullptr) return false;

    size_t index = 0;
    size_t offset = 0; // position in the block, kept as an offset so it never points outside it

    // Places every slice of the levels a walk visits, one after the other.
    auto placeLevels = [&](size_t levels, size_t w, size_t h, size_t depth, size_t row, size_t slice) {
        for (size_t n = 0; n < levels * depth; ++n) { // levels > 1 only once depth is 1
            if (index >= count) return false;
            ImageSurface& s = surfaces[index++];
            s.Width = w;
            s.Height = h;
            s.Format = info.Format;
            s.RowPitch = row;
            s.SlicePitch = slice;
            s.Pixels = pixels + offset;
            if (slice > bytes - offset) return false; // offset <= bytes holds here
            offset += slice;
        }
        return true;
    };

    switch (info.Dimension) {
    case ImageDimension1D:
    case ImageDimension2D:
        if (info.ArraySize == 0 || info.MipLevels == 0) return false;
        for (size_t item = 0; item < info.ArraySize; ++item)
            if (!WalkMipChain(info, 1, flags, placeLevels)) return false;
        return true;
    case ImageDimension3D:
        if (info.MipLevels == 0 || info.Depth == 0) return false;
        return WalkMipChain(info, info.Depth, flags, placeLevels);
    default:
        return false;
    }
}

size_t SurfaceIndex(const ImageInfo& info, size_t mip, size_t item, size_t slice)
{
    if (mip >= info.MipLevels) return SIZE_MAX;
    switch (info.Dimension) {
    case ImageDimension1D:
    case ImageDimension2D:
        if (slice != 0 || item >= info.ArraySize) return SIZE_MAX;
        return item * info.MipLevels + mip;
    case ImageDimension3D: {
        if (item != 0) return SIZE_MAX;
        size_t d = info.Depth;
        size_t sum = 0;
        for (size_t level = 0; level < mip; ++level) {
            if (d == 1) { // every further level has one slice
                sum += mip - level;
                break;
            }
            sum += d;
            d = HalfOf(d);
        }
        if (slice >= d) return SIZE_MAX;
        return sum + slice;
    }
    default:
        return SIZE_MAX;
    }
}

ImageSet& ImageSet::operator=(ImageSet&& other) noexcept
{
    if (&other == this) return *this;
    Release();
    SurfaceCount = other.SurfaceCount;
    PixelBytes = other.PixelBytes;
    Info = other.Info;
    Surfaces = other.Surfaces;
    Pixels = other.Pixels;
    other.SurfaceCount = 0;
    other.PixelBytes = 0;
    other.Surfaces = nullptr;
    other.Pixels = nullptr;
    return *this;
}

void ImageSet::Release()
{
    if (Surfaces != nullptr) {
        std::free(Surfaces);
        Surfaces = nullptr;
    }
    if (Pixels != nullptr) {
        _aligned_free(Pixels);
        Pixels = nullptr;
    }
    SurfaceCount = 0;
    PixelBytes = 0;
    Info = {};
}

HRESULT ValidateImageInfo(const ImageInfo& info, size_t* mipLevelsOut)
{
    if (FormatOutOfRange(info.Format)) return E_INVALIDARG;
    if (FormatRefused(info.Format)) return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);

    size_t mipLevels = info.MipLevels;
    switch (info.Dimension) {
    case ImageDimension1D:
        if (info.Width == 0 || info.Height != 1 || info.Depth != 1 || info.ArraySize == 0) return E_INVALIDARG;
        if (!CheckMipLevels(info.Width, 1, mipLevels)) return E_INVALIDARG;
        break;
    case ImageDimension2D:
        if (info.Width == 0 || info.Height == 0 || info.Depth != 1 || info.ArraySize == 0) return E_INVALIDARG;
        if ((info.MiscFlags & kImageMiscTextureCube) != 0 && info.ArraySize % 6 != 0) return E_INVALIDARG;
        if (!CheckMipLevels(info.Width, info.Height, mipLevels)) return E_INVALIDARG;
        break;
    case ImageDimension3D:
        if (info.Width == 0 || info.Height == 0 || info.Depth == 0 || info.ArraySize != 1) return E_INVALIDARG;
        if (!CheckMipLevels3D(info.Width, info.Height, info.Depth, mipLevels)) return E_INVALIDARG;
        break;
    default:
        return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
    }

    // No pitch can be measured for sizes above 32 bits; refuse them before any product is formed.
    if (Above32(info.Width) || Above32(info.Height) || Above32(info.Depth))
        return HRESULT_FROM_WIN32(ERROR_ARITHMETIC_OVERFLOW);
    if (mipLevelsOut != nullptr) *mipLevelsOut = mipLevels;
    return S_OK;
}

HRESULT CheckImageLayout(const ImageInfo& info)
{
    ImageInfo validated = info;
    const HRESULT hr = ValidateImageInfo(info, &validated.MipLevels);
    if (FAILED(hr)) return hr;
    size_t surfaces = 0;
    size_t bytes = 0;
    if (!CountSurfacesAndBytes(validated, PitchFlags::None, surfaces, bytes))
        return HRESULT_FROM_WIN32(ERROR_ARITHMETIC_OVERFLOW);
    return S_OK;
}

bool FitsOneTexture(const ImageInfo& info)
{
    size_t side = 0;
    size_t depth = 1;
    size_t items = 0;
    switch (info.Dimension) {
    case ImageDimension1D:
        side = D3D11_REQ_TEXTURE1D_U_DIMENSION;
        items = D3D11_REQ_TEXTURE1D_ARRAY_AXIS_DIMENSION;
        break;
    case ImageDimension2D:
        side = (info.MiscFlags & kImageMiscTextureCube) != 0 ? D3D11_REQ_TEXTURECUBE_DIMENSION
                                                             : D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION;
        items = D3D11_REQ_TEXTURE2D_ARRAY_AXIS_DIMENSION;
        break;
    case ImageDimension3D:
        side = D3D11_REQ_TEXTURE3D_U_V_OR_W_DIMENSION;
        depth = D3D11_REQ_TEXTURE3D_U_V_OR_W_DIMENSION;
        items = 1;
        break;
    default:
        return false;
    }
    if (info.Width > side || info.Height > side || info.Depth > depth || info.ArraySize > items) return false;

    // A format without a layout is judged by its sides alone; ImageSet::Init refuses it anyway.
    size_t row = 0;
    size_t slice = 0;
    if (FAILED(CalcPitches(info.Format, 1, 1, row, slice, PitchFlags::None))) return true;
    ImageInfo measured = info;
    if (measured.MipLevels == 0) measured.MipLevels = CountMipLevels3D(info.Width, info.Height, info.Depth);
    size_t surfaces = 0;
    size_t bytes = 0;
    return CountSurfacesAndBytes(measured, PitchFlags::None, surfaces, bytes) && bytes <= kMaxResourceBytes;
}

bool PassesSizeGate(const ImageSizeGate& gate, const ImageInfo& info)
{
    return gate ? gate(info) : FitsOneTexture(info);
}

void SetImagePixelBlockHook(ImagePixelBlockHook hook) { g_pixelBlockHook.store(hook); }

HRESULT ImageSet::Init(const ImageInfo& info, PitchFlags flags)
{
    size_t mipLevels = 0;
    const HRESULT hr = ValidateImageInfo(info, &mipLevels);
    if (FAILED(hr)) return hr;

    // `info` may be this set's own description, which Release clears: copy it first.
    const ImageInfo description = info;
    Release();
    Info = description;
    Info.MipLevels = mipLevels;
    return InitCommon(flags);
}

HRESULT ImageSet::Init2D(DXGI_FORMAT format, size_t width, size_t height, size_t arraySize, size_t mipLevels,
                         PitchFlags flags)
{
    if (FormatOutOfRange(format) || width == 0 || height == 0 || arraySize == 0) return E_INVALIDARG;
    if (FormatRefused(format)) return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
    if (!CheckMipLevels(width, height, mipLevels)) return E_INVALIDARG;
    if (Above32(width) || Above32(height)) return HRESULT_FROM_WIN32(ERROR_ARITHMETIC_OVERFLOW);

    Release();
    Info.Width = width;
    Info.Height = height;
    Info.Depth = 1;
    Info.ArraySize = arraySize;
    Info.MipLevels = mipLevels;
    Info.MiscFlags = 0;
    Info.MiscFlags2 = 0;
    Info.Format = format;
    Info.Dimension = ImageDimension2D;
    return InitCommon(flags);
}

HRESULT ImageSet::InitCommon(PitchFlags flags)
{
    size_t count = 0;
    size_t bytes = 0;
    if (!CountSurfacesAndBytes(Info, flags, count, bytes)) return HRESULT_FROM_WIN32(ERROR_ARITHMETIC_OVERFLOW);

    // An array size that overflows the address width is asked for as the largest size, so the
    // allocation fails instead of returning a wrapped, too small block.
    const size_t arrayBytes = count > SIZE_MAX / sizeof(ImageSurface) ? SIZE_MAX : count * sizeof(ImageSurface);
    Surfaces = static_cast<ImageSurface*>(std::malloc(arrayBytes));
    if (Surfaces == nullptr) return E_OUTOFMEMORY;
    SurfaceCount = count;
    std::memset(Surfaces, 0, arrayBytes);

    const ImagePixelBlockHook hook = g_pixelBlockHook.load();
    if (hook == nullptr || hook(bytes)) Pixels = static_cast<uint8_t*>(_aligned_malloc(bytes, 16));
    if (Pixels == nullptr) {
        Release();
        return E_OUTOFMEMORY;
    }
    PixelBytes = bytes;

    if (!LayoutSurfaces(Pixels, PixelBytes, Info, flags, Surfaces, SurfaceCount)) {
        Release();
        return E_FAIL;
    }
    return S_OK;
}

const ImageSurface* ImageSet::GetSurface(size_t mip, size_t item, size_t slice) const
{
    if (Surfaces == nullptr) return nullptr;
    const size_t index = SurfaceIndex(Info, mip, item, slice);
    if (index == SIZE_MAX || index >= SurfaceCount) return nullptr;
    return &Surfaces[index];
}
