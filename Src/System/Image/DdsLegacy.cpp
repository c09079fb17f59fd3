// Converting read of DDS pixel data: the file's surfaces are laid out over its buffer with their
// own pitches and walked side by side with the image's surfaces.
#include "System/Image/DdsLegacy.h"

#include <cstdlib>
#include <cstring>

namespace {

// Used wherever a source and destination size disagree, so that copies stop at the shorter one.
size_t Smaller(size_t a, size_t b) { return a < b ? a : b; }

// Little-endian read: the bytes 0x34, 0x12 give 0x1234.
uint32_t Load16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }

// Writes the low byte first, matching Load16.
void Store16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// 3- and 2-bit fields replicated downwards.
uint32_t Widen3To8(uint32_t v) { return v * 32 + v * 4 + v / 2; }
// Worked values: Widen3To8(7) = 224 + 28 + 3 = 255, Widen2To8(3) = 255, and 0 stays 0, so the full
// range maps onto 0..255.
uint32_t Widen2To8(uint32_t v) { return v * 0x55; }

// Tests the numeric format value against two inclusive ranges.
bool IsBlockFormat(DXGI_FORMAT f)
{
    const int v = static_cast<int>(f);
    return (v >= 70 && v <= 84) || (v >= 94 && v <= 99);
}

} // namespace

// Flags are tested in priority order, palette first. A value that carries both Palette and Rgb888
// therefore yields a palette kind, and None means no legacy layout applies.
LegacyKind LegacyKindOf(DdsConvFlags conv)
{
    if (HasFlag(conv, DdsConvFlags::Palette))
        return HasFlag(conv, DdsConvFlags::PaletteAlpha) ? LegacyKind::A8P8 : LegacyKind::P8;
    if (HasFlag(conv, DdsConvFlags::Rgb888)) return LegacyKind::R8G8B8;
    if (HasFlag(conv, DdsConvFlags::Rgb332)) return LegacyKind::R3G3B2;
    if (HasFlag(conv, DdsConvFlags::Argb8332)) return LegacyKind::A8R3G3B2;
    if (HasFlag(conv, DdsConvFlags::Al44)) return LegacyKind::A4L4;
    if (HasFlag(conv, DdsConvFlags::L8)) return LegacyKind::L8;
    if (HasFlag(conv, DdsConvFlags::L16)) return LegacyKind::L16;
    if (HasFlag(conv, DdsConvFlags::A8L8)) return LegacyKind::A8L8;
    return LegacyKind::None;
}

// Without Expand the caller's flags pass through unchanged. With it, the source pitch is measured
// at the file's narrower pixel size, checked as 24, then 16, then 8 bits, so the first group that
// matches decides.
PitchFlags DdsSourcePitchFlags(DdsConvFlags conv, PitchFlags flags)
{
    if (!HasFlag(conv, DdsConvFlags::Expand)) return flags;
    if (HasFlag(conv, DdsConvFlags::Rgb888)) return flags | PitchFlags::Force24Bpp;
    // A palette with alpha has both Palette and PaletteAlpha and is measured as 16 bits.
    const DdsConvFlags sixteen = DdsConvFlags::Rgb565 | DdsConvFlags::Rgb5551 | DdsConvFlags::Rgb4444 |
                                 DdsConvFlags::Argb8332 | DdsConvFlags::PaletteAlpha | DdsConvFlags::L16 |
                                 DdsConvFlags::A8L8;
    if (HasFlag(conv, sixteen)) return flags | PitchFlags::Force16Bpp;
    const DdsConvFlags eight = DdsConvFlags::Palette | DdsConvFlags::Al44 | DdsConvFlags::Rgb332 | DdsConvFlags::L8;
    if (HasFlag(conv, eight)) return flags | PitchFlags::Force8Bpp;
    return flags;
}

// Converts one row. It fails on null buffers, on an output format the kind cannot produce, on a
// missing palette, or when either buffer holds less than one pixel. Otherwise it converts as many
// whole pixels as both buffers hold. For example, R8G8B8 with 30 source and 32 destination bytes
// gives min(10, 8) = 8 pixels, and dest bytes past them are left untouched.
bool ExpandLegacyRow(void* dest, size_t destSize, DXGI_FORMAT outFormat, const void* source, size_t sourceSize,
                     LegacyKind kind, const uint32_t* palette, RowFlags rowFlags)
{
    if (dest == nullptr || source == nullptr) return false;
    // OpaqueAlpha replaces the file's alpha with full opacity in every kind that carries alpha.
    const bool opaque = HasFlag(rowFlags, RowFlags::OpaqueAlpha);
    auto* d = static_cast<uint8_t*>(dest);
    const auto* s = static_cast<const uint8_t*>(source);

    // Converts whole pixels of `in` source bytes into `out` destination bytes.
    auto run = [&](size_t in, size_t out, auto one) {
        if (sourceSize < in || destSize < out) return false;
        const size_t pixels = Smaller(sourceSize / in, destSize / out);
        for (size_t i = 0; i < pixels; ++i) one(s + i * in, d + i * out);
        return true;
    };
    auto rgba = [](uint8_t* p, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
        p[0] = static_cast<uint8_t>(r);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(b);
        p[3] = static_cast<uint8_t>(a);
    };

    switch (kind) {
    case LegacyKind::R8G8B8:
        if (outFormat != DXGI_FORMAT_R8G8B8A8_UNORM) return false;
        // The file stores blue, green, red, so the bytes are reversed into R, G, B and alpha is
        // set to 255.
        return run(3, 4, [&](const uint8_t* p, uint8_t* q) { rgba(q, p[2], p[1], p[0], 255); });
    case LegacyKind::R3G3B2:
        if (outFormat == DXGI_FORMAT_R8G8B8A8_UNORM) {
            return run(1, 4, [&](const uint8_t* p, uint8_t* q) {
                // Bits 7-5 are red, bits 4-2 green and bits 1-0 blue.
                rgba(q, Widen3To8(p[0] >> 5), Widen3To8((p[0] >> 2) & 7), Widen2To8(p[0] & 3), 255);
            });
        }
        if (outFormat == DXGI_FORMAT_B5G6R5_UNORM) {
            return run(1, 2, [&](const uint8_t* p, uint8_t* q) {
                const uint32_t r = p[0] >> 5, g = (p[0] >> 2) & 7, b = p[0] & 3;
                // Widens to 5, 6 and 5 bits: red 7 gives 28 + 3 = 31, green 7 gives 63 and blue 3
                // gives 24 + 6 + 1 = 31, so full intensity stays full.
                Store16(q, ((r * 4 + r / 2) << 11) | ((g * 8 + g) << 5) | (b * 8 + b * 2 + b / 2));
            });
        }
        return false;
    case LegacyKind::A8R3G3B2:
        if (outFormat != DXGI_FORMAT_R8G8B8A8_UNORM) return false;
        return run(2, 4, [&](const uint8_t* p, uint8_t* q) {
            // The second byte of each pixel is alpha.
            rgba(q, Widen3To8(p[0] >> 5), Widen3To8((p[0] >> 2) & 7), Widen2To8(p[0] & 3), opaque ? 255 : p[1]);
        });
    case LegacyKind::P8:
        if (outFormat != DXGI_FORMAT_R8G8B8A8_UNORM || palette == nullptr) return false;
        // Every byte value is used as an index, so the palette must hold 256 entries. Each entry
        // is copied unchanged as the four output bytes.
        return run(1, 4, [&](const uint8_t* p, uint8_t* q) { std::memcpy(q, &palette[p[0]], 4); });
    case LegacyKind::A8P8:
        if (outFormat != DXGI_FORMAT_R8G8B8A8_UNORM || palette == nullptr) return false;
        return run(2, 4, [&](const uint8_t* p, uint8_t* q) {
            // The file's alpha byte is placed in the entry's top byte, which the little-endian
            // copy writes as the fourth output byte.
            const uint32_t entry = palette[p[0]] | (opaque ? 0xFF000000u : static_cast<uint32_t>(p[1]) << 24);
            std::memcpy(q, &entry, 4);
        });
    case LegacyKind::A4L4:
        if (outFormat == DXGI_FORMAT_R8G8B8A8_UNORM) {
            return run(1, 4, [&](const uint8_t* p, uint8_t* q) {
                // The low nibble is luminance and the high nibble alpha; multiplying by 0x11
                // replicates a nibble, so 0xF gives 255 and 0x8 gives 136.
                const uint32_t l = (p[0] & 0xF) * 0x11;
                rgba(q, l, l, l, opaque ? 255 : (p[0] >> 4) * 0x11);
            });
        }
        if (outFormat == DXGI_FORMAT_B4G4R4A4_UNORM) {
            return run(1, 2, [&](const uint8_t* p, uint8_t* q) {
                const uint32_t l = p[0] & 0xF, a = opaque ? 0xF : p[0] >> 4;
                // Luminance fills the three low nibbles and alpha the top nibble.
                Store16(q, l | (l << 4) | (l << 8) | (a << 12));
            });
        }
        return false;
    case LegacyKind::L8:
        if (outFormat != DXGI_FORMAT_R8G8B8A8_UNORM) return false;
        return run(1, 4, [&](const uint8_t* p, uint8_t* q) { rgba(q, p[0], p[0], p[0], 255); });
    case LegacyKind::L16:
        if (outFormat != DXGI_FORMAT_R16G16B16A16_UNORM) return false;
        // The 16-bit luminance goes into all three colour channels and alpha is 0xFFFF; this kind
        // has no alpha, so OpaqueAlpha makes no difference.
        return run(2, 8, [&](const uint8_t* p, uint8_t* q) {
            const uint32_t l = Load16(p);
            Store16(q, l);
            Store16(q + 2, l);
            Store16(q + 4, l);
            Store16(q + 6, 0xFFFF);
        });
    case LegacyKind::A8L8:
        if (outFormat != DXGI_FORMAT_R8G8B8A8_UNORM) return false;
        // The first byte is luminance and the second alpha.
        return run(2, 4, [&](const uint8_t* p, uint8_t* q) { rgba(q, p[0], p[0], p[0], opaque ? 255 : p[1]); });
    default:
        return false;
    }
}

// Copies the file's pixel data into an image whose surfaces are already allocated, converting row
// by row when conv asks for it. It returns an overflow error when the sizes cannot be counted and
// E_FAIL when the surface counts differ. It returns an end-of-file error when the source is
// shorter than the layout needs, and any bytes past that length are ignored.
HRESULT CopyDdsPixels(const uint8_t* source, size_t sourceSize, const ImageInfo& info, PitchFlags sourceFlags,
                      DdsConvFlags conv, const uint32_t* palette, ImageSet& image)
{
    if (source == nullptr || sourceSize == 0) return E_FAIL;
    const PitchFlags flags = DdsSourcePitchFlags(conv, sourceFlags);

    size_t count = 0;
    size_t bytes = 0;
    if (!CountSurfacesAndBytes(info, flags, count, bytes)) return HRESULT_FROM_WIN32(ERROR_ARITHMETIC_OVERFLOW);
    if (count == 0 || count != image.GetSurfaceCount()) return E_FAIL;
    if (bytes > sourceSize) return HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);

    // The source surfaces are views into the caller's buffer; the layout only reads through them.
    const size_t arrayBytes = count > SIZE_MAX / sizeof(ImageSurface) ? SIZE_MAX : count * sizeof(ImageSurface);
    auto* sources = static_cast<ImageSurface*>(std::malloc(arrayBytes));
    if (sources == nullptr) return E_OUTOFMEMORY;
    // The guard frees the view array on every return path below.
    struct Free {
        void* p;
        ~Free() { std::free(p); }
    } freeSources{ sources };

    if (!LayoutSurfaces(const_cast<uint8_t*>(source), bytes, info, flags, sources, count)) return E_FAIL;
    const ImageSurface* targets = image.GetSurfaces();
    if (targets == nullptr) return E_FAIL;

    RowFlags rowFlags = RowFlags::None;
    if (HasFlag(conv, DdsConvFlags::NoAlpha)) rowFlags |= RowFlags::OpaqueAlpha;
    if (HasFlag(conv, DdsConvFlags::Swizzle)) rowFlags |= RowFlags::SwapAllLayouts;

    const bool truncated = HasFlag(sourceFlags, PitchFlags::TruncatedBlocks);
    const bool is3D = info.Dimension == ImageDimension3D;
    // Only 1D, 2D and 3D images are accepted; the check runs after the views are laid out.
    if (info.Dimension != ImageDimension1D && info.Dimension != ImageDimension2D && !is3D) return E_FAIL;

    // Walks the surfaces in array order, which is item by item and level by level for 1D/2D and
    // level by level and slice by slice for 3D. A block-compressed surface smaller than 4×4 whose
    // file size was truncated is filled from `smallFrom`, a full-size source surface.
    auto copyPair = [&](size_t i, size_t smallFrom) -> HRESULT {
        const ImageSurface& src = sources[i];
        const ImageSurface& dst = targets[i];
        // Heights must match. Widths may differ, because each copy is clipped to the smaller
        // pitch.
        if (src.Height != dst.Height) return E_FAIL;
        if (src.Pixels == nullptr || dst.Pixels == nullptr) return E_POINTER;

        if (IsBlockFormat(info.Format)) {
            // Copies the whole surface, clipped to the smaller slice pitch. In a truncated file a
            // level under 4×4, say 2×2, is then overwritten from the remembered full-size surface.
            std::memcpy(dst.Pixels, src.Pixels, Smaller(src.SlicePitch, dst.SlicePitch));
            if (truncated && (dst.Width < 4 || dst.Height < 4)) {
                const ImageSurface& full = sources[smallFrom];
                std::memcpy(dst.Pixels, full.Pixels, Smaller(full.SlicePitch, dst.SlicePitch));
            }
            return S_OK;
        }
        if (IsPlanarFormat(info.Format)) {
            if (is3D) return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
            // Copies the rows counted by CountRows for this format and height; a count of zero is
            // treated as an error.
            const size_t rows = CountRows(info.Format, dst.Height);
            if (rows == 0) return E_UNEXPECTED;
            const size_t rowBytes = Smaller(src.RowPitch, dst.RowPitch);
            for (size_t y = 0; y < rows; ++y)
                std::memcpy(dst.Pixels + y * dst.RowPitch, src.Pixels + y * src.RowPitch, rowBytes);
            return S_OK;
        }

        // With Expand, the 565, 5551 and 4444 layouts are widened to RGBA8, and the other legacy
        // kinds go through ExpandLegacyRow into the image's format. Without Expand, rows are
        // swizzled or copied as they are.
        const bool expand = HasFlag(conv, DdsConvFlags::Expand);
        DXGI_FORMAT wide = DXGI_FORMAT_UNKNOWN;
        if (expand) {
            if (HasFlag(conv, DdsConvFlags::Rgb565)) wide = DXGI_FORMAT_B5G6R5_UNORM;
            else if (HasFlag(conv, DdsConvFlags::Rgb5551)) wide = DXGI_FORMAT_B5G5R5A1_UNORM;
            else if (HasFlag(conv, DdsConvFlags::Rgb4444)) wide = DXGI_FORMAT_B4G4R4A4_UNORM;
        }
        const LegacyKind kind = LegacyKindOf(conv);
        const uint8_t* s = src.Pixels;
        uint8_t* d = dst.Pixels;
        // Each pointer advances by its own surface's row pitch.
        for (size_t y = 0; y < dst.Height; ++y, s += src.RowPitch, d += dst.RowPitch) {
            if (wide != DXGI_FORMAT_UNKNOWN) {
                if (!ExpandRowTo8888(d, dst.RowPitch, DXGI_FORMAT_R8G8B8A8_UNORM, s, src.RowPitch, wide, rowFlags))
                    return E_FAIL;
            } else if (expand) {
                if (!ExpandLegacyRow(d, dst.RowPitch, info.Format, s, src.RowPitch, kind, palette, rowFlags)) return E_FAIL;
            } else if (HasFlag(conv, DdsConvFlags::Swizzle)) {
                SwizzleRow(d, dst.RowPitch, s, src.RowPitch, info.Format, rowFlags);
            } else {
                CopyRow(d, dst.RowPitch, s, src.RowPitch, info.Format, rowFlags);
            }
        }
        return S_OK;
    };
    auto fullSize = [](const ImageSurface& s) { return s.Width >= 4 && s.Height >= 4; };

    size_t index = 0;
    if (!is3D) {
        for (size_t item = 0; item < info.ArraySize; ++item) {
            // Every item starts from the image's first surface: an item whose top level is under
            // 4×4 has no full-size surface of its own, and takes its tails from there.
            size_t remembered = 0;
            // The index runs across all items. With 2 items of 3 levels, item 1 level 0 is index
            // 3, and a walk beyond count fails.
            for (size_t level = 0; level < info.MipLevels; ++level, ++index) {
                if (index >= count) return E_FAIL;
                if (fullSize(targets[index])) remembered = index;
                const HRESULT hr = copyPair(index, remembered);
                if (FAILED(hr)) return hr;
            }
        }
        return S_OK;
    }

    size_t rememberedLevel = 0; // index of the first slice of the last level of at least 4×4
    size_t depth = info.Depth;
    // For example, a depth of 4 with 3 levels uses indices 0-3 for level 0, 4-5 for level 1 and 6
    // for level 2.
    for (size_t level = 0; level < info.MipLevels; ++level) {
        if (index >= count) return E_FAIL;
        if (fullSize(targets[index])) rememberedLevel = index;
        for (size_t slice = 0; slice < depth; ++slice, ++index) {
            if (index >= count) return E_FAIL;
            // A small slice takes the slice of the same number of the remembered level, which has at
            // least as many slices as this one.
            const HRESULT hr = copyPair(index, rememberedLevel + slice);
            if (FAILED(hr)) return hr;
        }
        // The depth halves per level but never drops below 1: 8, 4, 2, 1, 1.
        if (depth > 1) depth /= 2;
    }
    return S_OK;
}
