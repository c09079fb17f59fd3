// DDS files built byte by byte by the tests: a header description, optional extended header and
// palette, and the pixel bytes, written into the per-process test folder.
#pragma once

#include "System/Image/DdsReader.h"
#include "Support/TestImageFiles.h"

#include <cstring>
#include <string>
#include <vector>

namespace DdsFixture
{

using Bytes = std::vector<uint8_t>;

// Packs four characters into one value with the first character in the lowest byte. On a
// little-endian host, copying the value with memcpy writes the characters in string order;
// FourCC("DDS ") comes out as the bytes 'D', 'D', 'S', ' '.
constexpr uint32_t FourCC(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) | (uint32_t(uint8_t(s[1])) << 8) | (uint32_t(uint8_t(s[2])) << 16) |
           (uint32_t(uint8_t(s[3])) << 24);
}

constexpr uint32_t kHeight = 0x2, kDepth = 0x800000;
constexpr uint32_t kAlphaPixels = 0x1, kAlpha = 0x2, kFourCC = 0x4, kPal8 = 0x20, kRgb = 0x40, kLum = 0x20000,
                   kBump = 0x80000;

struct File {
    DDS_HEADER header = {};
    bool dx10 = false;
    DDS_HEADER_DXT10 ext = {};
    Bytes palette;
    Bytes pixels;

    // The output is sized once as 4 + sizeof(DDS_HEADER) + extension + palette + pixels. The parts
    // are then copied in that order at a running offset. With the 124-byte header, a file without
    // the extended header has its palette or pixels at byte 128.
    Bytes Build() const
    {
        const size_t extBytes = dx10 ? sizeof(ext) : 0;
        Bytes out(4 + sizeof(DDS_HEADER) + extBytes + palette.size() + pixels.size());
        uint8_t* p = out.data();
        const uint32_t magic = FourCC("DDS ");
        std::memcpy(p, &magic, 4);
        std::memcpy(p + 4, &header, sizeof(header));
        p += 4 + sizeof(header);
        if (dx10) std::memcpy(p, &ext, sizeof(ext));
        p += extBytes;
        // The empty checks keep memcpy from being handed the data() pointer of an empty vector.
        if (!palette.empty()) std::memcpy(p, palette.data(), palette.size());
        p += palette.size();
        if (!pixels.empty()) std::memcpy(p, pixels.data(), pixels.size());
        return out;
    }
    std::string Write(const std::string& name) const { return TestImageFiles::Write(name, Build()); }
};

// Fills only the sizes and flags the tests share. A mip count of 0 is left as is, and the reader
// reports it as one level.
inline DDS_HEADER Header(uint32_t width, uint32_t height, uint32_t mips = 0)
{
    DDS_HEADER h = {};
    h.dwSize = 124;
    h.dwFlags = 0x1 | 0x2 | 0x4 | 0x1000 | kHeight; // caps, height, width, pixel format
    h.dwWidth = width;
    h.dwHeight = height;
    h.dwMipMapCount = mips;
    h.ddspf.dwSize = 32;
    h.dwCaps = 0x1000;
    return h;
}

// A legacy file described by masks.
inline File Legacy(uint32_t width, uint32_t height, uint32_t flags, uint32_t bits, uint32_t r, uint32_t g, uint32_t b,
                   uint32_t a, Bytes pixels)
{
    File f;
    f.header = Header(width, height);
    // Fields in DDS_PIXELFORMAT order: size, flags, FourCC (left 0), bit count, then the red,
    // green, blue and alpha masks.
    f.header.ddspf = { 32, flags, 0, bits, r, g, b, a };
    f.pixels = std::move(pixels);
    return f;
}

inline File LegacyFourCC(uint32_t width, uint32_t height, uint32_t code, Bytes pixels, uint32_t mips = 0)
{
    File f;
    f.header = Header(width, height, mips);
    f.header.ddspf = { 32, kFourCC, code, 0, 0, 0, 0, 0 };
    f.pixels = std::move(pixels);
    return f;
}

// The dimension uses the extended header's values: 2 for 1D, 3 for 2D, 4 for 3D. The misc flags
// are stored as given, and the tests pass 0x4 for cubes. The header's FourCC is set to "DX10" so
// the extended header follows.
inline File Dx10(DXGI_FORMAT format, uint32_t dimension, uint32_t width, uint32_t height, uint32_t arraySize,
                 uint32_t mips, Bytes pixels, uint32_t misc = 0)
{
    File f;
    f.header = Header(width, height, mips);
    f.header.ddspf = { 32, kFourCC, FourCC("DX10"), 0, 0, 0, 0, 0 };
    f.dx10 = true;
    // The last field, miscFlags2, starts at 0. Tests set it afterwards where needed.
    f.ext = { static_cast<uint32_t>(format), dimension, misc, arraySize, 0 };
    f.pixels = std::move(pixels);
    return f;
}

// Byte i is start + i modulo 256, so long ramps wrap: Ramp(3, 254) gives 254, 255, 0. Contents are
// distinct enough to show which file bytes landed where.
inline Bytes Ramp(size_t n, uint8_t start = 0)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(start + i);
    return b;
}

} // namespace DdsFixture
