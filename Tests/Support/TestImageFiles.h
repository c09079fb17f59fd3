// Small image files made by the tests themselves: PNG (any colour type and bit depth, with
// optional palette, transparency and sRGB chunks; pixel data in stored deflate blocks) and GIF
// (several frames, uncompressed LZW by sending a clear code before every pixel). Files go to a
// per-process folder under the temporary directory, removed when the program ends.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Support/TestTempFolder.h"

namespace TestImageFiles
{

inline uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void PutBE32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

inline void PutLE16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void PngChunk(std::vector<uint8_t>& out, const char type[5], const std::vector<uint8_t>& data)
{
    PutBE32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBE32(out, Crc32(out.data() + start, out.size() - start));
}

struct PngDesc
{
    uint32_t width = 1;
    uint32_t height = 1;
    uint8_t bitDepth = 8;
    uint8_t colourType = 6;          // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    std::vector<uint8_t> rows;       // packed rows as PNG stores them (big-endian samples), no filter bytes
    std::vector<uint8_t> palette;    // RGB triples for colour type 3
    std::vector<uint8_t> trns;       // tRNS chunk content when not empty
    bool srgb = false;               // add an sRGB chunk (perceptual intent)
};

// A 3×2 RGBA image with six different texels and alpha values from 0 to 255: channel order,
// row order and alpha all show in the decoded bytes.
inline PngDesc Rgba3x2()
{
    PngDesc s;
    s.width = 3;
    s.height = 2;
    s.colourType = 6;
    s.rows = { 255, 0, 0, 255,   0, 255, 0, 128,  0, 0, 255, 0,
               10, 20, 30, 40,   50, 60, 70, 80,  90, 100, 110, 120 };
    return s;
}

inline std::vector<uint8_t> MakePng(const PngDesc& desc)
{
    std::vector<uint8_t> out = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    std::vector<uint8_t> ihdr;
    PutBE32(ihdr, desc.width);
    PutBE32(ihdr, desc.height);
    ihdr.insert(ihdr.end(), { desc.bitDepth, desc.colourType, 0, 0, 0 });
    PngChunk(out, "IHDR", ihdr);
    if (desc.srgb) PngChunk(out, "sRGB", { 0 });
    if (!desc.palette.empty()) PngChunk(out, "PLTE", desc.palette);
    if (!desc.trns.empty()) PngChunk(out, "tRNS", desc.trns);

    // Raw scanlines with filter type 0.
    const size_t rowBytes = desc.height ? desc.rows.size() / desc.height : 0;
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < desc.height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), desc.rows.begin() + y * rowBytes, desc.rows.begin() + (y + 1) * rowBytes);
    }
    // zlib stream of stored blocks.
    std::vector<uint8_t> z = { 0x78, 0x01 };
    size_t pos = 0;
    do {
        const size_t n = raw.size() - pos > 65535 ? 65535 : raw.size() - pos;
        const bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        PutLE16(z, static_cast<uint32_t>(n));
        PutLE16(z, static_cast<uint32_t>(~n & 0xFFFF));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
    } while (pos < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    PutBE32(z, (b << 16) | a);
    PngChunk(out, "IDAT", z);
    PngChunk(out, "IEND", {});
    return out;
}

struct GifFrame
{
    uint16_t left = 0, top = 0, width = 1, height = 1;
    std::vector<uint8_t> indices; // width × height palette indices (0..3)
};

// A GIF of up to four colours (`palette`: 4 RGB triples) on a screen of the given size.
inline std::vector<uint8_t> MakeGif(uint16_t screenWidth, uint16_t screenHeight, const std::vector<uint8_t>& palette,
                                    const std::vector<GifFrame>& frames)
{
    std::vector<uint8_t> out = { 'G', 'I', 'F', '8', '9', 'a' };
    PutLE16(out, screenWidth);
    PutLE16(out, screenHeight);
    out.push_back(0x80 | 0x10 | 0x01); // global table of 4 entries
    out.push_back(0);                  // background
    out.push_back(0);                  // aspect
    for (size_t i = 0; i < 12; ++i) out.push_back(i < palette.size() ? palette[i] : 0);
    for (const GifFrame& f : frames) {
        out.push_back(0x2C);
        PutLE16(out, f.left);
        PutLE16(out, f.top);
        PutLE16(out, f.width);
        PutLE16(out, f.height);
        out.push_back(0);
        out.push_back(2); // minimum code size: codes of 3 bits, clear 4, end 5
        std::vector<uint8_t> bits;
        uint32_t acc = 0;
        int count = 0;
        auto put = [&](uint32_t code) {
            acc |= code << count;
            count += 3;
            while (count >= 8) {
                bits.push_back(static_cast<uint8_t>(acc));
                acc >>= 8;
                count -= 8;
            }
        };
        for (uint8_t index : f.indices) {
            put(4); // clear before every pixel keeps the code size at 3 bits
            put(index);
        }
        put(5);
        if (count > 0) bits.push_back(static_cast<uint8_t>(acc));
        for (size_t p = 0; p < bits.size(); p += 255) {
            const size_t n = bits.size() - p > 255 ? 255 : bits.size() - p;
            out.push_back(static_cast<uint8_t>(n));
            out.insert(out.end(), bits.begin() + p, bits.begin() + p + n);
        }
        out.push_back(0);
    }
    out.push_back(0x3B);
    return out;
}

// A per-process folder for test files, made on first use and removed when the program ends.
inline std::string Folder()
{
    static const std::string folder = TestTempFolder::Make("mzimage");
    return folder;
}

// Writes `bytes` to `name` inside Folder() and returns the full path.
inline std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = Folder() + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

inline std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

} // namespace TestImageFiles
