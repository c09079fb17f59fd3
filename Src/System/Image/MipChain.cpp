// Mip-chain generation: argument checks, engine choice, the WIC engine's per-image part (with the
// four-float detour for formats WIC cannot hold) and the own engine's dispatch to its filters.
#include "System/Image/MipChain.h"

#include "System/Image/MipChainWic.h"
#include "System/Image/MipFilters.h"
#include "System/Image/RowConversion.h"
#include "System/Image/WicReader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Result for filters, formats and dimensions that neither engine handles; it is distinct from the
// E_INVALIDARG returned for bad arguments.
constexpr HRESULT kNotSupported = HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);

// These are the numbers MipFilterOf returns. Their order matters: WicEngine accepts values up to
// FilterBox and OwnEngine up to FilterTriangle, both by plain comparison.
enum MipFilter : uint32_t {
    FilterDefault = 0,
    FilterPoint = 1,
    FilterLinear = 2,
    FilterCubic = 3,
    FilterBox = 4,
    FilterTriangle = 5,
};

// Only these seven formats count as sRGB here. PreferWicScaler keeps them away from the WIC scaler
// unless AlwaysWic is set.
bool IsSrgbFormat(DXGI_FORMAT format)
{
    switch (format) {
    case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
    case DXGI_FORMAT_BC1_UNORM_SRGB:
    case DXGI_FORMAT_BC2_UNORM_SRGB:
    case DXGI_FORMAT_BC3_UNORM_SRGB:
    case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB:
    case DXGI_FORMAT_B8G8R8X8_UNORM_SRGB:
    case DXGI_FORMAT_BC7_UNORM_SRGB: return true;
    default: return false;
    }
}

// Size of the next level, rounded down and never below 1. For example, 5 gives 2 and 1 stays 1.
size_t HalfOf(size_t v) { return v > 1 ? v / 2 : 1; }

// True when a four-float copy of level 0 or level 1 would need sizes beyond 32 bits.
bool FourFloatTooLarge(size_t width, size_t height)
{
    // Computes w × h × 16 bytes. Any overflowing multiply counts as too large. For example, 16384
    // × 16384 gives 4294967296, which is one above the limit.
    auto bytes = [](size_t w, size_t h, uint64_t& out) {
        uint64_t area = 0;
        return !__builtin_mul_overflow(static_cast<uint64_t>(w), static_cast<uint64_t>(h), &area) &&
               !__builtin_mul_overflow(area, uint64_t{ 16 }, &out);
    };
    uint64_t top = 0;
    uint64_t next = 0;
    // Level 1 is checked as well as level 0, because the scaler's float chain holds both.
    if (!bytes(width, height, top) || !bytes(HalfOf(width), HalfOf(height), next)) return true;
    return top > 0xFFFFFFFFull || next > 0xFFFFFFFFull;
}

HRESULT WicEngine(const std::vector<ImageSurface>& bases, const ImageInfo& desc, MipFlags flags, bool hasTwin,
                  const GUID& twin, ImageSet& chain)
{
    const uint32_t filter = MipFilterOf(flags);
    // AlwaysWic makes PreferWicScaler say yes even for triangle. This check then refuses triangle
    // and the unused values 6 to 15.
    if (filter > FilterBox) return kNotSupported;

    // With a matching WIC format, each item writes all of its levels straight into the chain.
    // Releasing the chain on failure leaves it empty, as the header promises.
    if (hasTwin) {
        HRESULT hr = chain.Init(desc, PitchFlags::None);
        if (FAILED(hr)) return hr;
        for (size_t item = 0; item < bases.size(); ++item) {
            hr = GenerateMipsWithWic(bases[item], flags, desc.MipLevels, twin, chain, item);
            if (FAILED(hr)) {
                chain.Release();
                return hr;
            }
        }
        return S_OK;
    }

    // No WIC format holds these pixels: scale four-float copies and store the result back.
    ImageInfo floatDesc = desc;
    floatDesc.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    ImageSet floats;
    HRESULT hr = floats.Init(floatDesc, PitchFlags::None);
    if (FAILED(hr)) return hr;
    // Until the final conversion, `chain` is not touched. An early return here therefore leaves it
    // as the caller gave it.
    for (size_t item = 0; item < bases.size(); ++item) {
        ImageSet copy;
        hr = ConvertImageToFloat4(bases[item], copy);
        if (FAILED(hr)) return hr;
        const ImageSurface* top = copy.GetSurface(0, 0, 0);
        if (top == nullptr) return E_POINTER;
        hr = GenerateMipsWithWic(*top, flags, desc.MipLevels, GUID_WICPixelFormat128bppRGBAFloat, floats, item);
        if (FAILED(hr)) return hr;
    }
    return ConvertImagesFromFloat4(floats.GetSurfaces(), floats.GetSurfaceCount(), desc, desc.Format, chain);
}

HRESULT OwnEngine(const std::vector<ImageSurface>& bases, const ImageInfo& desc, MipFlags flags, ImageSet& chain)
{
    uint32_t filter = MipFilterOf(flags);
    if (filter > FilterTriangle) return kNotSupported;
    if (filter == FilterDefault)
        filter = IsPowerOfTwo(desc.Width) && IsPowerOfTwo(desc.Height) ? FilterBox : FilterLinear;

    // Level 0 of every item is copied in first, since each filter computes every level from the
    // one above it.
    HRESULT hr = PrepareMipChain(bases.data(), bases.size(), desc, chain);
    if (FAILED(hr)) return hr;
    for (size_t item = 0; item < bases.size(); ++item) {
        switch (filter) {
        case FilterPoint: hr = GenerateMipsPoint(desc.MipLevels, chain, item); break;
        case FilterLinear: hr = GenerateMipsLinear(desc.MipLevels, flags, chain, item); break;
        case FilterCubic: hr = GenerateMipsCubic(desc.MipLevels, flags, chain, item); break;
        case FilterBox: hr = GenerateMipsBox(desc.MipLevels, flags, chain, item); break;
        // Only triangle (5) reaches this branch: values above 5 were refused and 0 was replaced
        // above.
        default: hr = GenerateMipsTriangle(desc.MipLevels, flags, chain, item); break;
        }
        if (FAILED(hr)) {
            chain.Release();
            return hr;
        }
    }
    return S_OK;
}

} // namespace

// Subtracting 1 flips the lowest set bit and everything below it. So 8 & 7 is 0, while 6 & 5 is 4.
bool IsPowerOfTwo(size_t value) { return value != 0 && (value & (value - 1)) == 0; }

bool PreferWicScaler(DXGI_FORMAT format, MipFlags flags)
{
    // NeverWic is tested before AlwaysWic, so it wins when both are set. AlwaysWic in turn
    // outranks the sRGB checks that follow.
    if (HasFlag(flags, MipFlags::NeverWic)) return false;
    if (HasFlag(flags, MipFlags::AlwaysWic)) return true;
    if (IsSrgbFormat(format)) return false;
    if (HasFlag(flags, MipFlags::SrgbSource | MipFlags::SrgbResult)) return false;
    const uint32_t bits = FlagBits(flags);
    switch (MipFilterOf(flags)) {
    // Linear needs the three wrap bits clear, while cubic needs the wrap and mirror bits clear.
    // Both also need channels of at most 8 bits.
    case FilterLinear: return (bits & 0x7) == 0 && ChannelBits(format) <= 8;
    case FilterCubic: return (bits & 0x77) == 0 && ChannelBits(format) <= 8;
    case FilterTriangle: return false;
    default: return true;
    }
}

HRESULT PrepareMipChain(const ImageSurface* bases, size_t count, const ImageInfo& info, ImageSet& chain)
{
    if (bases == nullptr || count == 0) return E_INVALIDARG;
    const HRESULT hr = chain.Init(info, PitchFlags::None);
    if (FAILED(hr)) return hr;
    for (size_t item = 0; item < count; ++item) {
        const ImageSurface* target = chain.GetSurface(0, item, 0);
        if (target == nullptr || target->Pixels == nullptr || bases[item].Pixels == nullptr) {
            chain.Release();
            return E_POINTER;
        }
        // Copying the smaller of the two pitches per row keeps each copy inside both the source
        // row and the target row.
        const size_t bytes = std::min(bases[item].RowPitch, target->RowPitch);
        for (size_t y = 0; y < info.Height; ++y)
            std::memcpy(target->Pixels + y * target->RowPitch, bases[item].Pixels + y * bases[item].RowPitch, bytes);
    }
    return S_OK;
}

HRESULT GenerateMipChain(const ImageSurface* baseImages, size_t count, const ImageInfo& info, MipFlags flags,
                         size_t levels, ImageSet& chain)
try {
    if (baseImages == nullptr || count == 0) return E_INVALIDARG;
    const auto formatNumber = static_cast<uint32_t>(info.Format);
    // Format numbers outside 1 to 190 are refused as arguments, before any format query runs.
    if (formatNumber < 1 || formatNumber > 190) return E_INVALIDARG;

    if (info.Dimension == ImageDimension3D || IsBlockCompressed(info.Format) || IsTypelessFormat(info.Format, true) ||
        IsPlanarFormat(info.Format) || (formatNumber >= 111 && formatNumber <= 114))
        return kNotSupported;

    // CheckMipLevels turns 0 into the full chain, so 256 × 256 gets 9 levels. A result of 1 leaves
    // nothing to generate and is refused.
    if (!CheckMipLevels(info.Width, info.Height, levels) || levels <= 1) return E_INVALIDARG;

    std::vector<ImageSurface> bases;
    for (size_t item = 0; item < info.ArraySize; ++item) {
        // Each item's level 0 is found through the caller's layout. An index past `count` means
        // the array is shorter than `info` describes.
        const size_t index = SurfaceIndex(info, 0, item, 0);
        if (index >= count) return E_FAIL;
        const ImageSurface& s = baseImages[index];
        if (s.Pixels == nullptr) return E_POINTER;
        if (s.Format != info.Format || s.Width != info.Width || s.Height != info.Height) return E_FAIL;
        bases.push_back(s);
    }
    // This happens when ArraySize is 0.
    if (bases.empty()) return E_UNEXPECTED;

    ImageInfo desc = info;
    desc.MipLevels = levels;

    // Premultiplied alpha stays with the own filters, whatever the options ask.
    bool useWic = (info.MiscFlags2 & kImageAlphaModeMask) != kImageAlphaModePremultiplied &&
                  PreferWicScaler(info.Format, flags);
    GUID twin = GUID_NULL;
    bool hasTwin = false;
    if (useWic) {
        hasTwin = DxgiFormatToWic(info.Format, twin, true);
        // Without a matching WIC format, a level-0 image too large for a four-float copy is an
        // error under AlwaysWic. Otherwise the own engine takes it, since it works one row at a
        // time.
        if (!hasTwin && FourFloatTooLarge(info.Width, info.Height)) {
            if (HasFlag(flags, MipFlags::AlwaysWic)) return HRESULT_FROM_WIN32(ERROR_ARITHMETIC_OVERFLOW);
            useWic = false;
        }
    }
    return useWic ? WicEngine(bases, desc, flags, hasTwin, twin, chain) : OwnEngine(bases, desc, flags, chain);
} catch (const std::bad_alloc&) {
    // The list of bases is the only allocation that can throw; nothing is set up yet.
    return E_OUTOFMEMORY;
}
