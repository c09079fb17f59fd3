// Reader of every file kind the Windows Imaging Component decodes, into an ImageSet: one 2D
// surface, or one array item per frame of a multi-frame file on request.
//
// Also the WIC services shared with mip generation: the imaging factory created once, the two-way
// map between WIC pixel formats and DXGI formats, and the map from option words to WIC dither and
// interpolation modes. COM must be initialised on the calling thread.
#pragma once

#include "System/Image/ImageSet.h"

#include <windows.h>
#include <wincodec.h>

#include <functional>

// Options of a WIC read. Bits 16-19 are the dither field, bits 20-23 the filter field; both
// fields use the same values as the mip-generation options, so WicDitherOf and
// WicInterpolationOf read either word.
enum class WicLoadFlags : uint32_t {
    None = 0,
    RgbOrder = 0x1,        // B8G8R8A8/B8G8R8X8 results become R8G8B8A8
    NoExtendedRange = 0x2, // R10G10B10_XR_BIAS_A2 becomes R10G10B10A2
    Widen16Bit = 0x4,      // B5G6R5/B5G5R5A1 become R8G8B8A8
    KeepOneBit = 0x8,      // 1-bit images stay R1_UNORM instead of R8_UNORM
    EveryFrame = 0x10,     // every frame of a multi-frame file becomes an array item
    SkipColourSpace = 0x20, // no sRGB detection from metadata
    OrderedDither = 0x10000,
    DiffusionDither = 0x20000,
    ScalePoint = 0x100000,
    ScaleLinear = 0x200000,
    ScaleCubic = 0x300000,
};
template <>
struct IsImageFlagWord<WicLoadFlags> : std::true_type {};

constexpr uint32_t kWicDitherMask = 0xF0000;
constexpr uint32_t kWicFilterMask = 0xF00000;

// Receives the first frame's metadata reader (borrowed for the call) when given.
using WicMetadataCallback = std::function<void(IWICMetadataQueryReader*)>;

// The program-wide imaging factory, created on first use and kept until exit; null when none
// could be created. The caller does not own a reference.
IWICImagingFactory* GetWicFactory(bool& isWic2);
// One-time initialisation callback behind GetWicFactory; `parameter` is the factory pointer to fill.
BOOL CALLBACK CreateWicFactoryOnce(PINIT_ONCE initOnce, PVOID parameter, PVOID* context);

// Format maps. The one-argument forms ask whether the factory that exists is the version-2 one
// (false while none was created); the forms with `isWic2` take the answer from the caller.
DXGI_FORMAT WicFormatToDxgi(const GUID& wicFormat);
DXGI_FORMAT WicFormatToDxgi(const GUID& wicFormat, bool isWic2);
bool DxgiFormatToWic(DXGI_FORMAT format, GUID& wicFormat, bool anyChannelOrder);
bool DxgiFormatToWic(DXGI_FORMAT format, GUID& wicFormat, bool anyChannelOrder, bool isWic2);

// Dither and interpolation modes of the dither and filter fields of an options word.
WICBitmapDitherType WicDitherOf(uint32_t options);
WICBitmapInterpolationMode WicInterpolationOf(uint32_t options);

// DXGI format an image of the decoder's `wicFormat` will have, and in `convertTo` the WIC format
// its pixels must be converted to (GUID_NULL when stored unchanged). UNKNOWN when unsupported.
DXGI_FORMAT ChooseDxgiFormatForWic(const GUID& wicFormat, WicLoadFlags flags, bool isWic2, GUID* convertTo);

// Describes the first frame into `info` and hands its metadata to `metadata` when given.
HRESULT ReadWicFrameInfo(WicLoadFlags flags, bool isWic2, IWICBitmapDecoder* decoder,
                         IWICBitmapFrameDecode* frame, ImageInfo& info, GUID* convertTo,
                         WicMetadataCallback metadata);

// Reads `file` into `image`. `info` is written only on success; after a failure once decoding
// began, `image` is empty. The size gate (ImageSizeGate; FitsOneTexture when none is given) is
// asked before any pixels are fetched: for a DDS container with the decoder's own description
// before the first frame is fetched (the platform's DDS decoder allocates the frame's pixels when
// it hands the frame out), and for every file with the first frame's description, once it has
// passed ImageSet::Init2D's own checks, before the image is allocated or copied. A false answer
// refuses the file with HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED), the image empty.
HRESULT LoadImageFromWicFile(const wchar_t* file, WicLoadFlags flags, ImageInfo* info, ImageSet& image,
                             WicMetadataCallback metadata);
HRESULT LoadImageFromWicFile(const wchar_t* file, WicLoadFlags flags, ImageInfo* info, ImageSet& image,
                             WicMetadataCallback metadata, const ImageSizeGate& gate);
