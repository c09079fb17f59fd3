// Row conversion: the writers' and readers' edge values as tables (rounding per format, ties to
// even, SNORM limits, packed, two-pixel and YUV formats), unit walking and refused formats, the
// sRGB pair, the byte-level row copies, whole-surface conversion, and a byte-exact load -> store
// round trip of every 8- and 16-bit UNORM format.
#include "System/Image/RowConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Casts a raw integer to DXGI_FORMAT so the tables can name formats by number (116, 117, 189, 190,
// 191) as well as by enumerator.
DXGI_FORMAT F(int n) { return static_cast<DXGI_FORMAT>(n); }

using Bytes = std::vector<uint8_t>;

// One row of the store table: the pixels are written in the given format, and the output must
// equal expect byte for byte. Because the output buffer is exactly expect.size() bytes, that size
// also limits how many units the writer may fill.
struct StoreCase {
    const char* name;
    DXGI_FORMAT format;
    std::vector<Float4Pixel> pixels;
    Bytes expect; // the whole packed row
    // Passed as the writer's last argument. In the b5g5r5a1 cases an alpha of 0.01 sets the alpha
    // bit at the default 0, while 0.4 leaves it clear at 0.5.
    float alphaThreshold = 0.0f;
};

TEST(RowConversion, StoreEdgeValues)
{
    // The same 0.5 shows that rounding differs per format: 0.5 × 255 = 127.5 becomes 128 for
    // rgba8, rg8 and bgra8 but 127 for r8 and a8.
    const Float4Pixel half = { 0.5f, 0.5f, 0.5f, 0.5f };
    // All expected bytes are little-endian. r16: 0.5 × 65535 = 32767.5 gives 0x8000. The 10-bit
    // red gives 511.5, stored as 511 = 0x1FF. rgba8 clamps -1 to 0 and 2 to 255, and 0.2 gives 51.
    // No SNORM or 8/16-bit SINT case here produces the most negative code: -1 and -2 both give
    // 0x81 (-127), and r16 sint -40000 gives 0x8001. r1 packs from the high bit and writes 1 only
    // above 0.25, so 0.26, 0.25, 1 give 0xA0.
    const StoreCase cases[] = {
        { "rgba8 0.5 -> 128", DXGI_FORMAT_R8G8B8A8_UNORM, { half }, { 128, 128, 128, 128 } },
        { "rg8 0.5 -> 128", DXGI_FORMAT_R8G8_UNORM, { half }, { 128, 128 } },
        { "bgra8 0.5 -> 128", DXGI_FORMAT_B8G8R8A8_UNORM, { half }, { 128, 128, 128, 128 } },
        { "r8 0.5 -> 127", DXGI_FORMAT_R8_UNORM, { half }, { 127 } },
        { "a8 0.5 -> 127", DXGI_FORMAT_A8_UNORM, { half }, { 127 } },
        { "r16 0.5 -> 32768", DXGI_FORMAT_R16_UNORM, { half }, { 0x00, 0x80 } },
        { "r10g10b10a2 0.5 -> 511", DXGI_FORMAT_R10G10B10A2_UNORM, { { 0.5f, 0, 0, 0 } }, { 0xFF, 0x01, 0, 0 } },
        { "bgrx8 writes 255", DXGI_FORMAT_B8G8R8X8_UNORM, { { 1, 0, 0, 0 } }, { 0, 0, 255, 255 } },
        { "rgba8 clamps", DXGI_FORMAT_R8G8B8A8_UNORM, { { -1, 2, 0.2f, 1 } }, { 0, 255, 51, 255 } },
        { "rgba8 uint 2.5 -> 2, 3.5 -> 4 (ties to even)", DXGI_FORMAT_R8G8B8A8_UINT, { { 2.5f, 3.5f, 300, -4 } }, { 2, 4, 255, 0 } },
        { "r8 uint 2.7 -> 2 (trunc)", DXGI_FORMAT_R8_UINT, { { 2.7f, 0, 0, 0 } }, { 2 } },
        { "rgba8 sint limits", DXGI_FORMAT_R8G8B8A8_SINT, { { -200, 200, -1.5f, 2.5f } }, { 0x81, 0x7F, 0xFE, 2 } },
        { "rgba8 snorm trunc", DXGI_FORMAT_R8G8B8A8_SNORM, { { -1, 1, 0.5f, -2 } }, { 0x81, 0x7F, 63, 0x81 } },
        { "rg8 snorm near", DXGI_FORMAT_R8G8_SNORM, { { 0.5f, -0.5f, 0, 0 } }, { 64, 0xC0 } },
        { "r16g16 snorm -1", DXGI_FORMAT_R16G16_SNORM, { { -1, 1, 0, 0 } }, { 0x01, 0x80, 0xFF, 0x7F } },
        { "r16 sint never -32768", DXGI_FORMAT_R16_SINT, { { -40000, 0, 0, 0 } }, { 0x01, 0x80 } },
        { "r32 uint limits", DXGI_FORMAT_R32G32_UINT, { { 5e9f, -3, 0, 0 } }, { 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 } },
        { "r32 sint limits", DXGI_FORMAT_R32G32_SINT, { { 3e9f, -3e9f, 0, 0 } }, { 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0x80 } },
        { "half clamps to 65504", DXGI_FORMAT_R16G16_FLOAT, { { 70000, -70000, 0, 0 } }, { 0xFF, 0x7B, 0xFF, 0xFB } },
        { "d24s8", DXGI_FORMAT_D24_UNORM_S8_UINT, { { 1, 255, 0, 0 } }, { 0xFF, 0xFF, 0xFF, 0xFF } },
        { "d32s8", DXGI_FORMAT_D32_FLOAT_S8X24_UINT, { { 1, 7.9f, 0, 0 } }, { 0, 0, 0x80, 0x3F, 7, 0, 0, 0 } },
        { "b5g6r5 near", DXGI_FORMAT_B5G6R5_UNORM, { { 1, 0.5f, 0, 0 } }, { 0x00, 0xF8 | 0x04 } },
        { "b5g5r5a1 alpha 0 clear", DXGI_FORMAT_B5G5R5A1_UNORM, { { 0, 0, 0, 0 } }, { 0, 0 } },
        { "b5g5r5a1 alpha 0.01 set", DXGI_FORMAT_B5G5R5A1_UNORM, { { 0, 0, 0, 0.01f } }, { 0, 0x80 } },
        { "b5g5r5a1 threshold", DXGI_FORMAT_B5G5R5A1_UNORM, { { 0, 0, 0, 0.4f } }, { 0, 0 }, 0.5f },
        { "b4g4r4a4", DXGI_FORMAT_B4G4R4A4_UNORM, { { 1, 0, 1, 0.5f } }, { 0x0F, 0x0F | 0x80 } },
        { "format 190", F(190), { { 1, 0.2f, 0, 0 } }, { 0x3F } },
        { "r1 0.25 -> 0, 0.26 -> 1", DXGI_FORMAT_R1_UNORM, { { 0.26f, 0, 0, 0 }, { 0.25f, 0, 0, 0 }, { 1, 0, 0, 0 } }, { 0xA0 } },
        { "r1 10 pixels into 2 bytes", DXGI_FORMAT_R1_UNORM, std::vector<Float4Pixel>(10, { 1, 0, 0, 0 }), { 0xFF, 0xC0 } },
        { "r11g11b10 ones", DXGI_FORMAT_R11G11B10_FLOAT, { { 1, 1, 1, 0 } }, { 0xC0, 0x03, 0x1E, 0x78 } },
        { "r9g9b9e5 (1,0,0)", DXGI_FORMAT_R9G9B9E5_SHAREDEXP, { { 1, 0, 0, 0 } }, { 0x00, 0x01, 0x00, 0x80 } },
        { "xr bias", DXGI_FORMAT_R10G10B10_XR_BIAS_A2_UNORM, { { 0, 1, 0, 1 } }, { 0x80, 0xF9, 0x0D, 0xD8 } },
        { "rgbg pair", DXGI_FORMAT_R8G8_B8G8_UNORM, { { 1, 0.2f, 0, 0 }, { 0.6f, 0.4f, 0.8f, 0 } }, { 255, 51, 0, 102 } },
        { "grgb pair", DXGI_FORMAT_G8R8_G8B8_UNORM, { { 1, 0.2f, 0, 0 }, { 0.6f, 0.4f, 0.8f, 0 } }, { 51, 255, 102, 0 } },
        { "rgbg missing second is zero", DXGI_FORMAT_R8G8_B8G8_UNORM, { { 1, 1, 1, 0 } }, { 255, 255, 255, 0 } },
        { "ayuv white", DXGI_FORMAT_AYUV, { { 1, 1, 1, 1 } }, { 128, 128, 235, 255 } },
        { "ayuv black", DXGI_FORMAT_AYUV, { { 0, 0, 0, 0 } }, { 128, 128, 16, 0 } },
        { "yuy2 black+white", DXGI_FORMAT_YUY2, { { 0, 0, 0, 1 }, { 1, 1, 1, 1 } }, { 16, 128, 235, 128 } },
        { "yuy2 missing second is black", DXGI_FORMAT_YUY2, { { 1, 1, 1, 1 } }, { 235, 128, 16, 128 } },
        { "y416 white", DXGI_FORMAT_Y416, { { 1, 1, 1, 1 } }, { 0x00, 0x80, 0x91, 0xEB, 0x00, 0x80, 0xFF, 0xFF } },
        { "y410 colour (628, 470, 255) -> Y 487, U 395, V 597", DXGI_FORMAT_Y410,
          { { 628.5f / 1023, 470.5f / 1023, 255.5f / 1023, 1 } }, { 0x8B, 0x9D, 0x57, 0xE5 } },
        { "y210 white", DXGI_FORMAT_Y210, { { 1, 1, 1, 1 }, { 1, 1, 1, 1 } },
          { 0x80, 0xEB, 0x00, 0x80, 0x80, 0xEB, 0x00, 0x80 } },
    };
    // The output is prefilled with 0xCD, so any byte the writer skips keeps it and fails the
    // comparison. ASSERT stops at the first refused format, since comparing its bytes would say
    // nothing.
    for (const StoreCase& c : cases) {
        Bytes out(c.expect.size(), 0xCD);
        ASSERT_TRUE(StoreRowFromFloat4(out.data(), out.size(), c.format, c.pixels.data(), c.pixels.size(), c.alphaThreshold))
            << c.name;
        EXPECT_EQ(out, c.expect) << c.name;
    }
}

// One row of the load table: packed is read as format. The size of expect sets the pixel count
// passed to the reader, and every one of those pixels is checked.
struct LoadCase {
    const char* name;
    DXGI_FORMAT format;
    Bytes packed;
    std::vector<Float4Pixel> expect;
};

TEST(RowConversion, LoadEdgeValues)
{
    // SNORM scale factors: a code n decodes as n / 127 (or n / 32767). For example 0x40 = 64 gives
    // 64/127. rgba8, rg8 and rg16 turn the most negative code into -1, while r8 and r16 keep
    // -128/127 and -32768/32767.
    const float k127 = 1.0f / 127.0f, k32767 = 1.0f / 32767.0f;
    // Missing channels come back as 0 for colour and 1 for alpha (rg8 snorm, bgrx8), and a8 puts
    // its value in A. d24s8 0xFF000000 gives depth 0 and stencil 255 in G; r24x8 and x24g8 each
    // read one half of the same word. Half codes 0x3C00, 0x7BFF, 0xC000 and 0x3800 give 1, 65504,
    // -2 and 0.5. In xr bias, red 0x180 = 384 gives (384 - 384) / 510 = 0, and a zero field gives
    // -384/510. r1 0xA0 yields eight pixels from the high bit down: 1, 0, 1, then zeros.
    const LoadCase cases[] = {
        { "rgba8 snorm 0x80 -> -1", DXGI_FORMAT_R8G8B8A8_SNORM, { 0x80, 0x81, 0x7F, 0 }, { { -1, -1, 1, 0 } } },
        { "rg8 snorm 0x80 -> -1", DXGI_FORMAT_R8G8_SNORM, { 0x80, 0x40 }, { { -1, 64 * k127, 0, 1 } } },
        { "r8 snorm 0x80 not limited", DXGI_FORMAT_R8_SNORM, { 0x80 }, { { -128 * k127, 0, 0, 1 } } },
        { "rg16 snorm 0x8000 -> -1", DXGI_FORMAT_R16G16_SNORM, { 0x00, 0x80, 0xFF, 0x7F }, { { -1, 1, 0, 1 } } },
        { "r16 snorm 0x8000 not limited", DXGI_FORMAT_R16_SNORM, { 0x00, 0x80 }, { { -32768 * k32767, 0, 0, 1 } } },
        { "rgba8 unorm", DXGI_FORMAT_R8G8B8A8_UNORM, { 255, 0, 128, 255 }, { { 1, 0, 0.501960814f, 1 } } },
        { "bgrx8 ignores byte 3", DXGI_FORMAT_B8G8R8X8_UNORM, { 0, 0, 255, 17 }, { { 1, 0, 0, 1 } } },
        { "a8", DXGI_FORMAT_A8_UNORM, { 255 }, { { 0, 0, 0, 1 } } },
        { "r1 0xA0", DXGI_FORMAT_R1_UNORM, { 0xA0 },
          { { 1, 0, 0, 1 }, { 0, 0, 0, 1 }, { 1, 0, 0, 1 }, { 0, 0, 0, 1 }, { 0, 0, 0, 1 }, { 0, 0, 0, 1 }, { 0, 0, 0, 1 }, { 0, 0, 0, 1 } } },
        { "d24s8 0xFF000000", DXGI_FORMAT_D24_UNORM_S8_UINT, { 0, 0, 0, 0xFF }, { { 0, 255, 0, 1 } } },
        { "r24x8 reads depth", DXGI_FORMAT_R24_UNORM_X8_TYPELESS, { 0xFF, 0xFF, 0xFF, 0x12 }, { { 1, 0, 0, 1 } } },
        { "x24g8 reads stencil", DXGI_FORMAT_X24_TYPELESS_G8_UINT, { 0xFF, 0xFF, 0xFF, 0x12 }, { { 0, 18, 0, 1 } } },
        { "half", DXGI_FORMAT_R16G16B16A16_FLOAT, { 0x00, 0x3C, 0xFF, 0x7B, 0x00, 0xC0, 0x00, 0x38 }, { { 1, 65504, -2, 0.5f } } },
        { "r10g10b10a2", DXGI_FORMAT_R10G10B10A2_UNORM, { 0xFF, 0x03, 0, 0xC0 }, { { 1, 0, 0, 1 } } },
        { "xr bias", DXGI_FORMAT_R10G10B10_XR_BIAS_A2_UNORM, { 0x80, 0x01, 0, 0 }, { { 0, -384.0f / 510.0f, -384.0f / 510.0f, 0 } } },
        { "format 189 limits -512", F(189), { 0x00, 0x02, 0, 0x40 }, { { -1, 0, 0, 1.0f / 3.0f } } },
        { "format 116", F(116), { 0x80, 0x01, 0, 0 }, { { 1, 0, 0, 0 } } },
        { "format 117", F(117), { 0xC0, 0x01, 0, 0 }, { { 1, 0, 0, 0 } } },
        { "r9g9b9e5", DXGI_FORMAT_R9G9B9E5_SHAREDEXP, { 0x00, 0x01, 0x00, 0x80 }, { { 1, 0, 0, 1 } } },
        { "b5g6r5", DXGI_FORMAT_B5G6R5_UNORM, { 0xE0, 0x07 }, { { 0, 1, 0, 1 } } },
        { "b5g5r5a1", DXGI_FORMAT_B5G5R5A1_UNORM, { 0x1F, 0x80 }, { { 0, 0, 1, 1 } } },
        { "b4g4r4a4", DXGI_FORMAT_B4G4R4A4_UNORM, { 0x0F, 0xF0 }, { { 0, 0, 1, 1 } } },
        { "format 190", F(190), { 0xF0 }, { { 0, 1, 0, 1 } } },
        { "rgbg pair", DXGI_FORMAT_R8G8_B8G8_UNORM, { 255, 0, 51, 255 }, { { 1, 0, 0.2f, 1 }, { 1, 1, 0.2f, 1 } } },
        { "grgb pair", DXGI_FORMAT_G8R8_G8B8_UNORM, { 0, 255, 255, 51 }, { { 1, 0, 0.2f, 1 }, { 1, 1, 0.2f, 1 } } },
        { "yuy2 black and white", DXGI_FORMAT_YUY2, { 16, 128, 235, 128 }, { { 0, 0, 0, 1 }, { 1, 1, 1, 1 } } },
        { "ayuv white", DXGI_FORMAT_AYUV, { 128, 128, 235, 255 }, { { 1, 1, 1, 1 } } },
        { "ayuv limits", DXGI_FORMAT_AYUV, { 255, 0, 255, 0 }, { { 1, 225 / 255.0f, 20 / 255.0f, 0 } } },
        // Colours inside the range: no channel is clamped, so every coefficient counts.
        { "ayuv Y 42, U 203, V 115", DXGI_FORMAT_AYUV, { 115, 203, 42, 255 }, { { 9 / 255.0f, 12 / 255.0f, 181 / 255.0f, 1 } } },
        { "y410 white", DXGI_FORMAT_Y410, { 0x00, 0xB2, 0x0E, 0xE0 }, { { 1, 1, 1, 1 } } },
        { "y410 Y 669, U 603, V 635", DXGI_FORMAT_Y410, { 91, 118, 186, 231 },
          { { 903 / 1023.0f, 570 / 1023.0f, 891 / 1023.0f, 1 } } },
        { "y416 white", DXGI_FORMAT_Y416, { 0x00, 0x80, 0x00, 0xEB, 0x00, 0x80, 0xFF, 0xFF }, { { 1, 1, 1, 1 } } },
        { "y416 Y 21064, U 42602, V 47297", DXGI_FORMAT_Y416, { 106, 166, 72, 82, 193, 184, 255, 255 },
          { { 43114 / 65535.0f, 4112 / 65535.0f, 39749 / 65535.0f, 1 } } },
        { "y216 black", DXGI_FORMAT_Y216, { 0x00, 0x10, 0x00, 0x80, 0x00, 0x10, 0x00, 0x80 }, { { 0, 0, 0, 1 }, { 0, 0, 0, 1 } } },
        { "y210 white", DXGI_FORMAT_Y210, { 0x80, 0xEB, 0x00, 0x80, 0x80, 0xEB, 0x00, 0x80 }, { { 1, 1, 1, 1 }, { 1, 1, 1, 1 } } },
    };
    // Output pixels start at 9, so any pixel the reader leaves unwritten fails. EXPECT_FLOAT_EQ
    // compares within 4 ULPs rather than bit for bit.
    for (const LoadCase& c : cases) {
        std::vector<Float4Pixel> out(c.expect.size(), { 9, 9, 9, 9 });
        ASSERT_TRUE(LoadRowAsFloat4(out.data(), out.size(), c.packed.data(), c.packed.size(), c.format)) << c.name;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_FLOAT_EQ(out[i].R, c.expect[i].R) << c.name << " pixel " << i;
            EXPECT_FLOAT_EQ(out[i].G, c.expect[i].G) << c.name << " pixel " << i;
            EXPECT_FLOAT_EQ(out[i].B, c.expect[i].B) << c.name << " pixel " << i;
            EXPECT_FLOAT_EQ(out[i].A, c.expect[i].A) << c.name << " pixel " << i;
        }
    }
}

TEST(RowConversion, UnitsAndRefusedFormats)
{
    Float4Pixel px[4] = {};
    uint8_t bytes[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    // Block-compressed, unknown, 191, NV12 and P8 must each be refused by both the reader and the
    // writer.
    for (DXGI_FORMAT f : { DXGI_FORMAT_BC1_UNORM, DXGI_FORMAT_UNKNOWN, F(191), DXGI_FORMAT_NV12, DXGI_FORMAT_P8 }) {
        EXPECT_FALSE(LoadRowAsFloat4(px, 4, bytes, 16, f)) << f;
        EXPECT_FALSE(StoreRowFromFloat4(bytes, 16, f, px, 4, 0)) << f;
    }
    // Read-only formats.
    EXPECT_TRUE(LoadRowAsFloat4(px, 1, bytes, 4, DXGI_FORMAT_R24_UNORM_X8_TYPELESS));
    // These depth-view formats can be read, as the line above shows, but the writer refuses each
    // of them.
    for (DXGI_FORMAT f : { DXGI_FORMAT_R24_UNORM_X8_TYPELESS, DXGI_FORMAT_X24_TYPELESS_G8_UINT,
                           DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS, DXGI_FORMAT_X32_TYPELESS_G8X24_UINT })
        EXPECT_FALSE(StoreRowFromFloat4(bytes, 16, f, px, 1, 0)) << f;
    // A packed size below one unit, a missing four-float row.
    EXPECT_FALSE(LoadRowAsFloat4(px, 4, bytes, 3, DXGI_FORMAT_R8G8B8A8_UNORM));
    // Three bytes are fewer than one 4-byte rgba8 unit.
    EXPECT_FALSE(StoreRowFromFloat4(bytes, 3, DXGI_FORMAT_R8G8B8A8_UNORM, px, 4, 0));
    // A null pixel pointer is refused in either direction.
    EXPECT_FALSE(LoadRowAsFloat4(nullptr, 4, bytes, 16, DXGI_FORMAT_R8G8B8A8_UNORM));
    EXPECT_FALSE(StoreRowFromFloat4(bytes, 16, DXGI_FORMAT_R8G8B8A8_UNORM, nullptr, 4, 0));

    // A count of 2 for a row of 4 pixels: two written, the rest untouched.
    Float4Pixel four[4];
    for (Float4Pixel& p : four) p = { 9, 9, 9, 9 };
    // With count 2, bytes 4..7 become pixel 1, so R = 5/255; pixels 2 and 3 keep their 9s.
    ASSERT_TRUE(LoadRowAsFloat4(four, 2, bytes, 16, DXGI_FORMAT_R8G8B8A8_UNORM));
    EXPECT_FLOAT_EQ(four[1].R, 5 / 255.0f);
    EXPECT_EQ(four[2].R, 9.0f);
    // Trailing bytes that make no whole unit are ignored; pixels beyond what the row holds stay.
    for (Float4Pixel& p : four) p = { 9, 9, 9, 9 };
    // Seven bytes hold one whole 4-byte unit. The 3 trailing bytes are ignored, so only pixel 0
    // changes.
    ASSERT_TRUE(LoadRowAsFloat4(four, 4, bytes, 7, DXGI_FORMAT_R8G8B8A8_UNORM));
    EXPECT_FLOAT_EQ(four[0].R, 1 / 255.0f);
    EXPECT_EQ(four[1].R, 9.0f);
    // Writers leave bytes after the last unit alone.
    uint8_t out[7];
    std::memset(out, 0xCD, sizeof(out));
    const Float4Pixel white[2] = { { 1, 1, 1, 1 }, { 1, 1, 1, 1 } };
    // Two white pixels need 8 bytes, but 7 bytes hold only one unit, so bytes 0..3 are written and
    // byte 4 keeps 0xCD.
    ASSERT_TRUE(StoreRowFromFloat4(out, 7, DXGI_FORMAT_R8G8B8A8_UNORM, white, 2, 0));
    EXPECT_EQ(out[3], 255);
    EXPECT_EQ(out[4], 0xCD);
    // Two-pixel formats: the second pixel of a pair only when there is room for it.
    Float4Pixel pair[2] = { { 9, 9, 9, 9 }, { 9, 9, 9, 9 } };
    const uint8_t yuy2[4] = { 16, 128, 235, 128 };
    // Four YUY2 bytes make a two-pixel pair, but count 1 lets only pixel 0 be written.
    ASSERT_TRUE(LoadRowAsFloat4(pair, 1, yuy2, 4, DXGI_FORMAT_YUY2));
    EXPECT_EQ(pair[1].R, 9.0f);
    // R32G32B32A32_FLOAT copies min(size, 16 × count) bytes, a partial last pixel included.
    Float4Pixel part[2] = { { 9, 9, 9, 9 }, { 9, 9, 9, 9 } };
    const float src[6] = { 1, 2, 3, 4, 5, 6 };
    // 24 bytes with count 2: min(24, 32) = 24 bytes are copied. Pixel 1 gets R = 5 and G = 6,
    // while its B and A stay 9.
    ASSERT_TRUE(LoadRowAsFloat4(part, 2, src, 24, DXGI_FORMAT_R32G32B32A32_FLOAT));
    EXPECT_EQ(part[1].R, 5.0f);
    EXPECT_EQ(part[1].G, 6.0f);
    EXPECT_EQ(part[1].B, 9.0f);
    Float4Pixel one[2] = { { 9, 9, 9, 9 }, { 9, 9, 9, 9 } };
    // Count 1 copies min(24, 16) = 16 bytes, so pixel 0 is filled and pixel 1 is left alone.
    ASSERT_TRUE(LoadRowAsFloat4(one, 1, src, 24, DXGI_FORMAT_R32G32B32A32_FLOAT));
    EXPECT_EQ(one[0].A, 4.0f);
    EXPECT_EQ(one[1].R, 9.0f);
}

TEST(RowConversion, SrgbPair)
{
    const uint8_t grey[4] = { 188, 188, 188, 188 };
    Float4Pixel p{};
    // 188/255 ≈ 0.7373 decodes through the sRGB curve to about 0.5029 linear.
    ASSERT_TRUE(LoadRowLinear(&p, 1, grey, 4, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, MipFlags::None));
    EXPECT_NEAR(p.R, 0.5029f, 0.0001f);
    EXPECT_FLOAT_EQ(p.A, 188 / 255.0f); // alpha never converted
    // A plain UNORM format without SrgbSource is scaled only: 188/255.
    ASSERT_TRUE(LoadRowLinear(&p, 1, grey, 4, DXGI_FORMAT_R8G8B8A8_UNORM, MipFlags::None));
    EXPECT_FLOAT_EQ(p.R, 188 / 255.0f);
    // SrgbSource applies the curve to a format that is not marked sRGB.
    ASSERT_TRUE(LoadRowLinear(&p, 1, grey, 4, DXGI_FORMAT_R8G8B8A8_UNORM, MipFlags::SrgbSource));
    EXPECT_NEAR(p.R, 0.5029f, 0.0001f);
    // UINT channels are never decoded, even with the flag; R keeps the integer value 188.
    ASSERT_TRUE(LoadRowLinear(&p, 1, grey, 4, DXGI_FORMAT_R8G8B8A8_UINT, MipFlags::SrgbSource));
    EXPECT_EQ(p.R, 188.0f);
    // A dark value: 3/255 lies below the decoding cut-off 0.04045, on the straight segment of
    // slope 1/12.92 (the curve would give 0.00133).
    const uint8_t dim[4] = { 3, 3, 3, 3 };
    ASSERT_TRUE(LoadRowLinear(&p, 1, dim, 4, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, MipFlags::None));
    EXPECT_NEAR(p.R, 0.00091058f, 1e-7f);

    Float4Pixel half = { 0.5f, 0.5f, 0.5f, 0.5f };
    uint8_t out[4] = {};
    // The writer encodes the pixel in place. R becomes 0.735357, and 0.735357 × 255 = 187.5 is
    // stored as 188. Alpha stays 0.5 and is stored as 128.
    ASSERT_TRUE(StoreRowSrgb(out, 4, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, &half, 1, MipFlags::None, 0));
    EXPECT_EQ(out[0], 188);
    EXPECT_EQ(out[3], 128);
    // The caller's pixel now holds the encoded value, not the linear one it passed in.
    EXPECT_NEAR(half.R, 0.735357f, 1e-6f);
    EXPECT_EQ(half.A, 0.5f);
    // Dark values: the straight segment ends at 0.0031308, so 0.02 is on the curve (38.7, not
    // 65.9 as the segment's slope would give) and 0.002 on the segment (6.6).
    Float4Pixel dark = { 0.02f, 0.002f, 0.0f, 1.0f };
    // 0.002 × 12.92 = 0.02584, and × 255 = 6.59, which is stored as 7.
    ASSERT_TRUE(StoreRowSrgb(out, 4, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, &dark, 1, MipFlags::None, 0));
    EXPECT_EQ(out[0], 39);
    EXPECT_EQ(out[1], 7);
    EXPECT_EQ(out[2], 0);
    // A colour format converts only on request.
    Float4Pixel again = { 0.5f, 0.5f, 0.5f, 0.5f };
    // A plain format without SrgbResult is only scaled: 0.5 gives 128.
    ASSERT_TRUE(StoreRowSrgb(out, 4, DXGI_FORMAT_R8G8B8A8_UNORM, &again, 1, MipFlags::None, 0));
    EXPECT_EQ(out[0], 128);
    // SrgbResult forces the curve on a plain format, giving the same 188 as the sRGB format.
    ASSERT_TRUE(StoreRowSrgb(out, 4, DXGI_FORMAT_R8G8B8A8_UNORM, &again, 1, MipFlags::SrgbResult, 0));
    EXPECT_EQ(out[0], 188);
    // NaN and out-of-range colours are clamped before the curve.
    Float4Pixel odd = { std::nanf(""), 2.0f, -1.0f, 1.0f };
    // The clamped values are visible in the pixel because the encode writes back to it: NaN
    // becomes 0, 2 becomes 1 (which encodes to 1) and -1 becomes 0.
    ASSERT_TRUE(StoreRowSrgb(out, 4, DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, &odd, 1, MipFlags::None, 0));
    EXPECT_EQ(odd.R, 0.0f);
    EXPECT_FLOAT_EQ(odd.G, 1.0f);
    EXPECT_EQ(odd.B, 0.0f);
}

// One CopyRow case: source is copied into a buffer of the same size with OpaqueAlpha, and the
// result must equal expect.
struct CopyCase {
    const char* name;
    DXGI_FORMAT format;
    Bytes source;
    Bytes expect;
};

TEST(RowConversion, CopyRowOpaqueAlpha)
{
    // OpaqueAlpha writes each format's full-scale alpha: 255 for 8-bit UNORM, 0x7F for SNORM,
    // 0x3C00 (half 1.0), 0x3F800000 (float 1.0) and 0x7FFFFFFF for SINT. Packed formats set only
    // their alpha bits: 0x04 | 0xC0 = 0xC4, 0x02 | 0x80 = 0x82 and 0x02 | 0xF0 = 0xF2. A8 is all
    // alpha, so every byte becomes 255, and rg8 has no alpha, so it is copied unchanged.
    const CopyCase cases[] = {
        { "bgra8", DXGI_FORMAT_B8G8R8A8_UNORM, { 1, 2, 3, 4, 5, 6, 7, 8 }, { 1, 2, 3, 255, 5, 6, 7, 255 } },
        { "rgba8 snorm", DXGI_FORMAT_R8G8B8A8_SNORM, { 1, 2, 3, 4 }, { 1, 2, 3, 0x7F } },
        { "rgba16 float", DXGI_FORMAT_R16G16B16A16_FLOAT, { 1, 2, 3, 4, 5, 6, 7, 8 }, { 1, 2, 3, 4, 5, 6, 0x00, 0x3C } },
        { "rgba32 float", DXGI_FORMAT_R32G32B32A32_FLOAT, Bytes(16, 0), { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F } },
        { "rgba32 sint", DXGI_FORMAT_R32G32B32A32_SINT, Bytes(16, 0), { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F } },
        { "r10g10b10a2", DXGI_FORMAT_R10G10B10A2_UNORM, { 1, 2, 3, 4 }, { 1, 2, 3, 0xC4 } },
        { "b5g5r5a1", DXGI_FORMAT_B5G5R5A1_UNORM, { 1, 2 }, { 1, 0x82 } },
        { "b4g4r4a4", DXGI_FORMAT_B4G4R4A4_UNORM, { 1, 2 }, { 1, 0xF2 } },
        { "a8 whole row", DXGI_FORMAT_A8_UNORM, { 1, 2, 3 }, { 255, 255, 255 } },
        { "rg8 copied unchanged", DXGI_FORMAT_R8G8_UNORM, { 1, 2, 3, 4 }, { 1, 2, 3, 4 } },
    };
    // Each case runs twice, once into a separate buffer and once with source and destination the
    // same pointer, and both must give the same bytes.
    for (const CopyCase& c : cases) {
        Bytes out(c.source.size(), 0xCD);
        CopyRow(out.data(), out.size(), c.source.data(), c.source.size(), c.format, RowFlags::OpaqueAlpha);
        EXPECT_EQ(out, c.expect) << c.name;
        Bytes inPlace = c.source;
        CopyRow(inPlace.data(), inPlace.size(), inPlace.data(), inPlace.size(), c.format, RowFlags::OpaqueAlpha);
        EXPECT_EQ(inPlace, c.expect) << c.name << " in place";
    }
    // Without the flag: min(sizes) bytes; a destination smaller than a pixel is left alone.
    Bytes out(5, 0xCD);
    const Bytes src = { 1, 2, 3, 4, 5 };
    CopyRow(out.data(), 3, src.data(), 5, DXGI_FORMAT_R8G8B8A8_UNORM, RowFlags::None);
    EXPECT_EQ(out, Bytes({ 1, 2, 3, 0xCD, 0xCD }));
    // With it, the whole pixels of the shorter row.
    Bytes onePixel(8, 0xCD);
    const Bytes twoPixels = { 1, 2, 3, 4, 5, 6, 7, 8 };
    // The destination holds one 4-byte pixel, so only that pixel is copied and made opaque.
    CopyRow(onePixel.data(), 4, twoPixels.data(), 8, DXGI_FORMAT_B8G8R8A8_UNORM, RowFlags::OpaqueAlpha);
    EXPECT_EQ(onePixel, Bytes({ 1, 2, 3, 255, 0xCD, 0xCD, 0xCD, 0xCD }));
    Bytes small(3, 0xCD);
    CopyRow(small.data(), 3, src.data(), 5, DXGI_FORMAT_R8G8B8A8_UNORM, RowFlags::OpaqueAlpha);
    EXPECT_EQ(small, Bytes(3, 0xCD));
}

TEST(RowConversion, SwizzleRowAndExpand)
{
    struct Case {
        const char* name;
        DXGI_FORMAT format;
        RowFlags flags;
        Bytes source, expect;
    };
    // RGBA8 and BGRX8 swap bytes 0 and 2 with or without SwapAllLayouts. 1010102 swaps only with
    // the flag: red 0x3FF in bits 0..9 moves to bits 20..29, giving 0x3FF00000 = 00 00 F0 3F. UINT
    // is never swapped, and YUY2 swaps the bytes within each pair only with the flag. OpaqueAlpha
    // sets the 2-bit alpha to 0xC0 in the top byte and byte 3 of BGRX to 255.
    const Case cases[] = {
        { "1010102 without SwapAllLayouts copies", DXGI_FORMAT_R10G10B10A2_UNORM, RowFlags::None, { 0xFF, 0x03, 0, 0 }, { 0xFF, 0x03, 0, 0 } },
        { "1010102 with it swaps", DXGI_FORMAT_R10G10B10A2_UNORM, RowFlags::SwapAllLayouts, { 0xFF, 0x03, 0, 0 }, { 0, 0, 0xF0, 0x3F } },
        { "1010102 opaque", DXGI_FORMAT_R10G10B10A2_UNORM, RowFlags::SwapAllLayouts | RowFlags::OpaqueAlpha, { 0, 0, 0, 0 }, { 0, 0, 0, 0xC0 } },
        { "rgba8 swaps", DXGI_FORMAT_R8G8B8A8_UNORM, RowFlags::None, { 1, 2, 3, 4 }, { 3, 2, 1, 4 } },
        { "rgba8 swaps with the flag", DXGI_FORMAT_R8G8B8A8_UNORM, RowFlags::SwapAllLayouts, { 1, 2, 3, 4 }, { 3, 2, 1, 4 } },
        { "bgrx8 opaque", DXGI_FORMAT_B8G8R8X8_UNORM, RowFlags::OpaqueAlpha, { 1, 2, 3, 4 }, { 3, 2, 1, 255 } },
        { "rgba8 uint never", DXGI_FORMAT_R8G8B8A8_UINT, RowFlags::SwapAllLayouts, { 1, 2, 3, 4 }, { 1, 2, 3, 4 } },
        { "yuy2 pairs", DXGI_FORMAT_YUY2, RowFlags::SwapAllLayouts, { 1, 2, 3, 4 }, { 2, 1, 4, 3 } },
        { "yuy2 without flag", DXGI_FORMAT_YUY2, RowFlags::None, { 1, 2, 3, 4 }, { 1, 2, 3, 4 } },
    };
    // As for CopyRow, each swizzle must also work in place.
    for (const Case& c : cases) {
        Bytes out(c.source.size(), 0xCD);
        SwizzleRow(out.data(), out.size(), c.source.data(), c.source.size(), c.format, c.flags);
        EXPECT_EQ(out, c.expect) << c.name;
        Bytes inPlace = c.source;
        SwizzleRow(inPlace.data(), inPlace.size(), inPlace.data(), inPlace.size(), c.format, c.flags);
        EXPECT_EQ(inPlace, c.expect) << c.name << " in place";
    }
    // Only the whole pixels of the shorter row.
    Bytes onePixel(8, 0xCD);
    const Bytes twoPixels = { 1, 2, 3, 4, 5, 6, 7, 8 };
    SwizzleRow(onePixel.data(), 4, twoPixels.data(), 8, DXGI_FORMAT_R8G8B8A8_UNORM, RowFlags::None);
    EXPECT_EQ(onePixel, Bytes({ 3, 2, 1, 4, 0xCD, 0xCD, 0xCD, 0xCD }));

    // One 16-bit source pixel expanded into one R8G8B8A8 pixel under the given flags.
    struct Expand {
        const char* name;
        DXGI_FORMAT format;
        uint16_t pixel;
        RowFlags flags;
        Bytes expect;
    };
    // Narrow channels widen to full scale: in 4444, 0x1234 gives B 4 → 68, G 3 → 51, R 2 → 34 and
    // A 1 → 17, that is n × 17. The 5551 code 0x7FFF has its alpha bit clear, so A is 0 unless
    // OpaqueAlpha forces 255.
    const Expand expands[] = {
        { "565 white", DXGI_FORMAT_B5G6R5_UNORM, 0xFFFF, RowFlags::None, { 255, 255, 255, 255 } },
        { "565 green", DXGI_FORMAT_B5G6R5_UNORM, 0x07E0, RowFlags::None, { 0, 255, 0, 255 } },
        { "5551 no alpha bit", DXGI_FORMAT_B5G5R5A1_UNORM, 0x7FFF, RowFlags::None, { 255, 255, 255, 0 } },
        { "5551 opaque", DXGI_FORMAT_B5G5R5A1_UNORM, 0x7FFF, RowFlags::OpaqueAlpha, { 255, 255, 255, 255 } },
        { "4444", DXGI_FORMAT_B4G4R4A4_UNORM, 0x1234, RowFlags::None, { 34, 51, 68, 17 } },
        { "4444 opaque", DXGI_FORMAT_B4G4R4A4_UNORM, 0x1234, RowFlags::OpaqueAlpha, { 34, 51, 68, 255 } },
    };
    for (const Expand& e : expands) {
        Bytes out(4, 0xCD);
        // A 4-byte destination and one 2-byte source pixel.
        ASSERT_TRUE(ExpandRowTo8888(out.data(), 4, DXGI_FORMAT_R8G8B8A8_UNORM, &e.pixel, 2, e.format, e.flags)) << e.name;
        EXPECT_EQ(out, e.expect) << e.name;
    }
    Bytes expanded(8, 0xCD);
    const uint16_t whites[2] = { 0xFFFF, 0xFFFF };
    // The destination size of 4 bytes limits the two 565 source pixels to one output pixel.
    ASSERT_TRUE(ExpandRowTo8888(expanded.data(), 4, DXGI_FORMAT_R8G8B8A8_UNORM, whites, 4, DXGI_FORMAT_B5G6R5_UNORM,
                                RowFlags::None));
    EXPECT_EQ(expanded, Bytes({ 255, 255, 255, 255, 0xCD, 0xCD, 0xCD, 0xCD })) << "only the pixels both rows hold";
    uint8_t out[4];
    const uint16_t px = 0;
    // Refused: a destination that is not R8G8B8A8_UNORM, a source format that is not one of the
    // 16-bit packed ones, a destination below 4 bytes, and a source below 2 bytes.
    EXPECT_FALSE(ExpandRowTo8888(out, 4, DXGI_FORMAT_B8G8R8A8_UNORM, &px, 2, DXGI_FORMAT_B5G6R5_UNORM, RowFlags::None));
    EXPECT_FALSE(ExpandRowTo8888(out, 4, DXGI_FORMAT_R8G8B8A8_UNORM, &px, 2, DXGI_FORMAT_R8G8_UNORM, RowFlags::None));
    EXPECT_FALSE(ExpandRowTo8888(out, 3, DXGI_FORMAT_R8G8B8A8_UNORM, &px, 2, DXGI_FORMAT_B5G6R5_UNORM, RowFlags::None));
    EXPECT_FALSE(ExpandRowTo8888(out, 4, DXGI_FORMAT_R8G8B8A8_UNORM, &px, 1, DXGI_FORMAT_B5G6R5_UNORM, RowFlags::None));
}

TEST(RowConversion, WholeSurfaces)
{
    ImageSet source;
    // A 3 × 2 RGBA8 image with one mip level and one array slice.
    ASSERT_EQ(source.Init2D(DXGI_FORMAT_R8G8B8A8_UNORM, 3, 2, 1, 1, PitchFlags::None), S_OK);
    const ImageSurface& s = *source.GetSurface(0, 0, 0);
    // Byte i holds i × 10. The check below expects 120, which is byte 12, so the source RowPitch
    // is 3 × 4 = 12 with no padding.
    for (size_t i = 0; i < s.SlicePitch; ++i) s.Pixels[i] = static_cast<uint8_t>(i * 10);

    ImageSet floats;
    // The result is a new set in R32G32B32A32_FLOAT.
    ASSERT_EQ(ConvertImageToFloat4(s, floats), S_OK);
    EXPECT_EQ(floats.GetInfo().Format, DXGI_FORMAT_R32G32B32A32_FLOAT);
    // Row 1 is reached through the float set's own RowPitch, because its rows are wider than the
    // source rows.
    const auto* row1 = reinterpret_cast<const Float4Pixel*>(floats.GetSurface(0, 0, 0)->Pixels + floats.GetSurface(0, 0, 0)->RowPitch);
    EXPECT_FLOAT_EQ(row1[0].R, 120 / 255.0f);

    ImageSet back;
    // Converting back to RGBA8 with the source's description must reproduce every byte.
    ASSERT_EQ(ConvertImagesFromFloat4(floats.GetSurfaces(), floats.GetSurfaceCount(), source.GetInfo(),
                                      DXGI_FORMAT_R8G8B8A8_UNORM, back),
              S_OK);
    EXPECT_EQ(std::memcmp(back.GetPixels(), source.GetPixels(), source.GetPixelBytes()), 0);

    // A count that differs from the surface count of the description: E_FAIL and an empty target.
    ImageInfo twoLevels = source.GetInfo();
    twoLevels.MipLevels = 2;
    // The description asks for 2 mip levels, which is 2 surfaces, but only 1 is given.
    EXPECT_EQ(ConvertImagesFromFloat4(floats.GetSurfaces(), 1, twoLevels, DXGI_FORMAT_R8G8B8A8_UNORM, back), E_FAIL);
    EXPECT_EQ(back.GetSurfaceCount(), 0u);
    EXPECT_EQ(back.GetPixels(), nullptr);
    // A null surface array is E_POINTER rather than E_FAIL.
    EXPECT_EQ(ConvertImagesFromFloat4(nullptr, 1, source.GetInfo(), DXGI_FORMAT_R8G8B8A8_UNORM, back), E_POINTER);

    ImageSurface none = s;
    none.Pixels = nullptr;
    // A surface with null pixels is E_POINTER.
    EXPECT_EQ(ConvertImageToFloat4(none, floats), E_POINTER);
    ImageSurface block = s;
    block.Format = DXGI_FORMAT_BC1_UNORM;
    // A block-compressed source is refused with E_FAIL, and the target is left with no surfaces.
    EXPECT_EQ(ConvertImageToFloat4(block, floats), E_FAIL);
    EXPECT_EQ(floats.GetSurfaceCount(), 0u);
}

// Every value of every channel of each 8- and 16-bit UNORM format goes to four floats and back
// unchanged.
TEST(RowConversion, UnormRoundTripIsByteExact)
{
    // One format under the round trip: pixelBytes is the width of one packed unit, whether one
    // pixel or a pair.
    struct Form {
        DXGI_FORMAT format;
        size_t pixelBytes;  // bytes per unit
        bool wide;          // 16-bit channels
        int fixedByte;      // a byte that must hold 255 (X channel), or -1
    };
    // The 8- and 16-bit UNORM formats, including their sRGB, X, two-pixel and depth variants.
    const Form forms[] = {
        { DXGI_FORMAT_R8G8B8A8_UNORM, 4, false, -1 },      { DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 4, false, -1 },
        { DXGI_FORMAT_B8G8R8A8_UNORM, 4, false, -1 },      { DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, 4, false, -1 },
        { DXGI_FORMAT_B8G8R8X8_UNORM, 4, false, 3 },       { DXGI_FORMAT_B8G8R8X8_UNORM_SRGB, 4, false, 3 },
        { DXGI_FORMAT_R8G8_UNORM, 2, false, -1 },          { DXGI_FORMAT_R8_UNORM, 1, false, -1 },
        { DXGI_FORMAT_A8_UNORM, 1, false, -1 },            { DXGI_FORMAT_R8G8_B8G8_UNORM, 4, false, -1 },
        { DXGI_FORMAT_G8R8_G8B8_UNORM, 4, false, -1 },     { DXGI_FORMAT_R16G16B16A16_UNORM, 8, true, -1 },
        { DXGI_FORMAT_R16G16_UNORM, 4, true, -1 },         { DXGI_FORMAT_R16_UNORM, 2, true, -1 },
        { DXGI_FORMAT_D16_UNORM, 2, true, -1 },
    };
    for (const Form& f : forms) {
        // One row holding every channel value in every byte (8-bit) or word (16-bit) position.
        const size_t values = f.wide ? 65536 : 256;
        // One unit per value. In 8-bit rows byte b of unit u is (u + b × 85) mod 256, so each byte
        // position takes all 256 values once and the channels of one unit differ. In 16-bit rows
        // word b/2 is (u + (b/2) × 7919) mod 65536, split low byte at even b and high byte at odd
        // b, so each word position takes all 65536 values once.
        const size_t units = values;
        Bytes packed(units * f.pixelBytes);
        for (size_t u = 0; u < units; ++u) {
            for (size_t b = 0; b < f.pixelBytes; ++b) {
                uint8_t v;
                if (f.wide) v = static_cast<uint8_t>((b & 1) ? (u + b / 2 * 7919) >> 8 : (u + b / 2 * 7919));
                else v = static_cast<uint8_t>(u + b * 85);
                // The X byte is forced to 255 because the writer stores 255 there ("bgrx8 writes
                // 255"), so no other value could come back.
                packed[u * f.pixelBytes + b] = (static_cast<int>(b) == f.fixedByte) ? 255 : v;
            }
        }
        // Two-pixel formats decode each 4-byte unit into two pixels, so the pixel count doubles.
        const bool pair = f.format == DXGI_FORMAT_R8G8_B8G8_UNORM || f.format == DXGI_FORMAT_G8R8_G8B8_UNORM;
        const size_t pixels = pair ? units * 2 : units;
        std::vector<Float4Pixel> row(pixels);
        ASSERT_TRUE(LoadRowAsFloat4(row.data(), pixels, packed.data(), packed.size(), f.format)) << f.format;
        Bytes back(packed.size(), 0xCD);
        // A threshold of 0 matches the store table's default.
        ASSERT_TRUE(StoreRowFromFloat4(back.data(), back.size(), f.format, row.data(), pixels, 0)) << f.format;
        EXPECT_EQ(back, packed) << "format " << f.format;
    }
}

} // namespace
