// TGA reader: header checks, the uncompressed and run-length pixel decoders and the memory entry.
//
// Sizes come from the header, never trusted against the data: every decoder read is bounded by
// the bytes given, and data too short for the image they describe are refused before the pixel
// block is allocated.
#include "System/Image/TgaReader.h"

#include "System/Image/RowConversion.h"

#include <cstring>

namespace {

// Layouts that are valid but unsupported (a colour map, interleaved rows, image types 0, 1 and 9,
// grey deeper than 8 bits) give kNotSupported; unknown image types and zero sizes give
// kInvalidData.
constexpr HRESULT kNotSupported = HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
constexpr HRESULT kInvalidData = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);

// Header fields are little-endian; bytes 0x2C 0x01 give 0x012C, that is 300.
uint32_t Le16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }

// Writes stored pixels into the surface in the order the layout asks for and remembers whether
// any alpha was seen, for the alpha rule.
class PixelWriter {
public:
    // Bytes is the stored size and OutBytes the size in the surface; they differ only for 24-bit
    // data, where 3 stored bytes become a 4-byte R8G8B8A8 pixel.
    PixelWriter(const ImageSurface& surface, TgaLayoutFlags flags)
        : Surface(surface),
          Bytes(TgaStoredPixelBytes(surface.Format, flags)),
          OutBytes(surface.Format == DXGI_FORMAT_R8G8B8A8_UNORM ? 4 : Bytes),
          Widen(HasFlag(flags, TgaLayoutFlags::Widen24To32)),
          RightToLeft(HasFlag(flags, TgaLayoutFlags::RightToLeft)),
          TopDown(HasFlag(flags, TgaLayoutFlags::TopDown))
    {
    }

    size_t StoredBytes() const { return Bytes; }

    // Points at the first pixel of stored row `y`.
    void StartRow(size_t y)
    {
        // Rows are stored bottom-up unless the TopDown flag is set: with a height of 4, stored row
        // 0 goes to surface row 3.
        const size_t row = TopDown ? y : Surface.Height - 1 - y;
        Out = Surface.Pixels + row * Surface.RowPitch;
        // For right-to-left rows the cursor starts on the last pixel and Put steps backwards; with
        // a width of 5 and 4 output bytes it starts 16 bytes into the row.
        if (RightToLeft) Out += (Surface.Width - 1) * OutBytes;
    }

    void Put(const uint8_t* in)
    {
        // Stored true colour is B, G, R(, A); writing bytes 2, 1, 0 gives R, G, B. in[3] is read
        // only when the stored pixel really has 4 bytes, and widened pixels do not count as seen
        // alpha.
        switch (OutBytes) {
        case 4:
            Out[0] = in[2];
            Out[1] = in[1];
            Out[2] = in[0];
            Out[3] = Widen ? 255 : in[3];
            if (!Widen) AlphaSeen |= in[3] != 0;
            break;
        // 16-bit pixels are copied unchanged; bit 7 of the second byte is the top bit of the
        // little-endian word, the alpha bit of B5G5R5A1.
        case 2:
            Out[0] = in[0];
            Out[1] = in[1];
            AlphaSeen |= (in[1] & 0x80) != 0;
            break;
        // Only R8_UNORM reaches here: one grey byte.
        default:
            Out[0] = in[0];
            break;
        }
        if (RightToLeft) Out -= OutBytes;
        else Out += OutBytes;
    }

    // 32-bit images without any non-zero alpha and 16-bit images without any alpha bit become
    // opaque; other images keep their alpha as stored.
    HRESULT FinishAlpha() const
    {
        // Widened 24-bit images already hold 255 alpha and R8 has no alpha, so neither needs the
        // opaque pass.
        const bool hasAlpha = (Surface.Format == DXGI_FORMAT_R8G8B8A8_UNORM && !Widen) ||
                              Surface.Format == DXGI_FORMAT_B5G5R5A1_UNORM;
        // An image with any alpha keeps it as stored; only an image whose alpha is all zero gets a
        // second pass that forces it opaque.
        if (!hasAlpha || AlphaSeen) return S_OK;
        return SetImageAlphaOpaque(Surface);
    }

private:
    // The writer keeps a reference to the surface, so it must not outlive it. Out is valid only
    // after StartRow.
    const ImageSurface& Surface;
    size_t Bytes;
    size_t OutBytes;
    bool Widen;
    bool RightToLeft;
    bool TopDown;
    uint8_t* Out = nullptr;
    bool AlphaSeen = false;
};

// A stored size of 0 (an unknown format) is refused here, which also keeps the division in the
// run-length decoder from dividing by zero.
bool UsableSurface(const ImageSurface& surface, TgaLayoutFlags flags)
{
    return surface.Pixels != nullptr && surface.Width != 0 && surface.Height != 0 &&
           TgaStoredPixelBytes(surface.Format, flags) != 0;
}

// The loop both decoders share: each row is started, filled by the decoder's row step (which
// moves p and left past what it used and fails when the data runs out), then the alpha rules.
template <typename RowStep>
HRESULT DecodeRows(const uint8_t* pixels, size_t size, const ImageSurface& surface, TgaLayoutFlags flags,
                   RowStep decodeRow)
{
    if (pixels == nullptr || !UsableSurface(surface, flags)) return E_FAIL;
    PixelWriter writer(surface, flags);
    const size_t bytes = writer.StoredBytes();
    const uint8_t* p = pixels;
    size_t left = size;
    for (size_t y = 0; y < surface.Height; ++y) {
        writer.StartRow(y);
        // A failing row stops decoding and leaves part of the surface written; the entry points
        // release the image on failure.
        if (!decodeRow(writer, bytes, p, left)) return E_FAIL;
    }
    return writer.FinishAlpha();
}

} // namespace

size_t TgaStoredPixelBytes(DXGI_FORMAT format, TgaLayoutFlags flags)
{
    switch (format) {
    case DXGI_FORMAT_B5G5R5A1_UNORM: return 2;
    case DXGI_FORMAT_R8G8B8A8_UNORM: return HasFlag(flags, TgaLayoutFlags::Widen24To32) ? 3 : 4;
    case DXGI_FORMAT_R8_UNORM: return 1;
    default: return 0;
    }
}

HRESULT ParseTgaHeader(const uint8_t* header, TgaHeaderInfo& out)
{
    if (header == nullptr) return E_INVALIDARG;
    out = {};
    const uint8_t idLength = header[0];
    const uint8_t colourMapType = header[1];
    const uint8_t imageType = header[2];
    // Only these fields are read. Bytes 3-4 and 7-11 (map entry size and image origin) are
    // ignored.
    const uint32_t colourMapLength = Le16(header + 5);
    const uint32_t width = Le16(header + 12);
    const uint32_t height = Le16(header + 14);
    const uint8_t depth = header[16];
    const uint8_t descriptor = header[17];

    // Checked before the image type, so a true-colour type 2 with a colour map or interleaving
    // bits is still refused.
    if (colourMapType != 0 || colourMapLength != 0 || (descriptor & 0xC0) != 0) return kNotSupported;
    if (width == 0 || height == 0) return kInvalidData;

    TgaLayoutFlags flags = TgaLayoutFlags::None;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    // Run-length types 10 and 11 add the flag and fall through to their uncompressed counterparts
    // 2 and 3.
    switch (imageType) {
    case 10:
        flags |= TgaLayoutFlags::RunLength;
        [[fallthrough]];
    case 2:
        switch (depth) {
        case 16: format = DXGI_FORMAT_B5G5R5A1_UNORM; break;
        case 24:
            format = DXGI_FORMAT_R8G8B8A8_UNORM;
            flags |= TgaLayoutFlags::Widen24To32;
            break;
        case 32: format = DXGI_FORMAT_R8G8B8A8_UNORM; break;
        default: break; // refused by the image set-up
        }
        break;
    case 11:
        flags |= TgaLayoutFlags::RunLength;
        [[fallthrough]];
    case 3:
        if (depth != 8) return kNotSupported;
        format = DXGI_FORMAT_R8_UNORM;
        break;
    case 0:
    case 1:
    case 9: return kNotSupported;
    default: return kInvalidData;
    }
    // Descriptor bit 4 reverses each row and bit 5 puts the top row first.
    if ((descriptor & 0x10) != 0) flags |= TgaLayoutFlags::RightToLeft;
    if ((descriptor & 0x20) != 0) flags |= TgaLayoutFlags::TopDown;

    out.Width = width;
    out.Height = height;
    out.Format = format;
    out.Flags = flags;
    // The image ID field is skipped: an ID length of 10 puts the pixels at byte 28.
    out.PixelOffset = kTgaHeaderBytes + idLength;
    return S_OK;
}

uint64_t TgaMinimumPixelBytes(const TgaHeaderInfo& header)
{
    const uint64_t bytes = TgaStoredPixelBytes(header.Format, header.Flags);
    const uint64_t w = header.Width;
    const uint64_t h = header.Height;
    // Each run packet covers at most 128 pixels of one row and takes at least 1 + bytes. Width 300
    // at 4 bytes needs at least 3 packets × 5 = 15 bytes per row, against 1200 uncompressed. The
    // 64-bit arithmetic keeps 65535 × 65535 × 4 from wrapping.
    if (HasFlag(header.Flags, TgaLayoutFlags::RunLength)) return h * ((w + 127) / 128) * (1 + bytes);
    return w * h * bytes;
}

HRESULT CheckTgaBeforeAllocation(const TgaHeaderInfo& header, size_t left, const ImageSizeGate& gate)
{
    ImageInfo described = {};
    described.Width = header.Width;
    described.Height = header.Height;
    described.Depth = 1;
    described.ArraySize = 1;
    described.MipLevels = 1;
    described.Format = header.Format;
    described.Dimension = ImageDimension2D;
    // The layout check comes first so that an unknown format, whose stored size is 0, cannot pass
    // the length check below with any length.
    const HRESULT hr = CheckImageLayout(described);
    if (FAILED(hr)) return hr;

    // Data too short for the image they describe are refused before the block is allocated.
    if (left < TgaMinimumPixelBytes(header))
        return header.Flags == TgaLayoutFlags::TopDown ? HRESULT_FROM_WIN32(ERROR_HANDLE_EOF) : E_FAIL;
    // The size gate is checked last, so truncated or malformed headers report their own errors
    // first.
    if (!PassesSizeGate(gate, described)) return kNotSupported;
    return S_OK;
}

HRESULT SetImageAlphaOpaque(const ImageSurface& surface)
{
    if (surface.Pixels == nullptr) return E_POINTER;
    for (size_t y = 0; y < surface.Height; ++y) {
        uint8_t* row = surface.Pixels + y * surface.RowPitch;
        // The row is both source and destination of CopyRow; only the alpha is forced, through
        // RowFlags::OpaqueAlpha.
        CopyRow(row, surface.RowPitch, row, surface.RowPitch, surface.Format, RowFlags::OpaqueAlpha);
    }
    return S_OK;
}

HRESULT ReadTgaRawPixels(const uint8_t* pixels, size_t size, const ImageSurface& surface, TgaLayoutFlags flags)
{
    const auto decodeRow = [&](PixelWriter& writer, size_t bytes, const uint8_t*& p, size_t& left) {
        for (size_t x = 0; x < surface.Width; ++x) {
            // Each pixel needs a whole stored pixel left, or the row fails.
            if (left < bytes) return false;
            writer.Put(p);
            p += bytes;
            left -= bytes;
        }
        return true;
    };
    return DecodeRows(pixels, size, surface, flags, decodeRow);
}

HRESULT ReadTgaRlePixels(const uint8_t* pixels, size_t size, const ImageSurface& surface, TgaLayoutFlags flags)
{
    const auto decodeRow = [&](PixelWriter& writer, size_t bytes, const uint8_t*& p, size_t& left) {
        size_t x = 0;
        while (x < surface.Width) {
            if (left < 1) return false;
            // The top bit selects a run (one pixel repeated) or a raw packet, and the low 7 bits
            // hold count minus 1: 0x83 repeats one pixel 4 times, 0x02 copies 3 literal pixels.
            const uint8_t packet = *p++;
            --left;
            const size_t count = (packet & 0x7Fu) + 1;
            // Packets never span two rows.
            if (count > surface.Width - x) return false;
            if ((packet & 0x80) != 0) {
                // A run stores its pixel once; the data pointer moves by one pixel whatever the
                // count.
                if (left < bytes) return false;
                for (size_t k = 0; k < count; ++k) writer.Put(p);
                p += bytes;
                left -= bytes;
            } else {
                // This is left < count × bytes written as a division; bytes is non-zero because
                // UsableSurface checked it.
                if (left / bytes < count) return false;
                for (size_t k = 0; k < count; ++k, p += bytes) writer.Put(p);
                left -= count * bytes;
            }
            x += count;
        }
        return true;
    };
    return DecodeRows(pixels, size, surface, flags, decodeRow);
}

HRESULT FinishTgaDirectRead(ImageSet& image)
{
    const ImageSurface* surface = image.GetSurface(0, 0, 0);
    if (surface == nullptr || surface->Pixels == nullptr) return E_POINTER;
    // Direct 32-bit data still holds B, G, R, A. The scan stops at the first non-zero alpha, and
    // one in-place swizzle pass then swaps red and blue, forcing alpha opaque only if every alpha
    // was 0.
    if (surface->Format == DXGI_FORMAT_R8G8B8A8_UNORM) {
        bool allZero = true;
        for (size_t y = 0; y < surface->Height && allZero; ++y) {
            const uint8_t* row = surface->Pixels + y * surface->RowPitch;
            for (size_t x = 0; x < surface->Width; ++x) {
                if (row[x * 4 + 3] != 0) {
                    allZero = false;
                    break;
                }
            }
        }
        const RowFlags rowFlags = allZero ? RowFlags::OpaqueAlpha : RowFlags::None;
        for (size_t y = 0; y < surface->Height; ++y) {
            uint8_t* row = surface->Pixels + y * surface->RowPitch;
            SwizzleRow(row, surface->RowPitch, row, surface->RowPitch, surface->Format, rowFlags);
        }
    } else if (surface->Format == DXGI_FORMAT_B5G5R5A1_UNORM) {
        bool anyAlpha = false;
        for (size_t y = 0; y < surface->Height && !anyAlpha; ++y) {
            const uint8_t* row = surface->Pixels + y * surface->RowPitch;
            for (size_t x = 0; x < surface->Width; ++x) {
                // Byte x*2+1 is the high byte of pixel x; 16-bit data keeps its bytes as read, as
                // in the decoders.
                if ((row[x * 2 + 1] & 0x80) != 0) {
                    anyAlpha = true;
                    break;
                }
            }
        }
        if (!anyAlpha) return SetImageAlphaOpaque(*surface);
    }
    return S_OK;
}

HRESULT LoadImageFromTgaMemory(const uint8_t* data, size_t size, ImageInfo* info, ImageSet& image,
                               const ImageSizeGate& gate)
{
    // A null pointer returns before the release, so `image` keeps its contents.
    if (data == nullptr) return E_INVALIDARG;
    image.Release();
    if (size < kTgaHeaderBytes) return E_FAIL;

    TgaHeaderInfo header = {};
    HRESULT hr = ParseTgaHeader(data, header);
    if (FAILED(hr)) return hr;
    // No byte after the header and ID field is treated as no pixel data.
    if (size <= header.PixelOffset) return E_FAIL;
    const size_t left = size - header.PixelOffset;
    const bool direct = header.Flags == TgaLayoutFlags::TopDown;

    hr = CheckTgaBeforeAllocation(header, left, gate);
    if (FAILED(hr)) return hr;

    hr = image.Init2D(header.Format, header.Width, header.Height, 1, 1, PitchFlags::None);
    if (FAILED(hr)) return hr;

    const uint8_t* pixels = data + header.PixelOffset;
    if (direct) {
        // CheckTgaBeforeAllocation has already checked `left` against width × height × stored
        // bytes for this layout.
        std::memcpy(image.GetPixels(), pixels, image.GetPixelBytes());
        hr = FinishTgaDirectRead(image);
    } else {
        const ImageSurface* surface = image.GetSurface(0, 0, 0);
        if (surface == nullptr) hr = E_POINTER;
        else if (HasFlag(header.Flags, TgaLayoutFlags::RunLength)) hr = ReadTgaRlePixels(pixels, left, *surface, header.Flags);
        else hr = ReadTgaRawPixels(pixels, left, *surface, header.Flags);
    }
    if (FAILED(hr)) {
        // A failure after allocation leaves `image` empty.
        image.Release();
        return hr;
    }
    if (info != nullptr) *info = image.GetInfo();
    return S_OK;
}
