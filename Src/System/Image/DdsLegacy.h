// The converting read of DDS files: pixel data whose layout is narrower than the image's format
// (24-bit RGB, 3:3:2, palettes, luminance, 4-bit luminance with alpha, 16-bit colour), rows padded
// to 4 bytes, or block-compressed mip tails written with truncated sizes. CopyDdsPixels measures
// the file's surfaces with their own pitch rules and fills the already initialised image row by
// row; ExpandLegacyRow holds the per-pixel expansions of the legacy layouts.
#pragma once

#include "System/Image/ImageSet.h"
#include "System/Image/RowConversion.h"

// What a DDS load must do to the file's pixels (a legacy table row gives the first value).
enum class DdsConvFlags : uint32_t {
    None = 0,
    Expand = 0x1,       // narrower than the result; widened row by row
    NoAlpha = 0x2,      // no alpha in the file: result alpha opaque
    Swizzle = 0x4,      // red and blue exchanged (YUY2: the bytes of each pair)
    Palette = 0x8,      // indices into the file's 256-entry palette
    Rgb888 = 0x10,
    Rgb565 = 0x20,
    Rgb5551 = 0x40,
    Rgb4444 = 0x80,
    Al44 = 0x100,
    Rgb332 = 0x200,
    Argb8332 = 0x400,
    PaletteAlpha = 0x800,
    Dx10 = 0x10000,     // the file has the extended header
    PremultipliedAlpha = 0x20000,
    L8 = 0x40000,
    L16 = 0x80000,
    A8L8 = 0x100000,
};
template <>
struct IsImageFlagWord<DdsConvFlags> : std::true_type {};

// Source layout of a legacy row.
enum class LegacyKind { None, R8G8B8, R3G3B2, A8R3G3B2, P8, A8P8, A4L4, L8, L16, A8L8 };

LegacyKind LegacyKindOf(DdsConvFlags conv);

// The pitch flags that measure the file's own pixel data: `flags` (Align4, TruncatedBlocks) plus
// the bit depth of the legacy layout when `conv` has Expand.
PitchFlags DdsSourcePitchFlags(DdsConvFlags conv, PitchFlags flags);

// One row of a legacy layout into `outFormat`; false for an unsupported pair, a missing palette or
// rows too small for one pixel. Only whole pixels of both rows are converted.
bool ExpandLegacyRow(void* dest, size_t destSize, DXGI_FORMAT outFormat, const void* source, size_t sourceSize,
                     LegacyKind kind, const uint32_t* palette, RowFlags rowFlags);

// Fills `image` (initialised with `info`) from the file's pixel data `source`. On failure the rows
// already written stay; the caller releases the image.
HRESULT CopyDdsPixels(const uint8_t* source, size_t sourceSize, const ImageInfo& info, PitchFlags sourceFlags,
                      DdsConvFlags conv, const uint32_t* palette, ImageSet& image);
