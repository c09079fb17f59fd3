// Reader of DirectDraw Surface files (with or without the extended header) into an ImageSet.
//
// Not implemented yet: LoadImageFromDdsFile fails with HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED),
// so the texture loader moves on to the next reader.
#pragma once

#include "System/Image/ImageSet.h"

// Options of one DDS load; the texture loader passes None.
enum class DdsLoadFlags : uint32_t {
    None = 0,
    LegacyDword = 0x1,
    NoLegacyExpansion = 0x2,
    Swap1010102 = 0x4,
    ForceRgb = 0x8,
    Widen16Bit = 0x10,
    ExpandLuminance = 0x20,
    TruncatedBlocks = 0x40,
};
template <>
struct IsImageFlagWord<DdsLoadFlags> : std::true_type {};

// `info` may be null and is written only on success; `image` is empty after a failure (a null
// `file` leaves it untouched).
HRESULT LoadImageFromDdsFile(const wchar_t* file, DdsLoadFlags flags, ImageInfo* info, ImageSet& image);
