// Generation of a mip chain from level 0 of every item of a 1D or 2D image (array items and cube
// faces included), through one of two engines:
// - the WIC engine (MipChainWic.h): the platform's bitmap scaler scales level 0 to every level's
//   size, with format converters around it where needed;
// - the own engine: filters that compute each level from the level above it, one row of
//   four-float pixels at a time (point and box here, linear, cubic and triangle in MipFilters.h).
// 3D images and block-compressed, typeless, planar and palette formats are refused.
#pragma once

#include "System/Image/ImageSet.h"

// Options of mip generation. The dither field (mask 0xF0000) and the filter field (mask 0xF00000)
// share their values with the WIC read options; WicDitherOf and WicInterpolationOf read both.
enum class MipFlags : uint32_t {
    None = 0,
    WrapX = 0x1,
    WrapY = 0x2,
    WrapZ = 0x4,
    MirrorX = 0x10,
    MirrorY = 0x20,
    MirrorZ = 0x40,
    IsolatedAlpha = 0x100,
    OrderedDither = 0x10000,
    DiffusionDither = 0x20000,
    FilterPoint = 0x100000,
    FilterLinear = 0x200000,
    FilterCubic = 0x300000,
    FilterBox = 0x400000,
    FilterTriangle = 0x500000,
    SrgbSource = 0x1000000,
    SrgbResult = 0x2000000,
    NeverWic = 0x10000000,
    AlwaysWic = 0x20000000,
};
template <>
struct IsImageFlagWord<MipFlags> : std::true_type {};

constexpr uint32_t kMipFilterMask = 0xF00000;
constexpr uint32_t kMipFilterUnit = 0x100000;

// The filter field as a number: 0 default, 1 point, 2 linear, 3 cubic, 4 box, 5 triangle, 6-15 refused.
constexpr uint32_t MipFilterOf(MipFlags flags) { return (FlagBits(flags) & kMipFilterMask) / kMipFilterUnit; }

// `levels` 0 asks for the full chain. `chain` receives the result; it is left untouched by a
// failure before it is set up and empty after a later one.
HRESULT GenerateMipChain(const ImageSurface* baseImages, size_t count, const ImageInfo& info, MipFlags flags,
                         size_t levels, ImageSet& chain);

// True for a non-zero value with exactly one bit set.
bool IsPowerOfTwo(size_t value);

// Whether the WIC scaler suits `format` under `flags` (engine choice of GenerateMipChain).
bool PreferWicScaler(DXGI_FORMAT format, MipFlags flags);

// Sets up `chain` as `info` describes and copies level 0 of each of the `count` items from `bases`.
HRESULT PrepareMipChain(const ImageSurface* bases, size_t count, const ImageInfo& info, ImageSet& chain);

// Own filters: fill levels 1 to levels-1 of one item from its level 0 already in the chain.
HRESULT GenerateMipsPoint(size_t levels, ImageSet& chain, size_t item);
HRESULT GenerateMipsBox(size_t levels, MipFlags flags, ImageSet& chain, size_t item);
