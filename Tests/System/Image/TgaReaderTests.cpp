// TGA reader: row order, mirroring, the alpha rules, the ID field, run-length packets and the
// refused kinds, on files built by the tests. Every file goes through the file entry and the
// memory entry, which must agree.
#include "System/Image/TgaReader.h"

#include "Support/ImageBlockWatch.h"
#include "Support/TestImageFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace TestImageFiles;

// Win32 codes the reader returns, wrapped as HRESULTs for comparison.
constexpr HRESULT kNotSupported = HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
constexpr HRESULT kInvalidData = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
constexpr HRESULT kHandleEof = HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
constexpr HRESULT kOverflow = HRESULT_FROM_WIN32(ERROR_ARITHMETIC_OVERFLOW);

// By default this is a 1×1 uncompressed 32-bit true-colour image, stored bottom-up, with no ID
// field and no colour map.
struct TgaDesc {
    uint8_t type = 2;
    uint8_t depth = 32;
    uint16_t width = 1;
    uint16_t height = 1;
    uint8_t descriptor = 0;
    std::vector<uint8_t> id;
    uint8_t colourMapType = 0;
    uint16_t colourMapLength = 0;
    std::vector<uint8_t> pixels; // as stored in the file
};

// The header is 18 bytes: ID length, colour map type, image type, a two-byte colour map
// first-entry field, map length, entry size, x and y origins, width, height, depth and descriptor.
// The ID bytes and pixels follow.
std::vector<uint8_t> MakeTga(const TgaDesc& d)
{
    std::vector<uint8_t> out = { static_cast<uint8_t>(d.id.size()), d.colourMapType, d.type, 0, 0 };
    PutLE16(out, d.colourMapLength);
    out.push_back(0);   // entry size
    PutLE16(out, 0);    // x origin
    PutLE16(out, 0);    // y origin
    PutLE16(out, d.width);
    PutLE16(out, d.height);
    out.push_back(d.depth);
    out.push_back(d.descriptor);
    out.insert(out.end(), d.id.begin(), d.id.end());
    out.insert(out.end(), d.pixels.begin(), d.pixels.end());
    return out;
}

// Holds the file entry's result. Load checks that the memory entry matches it.
struct Loaded {
    HRESULT hr = E_FAIL;
    ImageInfo info = {};
    ImageSet image;
};

// Loads through the file entry and checks that the memory entry agrees on result and pixels.
void Load(const std::vector<uint8_t>& bytes, Loaded& out)
{
    // Each call writes its own numbered file, so loads in one test never share a path.
    static int counter = 0;
    const std::string path = Write("t" + std::to_string(counter++) + ".tga", bytes);
    // 777 is a sentinel. ExpectFailed checks that a failed load leaves the caller's info as it
    // was.
    out.info.Width = 777;
    out.hr = LoadImageFromTgaFile(Wide(path).c_str(), &out.info, out.image);

    Loaded mem;
    mem.info.Width = 777;
    mem.hr = LoadImageFromTgaMemory(bytes.data(), bytes.size(), &mem.info, mem.image);
    EXPECT_EQ(mem.hr, out.hr) << "memory entry";
    EXPECT_EQ(mem.info.Width, out.info.Width);
    // The byte counts must match before memcmp, which then reads that many bytes from both
    // buffers.
    ASSERT_EQ(mem.image.GetPixelBytes(), out.image.GetPixelBytes());
    if (out.image.GetPixels() != nullptr) {
        EXPECT_EQ(std::memcmp(mem.image.GetPixels(), out.image.GetPixels(), out.image.GetPixelBytes()), 0);
    }
}

// Surface rows packed without pitch padding.
std::vector<uint8_t> Rows(const ImageSet& image)
{
    std::vector<uint8_t> out;
    const ImageSurface* s = image.GetSurface(0, 0, 0);
    if (s == nullptr) return out;
    // Only item 0, level 0, slice 0 is copied, SlicePitch bytes of it.
    out.assign(s->Pixels, s->Pixels + s->SlicePitch);
    return out;
}

// A refused file must leave no pixels, no surfaces and the caller's info untouched.
void ExpectFailed(const Loaded& l, HRESULT expect, const char* name)
{
    EXPECT_EQ(l.hr, expect) << name;
    EXPECT_EQ(l.image.GetPixels(), nullptr) << name;
    EXPECT_EQ(l.image.GetSurfaceCount(), 0u) << name;
    EXPECT_EQ(l.info.Width, 777u) << name;
}

TEST(TgaReader, TrueColourRowOrderAndWidening)
{
    // For example, in 24_bottom_up the second stored row (7,8,9 and 10,11,12) becomes surface row
    // 0. Its B,G,R bytes are reversed and alpha 255 is added, giving 9,8,7,255. The 32-bit cases
    // keep alpha because at least one alpha byte is non-zero.
    struct Case { const char* name; uint8_t type, depth, descriptor; std::vector<uint8_t> stored, expect; };
    // 2×2 images; stored pixels are B, G, R (, A); the result is R, G, B, A by surface row.
    const Case cases[] = {
        { "24_bottom_up", 2, 24, 0x00,
          { 1, 2, 3,  4, 5, 6,    7, 8, 9,  10, 11, 12 },
          { 9, 8, 7, 255,  12, 11, 10, 255,   3, 2, 1, 255,  6, 5, 4, 255 } },
        { "24_top_down", 2, 24, 0x20,
          { 1, 2, 3,  4, 5, 6,    7, 8, 9,  10, 11, 12 },
          { 3, 2, 1, 255,  6, 5, 4, 255,   9, 8, 7, 255,  12, 11, 10, 255 } },
        { "32_bottom_up", 2, 32, 0x00,
          { 1, 2, 3, 40,  4, 5, 6, 50,    7, 8, 9, 60,  10, 11, 12, 0 },
          { 9, 8, 7, 60,  12, 11, 10, 0,  3, 2, 1, 40,  6, 5, 4, 50 } },
        { "32_top_down_direct", 2, 32, 0x20,
          { 1, 2, 3, 40,  4, 5, 6, 50,    7, 8, 9, 60,  10, 11, 12, 0 },
          { 3, 2, 1, 40,  6, 5, 4, 50,    9, 8, 7, 60,  12, 11, 10, 0 } },
        { "32_mirrored", 2, 32, 0x30,
          { 1, 2, 3, 40,  4, 5, 6, 50,    7, 8, 9, 60,  10, 11, 12, 0 },
          { 6, 5, 4, 50,  3, 2, 1, 40,    12, 11, 10, 0,  9, 8, 7, 60 } },
        { "24_mirrored_bottom_up", 2, 24, 0x10,
          { 1, 2, 3,  4, 5, 6,    7, 8, 9,  10, 11, 12 },
          { 12, 11, 10, 255,  9, 8, 7, 255,  6, 5, 4, 255,  3, 2, 1, 255 } },
        { "grey_bottom_up", 3, 8, 0x00, { 1, 2, 3, 4 }, { 3, 4, 1, 2 } },
    };
    for (const Case& c : cases) {
        TgaDesc d;
        d.type = c.type;
        d.depth = c.depth;
        d.width = 2;
        d.height = 2;
        d.descriptor = c.descriptor;
        d.pixels = c.stored;
        Loaded l;
        Load(MakeTga(d), l);
        ASSERT_EQ(l.hr, S_OK) << c.name;
        EXPECT_EQ(l.info.Width, 2u);
        EXPECT_EQ(l.info.Height, 2u);
        EXPECT_EQ(l.info.Depth, 1u);
        EXPECT_EQ(l.info.ArraySize, 1u);
        EXPECT_EQ(l.info.MipLevels, 1u);
        EXPECT_EQ(l.info.MiscFlags, 0u);
        EXPECT_EQ(l.info.MiscFlags2, 0u);
        EXPECT_EQ(l.info.Dimension, static_cast<uint32_t>(ImageDimension2D));
        // Only 8-bit grey yields R8; every other case here widens to RGBA8.
        EXPECT_EQ(l.info.Format, c.depth == 8 ? DXGI_FORMAT_R8_UNORM : DXGI_FORMAT_R8G8B8A8_UNORM) << c.name;
        EXPECT_EQ(Rows(l.image), c.expect) << c.name;
    }
}

TEST(TgaReader, AllZeroAlphaBecomesOpaqueUnlessOneIsSet)
{
    for (uint8_t descriptor : { uint8_t(0x00), uint8_t(0x20), uint8_t(0x30) }) {
        for (bool rle : { false, true }) {
            TgaDesc d;
            // Type 10 is run-length true colour and type 2 is uncompressed, so both paths get the
            // same alpha rule.
            d.type = rle ? 10 : 2;
            d.width = 3;
            d.descriptor = descriptor;
            const std::vector<uint8_t> px = { 1, 2, 3, 0,  4, 5, 6, 0,  7, 8, 9, 0 };
            // Header byte 2 has its high bit clear, so it is a raw packet of 2 + 1 = 3 pixels,
            // covering the whole row.
            d.pixels = rle ? std::vector<uint8_t>{ 2 } : std::vector<uint8_t>{};
            d.pixels.insert(d.pixels.end(), px.begin(), px.end());
            Loaded opaque;
            Load(MakeTga(d), opaque);
            ASSERT_EQ(opaque.hr, S_OK);
            for (size_t x = 0; x < 3; ++x) EXPECT_EQ(Rows(opaque.image)[x * 4 + 3], 255) << int(descriptor) << rle;

            // The last byte is the alpha of the third stored pixel.
            d.pixels[d.pixels.size() - 1] = 1; // one alpha byte of 1 keeps every alpha as stored
            Loaded kept;
            Load(MakeTga(d), kept);
            ASSERT_EQ(kept.hr, S_OK);
            const std::vector<uint8_t> rows = Rows(kept.image);
            // With a height of 1, row order does not matter. Mirroring (bit 0x10) moves the third
            // stored pixel to x = 0; otherwise it stays at x = 2.
            const size_t last = (descriptor & 0x10) ? 0 : 2;
            for (size_t x = 0; x < 3; ++x) EXPECT_EQ(rows[x * 4 + 3], x == last ? 1 : 0) << int(descriptor) << rle;
        }
    }
}

TEST(TgaReader, SixteenBitAlphaBit)
{
    for (uint8_t descriptor : { uint8_t(0x00), uint8_t(0x20) }) {
        TgaDesc d;
        d.depth = 16;
        d.width = 2;
        d.descriptor = descriptor;
        // Little-endian 0x001F and 0x03E0 set only the five blue bits and only the five green
        // bits, with bit 15 clear.
        d.pixels = { 0x1F, 0x00,  0xE0, 0x03 }; // blue, green; alpha bit clear
        Loaded opaque;
        Load(MakeTga(d), opaque);
        ASSERT_EQ(opaque.hr, S_OK);
        EXPECT_EQ(opaque.info.Format, DXGI_FORMAT_B5G5R5A1_UNORM);
        // With every alpha bit clear, each pixel's high byte gains 0x80, making it opaque.
        EXPECT_EQ(Rows(opaque.image), (std::vector<uint8_t>{ 0x1F, 0x80, 0xE0, 0x83 })) << int(descriptor);

        d.pixels = { 0x1F, 0x80,  0xE0, 0x03 }; // first pixel has the alpha bit: the second keeps its 0
        Loaded kept;
        Load(MakeTga(d), kept);
        ASSERT_EQ(kept.hr, S_OK);
        // One set alpha bit means the stored bits are kept, so the second pixel stays at 0x03.
        EXPECT_EQ(Rows(kept.image), (std::vector<uint8_t>{ 0x1F, 0x80, 0xE0, 0x03 })) << int(descriptor);
    }
}

TEST(TgaReader, IdFieldSkippedAndTrailingBytesIgnored)
{
    TgaDesc d;
    d.depth = 24;
    d.width = 1;
    // The reader skips these five bytes using the length byte at the start of the header.
    d.id = { 'i', 'd', 0xFF, 0x00, 0x81 };
    d.pixels = { 10, 20, 30,  0x81, 0xFF, 0x00, 1, 2, 3 }; // a footer follows the pixel
    Loaded l;
    Load(MakeTga(d), l);
    ASSERT_EQ(l.hr, S_OK);
    // Only the first three pixel bytes are read (B 10, G 20, R 30); the bytes after them are
    // ignored.
    EXPECT_EQ(Rows(l.image), (std::vector<uint8_t>{ 30, 20, 10, 255 }));

    d.pixels.clear(); // the ID field reaches the end of the file
    Loaded none;
    Load(MakeTga(d), none);
    ExpectFailed(none, E_FAIL, "id_to_end");

    // Cutting two bytes makes the ID length claim more bytes than the file holds.
    std::vector<uint8_t> cut = MakeTga(d); // the ID field runs two bytes past the end of the file
    cut.resize(cut.size() - 2);
    Loaded past;
    Load(cut, past);
    ExpectFailed(past, E_FAIL, "id_past_end");
}

TEST(TgaReader, RunLengthPackets)
{
    // Width 130: a run of 128 (header 0xFF), then a raw packet of 2; the second row is one run of
    // 128 and one run of 2; bottom-up, so the second stored row is the first surface row.
    TgaDesc d;
    d.type = 10;
    d.depth = 24;
    d.width = 130;
    d.height = 2;
    // 0xFF has the high bit set, so it is a run of 0x7F + 1 = 128 pixels. 0x01 is a raw packet of
    // two pixels, and 0x81 is a run of two.
    d.pixels = { 0xFF, 1, 2, 3,  0x01, 4, 5, 6, 7, 8, 9,   0xFF, 10, 11, 12,  0x81, 13, 14, 15 };
    Loaded l;
    Load(MakeTga(d), l);
    ASSERT_EQ(l.hr, S_OK);
    const std::vector<uint8_t> rows = Rows(l.image);
    const size_t pitch = 130 * 4;
    // Returns the four RGBA bytes at column x of surface row y.
    auto px = [&](size_t x, size_t y) { return std::vector<uint8_t>(rows.begin() + y * pitch + x * 4, rows.begin() + y * pitch + x * 4 + 4); };
    EXPECT_EQ(px(0, 1), (std::vector<uint8_t>{ 3, 2, 1, 255 }));
    EXPECT_EQ(px(127, 1), (std::vector<uint8_t>{ 3, 2, 1, 255 }));
    EXPECT_EQ(px(128, 1), (std::vector<uint8_t>{ 6, 5, 4, 255 }));
    EXPECT_EQ(px(129, 1), (std::vector<uint8_t>{ 9, 8, 7, 255 }));
    EXPECT_EQ(px(127, 0), (std::vector<uint8_t>{ 12, 11, 10, 255 }));
    EXPECT_EQ(px(128, 0), (std::vector<uint8_t>{ 15, 14, 13, 255 }));
    EXPECT_EQ(px(129, 0), (std::vector<uint8_t>{ 15, 14, 13, 255 }));

    // Grey run length, top-down: a run of 3 and a raw packet of 1.
    TgaDesc g;
    g.type = 11;
    g.depth = 8;
    g.width = 2;
    g.height = 2;
    g.descriptor = 0x20;
    // Each 0x81 is a run of two, so each row is one packet. Top-down order puts the 7s in surface
    // row 0.
    g.pixels = { 0x81, 7,  0x81, 9 };
    Loaded grey;
    Load(MakeTga(g), grey);
    ASSERT_EQ(grey.hr, S_OK);
    EXPECT_EQ(Rows(grey.image), (std::vector<uint8_t>{ 7, 7, 9, 9 }));
}

TEST(TgaReader, RunLengthFaults)
{
    // For example, run_crosses_row starts with 0x82, a run of three in a row only two pixels wide.
    // no_packet_left gives row 1 only one pixel (0x80) before the data ends.
    struct Case { const char* name; std::vector<uint8_t> pixels; uint8_t descriptor = 0; };
    // 2×2 grey run-length images. The top-down rows hold exactly the four pixels' worth of
    // packets, so only the rule that a packet ends with its row refuses them.
    const Case cases[] = {
        { "run_crosses_row", { 0x82, 7,  0x80, 9 } },
        { "raw_crosses_row", { 0x02, 1, 2, 3,  0x00, 4 } },
        { "run_value_missing", { 0x81, 7,  0x81 } },
        { "raw_values_missing", { 0x81, 7,  0x01, 9 } },
        { "no_packet_left", { 0x81, 7,  0x80, 9 } },
        { "run_value_missing_after_raw_row", { 0x01, 7, 8,  0x81 } },
        { "run_spans_rows_top_down", { 0x82, 7,  0x81, 9 }, 0x20 },
        { "raw_runs_past_last_row_top_down", { 0x81, 7,  0x02, 1, 2, 3 }, 0x20 },
    };
    for (const Case& c : cases) {
        TgaDesc d;
        d.type = 11;
        d.depth = 8;
        d.width = 2;
        d.height = 2;
        d.descriptor = c.descriptor;
        d.pixels = c.pixels;
        Loaded l;
        Load(MakeTga(d), l);
        ExpectFailed(l, E_FAIL, c.name);
    }
}

TEST(TgaReader, RefusedKinds)
{
    struct Case { const char* name; TgaDesc desc; HRESULT expect; };
    // Every case carries 16 pixel bytes, so none is refused for lack of data.
    auto desc = [](uint8_t type, uint8_t depth) {
        TgaDesc d;
        d.type = type;
        d.depth = depth;
        d.pixels.assign(16, 0x11);
        return d;
    };
    TgaDesc mapped = desc(2, 24);
    mapped.colourMapType = 1;
    TgaDesc mapLength = desc(2, 24);
    mapLength.colourMapLength = 2;
    TgaDesc interleaved = desc(2, 24);
    interleaved.descriptor = 0x40;
    TgaDesc fourWay = desc(2, 24);
    fourWay.descriptor = 0x80;
    TgaDesc noWidth = desc(2, 24);
    noWidth.width = 0;
    TgaDesc noHeight = desc(2, 24);
    noHeight.height = 0;
    // Colour maps, descriptor bits 6 and 7, type 0 and 16-bit grey are unsupported. Depth 15 is an
    // invalid argument. Types 4, 8 and 12 and a zero side are invalid data.
    const Case cases[] = {
        { "colour_mapped", desc(1, 8), kNotSupported },
        { "rle_colour_mapped", desc(9, 8), kNotSupported },
        { "colour_map_type", mapped, kNotSupported },
        { "colour_map_length", mapLength, kNotSupported },
        { "descriptor_bit_6", interleaved, kNotSupported },
        { "descriptor_bit_7", fourWay, kNotSupported },
        { "no_image", desc(0, 24), kNotSupported },
        { "grey_16", desc(3, 16), kNotSupported },
        { "depth_15", desc(2, 15), E_INVALIDARG },
        { "rle_depth_15", desc(10, 15), E_INVALIDARG },
        { "type_4", desc(4, 24), kInvalidData },
        { "type_8", desc(8, 24), kInvalidData },
        { "type_12", desc(12, 24), kInvalidData },
        { "width_0", noWidth, kInvalidData },
        { "height_0", noHeight, kInvalidData },
    };
    for (const Case& c : cases) {
        Loaded l;
        Load(MakeTga(c.desc), l);
        ExpectFailed(l, c.expect, c.name);
    }
}

// Refused before the image is allocated, in the image set's order: a 32-bit image beyond 32 bits of
// bytes overflows whatever the data; then data too short for the image; then an image no texture
// holds (sides above 16384), which the reader refuses without a gate of the caller's.
TEST(TgaReader, ShortFilesRefusedBeforeAllocation)
{
    // direct_short needs 2×2×4 = 16 bytes and gets 15. direct_huge needs 65535²×4 = 17,179,344,900
    // bytes, beyond 2³². 32767²×4 = 4,294,705,156 stays under 2³², so that case fails only for
    // being short. raw24_short needs 12 bytes and gets 11.
    struct Case { const char* name; uint8_t type, depth, descriptor; uint16_t w, h; size_t bytes; HRESULT expect; };
    const Case cases[] = {
        { "direct_short", 2, 32, 0x20, 2, 2, 15, kHandleEof },
        { "direct_huge", 2, 32, 0x20, 65535, 65535, 64, kOverflow },
        { "direct_4_GiB_short", 2, 32, 0x20, 32767, 32767, 64, kHandleEof },
        { "raw24_short", 2, 24, 0x00, 2, 2, 11, E_FAIL },
        { "raw16_bottom_up_short", 2, 16, 0x00, 2, 2, 7, E_FAIL },
        { "rle_huge", 10, 32, 0x00, 65535, 65535, 64, kOverflow },
        { "rle_4_GiB_short", 10, 32, 0x00, 32767, 32767, 64, E_FAIL },
        { "rle_grey_short", 11, 8, 0x00, 129, 2, 7, E_FAIL }, // two packets per row of two bytes each
        { "rle_grey_enough", 11, 8, 0x00, 129, 2, 8, E_FAIL }, // passes the size check, then the packets fail
        { "rle_grey_16385_wide", 11, 8, 0x00, 16385, 1, 129 * 2, kNotSupported },
        { "rle_grey_16385_high", 11, 8, 0x00, 1, 16385, 16385 * 2, kNotSupported },
        { "grey_16385_wide", 3, 8, 0x20, 16385, 1, 16385, kNotSupported },
    };
    for (const Case& c : cases) {
        TgaDesc d;
        d.type = c.type;
        d.depth = c.depth;
        d.width = c.w;
        d.height = c.h;
        d.descriptor = c.descriptor;
        // Every byte is 0x01, so for the run-length cases each header byte is a raw packet of two.
        d.pixels.assign(c.bytes, 0x01);
        const std::vector<uint8_t> file = MakeTga(d);
        // The check below requires that the largest block the watch reports stays under 1 MiB (1
        // << 20) while both entries refuse the file.
        const ImageBlockWatch watch;
        Loaded l;
        Load(file, l);
        ExpectFailed(l, c.expect, c.name);
        EXPECT_LT(watch.Largest(), size_t(1) << 20) << c.name << ": no image block of the claimed size";
    }

    // At the limit the image loads; a gate of the caller's replaces the limit.
    TgaDesc edge;
    edge.type = 3;
    edge.depth = 8;
    edge.width = 16384;
    edge.pixels.assign(16384, 0x01);
    Loaded l;
    Load(MakeTga(edge), l);
    EXPECT_EQ(l.hr, S_OK);
    edge.width = 16385;
    edge.pixels.assign(16385, 0x01);
    const std::vector<uint8_t> wider = MakeTga(edge);
    ImageSet image;
    // A gate that accepts any info lifts the 16384 limit, so a 16385-wide image loads through both
    // entries, even with a null info pointer.
    const ImageSizeGate any = [](const ImageInfo&) { return true; };
    EXPECT_EQ(LoadImageFromTgaMemory(wider.data(), wider.size(), nullptr, image, any), S_OK);
    EXPECT_EQ(LoadImageFromTgaFile(Wide(Write("wider.tga", wider)).c_str(), nullptr, image, any), S_OK);

    TgaHeaderInfo header = {};
    // Type 10, depth 24, 300×7. Packets hold at most 128 pixels, so a row needs three packets of
    // at least 1 + 3 bytes each: 7 × 3 × 4 = 84.
    const std::vector<uint8_t> rle = MakeTga({ 10, 24, 300, 7 });
    ASSERT_EQ(ParseTgaHeader(rle.data(), header), S_OK);
    EXPECT_EQ(TgaMinimumPixelBytes(header), 7u * 3 * 4);
    const std::vector<uint8_t> raw = MakeTga({ 2, 16, 300, 7 });
    ASSERT_EQ(ParseTgaHeader(raw.data(), header), S_OK);
    // Raw data must hold every pixel: 300 × 7 × 2 = 4200 bytes for 16-bit.
    EXPECT_EQ(TgaMinimumPixelBytes(header), 300u * 7 * 2);
}

TEST(TgaReader, FileFailures)
{
    ImageSet image;
    EXPECT_EQ(LoadImageFromTgaFile(nullptr, nullptr, image), E_INVALIDARG);
    EXPECT_EQ(LoadImageFromTgaMemory(nullptr, 10, nullptr, image), E_INVALIDARG);
    EXPECT_EQ(LoadImageFromTgaFile(Wide(Folder() + "missing.tga").c_str(), nullptr, image),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    const std::vector<uint8_t> seventeen(17, 0);
    // 17 bytes are one short of the 18-byte header, and both entries refuse them the same way.
    EXPECT_EQ(LoadImageFromTgaFile(Wide(Write("short.tga", seventeen)).c_str(), nullptr, image), E_FAIL);
    EXPECT_EQ(LoadImageFromTgaMemory(seventeen.data(), seventeen.size(), nullptr, image), E_FAIL);
}

TEST(TgaReader, DecodersAndAlphaHelper)
{
    ImageSet image;
    ASSERT_EQ(image.Init2D(DXGI_FORMAT_R8G8B8A8_UNORM, 2, 1, 1, 1, PitchFlags::None), S_OK);
    // s is a const reference, but Pixels still points at the set's writable bytes, so the writes
    // below change the image.
    const ImageSurface& s = *image.GetSurface(0, 0, 0);
    const uint8_t raw[] = { 1, 2, 3, 0,  4, 5, 6, 0 };
    // Two 32-bit BGRA pixels with all-zero alpha: the raw decoder swaps to RGBA and makes them
    // opaque. Seven bytes are one short of two pixels and fail.
    EXPECT_EQ(ReadTgaRawPixels(raw, sizeof(raw), s, TgaLayoutFlags::TopDown), S_OK);
    EXPECT_EQ(Rows(image), (std::vector<uint8_t>{ 3, 2, 1, 255,  6, 5, 4, 255 }));
    EXPECT_EQ(ReadTgaRawPixels(raw, 7, s, TgaLayoutFlags::TopDown), E_FAIL);
    ImageSurface wrong = s;
    wrong.Format = DXGI_FORMAT_R16_UNORM;
    // An R16 surface is refused by both decoders.
    EXPECT_EQ(ReadTgaRawPixels(raw, sizeof(raw), wrong, TgaLayoutFlags::None), E_FAIL);
    EXPECT_EQ(ReadTgaRlePixels(raw, sizeof(raw), wrong, TgaLayoutFlags::RunLength), E_FAIL);

    ImageSurface empty = s;
    empty.Pixels = nullptr;
    EXPECT_EQ(SetImageAlphaOpaque(empty), E_POINTER);
    // The alpha byte is made non-zero first, so the 255 below can only come from
    // SetImageAlphaOpaque.
    s.Pixels[3] = 9;
    EXPECT_EQ(SetImageAlphaOpaque(s), S_OK);
    EXPECT_EQ(s.Pixels[3], 255);
}

} // namespace
