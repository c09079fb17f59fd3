// Generation of a mip chain from level 0 of every item of a 1D or 2D image.
//
// Not implemented yet: GenerateMipChain fails with HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED), so a
// texture asked for with a chain keeps the levels its file holds.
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

// `levels` 0 asks for the full chain. `chain` receives the result.
HRESULT GenerateMipChain(const ImageSurface* baseImages, size_t count, const ImageInfo& info, MipFlags flags,
                         size_t levels, ImageSet& chain);
