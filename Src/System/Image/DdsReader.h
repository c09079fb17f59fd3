// Reader of DirectDraw Surface files into an ImageSet: 1D, 2D, cube and 3D images with their mip
// chains and array items, from files with the extended (DX10) header or only the older pixel-format
// description. Older layouts that no DXGI format holds are converted while reading (DdsLegacy.h).
//
// Nothing the file says is trusted: sizes and counts are checked in 64-bit arithmetic, and a file
// too short for the pixels its header describes is refused before the image is allocated.
#pragma once

#include "System/Image/DdsLegacy.h"
#include "System/Image/ImageSet.h"

// Options of one DDS load; the texture loader passes None.
enum class DdsLoadFlags : uint32_t {
    None = 0,
    LegacyDword = 0x1,       // rows of plain formats are padded to 4 bytes in the file
    NoLegacyExpansion = 0x2, // layouts that need widening count as unknown
    Swap1010102 = 0x4,       // toggles the red/blue swap of the legacy 10:10:10:2 rows
    ForceRgb = 0x8,          // B8G8R8A8/X8 load as R8G8B8A8 with red and blue swapped
    Widen16Bit = 0x10,       // 5:6:5, 5:5:5:1 and 4:4:4:4 load as R8G8B8A8
    ExpandLuminance = 0x20,  // legacy luminance loads as grey RGBA
    TruncatedBlocks = 0x40,  // block-compressed levels were written with truncated pitches
};
template <>
struct IsImageFlagWord<DdsLoadFlags> : std::true_type {};

// The published DDS records, every field 32-bit, stored low byte first.
struct DDS_PIXELFORMAT {
    uint32_t dwSize;
    uint32_t dwFlags;
    uint32_t dwFourCC;
    uint32_t dwRGBBitCount;
    uint32_t dwRBitMask;
    uint32_t dwGBitMask;
    uint32_t dwBBitMask;
    uint32_t dwABitMask;
};

struct DDS_HEADER {
    uint32_t dwSize;
    uint32_t dwFlags;
    uint32_t dwHeight;
    uint32_t dwWidth;
    uint32_t dwPitchOrLinearSize;
    uint32_t dwDepth;
    uint32_t dwMipMapCount;
    uint32_t dwReserved1[11];
    DDS_PIXELFORMAT ddspf;
    uint32_t dwCaps;
    uint32_t dwCaps2;
    uint32_t dwCaps3;
    uint32_t dwCaps4;
    uint32_t dwReserved2;
};

struct DDS_HEADER_DXT10 {
    uint32_t dxgiFormat;
    uint32_t resourceDimension;
    uint32_t miscFlag;
    uint32_t arraySize;
    uint32_t miscFlags2;
};

static_assert(sizeof(DDS_PIXELFORMAT) == 32 && sizeof(DDS_HEADER) == 124 && sizeof(DDS_HEADER_DXT10) == 20,
              "DDS records have their published sizes");

// The format of the first accepted row of the legacy table, with its conversion flags in `conv`;
// DXGI_FORMAT_UNKNOWN (conv untouched) when no row is accepted. `header` is consulted only for the
// "NVTT" writer's marker.
DXGI_FORMAT DdsPixelFormatToDxgi(const DDS_HEADER& header, const DDS_PIXELFORMAT& pixelFormat, DdsLoadFlags flags,
                                 DdsConvFlags& conv);

// `info` may be null and is written only on success; `image` is empty after a failure (a null
// `file` leaves it untouched). The size gate (FitsOneTexture when none is given) is asked once the
// header, the image's layout and the file's length have passed their checks, before the image is
// allocated or any pixel read; a false answer refuses the file with
// HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED).
HRESULT LoadImageFromDdsFile(const wchar_t* file, DdsLoadFlags flags, ImageInfo* info, ImageSet& image);
HRESULT LoadImageFromDdsFile(const wchar_t* file, DdsLoadFlags flags, ImageInfo* info, ImageSet& image,
                             const ImageSizeGate& gate);
