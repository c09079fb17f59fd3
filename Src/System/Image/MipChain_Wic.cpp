// The WIC engine of mip generation. Every level is scaled from the full-size level 0 (never from
// the previous level), so the platform's scaler sees the whole picture each time.
#include "System/Image/MipChainWic.h"

#include "System/Image/WicReader.h"

#include <wrl/client.h>

#include <algorithm>
#include <cstring>

using Microsoft::WRL::ComPtr;

namespace {

size_t HalfOf(size_t v) { return v > 1 ? v / 2 : 1; }

// Pulls the whole of `source` through a converter into `target`'s format and pixels.
HRESULT CopyThroughConverter(IWICImagingFactory* factory, IWICBitmapSource* source, const GUID& sourceFormat,
                             const GUID& targetFormat, MipFlags flags, const ImageSurface& target)
{
    ComPtr<IWICFormatConverter> converter;
    HRESULT hr = factory->CreateFormatConverter(converter.GetAddressOf());
    if (FAILED(hr)) return hr;
    BOOL can = FALSE;
    // A refused conversion returns E_UNEXPECTED, not the converter's own code. `sourceFormat` is
    // what gets checked, so it must be the format `source` really delivers.
    if (FAILED(converter->CanConvert(sourceFormat, targetFormat, &can)) || !can) return E_UNEXPECTED;
    // The dither mode comes from the flags; no custom palette is passed.
    hr = converter->Initialize(source, targetFormat, WicDitherOf(FlagBits(flags)), nullptr, 0.0,
                               WICBitmapPaletteTypeMedianCut);
    if (FAILED(hr)) return hr;
    // A null rectangle copies the whole converted image at the source's size, so `target` needs
    // that many rows and columns at its own pitches.
    return converter->CopyPixels(nullptr, static_cast<UINT>(target.RowPitch), static_cast<UINT>(target.SlicePitch),
                                 target.Pixels);
}

// Colour or alpha pass of ResizeWithWic: `source` in `format`, scaled, cached and in `format` again.
HRESULT ScaledCopy(IWICImagingFactory* factory, IWICBitmap* source, UINT width, UINT height, MipFlags flags,
                   const GUID& format, ComPtr<IWICBitmap>& out)
{
    // The source is first brought into `format`, then scaled, then cached as a bitmap, then passed
    // through the same conversion again.
    ComPtr<IWICBitmapScaler> scaler;
    HRESULT hr = factory->CreateBitmapScaler(scaler.GetAddressOf());
    if (FAILED(hr)) return hr;
    ComPtr<IWICBitmap> converted;
    hr = ConvertWicBitmapFormat(factory, source, flags, format, converted.GetAddressOf());
    if (FAILED(hr)) return hr;
    hr = scaler->Initialize(converted.Get(), width, height, WicInterpolationOf(flags));
    if (FAILED(hr)) return hr;
    ComPtr<IWICBitmap> scaled;
    // WICBitmapCacheOnDemand makes this bitmap pull its pixels from the scaler the first time they
    // are read.
    hr = factory->CreateBitmapFromSource(scaler.Get(), WICBitmapCacheOnDemand, scaled.GetAddressOf());
    if (FAILED(hr)) return hr;
    // When `scaled` already has `format`, the second conversion only hands the same bitmap back
    // with an extra reference. ReleaseAndGetAddressOf drops whatever `out` held before.
    return ConvertWicBitmapFormat(factory, scaled.Get(), flags, format, out.ReleaseAndGetAddressOf());
}

// A whole-bitmap lock and what it exposes. Data and Size are usable only while Lock is held, and
// Stride is the byte distance between rows.
struct LockedData {
    ComPtr<IWICBitmapLock> Lock;
    UINT Size = 0;
    BYTE* Data = nullptr;
    UINT Stride = 0;
};

// Locks the full extent reported by GetSize. On failure `out` may hold a lock already taken, which
// its ComPtr releases when `out` goes away. A null data pointer becomes E_POINTER, so callers can
// index Data without a check of their own.
HRESULT LockWhole(IWICBitmap* bitmap, DWORD mode, LockedData& out)
{
    UINT w = 0;
    UINT h = 0;
    HRESULT hr = bitmap->GetSize(&w, &h);
    if (FAILED(hr)) return hr;
    const WICRect rect = { 0, 0, static_cast<INT>(w), static_cast<INT>(h) };
    hr = bitmap->Lock(&rect, mode, out.Lock.GetAddressOf());
    if (FAILED(hr)) return hr;
    hr = out.Lock->GetDataPointer(&out.Size, &out.Data);
    if (FAILED(hr)) return hr;
    if (out.Data == nullptr) return E_POINTER;
    return out.Lock->GetStride(&out.Stride);
}

} // namespace

// Forwards to the overload that takes the raw flag bits.
WICBitmapInterpolationMode WicInterpolationOf(MipFlags flags) { return WicInterpolationOf(FlagBits(flags)); }

HRESULT ConvertWicBitmapFormat(IWICImagingFactory* factory, IWICBitmap* source, MipFlags flags,
                               const GUID& targetFormat, IWICBitmap** out)
{
    // `*out` is cleared before any other failure can happen, so every later error return leaves it
    // null.
    if (factory == nullptr || source == nullptr || out == nullptr) return E_POINTER;
    *out = nullptr;
    GUID format = {};
    HRESULT hr = source->GetPixelFormat(&format);
    if (FAILED(hr)) return hr;
    // If the formats already match, the source itself is returned with one added reference. The
    // caller then releases `*out` the same way on both paths, and no converter is created.
    if (format == targetFormat) {
        source->AddRef();
        *out = source;
        return S_OK;
    }
    ComPtr<IWICFormatConverter> converter;
    hr = factory->CreateFormatConverter(converter.GetAddressOf());
    if (FAILED(hr)) return hr;
    BOOL can = FALSE;
    if (FAILED(converter->CanConvert(format, targetFormat, &can)) || !can) return E_UNEXPECTED;
    hr = converter->Initialize(source, targetFormat, WicDitherOf(FlagBits(flags)), nullptr, 0.0,
                               WICBitmapPaletteTypeMedianCut);
    if (FAILED(hr)) return hr;
    // The returned bitmap reads through the converter on demand, so the conversion runs when its
    // pixels are first used.
    return factory->CreateBitmapFromSource(converter.Get(), WICBitmapCacheOnDemand, out);
}

// Scales `source` twice, once into a three-channel colour format and once into a four-channel
// format that carries alpha. It then writes the colour of the first into the second pixel by
// pixel, converts the result back to the source's own format and copies it into `target`.
HRESULT ResizeWithWic(IWICImagingFactory* factory, bool isWic2, IWICBitmap* source, UINT width, UINT height,
                      MipFlags flags, const ImageSurface& target)
{
    if (factory == nullptr || source == nullptr || target.Pixels == nullptr) return E_POINTER;

    GUID sourceFormat = {};
    HRESULT hr = source->GetPixelFormat(&sourceFormat);
    if (FAILED(hr)) return hr;
    ComPtr<IWICComponentInfo> component;
    hr = factory->CreateComponentInfo(sourceFormat, component.GetAddressOf());
    if (FAILED(hr)) return hr;
    ComPtr<IWICPixelFormatInfo> formatInfo;
    hr = component.As(&formatInfo);
    if (FAILED(hr)) return hr;
    UINT bitsPerPixel = 0;
    hr = formatInfo->GetBitsPerPixel(&bitsPerPixel);
    if (FAILED(hr)) return hr;

    // Sources of more than 32 bits per pixel go through float formats, the rest through 8-bit BGR
    // and BGRA. Example: a 64-bit source with isWic2 uses 12-byte RGB float pixels for colour and
    // 16-byte RGBA float pixels for alpha. Without isWic2 the colour pixels are also 16 bytes, of
    // which only the first 12 are copied.
    const bool wide = bitsPerPixel > 32;
    const GUID colourFormat = !wide ? GUID_WICPixelFormat24bppBGR
                                    : (isWic2 ? GUID_WICPixelFormat96bppRGBFloat : GUID_WICPixelFormat128bppRGBFloat);
    const GUID alphaFormat = !wide ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat128bppRGBAFloat;
    const size_t colourPixel = !wide ? 3 : (isWic2 ? 12 : 16);
    const size_t alphaPixel = !wide ? 4 : 16;
    // The colour part of one pixel: three bytes B, G, R in front of the BGRA alpha byte, or three
    // floats (12 bytes) in front of the float alpha.
    const size_t copied = !wide ? 3 : 12;

    ComPtr<IWICBitmap> colour;
    hr = ScaledCopy(factory, source, width, height, flags, colourFormat, colour);
    if (FAILED(hr)) return hr;
    ComPtr<IWICBitmap> alpha;
    hr = ScaledCopy(factory, source, width, height, flags, alphaFormat, alpha);
    if (FAILED(hr)) return hr;

    {
        // The two locks live in this block so both are released before `alpha` is read again by
        // the conversion below.
        LockedData c;
        hr = LockWhole(colour.Get(), WICBitmapLockRead, c);
        if (FAILED(hr)) return hr;
        LockedData a;
        hr = LockWhole(alpha.Get(), WICBitmapLockWrite, a);
        if (FAILED(hr)) return hr;
        // The colour result overwrites the carrier's colour bytes; the carrier keeps its alpha.
        for (size_t y = 0; y < height; ++y) {
            for (size_t x = 0; x < width; ++x) {
                // Offsets are computed in 64 bits so y times stride cannot wrap. Each read and
                // write is checked against its lock's size and gives E_INVALIDARG rather than
                // leaving the locked area. Example on the 8-bit path: x = 2, y = 1, strides 8 and
                // 6 give carrier = 8 + 8 = 16 and col = 6 + 6 = 12.
                const uint64_t carrier = static_cast<uint64_t>(y) * a.Stride + x * alphaPixel;
                const uint64_t col = static_cast<uint64_t>(y) * c.Stride + x * colourPixel;
                if (carrier + copied > a.Size || col + colourPixel > c.Size) return E_INVALIDARG;
                std::memcpy(a.Data + carrier, c.Data + col, copied);
            }
        }
    } // both locks end here

    ComPtr<IWICBitmap> back;
    // The merged carrier goes back to the source's pixel format before it lands in `target` at the
    // target's pitches.
    hr = ConvertWicBitmapFormat(factory, alpha.Get(), flags, sourceFormat, back.GetAddressOf());
    if (FAILED(hr)) return hr;
    return back->CopyPixels(nullptr, static_cast<UINT>(target.RowPitch), static_cast<UINT>(target.SlicePitch),
                            target.Pixels);
}

HRESULT GenerateMipsWithWic(const ImageSurface& base, MipFlags flags, size_t levels, const GUID& wicFormat,
                            ImageSet& chain, size_t item)
{
    // Levels 1 to levels-1 are each scaled from `source`, the level-0 bitmap. The loop only halves
    // the requested size, and a failure stops the chain at the level that failed.
    if (base.Pixels == nullptr || chain.GetPixels() == nullptr) return E_POINTER;
    bool isWic2 = false;
    IWICImagingFactory* factory = GetWicFactory(isWic2);
    if (factory == nullptr) return E_NOINTERFACE;

    ComPtr<IWICBitmap> source;
    HRESULT hr = factory->CreateBitmapFromMemory(static_cast<UINT>(base.Width), static_cast<UINT>(base.Height),
                                                 wicFormat, static_cast<UINT>(base.RowPitch),
                                                 static_cast<UINT>(base.SlicePitch), base.Pixels,
                                                 source.GetAddressOf());
    if (FAILED(hr)) return hr;

    const ImageSurface* top = chain.GetSurface(0, item, 0);
    if (top == nullptr || top->Pixels == nullptr) return E_POINTER;
    // Level 0 is copied row by row with the smaller of the two pitches, so a difference in row
    // padding cannot overrun either row.
    const size_t rowBytes = std::min(base.RowPitch, top->RowPitch);
    for (size_t y = 0; y < base.Height; ++y)
        std::memcpy(top->Pixels + y * top->RowPitch, base.Pixels + y * base.RowPitch, rowBytes);

    ComPtr<IWICComponentInfo> component;
    hr = factory->CreateComponentInfo(wicFormat, component.GetAddressOf());
    if (FAILED(hr)) return hr;
    ComPtr<IWICPixelFormatInfo2> formatInfo;
    hr = component.As(&formatInfo);
    if (FAILED(hr)) return hr;
    BOOL transparency = FALSE;
    // Whether the format can carry transparency decides, together with IsolatedAlpha, whether the
    // two-pass path of ResizeWithWic is taken.
    hr = formatInfo->SupportsTransparency(&transparency);
    if (FAILED(hr)) return hr;

    size_t width = base.Width;
    size_t height = base.Height;
    // Sizes shrink from the base size with HalfOf. A 5x3 base gives 2x1 at level 1, then 1x1 for
    // every further level.
    for (size_t level = 1; level < levels; ++level) {
        const ImageSurface* target = chain.GetSurface(level, item, 0);
        if (target == nullptr) return E_POINTER;
        width = HalfOf(width);
        height = HalfOf(height);

        if (HasFlag(flags, MipFlags::IsolatedAlpha) && transparency) {
            hr = ResizeWithWic(factory, isWic2, source.Get(), static_cast<UINT>(width), static_cast<UINT>(height),
                               flags, *target);
            if (FAILED(hr)) return hr;
            continue;
        }

        ComPtr<IWICBitmapScaler> scaler;
        hr = factory->CreateBitmapScaler(scaler.GetAddressOf());
        if (FAILED(hr)) return hr;
        hr = scaler->Initialize(source.Get(), static_cast<UINT>(width), static_cast<UINT>(height),
                                WicInterpolationOf(flags));
        if (FAILED(hr)) return hr;
        GUID scaledFormat = {};
        hr = scaler->GetPixelFormat(&scaledFormat);
        if (FAILED(hr)) return hr;
        // A scaler that already yields `wicFormat` writes straight into the level. Otherwise its
        // output goes through a converter into `wicFormat` first.
        if (scaledFormat == wicFormat) {
            hr = scaler->CopyPixels(nullptr, static_cast<UINT>(target->RowPitch), static_cast<UINT>(target->SlicePitch),
                                    target->Pixels);
        } else {
            hr = CopyThroughConverter(factory, scaler.Get(), scaledFormat, wicFormat, flags, *target);
        }
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}
