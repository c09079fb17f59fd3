// WIC imaging factory and the pure maps between WIC pixel formats, DXGI formats and option bits.
#include "System/Image/WicReader.h"

#include <cstring>

namespace {

// One row pairs a WIC pixel format with the DXGI format whose bytes it already matches.
// WicFormatToDxgi and DxgiFormatToWic both scan the same table front to back, so the table serves
// both directions.
struct WicFormatRow {
    const GUID* Wic;
    DXGI_FORMAT Dxgi;
    uint32_t Flags; // 1 on unsigned-normalised colour and grey rows; informative only
};

// WIC formats stored in an ImageSet without conversion. No GUID and no DXGI format occurs twice.
const WicFormatRow kWicFormatTable[] = {
    { &GUID_WICPixelFormat128bppRGBAFloat, DXGI_FORMAT_R32G32B32A32_FLOAT, 0 },
    { &GUID_WICPixelFormat64bppRGBAHalf, DXGI_FORMAT_R16G16B16A16_FLOAT, 0 },
    { &GUID_WICPixelFormat64bppRGBA, DXGI_FORMAT_R16G16B16A16_UNORM, 1 },
    { &GUID_WICPixelFormat32bppRGBA, DXGI_FORMAT_R8G8B8A8_UNORM, 1 },
    { &GUID_WICPixelFormat32bppBGRA, DXGI_FORMAT_B8G8R8A8_UNORM, 1 },
    { &GUID_WICPixelFormat32bppBGR, DXGI_FORMAT_B8G8R8X8_UNORM, 1 },
    { &GUID_WICPixelFormat32bppRGBA1010102XR, DXGI_FORMAT_R10G10B10_XR_BIAS_A2_UNORM, 1 },
    { &GUID_WICPixelFormat32bppRGBA1010102, DXGI_FORMAT_R10G10B10A2_UNORM, 1 },
    { &GUID_WICPixelFormat16bppBGRA5551, DXGI_FORMAT_B5G5R5A1_UNORM, 1 },
    { &GUID_WICPixelFormat16bppBGR565, DXGI_FORMAT_B5G6R5_UNORM, 1 },
    { &GUID_WICPixelFormat32bppGrayFloat, DXGI_FORMAT_R32_FLOAT, 0 },
    { &GUID_WICPixelFormat16bppGrayHalf, DXGI_FORMAT_R16_FLOAT, 0 },
    { &GUID_WICPixelFormat16bppGray, DXGI_FORMAT_R16_UNORM, 1 },
    { &GUID_WICPixelFormat8bppGray, DXGI_FORMAT_R8_UNORM, 1 },
    { &GUID_WICPixelFormat8bppAlpha, DXGI_FORMAT_A8_UNORM, 0 },
    { &GUID_WICPixelFormatBlackWhite, DXGI_FORMAT_R1_UNORM, 0 },
};

// Every Target below also has its own row in kWicFormatTable, so the lookup of a Target in
// ChooseDxgiFormatForWic never yields UNKNOWN, whatever isWic2 is.
struct WicConversionRow {
    const GUID* Source;
    const GUID* Target;
};

// WIC formats without a DXGI twin and the WIC format the decoder's output is converted into.
const WicConversionRow kWicConversionTable[] = {
    { &GUID_WICPixelFormat1bppIndexed, &GUID_WICPixelFormat32bppRGBA },
    { &GUID_WICPixelFormat2bppIndexed, &GUID_WICPixelFormat32bppRGBA },
    { &GUID_WICPixelFormat4bppIndexed, &GUID_WICPixelFormat32bppRGBA },
    { &GUID_WICPixelFormat8bppIndexed, &GUID_WICPixelFormat32bppRGBA },
    { &GUID_WICPixelFormat2bppGray, &GUID_WICPixelFormat8bppGray },
    { &GUID_WICPixelFormat4bppGray, &GUID_WICPixelFormat8bppGray },
    { &GUID_WICPixelFormat16bppGrayFixedPoint, &GUID_WICPixelFormat16bppGrayHalf },
    { &GUID_WICPixelFormat32bppGrayFixedPoint, &GUID_WICPixelFormat32bppGrayFloat },
    { &GUID_WICPixelFormat16bppBGR555, &GUID_WICPixelFormat16bppBGRA5551 },
    { &GUID_WICPixelFormat32bppBGR101010, &GUID_WICPixelFormat32bppRGBA1010102 },
    { &GUID_WICPixelFormat24bppBGR, &GUID_WICPixelFormat32bppRGBA },
    { &GUID_WICPixelFormat24bppRGB, &GUID_WICPixelFormat32bppRGBA },
    { &GUID_WICPixelFormat32bppPBGRA, &GUID_WICPixelFormat32bppRGBA },
    { &GUID_WICPixelFormat32bppPRGBA, &GUID_WICPixelFormat32bppRGBA },
    { &GUID_WICPixelFormat48bppRGB, &GUID_WICPixelFormat64bppRGBA },
    { &GUID_WICPixelFormat48bppBGR, &GUID_WICPixelFormat64bppRGBA },
    { &GUID_WICPixelFormat64bppBGRA, &GUID_WICPixelFormat64bppRGBA },
    { &GUID_WICPixelFormat64bppPRGBA, &GUID_WICPixelFormat64bppRGBA },
    { &GUID_WICPixelFormat64bppPBGRA, &GUID_WICPixelFormat64bppRGBA },
    { &GUID_WICPixelFormat48bppRGBFixedPoint, &GUID_WICPixelFormat64bppRGBAHalf },
    { &GUID_WICPixelFormat48bppBGRFixedPoint, &GUID_WICPixelFormat64bppRGBAHalf },
    { &GUID_WICPixelFormat64bppRGBAFixedPoint, &GUID_WICPixelFormat64bppRGBAHalf },
    { &GUID_WICPixelFormat64bppBGRAFixedPoint, &GUID_WICPixelFormat64bppRGBAHalf },
    { &GUID_WICPixelFormat64bppRGBFixedPoint, &GUID_WICPixelFormat64bppRGBAHalf },
    { &GUID_WICPixelFormat64bppRGBHalf, &GUID_WICPixelFormat64bppRGBAHalf },
    { &GUID_WICPixelFormat48bppRGBHalf, &GUID_WICPixelFormat64bppRGBAHalf },
    { &GUID_WICPixelFormat128bppPRGBAFloat, &GUID_WICPixelFormat128bppRGBAFloat },
    { &GUID_WICPixelFormat128bppRGBFloat, &GUID_WICPixelFormat128bppRGBAFloat },
    { &GUID_WICPixelFormat128bppRGBAFixedPoint, &GUID_WICPixelFormat128bppRGBAFloat },
    { &GUID_WICPixelFormat128bppRGBFixedPoint, &GUID_WICPixelFormat128bppRGBAFloat },
    { &GUID_WICPixelFormat32bppRGBE, &GUID_WICPixelFormat128bppRGBAFloat },
    { &GUID_WICPixelFormat32bppCMYK, &GUID_WICPixelFormat32bppRGBA },
    { &GUID_WICPixelFormat64bppCMYK, &GUID_WICPixelFormat64bppRGBA },
    { &GUID_WICPixelFormat40bppCMYKAlpha, &GUID_WICPixelFormat32bppRGBA },
    { &GUID_WICPixelFormat80bppCMYKAlpha, &GUID_WICPixelFormat64bppRGBA },
    { &GUID_WICPixelFormat32bppRGB, &GUID_WICPixelFormat32bppRGBA },
    { &GUID_WICPixelFormat64bppRGB, &GUID_WICPixelFormat64bppRGBA },
    { &GUID_WICPixelFormat64bppPRGBAHalf, &GUID_WICPixelFormat64bppRGBAHalf },
};

// Compares the whole GUID byte by byte. Every lookup here is a linear scan, so equality is all
// that is needed, not ordering.
bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// Factory state: created once, never released before the process ends.
IWICImagingFactory* g_factory = nullptr;
// Written by CreateWicFactoryOnce together with g_factory. The one-argument map forms read it only
// when g_factory is non-null, so they treat the factory as version 1 until one exists.
bool g_isWic2 = false;
// InitOnceExecuteOnce runs CreateWicFactoryOnce under this record, and concurrent first callers
// wait for that single run.
INIT_ONCE g_factoryOnce = INIT_ONCE_STATIC_INIT;

} // namespace

// Tries the version-2 factory first and falls back to version 1. Only a version-2 factory unlocks
// the 96bpp float RGB mapping in WicFormatToDxgi, DxgiFormatToWic and ChooseDxgiFormatForWic.
BOOL CALLBACK CreateWicFactoryOnce(PINIT_ONCE, PVOID parameter, PVOID*)
{
    // `parameter` is &g_factory from GetWicFactory, so CoCreateInstance writes the interface
    // pointer straight into the global. IWICImagingFactory2 derives from IWICImagingFactory, so
    // the version-2 pointer is usable through the older type.
    auto* factory = static_cast<IWICImagingFactory**>(parameter);
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory2,
                                  reinterpret_cast<void**>(factory));
    if (SUCCEEDED(hr)) {
        g_isWic2 = true;
        return TRUE;
    }
    // Set false before the fallback so that the flag always describes the factory actually stored.
    g_isWic2 = false;
    hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                          reinterpret_cast<void**>(factory));
    // If both creations fail, for example when COM is not initialised on this thread, g_factory
    // stays null and GetWicFactory returns null.
    return SUCCEEDED(hr) ? TRUE : FALSE;
}

// Once a factory exists, the check skips InitOnceExecuteOnce altogether. The returned pointer is
// borrowed: no reference is added for the caller.
IWICImagingFactory* GetWicFactory(bool& isWic2)
{
    if (g_factory == nullptr) {
        // A failed creation leaves the record unfinished, so a later call tries again.
        InitOnceExecuteOnce(&g_factoryOnce, CreateWicFactoryOnce, &g_factory, nullptr);
    }
    isWic2 = g_isWic2;
    return g_factory;
}

// The direct table comes first; only a format absent there can reach the version-2 special case.
// For example, 24bppBGR has no row, so the result is UNKNOWN; only ChooseDxgiFormatForWic maps it,
// through the conversion table.
DXGI_FORMAT WicFormatToDxgi(const GUID& wicFormat, bool isWic2)
{
    for (const WicFormatRow& row : kWicFormatTable)
        if (SameGuid(*row.Wic, wicFormat)) return row.Dxgi;
    // With a version-1 factory, 96bppRGBFloat yields UNKNOWN.
    if (isWic2 && SameGuid(wicFormat, GUID_WICPixelFormat96bppRGBFloat)) return DXGI_FORMAT_R32G32B32_FLOAT;
    return DXGI_FORMAT_UNKNOWN;
}

// Asks the existing factory instead of the caller, so the answer is false while no factory has
// been created.
DXGI_FORMAT WicFormatToDxgi(const GUID& wicFormat)
{
    return WicFormatToDxgi(wicFormat, g_factory != nullptr && g_isWic2);
}

// A switch handles the formats that the table cannot give or must answer differently: sRGB
// variants take their UNORM twin's GUID, and depth formats take the grey format with the same
// bytes. Every other format falls through to a reverse scan of kWicFormatTable. `wicFormat` is
// written on every path, as GUID_NULL when the result is false.
bool DxgiFormatToWic(DXGI_FORMAT format, GUID& wicFormat, bool anyChannelOrder, bool isWic2)
{
    switch (format) {
    case DXGI_FORMAT_R32G32B32_FLOAT:
        if (isWic2) {
            wicFormat = GUID_WICPixelFormat96bppRGBFloat;
            return true;
        }
        wicFormat = GUID_NULL;
        return false;
    // R8G8B8A8 is decided here rather than by its table row so that anyChannelOrder can choose
    // BGRA. For example, UNORM_SRGB with anyChannelOrder true gives 32bppBGRA.
    case DXGI_FORMAT_R8G8B8A8_UNORM:
    case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
        wicFormat = anyChannelOrder ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat32bppRGBA;
        return true;
    // D32_FLOAT and D16_UNORM share their bytes with the R32_FLOAT and R16_UNORM rows, so they
    // reuse those rows' grey formats.
    case DXGI_FORMAT_D32_FLOAT:
        wicFormat = GUID_WICPixelFormat32bppGrayFloat;
        return true;
    case DXGI_FORMAT_D16_UNORM:
        wicFormat = GUID_WICPixelFormat16bppGray;
        return true;
    case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB:
        wicFormat = GUID_WICPixelFormat32bppBGRA;
        return true;
    case DXGI_FORMAT_B8G8R8X8_UNORM_SRGB:
        wicFormat = GUID_WICPixelFormat32bppBGR;
        return true;
    default:
        break;
    }
    // Reverse lookup: the first row whose DXGI format matches gives the WIC format.
    for (const WicFormatRow& row : kWicFormatTable) {
        if (row.Dxgi == format) {
            wicFormat = *row.Wic;
            return true;
        }
    }
    wicFormat = GUID_NULL;
    return false;
}

bool DxgiFormatToWic(DXGI_FORMAT format, GUID& wicFormat, bool anyChannelOrder)
{
    return DxgiFormatToWic(format, wicFormat, anyChannelOrder, g_factory != nullptr && g_isWic2);
}

// Only bits 16-19 count. OrderedDither (0x10000) and DiffusionDither (0x20000) pick their modes;
// zero, or any other field value such as 0x30000, gives no dithering.
WICBitmapDitherType WicDitherOf(uint32_t options)
{
    switch (options & kWicDitherMask) {
    case 0x10000: return WICBitmapDitherTypeOrdered4x4;
    case 0x20000: return WICBitmapDitherTypeErrorDiffusion;
    default: return WICBitmapDitherTypeNone;
    }
}

// Only bits 20-23 count. ScalePoint, ScaleLinear and ScaleCubic pick their modes, so ScaleCubic
// (0x300000) gives Cubic; an empty field or any unlisted value gives Fant.
WICBitmapInterpolationMode WicInterpolationOf(uint32_t options)
{
    switch (options & kWicFilterMask) {
    case 0x100000: return WICBitmapInterpolationModeNearestNeighbor;
    case 0x200000: return WICBitmapInterpolationModeLinear;
    case 0x300000: return WICBitmapInterpolationModeCubic;
    default: return WICBitmapInterpolationModeFant;
    }
}

// Three stages run in order. First the direct table, then the 96bpp fixed-point case or the
// conversion table, then a switch that applies the flag-driven changes to whichever format
// resulted. Example: 24bppBGR has no direct row; the conversion gives 32bppRGBA and then
// R8G8B8A8_UNORM, with convertTo set to 32bppRGBA. Example: BlackWhite without KeepOneBit gives
// R1_UNORM, which the switch turns into R8_UNORM, with convertTo set to 8bppGray.
DXGI_FORMAT ChooseDxgiFormatForWic(const GUID& wicFormat, WicLoadFlags flags, bool isWic2, GUID* convertTo)
{
    if (convertTo != nullptr) *convertTo = GUID_NULL;

    // The caller's isWic2 is the answer of the factory it read the file with.
    DXGI_FORMAT format = WicFormatToDxgi(wicFormat, isWic2);
    if (format == DXGI_FORMAT_UNKNOWN) {
        // Kept out of the conversion table because its target depends on isWic2: 96bpp float RGB
        // with version 2, otherwise 128bpp RGBA float.
        if (SameGuid(wicFormat, GUID_WICPixelFormat96bppRGBFixedPoint)) {
            if (isWic2) {
                if (convertTo != nullptr) *convertTo = GUID_WICPixelFormat96bppRGBFloat;
                format = DXGI_FORMAT_R32G32B32_FLOAT;
            } else {
                if (convertTo != nullptr) *convertTo = GUID_WICPixelFormat128bppRGBAFloat;
                format = DXGI_FORMAT_R32G32B32A32_FLOAT;
            }
        } else {
            // When no row matches, format stays UNKNOWN and convertTo stays GUID_NULL;
            // ReadWicFrameInfo reports that as ERROR_NOT_SUPPORTED.
            for (const WicConversionRow& row : kWicConversionTable) {
                if (SameGuid(*row.Source, wicFormat)) {
                    if (convertTo != nullptr) *convertTo = *row.Target;
                    format = WicFormatToDxgi(*row.Target, isWic2);
                    break;
                }
            }
        }
    }

    // The switch overwrites any target chosen above, so only one conversion runs, straight from
    // the decoder's format. Example: 16bppBGR555 with Widen16Bit first gets 16bppBGRA5551, and
    // this switch replaces it with 32bppRGBA.
    switch (format) {
    case DXGI_FORMAT_R1_UNORM:
        if (!HasFlag(flags, WicLoadFlags::KeepOneBit)) {
            if (convertTo != nullptr) *convertTo = GUID_WICPixelFormat8bppGray;
            format = DXGI_FORMAT_R8_UNORM;
        }
        break;
    case DXGI_FORMAT_B5G6R5_UNORM:
    case DXGI_FORMAT_B5G5R5A1_UNORM:
        if (HasFlag(flags, WicLoadFlags::Widen16Bit)) {
            if (convertTo != nullptr) *convertTo = GUID_WICPixelFormat32bppRGBA;
            format = DXGI_FORMAT_R8G8B8A8_UNORM;
        }
        break;
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_B8G8R8X8_UNORM:
        if (HasFlag(flags, WicLoadFlags::RgbOrder)) {
            if (convertTo != nullptr) *convertTo = GUID_WICPixelFormat32bppRGBA;
            format = DXGI_FORMAT_R8G8B8A8_UNORM;
        }
        break;
    case DXGI_FORMAT_R10G10B10_XR_BIAS_A2_UNORM:
        if (HasFlag(flags, WicLoadFlags::NoExtendedRange)) {
            if (convertTo != nullptr) *convertTo = GUID_WICPixelFormat32bppRGBA1010102;
            format = DXGI_FORMAT_R10G10B10A2_UNORM;
        }
        break;
    default:
        break;
    }
    return format;
}
