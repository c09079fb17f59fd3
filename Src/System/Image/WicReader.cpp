// Reading a WIC-decodable file into an ImageSet. Pixels go from the decoder (or a converter or
// scaler pulled through it) straight into the set's block, at the surface's own pitches.
#include "System/Image/WicReader.h"

#include <propidl.h>
#include <wrl/client.h>

#include <cstring>
#include <utility>

using Microsoft::WRL::ComPtr;

namespace {

// Byte-wise GUID equality, used here to test for GUID_NULL and to compare frame formats with the
// storage target.
bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// Copies `source` into `surface` through a format converter to `target`.
HRESULT ConvertInto(IWICImagingFactory* factory, IWICBitmapSource* source, const GUID& target, WicLoadFlags flags,
                    const ImageSurface& surface)
{
    // A new converter is made for every call and released by the ComPtr on every return path.
    ComPtr<IWICFormatConverter> converter;
    HRESULT hr = factory->CreateFormatConverter(converter.GetAddressOf());
    if (FAILED(hr)) return hr;

    WICPixelFormatGUID sourceFormat = {};
    hr = source->GetPixelFormat(&sourceFormat);
    if (FAILED(hr)) return hr;

    BOOL canConvert = FALSE;
    hr = converter->CanConvert(sourceFormat, target, &canConvert);
    // A failed query and a negative answer both become E_UNEXPECTED, so the converter's own error
    // code is not passed on.
    if (FAILED(hr) || !canConvert) return E_UNEXPECTED;

    // The dither mode comes from bits 16-19 of `flags`; for example, DiffusionDither gives error
    // diffusion.
    hr = converter->Initialize(source, target, WicDitherOf(FlagBits(flags)), nullptr, 0.0,
                               WICBitmapPaletteTypeMedianCut);
    if (FAILED(hr)) return hr;

    // The null rectangle asks for the whole source, whose size the caller has made equal to the
    // surface's. The buffer size passed is SlicePitch, the bytes of one 2D surface, and rows are
    // laid out at RowPitch.
    return converter->CopyPixels(nullptr, static_cast<UINT>(surface.RowPitch), static_cast<UINT>(surface.SlicePitch),
                                 surface.Pixels);
}

// Used when the source already delivers the storage format, so the decoder or scaler writes
// directly into the set's block.
HRESULT CopyInto(IWICBitmapSource* source, const ImageSurface& surface)
{
    return source->CopyPixels(nullptr, static_cast<UINT>(surface.RowPitch), static_cast<UINT>(surface.SlicePitch),
                              surface.Pixels);
}

// The image is allocated only here. LoadImageFromWicFile has already run the layout check and the
// size gate on `info`.
HRESULT ReadSingleFrame(IWICBitmapFrameDecode* frame, const ImageInfo& info, const GUID& convertTo,
                        WicLoadFlags flags, ImageSet& image)
{
    HRESULT hr = image.Init2D(info.Format, info.Width, info.Height, 1, 1, PitchFlags::None);
    if (FAILED(hr)) return hr;

    const ImageSurface* surface = image.GetSurface(0, 0, 0);
    if (surface == nullptr) return E_POINTER;

    // The factory is needed only for ConvertInto. A null factory here fails the read, and the
    // caller then releases the image it just allocated.
    bool isWic2 = false;
    IWICImagingFactory* factory = GetWicFactory(isWic2);
    if (factory == nullptr) return E_NOINTERFACE;

    // A GUID_NULL target means the decoder's format is the storage format. For example, a
    // 32bppRGBA frame with no flags is copied with no converter.
    if (SameGuid(convertTo, GUID_NULL)) return CopyInto(frame, *surface);
    return ConvertInto(factory, frame, convertTo, flags, *surface);
}

// Allocates every array item up front. Then, for each frame in order, it fetches the frame,
// resamples it if its size differs from frame 0's, and converts it if its format differs from the
// storage format.
HRESULT ReadEveryFrame(IWICBitmapDecoder* decoder, const ImageInfo& info, WicLoadFlags flags, ImageSet& image)
{
    HRESULT hr = image.Init2D(info.Format, info.Width, info.Height, info.ArraySize, 1, PitchFlags::None);
    if (FAILED(hr)) return hr;

    bool isWic2 = false;
    IWICImagingFactory* factory = GetWicFactory(isWic2);
    if (factory == nullptr) return E_NOINTERFACE;

    // Frames are compared with the storage format (for sRGB that of the UNORM twin), not with
    // frame 0's decoder format: later frames of a file may be stored differently.
    GUID target = GUID_NULL;
    // A false answer ends the read with E_FAIL before any frame is fetched. anyChannelOrder false
    // keeps R8G8B8A8 as 32bppRGBA, so frames are never stored in BGRA order.
    if (!DxgiFormatToWic(info.Format, target, false, isWic2)) return E_FAIL;

    // ArraySize here is greater than 1; LoadImageFromWicFile calls this only after it checked
    // that.
    for (size_t index = 0; index < info.ArraySize; ++index) {
        const ImageSurface* surface = image.GetSurface(0, index, 0);
        if (surface == nullptr) return E_POINTER;

        ComPtr<IWICBitmapFrameDecode> frame;
        // Each frame's ComPtr is released at the end of its iteration, so only one decoded frame
        // is held at a time.
        hr = decoder->GetFrame(static_cast<UINT>(index), frame.GetAddressOf());
        if (FAILED(hr)) return hr;

        WICPixelFormatGUID frameFormat = {};
        hr = frame->GetPixelFormat(&frameFormat);
        if (FAILED(hr)) return hr;
        UINT width = 0;
        UINT height = 0;
        hr = frame->GetSize(&width, &height);
        if (FAILED(hr)) return hr;

        // Example: frame 0 is 64x64 and a later frame is 32x32. That later frame goes through the
        // scaler below and is resampled to 64x64.
        if (width == info.Width && height == info.Height) {
            hr = SameGuid(frameFormat, target) ? CopyInto(frame.Get(), *surface)
                                               : ConvertInto(factory, frame.Get(), target, flags, *surface);
        } else {
            // Resamples to frame 0's size with the mode from bits 20-23 of `flags`; Fant is used
            // when no Scale flag is set.
            ComPtr<IWICBitmapScaler> scaler;
            hr = factory->CreateBitmapScaler(scaler.GetAddressOf());
            if (FAILED(hr)) return hr;
            hr = scaler->Initialize(frame.Get(), static_cast<UINT>(info.Width), static_cast<UINT>(info.Height),
                                    WicInterpolationOf(FlagBits(flags)));
            if (FAILED(hr)) return hr;
            WICPixelFormatGUID scaledFormat = {};
            // The converter pulls its pixels through the scaler, so resampling happens in the
            // frame's own format before any conversion.
            hr = scaler->GetPixelFormat(&scaledFormat);
            if (FAILED(hr)) return hr;
            hr = SameGuid(scaledFormat, target) ? CopyInto(scaler.Get(), *surface)
                                                : ConvertInto(factory, scaler.Get(), target, flags, *surface);
        }
        // The first failing frame stops the loop. Items already written remain until the caller
        // releases the image.
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

} // namespace

// Fills `info` from frame 0 alone: size, array size, storage format, then an optional sRGB
// promotion from metadata. The metadata callback runs last. A non-success result from the metadata
// step can be returned even though `info` is already complete.
HRESULT ReadWicFrameInfo(WicLoadFlags flags, bool isWic2, IWICBitmapDecoder* decoder, IWICBitmapFrameDecode* frame,
                         ImageInfo& info, GUID* convertTo, WicMetadataCallback metadata)
{
    if (decoder == nullptr || frame == nullptr) return E_POINTER;

    // Starts from an empty description, so fields not set below are zero.
    info = {};
    info.Depth = 1;
    info.MipLevels = 1;
    info.Format = DXGI_FORMAT_UNKNOWN;
    info.Dimension = ImageDimension2D;

    UINT width = 0;
    UINT height = 0;
    HRESULT hr = frame->GetSize(&width, &height);
    if (FAILED(hr)) return hr;
    info.Width = width;
    info.Height = height;

    if (HasFlag(flags, WicLoadFlags::EveryFrame)) {
        UINT frameCount = 0;
        hr = decoder->GetFrameCount(&frameCount);
        if (FAILED(hr)) return hr;
        // This is the raw frame count and may be 0 or 1. LoadImageFromWicFile forces ArraySize to
        // 1 unless the count is above 1.
        info.ArraySize = frameCount;
    } else {
        info.ArraySize = 1;
    }

    WICPixelFormatGUID pixelFormat = {};
    hr = frame->GetPixelFormat(&pixelFormat);
    if (FAILED(hr)) return hr;
    info.Format = ChooseDxgiFormatForWic(pixelFormat, flags, isWic2, convertTo);
    // Example: a pixel format found in neither table, and not 96bpp fixed point, ends here.
    if (info.Format == DXGI_FORMAT_UNKNOWN) return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);

    if (!HasFlag(flags, WicLoadFlags::SkipColourSpace)) {
        GUID container = {};
        hr = decoder->GetContainerFormat(&container);
        if (FAILED(hr)) return hr;

        ComPtr<IWICMetadataQueryReader> reader;
        hr = frame->GetMetadataQueryReader(reader.GetAddressOf());
        // This error is treated as success, so the format simply stays UNORM.
        if (hr == WINCODEC_ERR_UNSUPPORTEDOPERATION) {
            hr = S_OK; // the decoder offers no metadata
        } else if (SUCCEEDED(hr) && reader) {
            PROPVARIANT value;
            PropVariantInit(&value);
            bool isSrgb = false;
            // For PNG, a rendering intent read as VT_UI1 is enough; its value is not inspected.
            if (SameGuid(container, GUID_ContainerFormatPng)) {
                // Any rendering intent in an sRGB chunk means sRGB.
                if (SUCCEEDED(reader->GetMetadataByName(L"/sRGB/RenderingIntent", &value)) && value.vt == VT_UI1)
                    isSrgb = true;
            } else {
                // Only the value 1, read as VT_UI2, sets isSrgb. Any other value or type leaves
                // the UNORM format.
                if (SUCCEEDED(reader->GetMetadataByName(L"System.Image.ColorSpace", &value)) && value.vt == VT_UI2 &&
                    value.uiVal == 1)
                    isSrgb = true;
            }
            // Cleared on both branches; a failed lookup leaves `value` as initialised, which is
            // cleared as well.
            PropVariantClear(&value);
            // Released here; the callback below asks the frame for a reader of its own.
            reader.Reset();
            if (isSrgb) info.Format = ToSrgbFormat(info.Format); // same bytes: convertTo stays
        }
        // Any other failure stays the result; the callback below still gets its chance.
    }

    // The callback receives a reader borrowed for the call. If the query fails, the callback is
    // skipped and `hr` is left unchanged.
    if (metadata) {
        ComPtr<IWICMetadataQueryReader> reader;
        if (SUCCEEDED(frame->GetMetadataQueryReader(reader.GetAddressOf())) && reader) metadata(reader.Get());
    }
    return hr;
}

// Forwards with a default-constructed ImageSizeGate.
HRESULT LoadImageFromWicFile(const wchar_t* file, WicLoadFlags flags, ImageInfo* info, ImageSet& image,
                             WicMetadataCallback metadata)
{
    return LoadImageFromWicFile(file, flags, info, image, std::move(metadata), ImageSizeGate());
}

// The steps run in this order: factory, empty image, decoder, DDS pre-check, frame 0, description,
// array-size clamp, layout check, size gate, and only then allocation and pixels.
HRESULT LoadImageFromWicFile(const wchar_t* file, WicLoadFlags flags, ImageInfo* info, ImageSet& image,
                             WicMetadataCallback metadata, const ImageSizeGate& gate)
{
    if (file == nullptr) return E_INVALIDARG;

    bool isWic2 = false;
    IWICImagingFactory* factory = GetWicFactory(isWic2);
    if (factory == nullptr) return E_NOINTERFACE;

    // Emptied before anything else, so every failure return after this leaves `image` empty.
    image.Release();

    ComPtr<IWICBitmapDecoder> decoder;
    // Metadata is read only when queried, as ReadWicFrameInfo and the callback do.
    HRESULT hr = factory->CreateDecoderFromFilename(file, nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                    decoder.GetAddressOf());
    if (FAILED(hr)) return hr;

    {
        // The platform's DDS decoder allocates a frame's pixels when it hands the frame out; it
        // describes the whole file without doing so, and that description meets the gate first.
        ComPtr<IWICDdsDecoder> dds;
        // QueryInterface fails for non-DDS decoders, which skip this block. A failed GetParameters
        // also skips it, leaving only the later gate on frame 0's description.
        if (SUCCEEDED(decoder.As(&dds)) && dds) {
            WICDdsParameters parameters = {};
            if (SUCCEEDED(dds->GetParameters(&parameters))) {
                ImageInfo described = {};
                described.Width = parameters.Width;
                described.Height = parameters.Height;
                described.Depth = parameters.Depth;
                described.ArraySize = parameters.ArraySize;
                described.MipLevels = parameters.MipLevels;
                described.Format = parameters.DxgiFormat;
                // A cube map is described as 2D. Every other dimension is offset from
                // ImageDimension1D by its WIC enumerator value.
                described.Dimension = parameters.Dimension == WICDdsTextureCube
                                          ? ImageDimension2D
                                          : static_cast<uint32_t>(parameters.Dimension) + ImageDimension1D;
                // This is refused before GetFrame, so the DDS decoder never allocates the frame's
                // pixels.
                if (!PassesSizeGate(gate, described)) return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
            }
        }
    }

    ComPtr<IWICBitmapFrameDecode> frame;
    // Only frame 0 is described; its size and format stand for every array item.
    hr = decoder->GetFrame(0, frame.GetAddressOf());
    if (FAILED(hr)) return hr;

    ImageInfo local = {};
    GUID convertTo = GUID_NULL;
    // The metadata callback runs here, before any pixels are read, so it has already run even if a
    // later step fails.
    hr = ReadWicFrameInfo(flags, isWic2, decoder.Get(), frame.Get(), local, &convertTo, std::move(metadata));
    if (FAILED(hr)) return hr;

    // A decoder that counts no frames yet delivers frame 0 still gives one item, and the
    // description must say so.
    const bool everyFrame = local.ArraySize > 1 && HasFlag(flags, WicLoadFlags::EveryFrame);
    // Example: a decoder reporting 0 frames, or any read without EveryFrame, ends up with
    // ArraySize 1.
    if (!everyFrame) local.ArraySize = 1;

    // Before the image is allocated and the decoder asked for pixels: what ImageSet::Init2D
    // refuses, with its result, then the size gate.
    hr = CheckImageLayout(local);
    // CheckImageLayout's own result is returned unchanged.
    if (FAILED(hr)) return hr;
    if (!PassesSizeGate(gate, local)) return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);

    // The multi-frame path ignores convertTo and derives its target from local.Format.
    if (everyFrame) hr = ReadEveryFrame(decoder.Get(), local, flags, image);
    else hr = ReadSingleFrame(frame.Get(), local, convertTo, flags, image);

    // Allocation may already have happened, so the image is released again; `info` is left
    // untouched.
    if (FAILED(hr)) {
        image.Release();
        return hr;
    }
    if (info != nullptr) *info = local;
    return S_OK;
}
