// Pixel-format sizes and predicates. All pitch arithmetic is 64-bit with explicit overflow tests,
// so a huge width can never wrap into a small pitch that passes the 32-bit limit.
#include "System/Image/ImageFormat.h"

namespace {

// Largest value a pitch or a side may take; anything above it is refused as overflow.
constexpr uint64_t kMax32 = 0xFFFFFFFFull;

// Both ends are inclusive.
bool InRange(uint32_t value, uint32_t first, uint32_t last) { return value >= first && value <= last; }

// a × b, false when the product does not fit in 64 bits.
bool Mul64(uint64_t a, uint64_t b, uint64_t& out) { return !__builtin_mul_overflow(a, b, &out); }

// Bits per pixel of the plain formats; 0 for a format without an entry.
uint32_t PlainBitsPerPixel(uint32_t f)
{
    // Format numbers are grouped by pixel size. Any number not listed returns 0, and CalcPitches
    // then fails with E_INVALIDARG, leaving its outputs untouched.
    if (InRange(f, 1, 4)) return 128;
    if (InRange(f, 5, 8)) return 96;
    if (InRange(f, 9, 22) || f == 102) return 64;
    if (InRange(f, 23, 47) || f == 67 || InRange(f, 87, 93) || f == 100 || f == 101 || f == 116 || f == 117 ||
        f == 189)
        return 32;
    if (InRange(f, 48, 59) || f == 85 || f == 86 || f == 114 || f == 115) return 16;
    if (InRange(f, 60, 65) || InRange(f, 111, 113) || f == 190) return 8;
    if (f == 66) return 1;
    return 0;
}

// Bytes per 4×4 block of a block-compressed format; 0 for others.
uint32_t BlockBytes(uint32_t f)
{
    // Each 4×4 block takes 8 or 16 bytes; the ranges here are the same ones IsBlockCompressed and
    // CountRows test.
    if (InRange(f, 70, 72) || InRange(f, 79, 81)) return 8;
    if (InRange(f, 73, 78) || InRange(f, 82, 84) || InRange(f, 94, 99)) return 16;
    return 0;
}

} // namespace

HRESULT CalcPitches(DXGI_FORMAT format, size_t width, size_t height, size_t& rowPitch, size_t& slicePitch,
                    PitchFlags flags)
{
    const HRESULT overflow = HRESULT_FROM_WIN32(ERROR_ARITHMETIC_OVERFLOW);
    const auto f = static_cast<uint32_t>(format);

    // A size above 32 bits can only give a pitch above 32 bits; refusing it first keeps every
    // product below from wrapping.
    if (static_cast<uint64_t>(width) > kMax32 || static_cast<uint64_t>(height) > kMax32) {
        rowPitch = 0;
        slicePitch = 0;
        return overflow;
    }
    const uint64_t w = width;
    const uint64_t h = height;

    uint64_t row = 0;
    uint64_t rows = 0;     // multiplier of the row pitch for the slice pitch
    bool sliceDone = false; // slice computed directly
    uint64_t slice = 0;

    const uint32_t blockBytes = BlockBytes(f);
    if (f == 68 || f == 69 || f == 107) {
        // Two pixels share one 4-byte unit, so the width is rounded up to a whole pair: w = 5
        // gives 3 units, 12 bytes.
        row = ((w + 1) / 2) * 4;
        rows = h;
    } else if (f == 108 || f == 109) {
        row = ((w + 1) / 2) * 8;
        rows = h;
    } else if (blockBytes != 0) {
        // Partial blocks at the right and bottom edges are dropped (w = 6 gives 1 block). Row and
        // slice are raised to at least 1, so a surface under 4 pixels still gets a byte.
        if (HasFlag(flags, PitchFlags::TruncatedBlocks)) {
            row = (w / 4) * blockBytes;
            if (row == 0) row = 1;
            if (!Mul64(row, h / 4, slice)) {
                rowPitch = slicePitch = 0;
                return overflow;
            }
            if (slice == 0) slice = 1;
            sliceDone = true;
        } else {
            // Sides are rounded up to whole blocks: w = 5 gives 2 blocks, so with 16-byte blocks
            // the row is 32 bytes.
            const uint64_t blocksWide = (w + 3) / 4 > 0 ? (w + 3) / 4 : 1;
            const uint64_t blocksHigh = (h + 3) / 4 > 0 ? (h + 3) / 4 : 1;
            row = blocksWide * blockBytes;
            rows = blocksHigh;
        }
    } else if (f == 103 || f == 106) {
        row = (w + 1) & ~1ull;
        // The full-height rows are followed by half as many more, rounded up: h = 5 gives 5 + 3 =
        // 8 rows.
        rows = h + (h + 1) / 2;
    } else if (f == 104 || f == 105 || InRange(f, 118, 120)) {
        row = ((w + 1) / 2) * 4;
        rows = h + (h + 1) / 2;
    } else if (f == 110) {
        // The row is rounded up to a multiple of 4, and the surface holds two sets of h rows.
        row = (w + 3) & ~3ull;
        rows = h * 2;
    } else if (f == 130) {
        row = (w + 1) & ~1ull;
        rows = h * 2;
    } else if (f == 131) {
        row = w;
        // h plus h rounded up to even: h = 3 gives 3 + 4 = 7 rows.
        rows = h + ((h + 1) & ~1ull);
    } else if (f == 132) {
        row = w;
        // h plus four rows per whole pair of rows: h = 5 gives 5 + 8 = 13 rows.
        rows = h + (h / 2) * 4;
    } else {
        uint32_t bpp = 0;
        // A Force flag overrides the table. When several are set, the first in the order 24, 16, 8
        // wins.
        if (HasFlag(flags, PitchFlags::Force24Bpp))
            bpp = 24;
        else if (HasFlag(flags, PitchFlags::Force16Bpp))
            bpp = 16;
        else if (HasFlag(flags, PitchFlags::Force8Bpp))
            bpp = 8;
        else
            bpp = PlainBitsPerPixel(f);
        if (bpp == 0) return E_INVALIDARG;

        const uint64_t bits = bpp * w; // below 2^39
        uint64_t align = 0;
        // The largest alignment set wins.
        if (HasFlag(flags, PitchFlags::Align4096))
            align = 4096;
        else if (HasFlag(flags, PitchFlags::Align64))
            align = 64;
        else if (HasFlag(flags, PitchFlags::Align32))
            align = 32;
        else if (HasFlag(flags, PitchFlags::Align16))
            align = 16;
        else if (HasFlag(flags, PitchFlags::Align4))
            align = 4;
        // Bits are rounded up to whole aligned units. For bpp 24 and w = 5 that is 120 bits: with
        // Align4 it gives (120 + 31) / 32 = 4 units, 16 bytes; with no alignment it gives (120 +
        // 7) / 8 = 15 bytes.
        if (align != 0)
            row = ((bits + 8 * align - 1) / (8 * align)) * align;
        else
            row = (bits + 7) / 8;
        rows = h;
    }

    // The truncated-block path already checked its own product, so it is not recomputed here.
    if (!sliceDone && !Mul64(row, rows, slice)) {
        rowPitch = slicePitch = 0;
        return overflow;
    }
    // A product that fits in 64 bits must still fit in 32 bits before it is returned.
    if (row > kMax32 || slice > kMax32) {
        rowPitch = slicePitch = 0;
        return overflow;
    }
    rowPitch = static_cast<size_t>(row);
    slicePitch = static_cast<size_t>(slice);
    return S_OK;
}

// Gives the same row counts as the rows multiplier in CalcPitches. Block formats count rows of
// blocks, so h = 5 gives 2 and h = 0 still gives 1.
size_t CountRows(DXGI_FORMAT format, size_t height)
{
    const auto f = static_cast<uint32_t>(format);
    const auto h = static_cast<uint32_t>(height);
    // 70–84 and 94–99 cover every range BlockBytes gives a size for.
    if (InRange(f, 70, 84) || InRange(f, 94, 99)) {
        const uint32_t blocks = (h + 3) / 4;
        return blocks > 0 ? blocks : 1;
    }
    if (InRange(f, 103, 106) || InRange(f, 118, 120)) return static_cast<uint32_t>(h + (h + 1) / 2);
    if (f == 110 || f == 130) return static_cast<uint32_t>(h * 2);
    if (f == 131) return static_cast<uint32_t>(h + ((h + 1) & ~1u));
    if (f == 132) return static_cast<uint32_t>(h + (h / 2) * 4);
    return h;
}

bool IsBlockCompressed(DXGI_FORMAT format)
{
    const auto f = static_cast<uint32_t>(format);
    return InRange(f, 70, 84) || InRange(f, 94, 99);
}

// These are the numbers for which CalcPitches adds rows beyond the height; the paired formats that
// only widen the row are not listed.
bool IsPlanarFormat(DXGI_FORMAT format)
{
    switch (static_cast<uint32_t>(format)) {
    case 103: case 104: case 105: case 106: case 110:
    case 118: case 119: case 120:
    case 130: case 131: case 132:
        return true;
    default:
        return false;
    }
}

// The second group counts as typeless only when partialTypeless is true.
bool IsTypelessFormat(DXGI_FORMAT format, bool partialTypeless)
{
    switch (static_cast<uint32_t>(format)) {
    case 1: case 5: case 9: case 15: case 19: case 23: case 27: case 33: case 39: case 44: case 48:
    case 53: case 60: case 70: case 73: case 76: case 79: case 82: case 90: case 92: case 94: case 97:
        return true;
    case 21: case 22: case 46: case 47: case 119: case 120:
        return partialTypeless;
    default:
        return false;
    }
}

// Only the listed formats change; any other format is returned as given, including one that is
// already sRGB.
DXGI_FORMAT ToSrgbFormat(DXGI_FORMAT format)
{
    switch (format) {
    case DXGI_FORMAT_R8G8B8A8_UNORM: return DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
    case DXGI_FORMAT_BC1_UNORM: return DXGI_FORMAT_BC1_UNORM_SRGB;
    case DXGI_FORMAT_BC2_UNORM: return DXGI_FORMAT_BC2_UNORM_SRGB;
    case DXGI_FORMAT_BC3_UNORM: return DXGI_FORMAT_BC3_UNORM_SRGB;
    case DXGI_FORMAT_B8G8R8A8_UNORM: return DXGI_FORMAT_B8G8R8A8_UNORM_SRGB;
    case DXGI_FORMAT_B8G8R8X8_UNORM: return DXGI_FORMAT_B8G8R8X8_UNORM_SRGB;
    case DXGI_FORMAT_BC7_UNORM: return DXGI_FORMAT_BC7_UNORM_SRGB;
    default: return format;
    }
}

// Any number not listed returns 0, as in PlainBitsPerPixel.
size_t ChannelBits(DXGI_FORMAT format)
{
    const auto f = static_cast<uint32_t>(format);
    if (InRange(f, 1, 8) || InRange(f, 15, 22) || InRange(f, 39, 43)) return 32;
    if (InRange(f, 44, 47)) return 24;
    if (InRange(f, 9, 14) || InRange(f, 33, 38) || InRange(f, 53, 59) || InRange(f, 94, 96) || f == 102 ||
        f == 105 || f == 109 || InRange(f, 118, 120))
        return 16;
    if (f == 67) return 14;
    if (f == 26) return 11;
    if (InRange(f, 23, 25) || f == 89 || f == 101 || f == 104 || f == 108 || f == 116 || f == 117 || f == 189)
        return 10;
    if (InRange(f, 27, 32) || InRange(f, 48, 52) || InRange(f, 60, 65) || f == 68 || f == 69 ||
        InRange(f, 79, 84) || f == 87 || f == 88 || InRange(f, 90, 93) || f == 100 || f == 103 || f == 106 ||
        f == 107 || f == 110 || InRange(f, 130, 132))
        return 8;
    if (InRange(f, 97, 99)) return 7;
    if (InRange(f, 70, 78) || f == 85) return 6;
    if (f == 86) return 5;
    if (f == 115 || f == 190) return 4;
    if (f == 66) return 1;
    return 0;
}
