// Pixel-format knowledge shared by every image reader, the mip generator and texture creation:
// row and surface sizes (CalcPitches, CountRows) and the small format predicates and maps.
//
// Formats are DXGI_FORMAT numbers; 116-120, 189 and 190 are accepted values beyond the public
// enumeration. Sizes are computed in 64 bits and refused when they do not fit in 32.
#pragma once

#include "System/Image/ImageFlags.h"

#include <windows.h>
#include <dxgiformat.h>

#include <cstddef>
#include <cstdint>

// Changes how CalcPitches measures rows. Only the converting DDS read uses non-zero values;
// every ImageSet is laid out with None.
enum class PitchFlags : uint32_t {
    None = 0,
    Align4 = 0x1,
    Align16 = 0x2,
    Align32 = 0x4,
    Align64 = 0x8,
    Align4096 = 0x200,
    TruncatedBlocks = 0x1000,
    Force24Bpp = 0x10000,
    Force16Bpp = 0x20000,
    Force8Bpp = 0x40000,
};
template <>
struct IsImageFlagWord<PitchFlags> : std::true_type {};

// Row pitch and slice pitch of one surface of `format`, width × height. Fails with E_INVALIDARG
// (outputs untouched) for a format without a size rule, and with
// HRESULT_FROM_WIN32(ERROR_ARITHMETIC_OVERFLOW) (outputs 0) when a width or height above
// 0xFFFFFFFF is given or a pitch does not fit in 32 bits.
HRESULT CalcPitches(DXGI_FORMAT format, size_t width, size_t height, size_t& rowPitch, size_t& slicePitch,
                    PitchFlags flags);

// Rows of data of a surface of `height` pixel rows (block rows, or luma plus chroma rows).
size_t CountRows(DXGI_FORMAT format, size_t height);

bool IsBlockCompressed(DXGI_FORMAT format);
bool IsPlanarFormat(DXGI_FORMAT format);
bool IsTypelessFormat(DXGI_FORMAT format, bool partialTypeless);
DXGI_FORMAT ToSrgbFormat(DXGI_FORMAT format);
size_t ChannelBits(DXGI_FORMAT format);
