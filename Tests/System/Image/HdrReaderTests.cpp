// Radiance RGBE reader: header variables, resolution lines, the three scanline encodings and the
// refusal of damaged or truncated data, on files built by the tests.
#include "System/Image/HdrReader.h"

#include "Support/GuardedBytes.h"
#include "Support/ImageBlockWatch.h"
#include "Support/TestImageFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr HRESULT kNotSupported = HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
constexpr HRESULT kInvalidData = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
constexpr HRESULT kOverflow = HRESULT_FROM_WIN32(ERROR_ARITHMETIC_OVERFLOW);

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::string kHeader = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n";

// A file of the standard header, the resolution line "-Y h +X w" and the given scanline bytes.
std::vector<uint8_t> Hdr(size_t w, size_t h, const std::vector<uint8_t>& scanlines, const std::string& header = kHeader)
{
    return Concat(Bytes(header + "-Y " + std::to_string(h) + " +X " + std::to_string(w) + "\n"), scanlines);
}

// Flat pixels: w × h copies of one RGBE word.
std::vector<uint8_t> Flat(size_t count, std::vector<uint8_t> word)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < count; ++i) out.insert(out.end(), word.begin(), word.end());
    return out;
}

struct Loaded {
    HRESULT hr = E_FAIL;
    ImageInfo info = {};
    ImageSet image;
};

// The data end at a page the reader may not touch: a read past them faults.
void LoadMem(const std::vector<uint8_t>& data, Loaded& out)
{
    const GuardedBytes guarded(data);
    ASSERT_NE(guarded.data(), nullptr);
    out.info.Width = 12345; // must stay unless the load succeeds
    out.hr = LoadImageFromHdrMemory(guarded.data(), guarded.size(), &out.info, out.image);
}

const float* Pixel(const ImageSet& image, size_t x, size_t y)
{
    const ImageSurface* s = image.GetSurface(0, 0, 0);
    return reinterpret_cast<const float*>(s->Pixels + y * s->RowPitch) + x * 4;
}

void ExpectPixel(const ImageSet& image, size_t x, size_t y, float r, float g, float b)
{
    const float* p = Pixel(image, x, y);
    EXPECT_FLOAT_EQ(p[0], r) << x << "," << y;
    EXPECT_FLOAT_EQ(p[1], g) << x << "," << y;
    EXPECT_FLOAT_EQ(p[2], b) << x << "," << y;
    EXPECT_EQ(p[3], 1.0f) << x << "," << y;
}

void ExpectFailedEmpty(const Loaded& l, HRESULT expect)
{
    EXPECT_EQ(l.hr, expect);
    EXPECT_EQ(l.image.GetPixels(), nullptr);
    EXPECT_EQ(l.image.GetSurfaceCount(), 0u);
    EXPECT_EQ(l.info.Width, 12345u);
}

TEST(HdrReader, FindLineEndTellsOffsetZeroFromNone)
{
    EXPECT_EQ(FindLineEnd("\nabc", 4), 0u);
    EXPECT_EQ(FindLineEnd("ab\ncd", 5), 2u);
    EXPECT_EQ(FindLineEnd("abc", 3), kHdrNoLineEnd);
    EXPECT_EQ(FindLineEnd("ab\n", 2), kHdrNoLineEnd); // the newline lies past the count
    EXPECT_EQ(FindLineEnd("a\0\n", 3), kHdrLineHasNul);
    EXPECT_EQ(FindLineEnd("x", 0), kHdrNoLineEnd);
}

TEST(HdrReader, PixelValuesAndDescription)
{
    Loaded l;
    LoadMem(Hdr(2, 1, { 128, 64, 32, 128,  255, 0, 1, 137 }), l);
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.info.Width, 2u);
    EXPECT_EQ(l.info.Height, 1u);
    EXPECT_EQ(l.info.Depth, 1u);
    EXPECT_EQ(l.info.ArraySize, 1u);
    EXPECT_EQ(l.info.MipLevels, 1u);
    EXPECT_EQ(l.info.MiscFlags, 0u);
    EXPECT_EQ(l.info.MiscFlags2, 0u);
    EXPECT_EQ(l.info.Format, DXGI_FORMAT_R32G32B32A32_FLOAT);
    EXPECT_EQ(l.info.Dimension, static_cast<uint32_t>(ImageDimension2D));
    // (m + 0.5) × 2^(E − 136): 128.5/256 = 0.501953125 ...
    ExpectPixel(l.image, 0, 0, 128.5f / 256, 64.5f / 256, 32.5f / 256);
    ExpectPixel(l.image, 1, 0, 255.5f * 2, 0.5f * 2, 1.5f * 2);
}

TEST(HdrReader, ExponentZeroIsNotSpecial)
{
    Loaded l;
    LoadMem(Hdr(1, 1, { 0, 1, 255, 0 }), l);
    ASSERT_EQ(l.hr, S_OK);
    ExpectPixel(l.image, 0, 0, static_cast<float>(std::ldexp(0.5, -136)), static_cast<float>(std::ldexp(1.5, -136)),
                static_cast<float>(std::ldexp(255.5, -136)));
}

TEST(HdrReader, SignaturesCommentsAndVariables)
{
    struct Case { const char* name; std::string header; HRESULT expect; };
    const Case cases[] = {
        { "rgbe_signature", "#?RGBE\nFORMAT=32-bit_rle_rgbe\n\n", S_OK },
        { "xyze_format", "#?RADIANCE\nFORMAT=32-bit_rle_xyze\n\n", S_OK },
        { "comments_and_unknown", "#?RADIANCE\n# made by a test\nGAMMA=2.2\nPRIMARIES=0 0 0 0 0 0 0 0\n"
                                  "FORMAT=32-bit_rle_rgbe\nSOFTWARE=x\n\n", S_OK },
        { "blanks_before_value", "#?RADIANCE\nFORMAT= \t 32-bit_rle_rgbe trailing words\n\n", S_OK },
        { "wrong_signature", "#?RADIANC\nFORMAT=32-bit_rle_rgbe\n\n", E_FAIL },
        { "other_format", "#?RADIANCE\nFORMAT=32-bit_rle_abcd\n\n", kNotSupported },
        { "no_format", "#?RADIANCE\nEXPOSURE=1\n\n", E_FAIL },
        { "keyword_case", "#?RADIANCE\nformat=32-bit_rle_rgbe\n\n", E_FAIL },
        { "keyword_not_at_line_start", "#?RADIANCE\n FORMAT=32-bit_rle_rgbe\n\n", E_FAIL },
        { "nul_in_header", std::string("#?RADIANCE\nFOO\0BAR\nFORMAT=32-bit_rle_rgbe\n\n", 43), E_FAIL },
        { "empty_exposure", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\nEXPOSURE=\n\n", E_FAIL },
    };
    for (const Case& c : cases) {
        Loaded l;
        LoadMem(Hdr(1, 1, { 128, 128, 128, 129 }, c.header), l);
        EXPECT_EQ(l.hr, c.expect) << c.name;
        if (c.expect == S_OK && l.hr == S_OK) ExpectPixel(l.image, 0, 0, 1.00390625f, 1.00390625f, 1.00390625f);
        if (c.expect != S_OK) ExpectFailedEmpty(l, c.expect);
    }
}

TEST(HdrReader, ShortDataRefusedAsInvalid)
{
    const std::vector<uint8_t> data = Bytes("#?RGBE\n\n-Y");
    ImageInfo info = {};
    size_t offset = 0;
    float exposure = 0;
    EXPECT_EQ(ParseHdrHeader(data.data(), 10, info, offset, exposure), kInvalidData);
    EXPECT_EQ(exposure, 1.0f);
    EXPECT_EQ(ParseHdrHeader(nullptr, 100, info, offset, exposure), E_INVALIDARG);
    ImageSet image;
    EXPECT_EQ(LoadImageFromHdrMemory(nullptr, 100, nullptr, image), E_INVALIDARG);
    EXPECT_EQ(LoadImageFromHdrMemory(data.data(), 0, nullptr, image), E_INVALIDARG);
}

float ParsedExposure(const std::vector<std::string>& values)
{
    std::string header = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n";
    for (const std::string& v : values) header += "EXPOSURE=" + v + "\n";
    const std::vector<uint8_t> data = Hdr(1, 1, { 1, 2, 3, 4 }, header + "\n");
    ImageInfo info = {};
    size_t offset = 0;
    float exposure = -1;
    EXPECT_EQ(ParseHdrHeader(data.data(), data.size(), info, offset, exposure), S_OK);
    EXPECT_EQ(offset, data.size() - 4);
    return exposure;
}

TEST(HdrReader, ExposureProduct)
{
    EXPECT_EQ(ParsedExposure({}), 1.0f);
    EXPECT_EQ(ParsedExposure({ "2", "0.5" }), 1.0f);
    EXPECT_EQ(ParsedExposure({ " \t2" }), 2.0f);
    EXPECT_EQ(ParsedExposure({ "0" }), 1.0f);
    EXPECT_EQ(ParsedExposure({ "1e13" }), 1.0f);
    EXPECT_EQ(ParsedExposure({ "-2" }), 1.0f);
    EXPECT_EQ(ParsedExposure({ "not a number" }), 1.0f);
    EXPECT_EQ(ParsedExposure({ "1e12" }), 999999995904.0f);
    // Only the first 31 characters are read: the 32nd digit does not count.
    EXPECT_EQ(ParsedExposure({ std::string(31, '0') + "2" }), 1.0f);
    EXPECT_EQ(ParsedExposure({ std::string(30, '0') + "2" }), 2.0f);
    // A chain of factors that would reach zero or infinity stops at the last normal product.
    // 1e-12 itself lies just below the range in single precision and is ignored.
    EXPECT_EQ(ParsedExposure({ "1e-12" }), 1.0f);
    const float tiny = ParsedExposure({ "2e-12", "2e-12", "2e-12", "2e-12" });
    EXPECT_TRUE(std::isnormal(tiny)) << tiny;
    EXPECT_NEAR(tiny / 8e-36f, 1.0f, 1e-5f);
    const float huge = ParsedExposure({ "1e12", "1e12", "1e12", "1e12" });
    EXPECT_TRUE(std::isnormal(huge)) << huge;
    EXPECT_NEAR(huge / 1e36f, 1.0f, 1e-5f);
}

TEST(HdrReader, ExposureDividesValues)
{
    Loaded l;
    LoadMem(Hdr(1, 1, { 128, 64, 32, 128 }, "#?RADIANCE\nEXPOSURE=2\nFORMAT=32-bit_rle_rgbe\n\n"), l);
    ASSERT_EQ(l.hr, S_OK);
    ExpectPixel(l.image, 0, 0, 128.5f / 512, 64.5f / 512, 32.5f / 512);

    Loaded huge;
    LoadMem(Hdr(1, 1, { 3, 3, 3, 136 }, "#?RADIANCE\nEXPOSURE=2e-12\nEXPOSURE=2e-12\nEXPOSURE=2e-12\n"
                                              "EXPOSURE=2e-12\nFORMAT=32-bit_rle_rgbe\n\n"), huge);
    ASSERT_EQ(huge.hr, S_OK);
    const float* p = Pixel(huge.image, 0, 0);
    EXPECT_NEAR(p[0] / (3.5f / 8e-36f), 1.0f, 1e-5f);
}

TEST(HdrReader, ResolutionLines)
{
    struct Case { const char* line; HRESULT expect; size_t w, h; };
    const Case cases[] = {
        { "-Y 4 +X 8", S_OK, 8, 4 },
        { "-Y   4   +X   8", S_OK, 8, 4 },
        { "-Y4+X8", S_OK, 8, 4 },
        { "+Y 4 +X 8", kInvalidData, 0, 0 },
        { "-X 4 +Y 8", kInvalidData, 0, 0 },
        { "+X 8 -Y 4", kNotSupported, 0, 0 },
        { "-Y 4 -X 8", kNotSupported, 0, 0 },
        { "-Y 4 +Y 8", kNotSupported, 0, 0 },
        { "-Y 4 +Z 8", E_FAIL, 0, 0 },
        { "-Y 4 8", E_FAIL, 0, 0 },
        { "-Y 4 +", E_FAIL, 0, 0 },
        { "-Y 4 +X", E_FAIL, 0, 0 },
        { "-Y +X 8", E_FAIL, 0, 0 },
        { "-Y", E_FAIL, 0, 0 },
        { "-Y 0 +X 8", kInvalidData, 0, 0 },
        { "-Y 4 +X 0", kInvalidData, 0, 0 },
        { "-Y 4294967296 +X 1", kOverflow, 0, 0 },
        { "-Y 1 +X 4294967296", kOverflow, 0, 0 },
        { "-Y 1 +X 123456789012345678901234567890", kOverflow, 0, 0 },
        { "-Y 4294967295 +X 4294967295", S_OK, 4294967295u, 4294967295u },
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> data = Concat(Bytes(kHeader + c.line + "\n"), { 1, 2, 3, 4 });
        ImageInfo info = {};
        size_t offset = 0;
        float exposure = 0;
        EXPECT_EQ(ParseHdrHeader(data.data(), data.size(), info, offset, exposure), c.expect) << c.line;
        EXPECT_EQ(info.Width, c.w) << c.line;
        EXPECT_EQ(info.Height, c.h) << c.line;
    }
}

TEST(HdrReader, OversizedResolutionsRefusedBeforeAllocation)
{
    // A few scanline bytes cannot hold these images; they fail at once, without a pixel block. An
    // image beyond 32 bits of floats fails the image set's own check first.
    struct Case { const char* line; HRESULT expect; };
    const Case cases[] = {
        { "-Y 4294967295 +X 4294967295", kOverflow },
        { "-Y 65536 +X 65536", kOverflow },
        { "-Y 16383 +X 16383", E_FAIL },
        { "-Y 100000 +X 1", E_FAIL },
        { "-Y 5 +X 16777216", E_FAIL },
    };
    for (const Case& c : cases) {
        const ImageBlockWatch watch;
        Loaded l;
        LoadMem(Concat(Bytes(kHeader + c.line + "\n"), Flat(16, { 1, 1, 1, 255 })), l);
        ExpectFailedEmpty(l, c.expect);
        EXPECT_EQ(watch.Largest(), 0u) << c.line;
    }
    // Just enough for one run per row: 255 pixels from one word, 65535 from two (wider than a
    // texture, so with a gate of the caller's that accepts it).
    Loaded wide;
    const std::vector<uint8_t> file = Hdr(65535, 2, { 1, 1, 1, 255, 1, 1, 1, 255,  1, 1, 1, 255, 1, 1, 1, 255 });
    const ImageSizeGate any = [](const ImageInfo&) { return true; };
    ASSERT_EQ(LoadImageFromHdrMemory(file.data(), file.size(), nullptr, wide.image, any), S_OK);
    const float* p = Pixel(wide.image, 65534, 1);
    EXPECT_FLOAT_EQ(p[0], std::ldexp(1.5f, 255 - 136));
}

// Old-style run-length words let a few bytes describe a giant image: a row that starts with a
// repeat word repeats that word, and up to three more words multiply the count by 256 each.
// Without a gate of the caller's the reader keeps to what one texture holds, judged before the
// pixel block is allocated: each side within 16384 and at most 2048 MiB of floats.
TEST(HdrReader, DefaultLimitIsWhatOneTextureHolds)
{
    struct Case { const char* name; size_t w, h; std::vector<uint8_t> row; HRESULT expect; size_t block; };
    // One pixel, then repeats of 255 and 63 << 8.
    const std::vector<uint8_t> kRow16384 = { 128, 64, 32, 128, 1, 1, 1, 255, 1, 1, 1, 63 };
    const Case cases[] = {
        { "69 bytes of 268435455 x 1", 268435455, 1, { 1, 1, 1, 255, 1, 1, 1, 255, 1, 1, 1, 255, 1, 1, 1, 15 },
          kNotSupported, 0 },
        { "131 KB of 16383 x 16384 (4 GiB)", 16383, 16384, { 1, 1, 1, 255, 1, 1, 1, 63 }, kNotSupported, 0 },
        { "16385 x 1", 16385, 1, { 1, 1, 1, 1, 1, 1, 1, 64 }, kNotSupported, 0 },
        { "1 x 16385", 1, 16385, { 1, 1, 1, 1 }, kNotSupported, 0 },
        { "16384 x 1", 16384, 1, kRow16384, S_OK, 16384 * 16 },
        { "16384 x 8193 (2048 MiB and a row)", 16384, 8193, kRow16384, kNotSupported, 0 },
        // 2048 MiB exactly passes the limit; the test's watch then refuses the block itself.
        { "16384 x 8192 (2048 MiB)", 16384, 8192, kRow16384, E_OUTOFMEMORY, size_t(2048) << 20 },
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> rows;
        for (size_t y = 0; y < c.h; ++y) rows.insert(rows.end(), c.row.begin(), c.row.end());
        const std::vector<uint8_t> file = Hdr(c.w, c.h, rows);
        const ImageBlockWatch watch;
        Loaded l;
        LoadMem(file, l);
        EXPECT_EQ(l.hr, c.expect) << c.name;
        EXPECT_EQ(watch.Largest(), c.block) << c.name;
        if (c.expect == S_OK) ExpectPixel(l.image, c.w - 1, 0, 128.5f / 256, 64.5f / 256, 32.5f / 256);
    }
    EXPECT_EQ(Hdr(268435455, 1, cases[0].row).size(), 69u);
}

TEST(HdrReader, HeaderEndingEarlyFails)
{
    const std::string cases[] = {
        "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n",          // header ends at the last byte
        "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n",            // no empty line
        "#?RADIANCE\nFORMAT=32-bit_rle_rgbe",              // no newline after the format
        "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1", // resolution line without newline
        "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n", // no scanline byte
        "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\nEXPOSURE=2",  // exposure without newline
        "#?RADIANCE\nFORMAT=32-bit",                        // value shorter than 15 bytes
        "#?RADIANCE\nFORMAT=   ",
    };
    for (const std::string& text : cases) {
        Loaded l;
        LoadMem(Bytes(text), l);
        ExpectFailedEmpty(l, E_FAIL);
    }
    // The header parser alone refuses a resolution line with no scanline byte after it.
    const std::vector<uint8_t> noScanline = Bytes(cases[4]);
    ImageInfo info = {};
    size_t offset = 0;
    float exposure = 0.0f;
    EXPECT_EQ(ParseHdrHeader(noScanline.data(), noScanline.size(), info, offset, exposure), E_FAIL);
    // The resolution line must end within 256 bytes: its newline is looked for at indexes 0 to 255.
    Loaded l;
    LoadMem(Hdr(1, 1, { 1, 2, 3, 4 }, kHeader + std::string(260, ' ')), l);
    ExpectFailedEmpty(l, E_FAIL);
    for (size_t length : { 255, 256 }) {
        std::string line = "-Y 1 +X 1";
        line.resize(length, ' ');
        Loaded padded;
        LoadMem(Concat(Bytes(kHeader + line + "\n"), { 1, 2, 3, 4 }), padded);
        EXPECT_EQ(padded.hr, length == 255 ? S_OK : E_FAIL) << length;
    }
}

// One new-style component of `width` values as packets.
void Component(std::vector<uint8_t>& out, const std::vector<std::pair<int, std::vector<uint8_t>>>& packets)
{
    for (const auto& [n, bytes] : packets) {
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
}

TEST(HdrReader, NewStyleRunLengthRow)
{
    // Width 128: red is a run of 127 and a literal of 1; green one literal of 128 (byte 128); blue
    // an empty literal, then runs; exponents a run of 127 and one of 1.
    std::vector<uint8_t> row = { 2, 2, 0, 128 };
    Component(row, { { 255, { 100 } }, { 1, { 7 } } });
    std::vector<uint8_t> green;
    for (int i = 0; i < 128; ++i) green.push_back(static_cast<uint8_t>(i));
    Component(row, { { 128, green } });
    Component(row, { { 0, {} }, { 200, { 3 } }, { 184, { 4 } } }); // 72 + 56
    Component(row, { { 255, { 136 } }, { 129, { 137 } } });
    std::vector<uint8_t> scan = row;
    scan.insert(scan.end(), row.begin(), row.end()); // two identical rows
    Loaded l;
    LoadMem(Hdr(128, 2, scan), l);
    ASSERT_EQ(l.hr, S_OK);
    for (size_t y = 0; y < 2; ++y) {
        ExpectPixel(l.image, 0, y, 100.5f, 0.5f, 3.5f);
        ExpectPixel(l.image, 71, y, 100.5f, 71.5f, 3.5f);
        ExpectPixel(l.image, 72, y, 100.5f, 72.5f, 4.5f);
        ExpectPixel(l.image, 126, y, 100.5f, 126.5f, 4.5f);
        ExpectPixel(l.image, 127, y, 7.5f * 2, 127.5f * 2, 4.5f * 2);
    }

    // 2, 2 followed by a byte of 128 or more opens no new-style row: the word is a flat pixel.
    Loaded flat;
    LoadMem(Hdr(1, 1, { 2, 2, 128, 136 }), flat);
    ASSERT_EQ(flat.hr, S_OK);
    ExpectPixel(flat.image, 0, 0, 2.5f, 2.5f, 128.5f);
}

TEST(HdrReader, NewStyleRowFaults)
{
    struct Case { const char* name; std::vector<uint8_t> row; };
    const Case cases[] = {
        { "width_mismatch", { 2, 2, 0, 7,  135, 1,  135, 1,  135, 1,  135, 1 } },
        { "width_mismatch_full_row", { 2, 2, 0, 7,  136, 1,  136, 1,  136, 1,  136, 1 } },
        { "run_past_row_end", { 2, 2, 0, 8,  137, 1,  136, 1,  136, 1,  136, 1 } },
        { "literal_past_row_end", { 2, 2, 0, 8,  9, 1, 1, 1, 1, 1, 1, 1, 1, 1,  136, 1,  136, 1,  136, 1 } },
        { "literal_short_data", { 2, 2, 0, 8,  8, 1, 1, 1 } },
        { "component_missing", { 2, 2, 0, 8,  136, 1,  136, 1,  136, 1 } },
    };
    for (const Case& c : cases) {
        Loaded l;
        LoadMem(Hdr(8, 1, c.row), l);
        EXPECT_EQ(l.hr, E_FAIL) << c.name;
        EXPECT_EQ(l.image.GetPixels(), nullptr) << c.name;
    }
    // The same bytes with the right width decode.
    Loaded good;
    LoadMem(Hdr(8, 1, { 2, 2, 0, 8,  136, 1,  136, 2,  136, 3,  136, 136 }), good);
    ASSERT_EQ(good.hr, S_OK);
    ExpectPixel(good.image, 7, 0, 1.5f, 2.5f, 3.5f);
}

TEST(HdrReader, OldStyleRunLengthRow)
{
    // A pixel, then repeats of 3 and 1 << 8: 1 + 3 + 256 pixels.
    Loaded l;
    LoadMem(Hdr(260, 1, { 10, 20, 30, 136,  1, 1, 1, 3,  1, 1, 1, 1 }), l);
    ASSERT_EQ(l.hr, S_OK);
    for (size_t x = 0; x < 260; x += 37) ExpectPixel(l.image, x, 0, 10.5f, 20.5f, 30.5f);
    ExpectPixel(l.image, 259, 0, 10.5f, 20.5f, 30.5f);

    // A repeat word at the start of a row repeats its own bytes; a later pixel resets the shift.
    Loaded start;
    LoadMem(Hdr(6, 2, { 1, 1, 1, 2,  5, 6, 7, 136,  1, 1, 1, 3,   9, 9, 9, 136,  1, 1, 1, 5 }), start);
    ASSERT_EQ(start.hr, S_OK);
    const float first = static_cast<float>(std::ldexp(1.5, 2 - 136));
    ExpectPixel(start.image, 0, 0, first, first, first);
    ExpectPixel(start.image, 1, 0, first, first, first);
    ExpectPixel(start.image, 2, 0, 5.5f, 6.5f, 7.5f);
    ExpectPixel(start.image, 5, 0, 5.5f, 6.5f, 7.5f);
    ExpectPixel(start.image, 0, 1, 9.5f, 9.5f, 9.5f);
    ExpectPixel(start.image, 5, 1, 9.5f, 9.5f, 9.5f);

    // Four repeat words in a row are allowed (the last shifted by 24), a fifth is not (below).
    Loaded four;
    LoadMem(Hdr(2, 1, { 5, 6, 7, 136,  1, 1, 1, 0,  1, 1, 1, 0,  1, 1, 1, 0,  1, 1, 1, 0,  9, 9, 9, 136 }), four);
    ASSERT_EQ(four.hr, S_OK);
    ExpectPixel(four.image, 1, 0, 9.5f, 9.5f, 9.5f);
}

TEST(HdrReader, OldStyleRowFaults)
{
    struct Case { const char* name; size_t width; std::vector<uint8_t> row; };
    const Case cases[] = {
        { "repeat_past_row_end", 4, { 1, 2, 3, 4,  1, 1, 1, 4 } },
        { "shifted_repeat_past_row_end", 200, { 1, 2, 3, 4,  1, 1, 1, 0,  1, 1, 1, 1 } },
        { "five_repeats", 2, { 1, 2, 3, 4,  1, 1, 1, 0,  1, 1, 1, 0,  1, 1, 1, 0,  1, 1, 1, 0,  1, 1, 1, 0 } },
        { "five_repeats_then_pixel", 2,
          { 1, 2, 3, 4,  1, 1, 1, 0,  1, 1, 1, 0,  1, 1, 1, 0,  1, 1, 1, 0,  1, 1, 1, 0,  9, 9, 9, 136 } },
        { "row_short", 4, { 1, 2, 3, 4,  5, 6, 7, 8,  9, 10 } },
        { "second_row_missing", 2, { 1, 2, 3, 4,  5, 6, 7, 8 } },
    };
    for (const Case& c : cases) {
        Loaded l;
        LoadMem(Hdr(c.width, c.name == std::string("second_row_missing") ? 2 : 1, c.row), l);
        EXPECT_EQ(l.hr, E_FAIL) << c.name;
        EXPECT_EQ(l.image.GetPixels(), nullptr) << c.name;
    }
}

TEST(HdrReader, FileEntry)
{
    using namespace TestImageFiles;
    const std::string path = Write("two.hdr", Hdr(2, 1, { 128, 64, 32, 128,  1, 1, 1, 1 }));
    Loaded l;
    l.hr = LoadImageFromHdrFile(Wide(path).c_str(), &l.info, l.image);
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.info.Width, 2u);
    ExpectPixel(l.image, 1, 0, 128.5f / 256, 64.5f / 256, 32.5f / 256);

    ImageSet image;
    EXPECT_EQ(LoadImageFromHdrFile(nullptr, nullptr, image), E_INVALIDARG);
    EXPECT_EQ(LoadImageFromHdrFile(Wide(Write("tiny.hdr", Bytes("#?RGBE\n\n"))).c_str(), nullptr, image), E_FAIL);
    EXPECT_EQ(LoadImageFromHdrFile(Wide(Folder() + "missing.hdr").c_str(), nullptr, image),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    Loaded bad;
    bad.hr = LoadImageFromHdrFile(Wide(Write("bad.hdr", Hdr(2, 2, { 1, 2, 3, 4 }))).c_str(), &bad.info, bad.image);
    EXPECT_EQ(bad.hr, E_FAIL);
    EXPECT_EQ(bad.image.GetPixels(), nullptr);
}

} // namespace
