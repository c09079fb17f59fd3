// ImageSet: validation, layout and the two allocations behind a decoded image.
#include "System/Image/ImageSet.h"

#include <malloc.h>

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

} // namespace

size_t CountMipLevels(size_t width, size_t height)
{
    size_t levels = 1;
    while (width > 1 || height > 1) {
        width = HalfOf(width);
        height = HalfOf(height);
        ++levels;
    }
    return levels;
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
    if (levels == 0) {
        levels = CountMipLevels(width, height);
        return true;
    }
    if (levels == 1) return true;
    return levels <= CountMipLevels(width, height);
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
    uint64_t count = 0;
    uint64_t total = 0;

    // Adds `surfaces` surfaces of `bytes` bytes each; false once the total passes 32 bits. Counts
    // are multiplied rather than walked one by one, so a huge array or level count of tiny
    // surfaces is refused at once.
    auto add = [&](uint64_t surfaces, uint64_t bytes) {
        uint64_t product = 0;
        if (__builtin_mul_overflow(surfaces, bytes, &product)) return false;
        count += surfaces;
        total += product;
        return product <= kMax32 && total <= kMax32;
    };

    switch (info.Dimension) {
    case ImageDimension1D:
    case ImageDimension2D: {
        if (info.ArraySize == 0 || info.MipLevels == 0) break;
        // Every item has the same chain: measure one, then multiply by the item count.
        uint64_t itemBytes = 0;
        uint64_t itemSurfaces = 0;
        size_t w = info.Width;
        size_t h = info.Height;
        for (size_t mip = 0; mip < info.MipLevels; ++mip) {
            size_t row = 0;
            size_t slice = 0;
            if (FAILED(CalcPitches(info.Format, w, h, row, slice, flags))) return false;
            // Once 1×1 is reached every further level is the same size.
            const uint64_t levels = (w == 1 && h == 1) ? info.MipLevels - mip : 1;
            uint64_t levelBytes = 0;
            if (__builtin_mul_overflow(levels, static_cast<uint64_t>(slice), &levelBytes)) return false;
            itemSurfaces += levels;
            itemBytes += levelBytes;
            if (levelBytes > kMax32 || itemBytes > kMax32) return false;
            if (levels > 1) break;
            w = HalfOf(w);
            h = HalfOf(h);
        }
        if (!add(info.ArraySize, itemBytes)) return false;
        if (__builtin_mul_overflow(itemSurfaces, static_cast<uint64_t>(info.ArraySize), &count)) return false;
        break;
    }
    case ImageDimension3D: {
        size_t w = info.Width;
        size_t h = info.Height;
        size_t d = info.Depth;
        for (size_t mip = 0; mip < info.MipLevels; ++mip) {
            size_t row = 0;
            size_t slice = 0;
            if (FAILED(CalcPitches(info.Format, w, h, row, slice, flags))) return false;
            const uint64_t levels = (w == 1 && h == 1 && d == 1) ? info.MipLevels - mip : 1;
            uint64_t slices = 0;
            if (__builtin_mul_overflow(levels, static_cast<uint64_t>(d), &slices)) return false;
            if (!add(slices, slice)) return false;
            if (levels > 1) break;
            w = HalfOf(w);
            h = HalfOf(h);
            d = HalfOf(d);
        }
        break;
    }
    default:
        return false;
    }

    surfaceCount = static_cast<size_t>(count);
    pixelBytes = static_cast<size_t>(total);
    return true;
}

bool LayoutSurfaces(uint8_t* pixels, size_t bytes, const ImageInfo& info, PitchFlags flags,
                    ImageSurface* surfaces, size_t count)
{
    if (surfaces == nullptr) return false;

    size_t index = 0;
    size_t offset = 0; // position in the block, kept as an offset so it never points outside it

    auto place = [&](size_t w, size_t h, size_t row, size_t slice) {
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
        return true;
    };

    switch (info.Dimension) {
    case ImageDimension1D:
    case ImageDimension2D:
        if (info.ArraySize == 0 || info.MipLevels == 0) return false;
        for (size_t item = 0; item < info.ArraySize; ++item) {
            size_t w = info.Width;
            size_t h = info.Height;
            for (size_t mip = 0; mip < info.MipLevels; ++mip) {
                size_t row = 0;
                size_t slice = 0;
                if (FAILED(CalcPitches(info.Format, w, h, row, slice, flags))) return false;
                if (!place(w, h, row, slice)) return false;
                w = HalfOf(w);
                h = HalfOf(h);
            }
        }
        return true;
    case ImageDimension3D: {
        if (info.MipLevels == 0 || info.Depth == 0) return false;
        size_t w = info.Width;
        size_t h = info.Height;
        size_t d = info.Depth;
        for (size_t mip = 0; mip < info.MipLevels; ++mip) {
            size_t row = 0;
            size_t slice = 0;
            if (FAILED(CalcPitches(info.Format, w, h, row, slice, flags))) return false;
            for (size_t z = 0; z < d; ++z)
                if (!place(w, h, row, slice)) return false;
            w = HalfOf(w);
            h = HalfOf(h);
            d = HalfOf(d);
        }
        return true;
    }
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

HRESULT ImageSet::Init(const ImageInfo& info, PitchFlags flags)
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

    Pixels = static_cast<uint8_t*>(_aligned_malloc(bytes, 16));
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
