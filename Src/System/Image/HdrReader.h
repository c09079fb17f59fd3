// Reader of Radiance RGBE (.hdr) files into an ImageSet of one R32G32B32A32_FLOAT surface.
//
// Implemented: the "#?RADIANCE" and "#?RGBE" signatures, FORMAT= (32-bit_rle_rgbe and
// 32-bit_rle_xyze, both read as RGB without colour-space conversion), EXPOSURE= (multiplied up,
// values outside [1e-12, 1e12] ignored), the "-Y h +X w" resolution line, and flat, old-style
// run-length and new-style per-component run-length scanlines.
// Not implemented on purpose: the other seven orientations of the resolution line, PRIMARIES,
// COLORCORR and the other header variables (skipped).
//
// The file entry reads the whole file into memory and hands it to the memory entry, which is
// free of system calls (HdrReader_File.cpp holds the file part).
#pragma once

#include "System/Image/ImageSet.h"

#include <cstddef>
#include <cstdint>

// FindLineEnd results besides a newline's index.
constexpr size_t kHdrLineHasNul = SIZE_MAX;     // a NUL byte comes before any newline
constexpr size_t kHdrNoLineEnd = SIZE_MAX - 1;  // neither a newline nor a NUL in the bytes given

// Index of the first newline within the first `count` bytes of `text`; kHdrLineHasNul when a
// NUL byte comes first, kHdrNoLineEnd when neither occurs.
size_t FindLineEnd(const char* text, size_t count);

// Parses the header and the resolution line. On success `info` describes the image,
// `scanlineOffset` is the offset of the first scanline byte and `exposure` the file's exposure.
HRESULT ParseHdrHeader(const uint8_t* data, size_t size, ImageInfo& info, size_t& scanlineOffset,
                       float& exposure);

// `info` is written only on success; `image` is empty after a failure. Once the header is parsed,
// the image set's own refusals come first (a size beyond 32 bits), then scanline data too short for
// the image (E_FAIL), then the size gate (ImageSizeGate; FitsOneTexture when none is given), all
// before the image is allocated.
HRESULT LoadImageFromHdrMemory(const uint8_t* data, size_t size, ImageInfo* info, ImageSet& image,
                               const ImageSizeGate& gate = ImageSizeGate());
HRESULT LoadImageFromHdrFile(const wchar_t* file, ImageInfo* info, ImageSet& image,
                             const ImageSizeGate& gate = ImageSizeGate());
