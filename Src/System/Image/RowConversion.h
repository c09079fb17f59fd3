// Conversion of pixel rows between every supported DXGI format and the working row of four-float
// pixels (R, G, B, A), with and without the sRGB transfer function; whole-surface conversions built
// on them; and the byte-level row operations the file readers use while copying pixel data
// (CopyRow, SwizzleRow, ExpandRowTo8888).
//
// The packed side of a row is given as a size in bytes, the four-float side as a pixel count.
// Row functions never allocate and report only through their bool result (false for a missing
// four-float row, a format they do not handle, or a packed size below one unit); CopyRow and
// SwizzleRow cannot fail. Packed rows need no alignment. Not handled on purpose: block-compressed
// and planar formats, the palette formats and everything outside 1..190.
#pragma once

#include "System/Image/ImageSet.h"
#include "System/Image/MipChain.h"
#include "System/Image/SmallFloat.h"

// Options of CopyRow, SwizzleRow and ExpandRowTo8888.
enum class RowFlags : uint32_t {
    None = 0,
    OpaqueAlpha = 0x1,    // every pixel written gets its format's opaque alpha
    SwapAllLayouts = 0x2, // SwizzleRow also swaps 10:10:10:2 red/blue and YUY2 byte pairs
};
template <>
struct IsImageFlagWord<RowFlags> : std::true_type {};

// Reads whole units (a pixel, a pair of pixels for the 4:2:2 formats, a byte of eight pixels for
// R1_UNORM) of `source` into at most `count` pixels of `dest`.
bool LoadRowAsFloat4(Float4Pixel* dest, size_t count, const void* source, size_t size, DXGI_FORMAT format);
// Writes whole units of `dest` from the `count` pixels of `source`. Only B5G5R5A1_UNORM reads
// `alphaThreshold`: its alpha bit is set when alpha is above it.
bool StoreRowFromFloat4(void* dest, size_t size, DXGI_FORMAT format, const Float4Pixel* source, size_t count,
                        float alphaThreshold);

// LoadRowAsFloat4, then sRGB decoding of R, G and B for the sRGB formats, and for the other colour
// formats when `flags` has MipFlags::SrgbSource.
bool LoadRowLinear(Float4Pixel* dest, size_t count, const void* source, size_t size, DXGI_FORMAT format,
                   MipFlags flags);
// sRGB encoding of `source` in place (sRGB formats, or colour formats with MipFlags::SrgbResult),
// then StoreRowFromFloat4. The source row is left encoded.
bool StoreRowSrgb(void* dest, size_t size, DXGI_FORMAT format, Float4Pixel* source, size_t count,
                  MipFlags flags, float alphaThreshold);

// One surface into a new R32G32B32A32_FLOAT set of the same size (no colour-space change).
HRESULT ConvertImageToFloat4(const ImageSurface& surface, ImageSet& result);
// Four-float surfaces laid out as `info` describes into a new set of `format`.
HRESULT ConvertImagesFromFloat4(const ImageSurface* surfaces, size_t count, const ImageInfo& info,
                                DXGI_FORMAT format, ImageSet& result);

// Copies min(sizes) bytes; with RowFlags::OpaqueAlpha and a format with alpha, copies whole
// pixels with their alpha set opaque (in place when dest == source).
void CopyRow(void* dest, size_t destSize, const void* source, size_t sourceSize, DXGI_FORMAT format,
             RowFlags flags);
// Exchanges red and blue of 8:8:8:8 pixels (and with RowFlags::SwapAllLayouts of 10:10:10:2
// pixels and YUY2 byte pairs); any other case is CopyRow without flags.
void SwizzleRow(void* dest, size_t destSize, const void* source, size_t sourceSize, DXGI_FORMAT format,
                RowFlags flags);
// Widens B5G6R5, B5G5R5A1 or B4G4R4A4 pixels into R8G8B8A8_UNORM; false for any other pair.
bool ExpandRowTo8888(void* dest, size_t destSize, DXGI_FORMAT destFormat, const void* source, size_t sourceSize,
                     DXGI_FORMAT sourceFormat, RowFlags flags);
