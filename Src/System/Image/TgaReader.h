// Reader of Truevision TGA files into an ImageSet of one 2D surface.
//
// Implemented: uncompressed and run-length true colour of 16 (B5G5R5A1), 24 (widened to
// R8G8B8A8) and 32 bits (R8G8B8A8), grey of 8 bits (R8); bottom-up and top-down rows, right-to-left
// rows; the image ID field is skipped and anything after the pixel data (a footer) ignored.
// Not implemented on purpose: colour-mapped images (types 1 and 9, or any colour map), interleaved
// rows (descriptor bits 6-7), the extension area. Run-length packets may not cross rows.
//
// The file entry reads the header and the pixel data with the system's file calls; the header
// parser, the pixel decoders and the memory entry make no system calls.
#pragma once

#include "System/Image/ImageSet.h"

#include <cstddef>
#include <cstdint>

// Layout of the stored pixels, derived from the header and handed to the decoders.
enum class TgaLayoutFlags : uint32_t {
    None = 0,
    Widen24To32 = 0x1, // true colour with 24 bits per pixel
    RightToLeft = 0x2, // descriptor bit 4
    TopDown = 0x4,     // descriptor bit 5
    RunLength = 0x8,   // image types 10 and 11
};
template <>
struct IsImageFlagWord<TgaLayoutFlags> : std::true_type {};

constexpr size_t kTgaHeaderBytes = 18;

// What the 18-byte header says. Format is DXGI_FORMAT_UNKNOWN for a true-colour depth other than
// 16, 24 or 32, which the image set-up then refuses.
struct TgaHeaderInfo {
    size_t Width;
    size_t Height;
    DXGI_FORMAT Format;
    TgaLayoutFlags Flags;
    size_t PixelOffset; // 18 + ID Length
};

// Checks the 18 bytes at `header` and describes the image.
HRESULT ParseTgaHeader(const uint8_t* header, TgaHeaderInfo& out);

// Bytes a stored pixel of `format` takes (24-bit with TgaLayoutFlags::Widen24To32); 0 for a
// format the decoders do not know.
size_t TgaStoredPixelBytes(DXGI_FORMAT format, TgaLayoutFlags flags);

// Fewest bytes that can hold the pixel data of the header's image: all pixels for uncompressed
// data, one run packet per 128 pixels of every row for run-length data.
uint64_t TgaMinimumPixelBytes(const TgaHeaderInfo& header);

// Decode `size` bytes of uncompressed or run-length data into `surface` and apply the alpha rule
// (32-bit images without any non-zero alpha and 16-bit images without any alpha bit become opaque).
HRESULT ReadTgaRawPixels(const uint8_t* pixels, size_t size, const ImageSurface& surface, TgaLayoutFlags flags);
HRESULT ReadTgaRlePixels(const uint8_t* pixels, size_t size, const ImageSurface& surface, TgaLayoutFlags flags);

// Sets every pixel of `surface` opaque in place; E_POINTER without pixels.
HRESULT SetImageAlphaOpaque(const ImageSurface& surface);

// The checks both entries make once the header is parsed, before the image is allocated: the
// image set's own refusals (an unknown true-colour depth, a size beyond 32 bits) with their
// results; `left` bytes of pixel data too short for the image (HRESULT_FROM_WIN32(ERROR_HANDLE_EOF)
// for the direct read, E_FAIL for the decoders); then the size gate (ImageSizeGate).
HRESULT CheckTgaBeforeAllocation(const TgaHeaderInfo& header, size_t left, const ImageSizeGate& gate);

// `info` is written only on success; `image` is empty after a failure (a null `file` or `data`
// leaves it untouched). `gate` as for the other readers: FitsOneTexture when none is given.
HRESULT LoadImageFromTgaFile(const wchar_t* file, ImageInfo* info, ImageSet& image,
                             const ImageSizeGate& gate = ImageSizeGate());
HRESULT LoadImageFromTgaMemory(const uint8_t* data, size_t size, ImageInfo* info, ImageSet& image,
                               const ImageSizeGate& gate = ImageSizeGate());

// The fix-ups of pixel data read unchanged into a top-down, left-to-right image (16 and 32 bits):
// red and blue exchanged, and the alpha rule. Shared by the file and the memory entry.
HRESULT FinishTgaDirectRead(ImageSet& image);
