// Image set layout and pixel-format sizes: pitches per format family, alignment and force
// flags, overflow limits, surface counts and indexing for 1D/2D/3D/cube sets, the move-only set.
#include "System/Image/ImageSet.h"

#include <gtest/gtest.h>

#include <set>
#include <type_traits>
#include <utility>

namespace {

const HRESULT kOverflow = HRESULT_FROM_WIN32(ERROR_ARITHMETIC_OVERFLOW);
const HRESULT kNotSupported = HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);

DXGI_FORMAT F(int n) { return static_cast<DXGI_FORMAT>(n); }

struct PitchCase {
    const char* name;
    int format;
    uint64_t w, h;
    PitchFlags flags;
    HRESULT expect;
    size_t row, slice;
};

// Each row is traced through the pitch rules. rgba8_256 gives 256 × 4 = 1024 bytes a row and 1024
// × 256 = 262144 a slice. bc3_6x10 counts 4×4 blocks: (6 + 3) / 4 = 2 blocks of 16 bytes give 32,
// and (10 + 3) / 4 = 3 block rows give 96. bc7_0x0 still costs one whole block. nv12_5x5 rounds
// the width to an even 6, then takes 5 + 3 rows for a slice of 48. r1_9x2 packs 9 one-bit pixels
// into 2 bytes.
const PitchCase kPitchCases[] = {
    { "rgba8_256", 28, 256, 256, PitchFlags::None, S_OK, 1024, 262144 },
    { "rgba32f_3x2", 2, 3, 2, PitchFlags::None, S_OK, 48, 96 },
    { "rgb32f_3x2", 6, 3, 2, PitchFlags::None, S_OK, 36, 72 },
    { "rgba16_3x1", 10, 3, 1, PitchFlags::None, S_OK, 24, 24 },
    { "y416_2x1", 102, 2, 1, PitchFlags::None, S_OK, 16, 16 },
    { "r9g9b9e5_2x1", 67, 2, 1, PitchFlags::None, S_OK, 8, 8 },
    { "fmt116_2x1", 116, 2, 1, PitchFlags::None, S_OK, 8, 8 },
    { "fmt189_2x1", 189, 2, 1, PitchFlags::None, S_OK, 8, 8 },
    { "b5g6r5_3x1", 85, 3, 1, PitchFlags::None, S_OK, 6, 6 },
    { "b4g4r4a4_3x1", 115, 3, 1, PitchFlags::None, S_OK, 6, 6 },
    { "a8p8_3x1", 114, 3, 1, PitchFlags::None, S_OK, 6, 6 },
    { "r8_5x3", 61, 5, 3, PitchFlags::None, S_OK, 5, 15 },
    { "p8_5x1", 113, 5, 1, PitchFlags::None, S_OK, 5, 5 },
    { "fmt190_3x1", 190, 3, 1, PitchFlags::None, S_OK, 3, 3 },
    { "r1_9x2", 66, 9, 2, PitchFlags::None, S_OK, 2, 4 },
    { "r1_8x1", 66, 8, 1, PitchFlags::None, S_OK, 1, 1 },
    // Packed 4:2:2
    { "yuy2_3x2", 107, 3, 2, PitchFlags::None, S_OK, 8, 16 },
    { "rgbg_4x1", 68, 4, 1, PitchFlags::None, S_OK, 8, 8 },
    { "grgb_5x1", 69, 5, 1, PitchFlags::None, S_OK, 12, 12 },
    { "y210_3x2", 108, 3, 2, PitchFlags::None, S_OK, 16, 32 },
    { "y216_1x1", 109, 1, 1, PitchFlags::None, S_OK, 8, 8 },
    // Block-compressed
    { "bc1_1x1", 71, 1, 1, PitchFlags::None, S_OK, 8, 8 },
    { "bc1_1x1_truncated", 71, 1, 1, PitchFlags::TruncatedBlocks, S_OK, 1, 1 },
    { "bc1_9x9_truncated", 71, 9, 9, PitchFlags::TruncatedBlocks, S_OK, 16, 32 },
    { "bc3_6x10", 77, 6, 10, PitchFlags::None, S_OK, 32, 96 },
    { "bc4_8x8", 80, 8, 8, PitchFlags::None, S_OK, 16, 32 },
    { "bc5_5x5", 83, 5, 5, PitchFlags::None, S_OK, 32, 64 },
    { "bc6h_4x4", 95, 4, 4, PitchFlags::None, S_OK, 16, 16 },
    { "bc7_0x0", 98, 0, 0, PitchFlags::None, S_OK, 16, 16 },
    { "bc2_8x4_truncated", 74, 8, 4, PitchFlags::TruncatedBlocks, S_OK, 32, 32 },
    { "bc1_force8_ignored", 71, 4, 4, PitchFlags::Force8Bpp, S_OK, 8, 8 },
    // Planar
    { "nv12_5x5", 103, 5, 5, PitchFlags::None, S_OK, 6, 48 },
    { "opaque420_4x2", 106, 4, 2, PitchFlags::None, S_OK, 4, 12 },
    { "p010_5x5", 104, 5, 5, PitchFlags::None, S_OK, 12, 96 },
    { "p016_2x2", 105, 2, 2, PitchFlags::None, S_OK, 4, 12 },
    { "fmt118_5x5", 118, 5, 5, PitchFlags::None, S_OK, 12, 96 },
    { "fmt120_1x1", 120, 1, 1, PitchFlags::None, S_OK, 4, 8 },
    { "nv11_5x3", 110, 5, 3, PitchFlags::None, S_OK, 8, 48 },
    { "p208_5x3", 130, 5, 3, PitchFlags::None, S_OK, 6, 36 },
    { "v208_5x3", 131, 5, 3, PitchFlags::None, S_OK, 5, 35 },
    { "v408_5x4", 132, 5, 4, PitchFlags::None, S_OK, 5, 60 },
    // Alignment and force flags
    { "rgba8_3_align16", 28, 3, 1, PitchFlags::Align16, S_OK, 16, 16 },
    { "rgba8_1_align4096", 28, 1, 1, PitchFlags::Align4096, S_OK, 4096, 4096 },
    { "r8_5_align4", 61, 5, 2, PitchFlags::Align4, S_OK, 8, 16 },
    { "r8_33_align32", 61, 33, 1, PitchFlags::Align32, S_OK, 64, 64 },
    { "r8_5_align64", 61, 5, 1, PitchFlags::Align64, S_OK, 64, 64 },
    { "r8_5_align32", 61, 5, 1, PitchFlags::Align32, S_OK, 32, 32 },
    { "align64_before_32", 61, 5, 1, PitchFlags::Align32 | PitchFlags::Align64, S_OK, 64, 64 },
    { "align16_before_4", 61, 5, 1, PitchFlags::Align4 | PitchFlags::Align16, S_OK, 16, 16 },
    { "align4096_wins", 61, 5, 1, PitchFlags::Align4 | PitchFlags::Align4096, S_OK, 4096, 4096 },
    { "b5g6r5_3_force24", 85, 3, 1, PitchFlags::Force24Bpp, S_OK, 9, 9 },
    { "force24_before_8", 61, 3, 1, PitchFlags::Force24Bpp | PitchFlags::Force8Bpp, S_OK, 9, 9 },
    { "rgba8_3_force16", 28, 3, 1, PitchFlags::Force16Bpp, S_OK, 6, 6 },
    { "fmt0_force8", 0, 7, 3, PitchFlags::Force8Bpp, S_OK, 7, 21 },
    { "force24_align4", 28, 3, 1, PitchFlags::Force24Bpp | PitchFlags::Align4, S_OK, 12, 12 },
    // Refused formats
    { "fmt0", 0, 4, 4, PitchFlags::None, E_INVALIDARG, 111, 222 },
    { "fmt125", 125, 4, 4, PitchFlags::None, E_INVALIDARG, 111, 222 },
    { "fmt150", 150, 4, 4, PitchFlags::None, E_INVALIDARG, 111, 222 },
    { "fmt191", 191, 4, 4, PitchFlags::None, E_INVALIDARG, 111, 222 },
    // Overflow: both outputs 0
    { "rgba32f_w_0x40000001", 2, 0x40000001, 1, PitchFlags::None, kOverflow, 0, 0 },
    { "r8_slice_over_32", 61, 65536, 65537, PitchFlags::None, kOverflow, 0, 0 },
    { "width_over_32", 61, 0x100000000ull, 1, PitchFlags::None, kOverflow, 0, 0 },
    { "height_over_32", 61, 1, 0x100000000ull, PitchFlags::None, kOverflow, 0, 0 },
    // 128 × 2^57 wraps to 0 in 64 bits: it must be refused, not measured as an empty row.
    { "wrapping_width", 2, 1ull << 57, 1, PitchFlags::None, kOverflow, 0, 0 },
    { "wrapping_width_bc1", 71, 0xFFFFFFFFFFFFFFFFull, 1, PitchFlags::None, kOverflow, 0, 0 },
    { "nv11_slice_over_32", 110, 0xFFFFFFF0ull, 0xFFFFFFF0ull, PitchFlags::None, kOverflow, 0, 0 },
};

// An empty fixture body is enough here, because every case carries all its inputs and expectations
// in its PitchCase row.
class CalcPitchesTable : public ::testing::TestWithParam<PitchCase> {};

TEST_P(CalcPitchesTable, GivesPitchesOrFailure)
{
    const PitchCase& c = GetParam();
    // The outputs start at 111 and 222 so that two failures can be told apart: a refused format
    // leaves both untouched (the E_INVALIDARG rows expect 111 and 222), while an overflow writes 0
    // to both.
    size_t row = 111;
    size_t slice = 222;
    // The 64-bit table widths and heights are narrowed to size_t here, so cases such as
    // 0x100000000 and 2^57 reach CalcPitches with the value the platform's size_t can hold.
    EXPECT_EQ(CalcPitches(F(c.format), static_cast<size_t>(c.w), static_cast<size_t>(c.h), row, slice, c.flags),
              c.expect);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(slice, c.slice);
}

// The generator names each instance after its case. The names in kPitchCases must therefore be
// unique and use only letters, digits and underscores, or gtest rejects the suite.
INSTANTIATE_TEST_SUITE_P(Image, CalcPitchesTable, ::testing::ValuesIn(kPitchCases),
                         [](const ::testing::TestParamInfo<PitchCase>& i) { return std::string(i.param.name); });

// Every format number from 1 to 190 is probed at 4×4. Exactly those in 121–129 and 133–188 must
// fail, and every other number must give S_OK. Together with the fmt0 and fmt191 table rows, this
// pins down the whole accepted range.
TEST(ImageFormat, EveryAcceptedFormatHasAPitch)
{
    for (int f = 1; f <= 190; ++f) {
        size_t row = 0, slice = 0;
        const HRESULT hr = CalcPitches(F(f), 4, 4, row, slice, PitchFlags::None);
        const bool hasNoRule = (f >= 121 && f <= 129) || (f >= 133 && f <= 188);
        EXPECT_EQ(hr, hasNoRule ? E_INVALIDARG : S_OK) << "format " << f;
    }
}

// CountRows gives the number of stored rows for a height. Block formats count block rows with a
// minimum of one: 71 gives 1 row even at height 0, and 77 at height 10 gives 3. Format 103 at
// height 5 gives 5 + 3 = 8. Plain formats such as 28, 107 and 0 return the height unchanged.
TEST(ImageFormat, CountRows)
{
    struct Case { int format; size_t h; size_t rows; };
    const Case cases[] = {
        { 71, 1, 1 }, { 71, 0, 1 }, { 77, 10, 3 }, { 84, 8, 2 }, { 94, 5, 2 }, { 99, 4, 1 },
        { 103, 5, 8 }, { 106, 4, 6 }, { 118, 3, 5 }, { 120, 1, 2 },
        { 110, 5, 10 }, { 130, 3, 6 }, { 131, 5, 11 }, { 131, 4, 8 }, { 132, 5, 13 },
        { 28, 7, 7 }, { 107, 7, 7 }, { 0, 9, 9 }, { 85, 3, 3 },
    };
    // Format 0 is included, so CountRows must not refuse an unknown format; it simply answers with
    // the height, 9.
    for (const Case& c : cases) EXPECT_EQ(CountRows(F(c.format), c.h), c.rows) << "format " << c.format;
}

// Each predicate is compared against an explicit set for every number from 0 to 200, so any format
// outside a set must answer false. Passing true to IsTypelessFormat widens the typeless set by the
// six numbers in `partial`. Passing false must leave those six as not typeless.
TEST(ImageFormat, Predicates)
{
    std::set<int> block, planar, typeless, partial;
    for (int f = 70; f <= 84; ++f) block.insert(f);
    for (int f = 94; f <= 99; ++f) block.insert(f);
    planar = { 103, 104, 105, 106, 110, 118, 119, 120, 130, 131, 132 };
    typeless = { 1, 5, 9, 15, 19, 23, 27, 33, 39, 44, 48, 53, 60, 70, 73, 76, 79, 82, 90, 92, 94, 97 };
    partial = { 21, 22, 46, 47, 119, 120 };
    for (int f = 0; f <= 200; ++f) {
        EXPECT_EQ(IsBlockCompressed(F(f)), block.count(f) == 1) << f;
        EXPECT_EQ(IsPlanarFormat(F(f)), planar.count(f) == 1) << f;
        EXPECT_EQ(IsTypelessFormat(F(f), false), typeless.count(f) == 1) << f;
        EXPECT_EQ(IsTypelessFormat(F(f), true), typeless.count(f) == 1 || partial.count(f) == 1) << f;
    }
}

// Only the seven listed pairs change. Every other number, including the sRGB targets themselves
// and numbers past the last enumerator, must map to itself.
TEST(ImageFormat, ToSrgbFormat)
{
    const std::pair<int, int> twins[] = { { 28, 29 }, { 71, 72 }, { 74, 75 }, { 77, 78 },
                                          { 87, 91 }, { 88, 93 }, { 98, 99 } };
    for (int f = 0; f <= 200; ++f) {
        int expect = f;
        for (auto [from, to] : twins)
            if (from == f) expect = to;
        EXPECT_EQ(ToSrgbFormat(F(f)), F(expect)) << f;
    }
}

// Each row lists inclusive ranges of format numbers that share one bit count, and a format in no
// range must give 0. A later row overwrites an earlier match in the loop, so the ranges must not
// overlap if each is to mean what it says.
TEST(ImageFormat, ChannelBitsTable)
{
    struct Row { size_t bits; std::vector<std::pair<int, int>> ranges; };
    const Row rows[] = {
        { 32, { { 1, 8 }, { 15, 22 }, { 39, 43 } } },
        { 24, { { 44, 47 } } },
        { 16, { { 9, 14 }, { 33, 38 }, { 53, 59 }, { 94, 96 }, { 102, 102 }, { 105, 105 }, { 109, 109 }, { 118, 120 } } },
        { 14, { { 67, 67 } } },
        { 11, { { 26, 26 } } },
        { 10, { { 23, 25 }, { 89, 89 }, { 101, 101 }, { 104, 104 }, { 108, 108 }, { 116, 117 }, { 189, 189 } } },
        { 8, { { 27, 32 }, { 48, 52 }, { 60, 65 }, { 68, 69 }, { 79, 84 }, { 87, 88 }, { 90, 93 }, { 100, 100 },
               { 103, 103 }, { 106, 107 }, { 110, 110 }, { 130, 132 } } },
        { 7, { { 97, 99 } } },
        { 6, { { 70, 78 }, { 85, 85 } } },
        { 5, { { 86, 86 } } },
        { 4, { { 115, 115 }, { 190, 190 } } },
        { 1, { { 66, 66 } } },
    };
    for (int f = 0; f <= 200; ++f) {
        size_t expect = 0;
        for (const Row& r : rows)
            for (auto [a, b] : r.ranges)
                if (f >= a && f <= b) expect = r.bits;
        EXPECT_EQ(ChannelBits(F(f)), expect) << f;
    }
}

// The full chain halves the larger side down to 1. 256 gives 9 levels, and 5×300 also gives 9
// (300, 150, 75, 37, 18, 9, 4, 2, 1). With depth included, 4×4×64 gives 7 levels.
TEST(MipLevels, CountAndCheck)
{
    EXPECT_EQ(CountMipLevels(1, 1), 1u);
    EXPECT_EQ(CountMipLevels(256, 256), 9u);
    EXPECT_EQ(CountMipLevels(256, 3), 9u);
    EXPECT_EQ(CountMipLevels(5, 300), 9u);
    EXPECT_EQ(CountMipLevels3D(4, 4, 64), 7u);
    // CheckMipLevels treats 0 as a request for the full chain and writes that count back. A
    // nonzero count up to the maximum is accepted as given. A count above the maximum returns
    // false and leaves the variable as it was, so 10 stays 10.
    size_t levels = 0;
    EXPECT_TRUE(CheckMipLevels(256, 256, levels));
    EXPECT_EQ(levels, 9u);
    levels = 1;
    EXPECT_TRUE(CheckMipLevels(256, 256, levels));
    EXPECT_EQ(levels, 1u);
    levels = 9;
    EXPECT_TRUE(CheckMipLevels(256, 256, levels));
    levels = 10;
    EXPECT_FALSE(CheckMipLevels(256, 256, levels));
    EXPECT_EQ(levels, 10u);
    levels = 1;
    EXPECT_TRUE(CheckMipLevels(1, 1, levels));
    levels = 2;
    EXPECT_FALSE(CheckMipLevels(1, 1, levels));
    // With depth 16 the 3D maximum is 5 (16, 8, 4, 2, 1), even though width and height alone would
    // allow only 2.
    levels = 0;
    EXPECT_TRUE(CheckMipLevels3D(2, 2, 16, levels));
    EXPECT_EQ(levels, 5u);
    levels = 6;
    EXPECT_FALSE(CheckMipLevels3D(2, 2, 16, levels));
}

// Builds a one-deep 2D description with the second flags word left at 0. The last parameter is
// only for callers that need the cube bit.
ImageInfo Info2D(int format, size_t w, size_t h, size_t items, size_t mips, uint32_t misc = 0)
{
    return ImageInfo{ w, h, 1, items, mips, misc, 0, F(format), ImageDimension2D };
}

// Checks the layout Init produces: one pixel block aligned to 16 bytes, with surfaces in index
// order. Each surface starts exactly where the previous one's SlicePitch ends, and the pitches add
// up to GetPixelBytes, so there are no gaps between surfaces and no bytes after the last one.
void ExpectBackToBack(const ImageSet& set)
{
    ASSERT_NE(set.GetPixels(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(set.GetPixels()) % 16, 0u);
    const uint8_t* next = set.GetPixels();
    for (size_t i = 0; i < set.GetSurfaceCount(); ++i) {
        EXPECT_EQ(set.GetSurfaces()[i].Pixels, next) << "surface " << i;
        next += set.GetSurfaces()[i].SlicePitch;
    }
    EXPECT_EQ(next, set.GetPixels() + set.GetPixelBytes());
}

TEST(ImageSet, FullChain256)
{
    ImageSet set;
    // A mip count of 0 asks Init2D for the full chain, and it stores the resolved count of 9 in
    // the description.
    ASSERT_EQ(set.Init2D(DXGI_FORMAT_R8G8B8A8_UNORM, 256, 256, 1, 0, PitchFlags::None), S_OK);
    EXPECT_EQ(set.GetInfo().MipLevels, 9u);
    EXPECT_EQ(set.GetSurfaceCount(), 9u);
    // The byte total is 4 × (65536 + 16384 + 4096 + 1024 + 256 + 64 + 16 + 4 + 1) = 4 × 87381 =
    // 349524.
    EXPECT_EQ(set.GetPixelBytes(), 349524u);
    for (size_t mip = 0; mip < 9; ++mip) {
        const ImageSurface* s = set.GetSurface(mip, 0, 0);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->RowPitch, 1024u >> mip);
        EXPECT_EQ(s->Width, 256u >> mip);
        EXPECT_EQ(s->Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    }
    EXPECT_EQ(set.GetSurface(8, 0, 0)->Width, 1u);
    EXPECT_EQ(set.GetSurface(8, 0, 0)->Height, 1u);
    // A level past the last one, or an item past ArraySize, must give nullptr rather than a
    // pointer beyond the surface array.
    EXPECT_EQ(set.GetSurface(9, 0, 0), nullptr);
    EXPECT_EQ(set.GetSurface(0, 1, 0), nullptr);
    ExpectBackToBack(set);
}

TEST(ImageSet, Volume4x4x4ThreeLevels)
{
    ImageSet set;
    // Depth halves with each level: 4 slices of 4×4, then 2 slices of 2×2, then 1 slice of 1×1.
    // That makes 7 surfaces and 64 + 8 + 1 bytes in R8.
    const ImageInfo info{ 4, 4, 4, 1, 3, 0, 0, DXGI_FORMAT_R8_UNORM, ImageDimension3D };
    ASSERT_EQ(set.Init(info, PitchFlags::None), S_OK);
    EXPECT_EQ(set.GetSurfaceCount(), 7u);
    // A volume is indexed by the slices of earlier levels plus the slice: level 0 has 4 slices, so
    // (mip 1, slice 1) is 4 + 1 = 5.
    EXPECT_EQ(set.GetSurface(1, 0, 1), &set.GetSurfaces()[5]);
    EXPECT_EQ(set.GetSurface(1, 0, 2), nullptr);
    EXPECT_EQ(set.GetSurface(0, 1, 0), nullptr);
    EXPECT_EQ(set.GetSurface(2, 0, 0), &set.GetSurfaces()[6]);
    EXPECT_EQ(set.GetSurface(2, 0, 0)->Width, 1u);
    EXPECT_EQ(set.GetSurface(0, 0, 3)->Height, 4u);
    EXPECT_EQ(set.GetPixelBytes(), 4u * 16 + 2u * 4 + 1u);
    ExpectBackToBack(set);
}

TEST(ImageSet, SurfaceIndexRules)
{
    const ImageInfo array = Info2D(28, 8, 8, 3, 2);
    // For arrays the surfaces are grouped by item: index = item × MipLevels + mip. Item 2 at mip 1
    // with 2 levels is 5, and item 1 at mip 0 is 2. A nonzero slice, a mip at or past MipLevels,
    // or an item at or past ArraySize gives SIZE_MAX.
    EXPECT_EQ(SurfaceIndex(array, 1, 2, 0), 5u);
    EXPECT_EQ(SurfaceIndex(array, 0, 1, 0), 2u);
    EXPECT_EQ(SurfaceIndex(array, 1, 2, 1), SIZE_MAX);
    EXPECT_EQ(SurfaceIndex(array, 2, 0, 0), SIZE_MAX);
    EXPECT_EQ(SurfaceIndex(array, 0, 3, 0), SIZE_MAX);

    ImageInfo oneD = array;
    oneD.Dimension = ImageDimension1D;
    oneD.Height = 1;
    // A 1D set uses the same item-major formula as 2D, and it also refuses any slice other than 0.
    EXPECT_EQ(SurfaceIndex(oneD, 1, 2, 0), 5u);
    EXPECT_EQ(SurfaceIndex(oneD, 0, 0, 1), SIZE_MAX);

    // Depth 5 halves to 2, 1 and 1 over four levels. Level 1 therefore starts at 5, level 2 at 7
    // and level 3 at 5 + 2 + 1 = 8, and only slice 0 exists from level 2 on.
    const ImageInfo volume{ 8, 8, 5, 1, 4, 0, 0, F(28), ImageDimension3D };
    EXPECT_EQ(SurfaceIndex(volume, 0, 0, 4), 4u);
    EXPECT_EQ(SurfaceIndex(volume, 1, 0, 1), 6u);  // level 1 has 2 slices
    EXPECT_EQ(SurfaceIndex(volume, 1, 0, 2), SIZE_MAX);
    EXPECT_EQ(SurfaceIndex(volume, 3, 0, 0), 8u);  // 5 + 2 + 1
    EXPECT_EQ(SurfaceIndex(volume, 3, 0, 1), SIZE_MAX);

    ImageInfo bad = array;
    // A Dimension of 1 is not one of the kinds SurfaceIndex handles, so even (0, 0, 0) is refused.
    bad.Dimension = 1;
    EXPECT_EQ(SurfaceIndex(bad, 0, 0, 0), SIZE_MAX);

    ImageSet set;
    ASSERT_EQ(set.Init(array, PitchFlags::None), S_OK);
    // GetSurface goes through the same index: (mip 1, item 2) lands on surfaces[5], whose width is
    // 8 >> 1 = 4.
    EXPECT_EQ(set.GetSurface(1, 2, 0), &set.GetSurfaces()[5]);
    EXPECT_EQ(set.GetSurface(1, 2, 0)->Width, 4u);
    EXPECT_EQ(set.GetSurface(0, 0, 1), nullptr);
}

TEST(ImageSet, OneDimensionalSet)
{
    ImageSet set;
    // A mip count of 0 resolves to 4 levels for width 8 (8, 4, 2, 1). Two items then give 8
    // surfaces of 32, 16, 8 and 4 bytes each.
    const ImageInfo info{ 8, 1, 1, 2, 0, 0, 0, DXGI_FORMAT_R8G8B8A8_UNORM, ImageDimension1D };
    ASSERT_EQ(set.Init(info, PitchFlags::None), S_OK);
    EXPECT_EQ(set.GetInfo().MipLevels, 4u);
    EXPECT_EQ(set.GetSurfaceCount(), 8u);
    EXPECT_EQ(set.GetPixelBytes(), 2u * (32 + 16 + 8 + 4));
    EXPECT_EQ(set.GetSurface(3, 1, 0)->Width, 1u);
    ExpectBackToBack(set);
}

TEST(ImageSet, CubeSets)
{
    ImageSet set;
    // Cube sets are arrays whose ArraySize is a whole number of faces: 12 and 6 are accepted, and
    // 8 is refused with E_INVALIDARG.
    EXPECT_EQ(set.Init(Info2D(28, 4, 4, 12, 1, kImageMiscTextureCube), PitchFlags::None), S_OK);
    EXPECT_EQ(set.GetSurfaceCount(), 12u);
    EXPECT_EQ(set.GetInfo().MiscFlags, kImageMiscTextureCube);
    EXPECT_EQ(set.Init(Info2D(28, 4, 4, 8, 1, kImageMiscTextureCube), PitchFlags::None), E_INVALIDARG);
    // A refused call leaves the set as it was.
    EXPECT_EQ(set.GetSurfaceCount(), 12u);

    // Faces are array items: (mip, face) of a two-level cube sits at face × 2 + mip.
    ImageSet cube;
    ASSERT_EQ(cube.Init(Info2D(28, 4, 4, 6, 2, kImageMiscTextureCube), PitchFlags::None), S_OK);
    EXPECT_EQ(cube.GetSurfaceCount(), 12u);
    // Face 5 at mip 1 is 5 × 2 + 1 = 11, and face 3 at mip 0 is 3 × 2 = 6, with each level halving
    // the 4×4 faces.
    EXPECT_EQ(cube.GetSurface(1, 5, 0), &cube.GetSurfaces()[11]);
    EXPECT_EQ(cube.GetSurface(0, 3, 0), &cube.GetSurfaces()[6]);
    EXPECT_EQ(cube.GetSurface(1, 5, 0)->Width, 2u);
    EXPECT_EQ(cube.GetSurface(0, 6, 0), nullptr);
    EXPECT_EQ(cube.GetSurface(0, 0, 1), nullptr);

    // The cube bit of a 3D description is not looked at.
    const ImageInfo volume{ 4, 4, 2, 1, 1, kImageMiscTextureCube, 0, F(28), ImageDimension3D };
    // The volume is accepted despite the cube bit. Its 2 surfaces are simply its 2 depth slices at
    // one level.
    EXPECT_EQ(set.Init(volume, PitchFlags::None), S_OK);
    EXPECT_EQ(set.GetSurfaceCount(), 2u);
}

TEST(ImageSet, InitFailureCodes)
{
    struct Case { const char* name; ImageInfo info; HRESULT expect; };
    // The expected codes show three groups. Unknown or out-of-range formats and shapes wrong for
    // the dimension give E_INVALIDARG. Some valid formats and dimensions 0 and 5 give
    // kNotSupported. Sizes past 32 bits give kOverflow. Format 125, which CalcPitches refuses with
    // E_INVALIDARG, surfaces from Init as kOverflow. 65536 × 65536 bytes and 65536 × 256 × 256
    // bytes both reach 2^32.
    const Case cases[] = {
        { "format0", Info2D(0, 4, 4, 1, 1), E_INVALIDARG },
        { "format191", Info2D(191, 4, 4, 1, 1), E_INVALIDARG },
        { "ai44", Info2D(111, 4, 4, 1, 1), kNotSupported },
        { "a8p8", Info2D(114, 4, 4, 1, 1), kNotSupported },
        { "dimension5", { 4, 4, 1, 1, 1, 0, 0, F(28), 5 }, kNotSupported },
        { "dimension0", { 4, 4, 1, 1, 1, 0, 0, F(28), 0 }, kNotSupported },
        { "1d_height2", { 4, 2, 1, 1, 1, 0, 0, F(28), ImageDimension1D }, E_INVALIDARG },
        { "1d_width0", { 0, 1, 1, 1, 1, 0, 0, F(28), ImageDimension1D }, E_INVALIDARG },
        { "1d_array0", { 4, 1, 1, 0, 1, 0, 0, F(28), ImageDimension1D }, E_INVALIDARG },
        { "2d_depth2", { 4, 4, 2, 1, 1, 0, 0, F(28), ImageDimension2D }, E_INVALIDARG },
        { "2d_height0", Info2D(28, 4, 0, 1, 1), E_INVALIDARG },
        { "2d_mips_10", Info2D(28, 256, 256, 1, 10), E_INVALIDARG },
        { "3d_array2", { 4, 4, 4, 2, 1, 0, 0, F(28), ImageDimension3D }, E_INVALIDARG },
        { "3d_depth0", { 4, 4, 0, 1, 1, 0, 0, F(28), ImageDimension3D }, E_INVALIDARG },
        { "3d_mips_4", { 4, 4, 4, 1, 4, 0, 0, F(28), ImageDimension3D }, E_INVALIDARG },
        { "format125", Info2D(125, 4, 4, 1, 1), kOverflow },
        { "width_over_32", Info2D(61, 0x100000000ull, 1, 1, 1), kOverflow },
        { "depth_over_32", { 1, 1, 0x100000000ull, 1, 1, 0, 0, F(61), ImageDimension3D }, kOverflow },
        { "total_over_32", Info2D(61, 65536, 65536, 1, 1), kOverflow },
        { "3d_total_over_32", { 65536, 256, 256, 1, 1, 0, 0, F(61), ImageDimension3D }, kOverflow },
    };
    for (const Case& c : cases) {
        ImageSet set;
        EXPECT_EQ(set.Init(c.info, PitchFlags::None), c.expect) << c.name;
        // Every refusal on a fresh set must leave it with no surfaces and no pixel block.
        EXPECT_EQ(set.GetSurfaceCount(), 0u) << c.name;
        EXPECT_EQ(set.GetPixels(), nullptr) << c.name;
    }
}

TEST(ImageSet, Init2DFailureCodes)
{
    struct Case { const char* name; int format; size_t w, h, items, mips; HRESULT expect; };
    // Zero width, height or item count is refused before any size arithmetic. The case named
    // array_total_over_32 holds 1025 items of 1024 × 1024 × 4 = 4 MiB each, which is 2^32 + 2^22
    // bytes. That passes the 32-bit limit only through the item count.
    const Case cases[] = {
        { "format0", 0, 4, 4, 1, 1, E_INVALIDARG },
        { "format191", 191, 4, 4, 1, 1, E_INVALIDARG },
        { "width0", 28, 0, 4, 1, 1, E_INVALIDARG },
        { "height0", 28, 4, 0, 1, 1, E_INVALIDARG },
        { "items0", 28, 4, 4, 0, 1, E_INVALIDARG },
        { "p8", 113, 4, 4, 1, 1, kNotSupported },
        { "ia44", 112, 4, 4, 1, 1, kNotSupported },
        { "mips_too_many", 28, 256, 256, 1, 10, E_INVALIDARG },
        { "format125", 125, 4, 4, 1, 1, kOverflow },
        { "width_over_32", 61, 0x100000000ull, 1, 1, 1, kOverflow },
        { "height_over_32", 61, 1, 0x100000000ull, 1, 1, kOverflow },
        { "wrapping_width", 2, size_t(1) << 57, 1, 1, 1, kOverflow },
        { "total_over_32", 2, 0x40000001, 1, 1, 1, kOverflow },
        { "array_total_over_32", 28, 1024, 1024, 1025, 1, kOverflow },
    };
    for (const Case& c : cases) {
        ImageSet set;
        EXPECT_EQ(set.Init2D(F(c.format), c.w, c.h, c.items, c.mips, PitchFlags::None), c.expect) << c.name;
        EXPECT_EQ(set.GetSurfaceCount(), 0u) << c.name;
        EXPECT_EQ(set.GetPixels(), nullptr) << c.name;
    }
}

// Refusals fall into two groups by whether they change the set. Argument errors and pitch overflow
// are found before anything changes, so the old block and description survive. The 32-bit total is
// checked after the new description is stored and the old content is gone.
TEST(ImageSet, RefusedCallKeepsOldContentAndOverflowKeepsDescription)
{
    ImageSet set;
    ASSERT_EQ(set.Init2D(DXGI_FORMAT_R8_UNORM, 4, 4, 1, 1, PitchFlags::None), S_OK);
    uint8_t* pixels = set.GetPixels();
    EXPECT_EQ(set.Init2D(DXGI_FORMAT_R8_UNORM, 0, 4, 1, 1, PitchFlags::None), E_INVALIDARG);
    EXPECT_EQ(set.Init2D(DXGI_FORMAT_R8_UNORM, 0x100000000ull, 4, 1, 1, PitchFlags::None), kOverflow);
    // Neither refusal above may have freed or moved the original 4×4 block.
    EXPECT_EQ(set.GetPixels(), pixels);
    EXPECT_EQ(set.GetInfo().Width, 4u);

    // A size that passes the checks but not the 32-bit total: nothing held, new description kept.
    EXPECT_EQ(set.Init2D(DXGI_FORMAT_R8_UNORM, 65536, 65536, 1, 1, PitchFlags::None), kOverflow);
    EXPECT_EQ(set.GetPixels(), nullptr);
    EXPECT_EQ(set.GetSurfaces(), nullptr);
    EXPECT_EQ(set.GetInfo().Width, 65536u);
}

TEST(ImageSet, InitFromItsOwnDescription)
{
    ImageSet set;
    // A mip count of 0 is resolved here to 4 for the larger side 8 (8, 4, 2, 1) and stored. The
    // second call therefore sees 4 and must rebuild the same 2 × 4 = 8 surface layout.
    ASSERT_EQ(set.Init(Info2D(28, 8, 4, 2, 0), PitchFlags::None), S_OK);
    ASSERT_EQ(set.Init(set.GetInfo(), PitchFlags::None), S_OK);
    EXPECT_EQ(set.GetInfo().Width, 8u);
    EXPECT_EQ(set.GetInfo().Height, 4u);
    EXPECT_EQ(set.GetInfo().ArraySize, 2u);
    EXPECT_EQ(set.GetInfo().MipLevels, 4u);
    EXPECT_EQ(set.GetInfo().Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(set.GetInfo().Dimension, static_cast<uint32_t>(ImageDimension2D));
    EXPECT_EQ(set.GetSurfaceCount(), 8u);
    ExpectBackToBack(set);
}

TEST(ImageSet, CountSurfacesAndBytes)
{
    size_t count = 99, bytes = 99;
    // Two items of three levels of 4×4 RGBA give 6 surfaces of 64, 16 and 4 bytes each. The 99
    // values show that both outputs are always written.
    EXPECT_TRUE(CountSurfacesAndBytes(Info2D(28, 4, 4, 2, 3), PitchFlags::None, count, bytes));
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(bytes, 2u * (64 + 16 + 4));

    // Zero items or zero levels is not a failure here. The call returns true with count 0 and, for
    // zero items, 0 bytes. Unlike Init, a mip count of 0 is not expanded into a full chain.
    EXPECT_TRUE(CountSurfacesAndBytes(Info2D(28, 4, 4, 0, 3), PitchFlags::None, count, bytes));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(bytes, 0u);
    EXPECT_TRUE(CountSurfacesAndBytes(Info2D(28, 4, 4, 2, 0), PitchFlags::None, count, bytes));
    EXPECT_EQ(count, 0u);

    // Alignment flags change the measure.
    EXPECT_TRUE(CountSurfacesAndBytes(Info2D(61, 3, 2, 1, 1), PitchFlags::Align16, count, bytes));
    EXPECT_EQ(bytes, 32u);

    // Block-compressed chain: 8x8 BC1 = 32 + 8 + 8 + 8.
    EXPECT_TRUE(CountSurfacesAndBytes(Info2D(71, 8, 8, 1, 4), PitchFlags::None, count, bytes));
    EXPECT_EQ(bytes, 56u);

    // Planar: NV12 4x4 = 4 * 6.
    EXPECT_TRUE(CountSurfacesAndBytes(Info2D(103, 4, 4, 1, 1), PitchFlags::None, count, bytes));
    EXPECT_EQ(bytes, 24u);

    const ImageInfo volume{ 4, 4, 4, 1, 3, 0, 0, F(28), ImageDimension3D };
    EXPECT_TRUE(CountSurfacesAndBytes(volume, PitchFlags::None, count, bytes));
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(bytes, 4u * 64 + 2u * 16 + 4u);

    // The outputs are reset to 99 so the next failures must visibly write 0 to them.
    count = bytes = 99;
    ImageInfo bad = Info2D(28, 4, 4, 1, 1);
    bad.Dimension = 5;
    EXPECT_FALSE(CountSurfacesAndBytes(bad, PitchFlags::None, count, bytes));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(bytes, 0u);
    EXPECT_FALSE(CountSurfacesAndBytes(Info2D(125, 4, 4, 1, 1), PitchFlags::None, count, bytes));
    // The 32768 × 32768 × 4 bytes reach 2^32, so the call is refused for size.
    EXPECT_FALSE(CountSurfacesAndBytes(Info2D(28, 32768, 32768, 1, 1), PitchFlags::None, count, bytes));
    EXPECT_EQ(count, 0u);
    // A huge array of small surfaces is refused without walking all of it.
    EXPECT_FALSE(CountSurfacesAndBytes(Info2D(61, 1, 1, size_t(1) << 62, 1), PitchFlags::None, count, bytes));
    const ImageInfo deep{ 1, 1, size_t(1) << 62, 1, 1, 0, 0, F(61), ImageDimension3D };
    EXPECT_FALSE(CountSurfacesAndBytes(deep, PitchFlags::None, count, bytes));
}

TEST(ImageSet, LayoutSurfacesRefusals)
{
    // The block is aligned to 16 bytes like the ones Init allocates. It is large enough for every
    // call below that is meant to succeed.
    alignas(16) uint8_t block[256];
    ImageSurface surfaces[8] = {};
    const ImageInfo info = Info2D(28, 4, 4, 1, 3); // 64 + 16 + 4 bytes, 3 surfaces

    // 84 is the exact total. The three surfaces start at offsets 0, 64 and 80, and any larger size
    // is also accepted, as the 256-byte calls show.
    EXPECT_TRUE(LayoutSurfaces(block, 84, info, PitchFlags::None, surfaces, 3));
    EXPECT_EQ(surfaces[2].Pixels, block + 80);
    EXPECT_EQ(surfaces[1].Width, 2u);
    // One byte short, one surface slot short, or no surface array are each refused.
    EXPECT_FALSE(LayoutSurfaces(block, 83, info, PitchFlags::None, surfaces, 3));
    EXPECT_FALSE(LayoutSurfaces(block, 84, info, PitchFlags::None, surfaces, 2));
    EXPECT_FALSE(LayoutSurfaces(block, 84, info, PitchFlags::None, nullptr, 3));
    // Unlike CountSurfacesAndBytes, LayoutSurfaces refuses zero items and zero levels. It also
    // refuses format 125 and a Dimension of 1.
    EXPECT_FALSE(LayoutSurfaces(block, 256, Info2D(28, 4, 4, 0, 1), PitchFlags::None, surfaces, 8));
    EXPECT_FALSE(LayoutSurfaces(block, 256, Info2D(28, 4, 4, 1, 0), PitchFlags::None, surfaces, 8));
    EXPECT_FALSE(LayoutSurfaces(block, 256, Info2D(125, 4, 4, 1, 1), PitchFlags::None, surfaces, 8));
    ImageInfo bad = info;
    bad.Dimension = 1;
    EXPECT_FALSE(LayoutSurfaces(block, 256, bad, PitchFlags::None, surfaces, 8));

    // The level-0 slices of 2×2 R8 take 4 bytes each, 12 in all. Level 1 is one 1×1 slice at
    // offset 12, so 13 bytes and 4 slots are the minimum.
    const ImageInfo volume{ 2, 2, 3, 1, 2, 0, 0, F(61), ImageDimension3D }; // 3 × 4 + 1 × 1
    EXPECT_TRUE(LayoutSurfaces(block, 13, volume, PitchFlags::None, surfaces, 4));
    EXPECT_EQ(surfaces[3].Pixels, block + 12);
    EXPECT_FALSE(LayoutSurfaces(block, 12, volume, PitchFlags::None, surfaces, 4));
    EXPECT_FALSE(LayoutSurfaces(block, 13, volume, PitchFlags::None, surfaces, 3));
    ImageInfo noDepth = volume;
    noDepth.Depth = 0;
    EXPECT_FALSE(LayoutSurfaces(block, 256, noDepth, PitchFlags::None, surfaces, 8));
    ImageInfo noMips = volume;
    noMips.MipLevels = 0;
    EXPECT_FALSE(LayoutSurfaces(block, 256, noMips, PitchFlags::None, surfaces, 8));

    // Alignment flags reach the pitches.
    EXPECT_TRUE(LayoutSurfaces(block, 256, Info2D(61, 3, 2, 1, 1), PitchFlags::Align16, surfaces, 1));
    EXPECT_EQ(surfaces[0].RowPitch, 16u);
    EXPECT_EQ(surfaces[0].SlicePitch, 32u);
}

// A set's pixel block and surface array pass between sets as whole pointers, which MoveOnly
// checks. Copying is therefore disabled at compile time, and the move constructor must not throw.
static_assert(!std::is_copy_constructible_v<ImageSet>);
static_assert(!std::is_copy_assignable_v<ImageSet>);
static_assert(std::is_move_assignable_v<ImageSet>);
static_assert(std::is_nothrow_move_constructible_v<ImageSet>);

TEST(ImageSet, MoveOnly)
{
    ImageSet a;
    ASSERT_EQ(a.Init2D(DXGI_FORMAT_R8G8B8A8_UNORM, 8, 8, 2, 0, PitchFlags::None), S_OK);
    uint8_t* pixels = a.GetPixels();
    const ImageSurface* surfaces = a.GetSurfaces();
    pixels[0] = 77;

    // The reference makes the move below a self-assignment. It must keep the block, the surfaces,
    // the count and the pixel data untouched.
    ImageSet& self = a;
    a = std::move(self);
    EXPECT_EQ(a.GetPixels(), pixels);
    EXPECT_EQ(a.GetSurfaces(), surfaces);
    EXPECT_EQ(a.GetSurfaceCount(), 8u);
    EXPECT_EQ(a.GetPixels()[0], 77);

    ImageSet b;
    ASSERT_EQ(b.Init2D(DXGI_FORMAT_R8_UNORM, 2, 2, 1, 1, PitchFlags::None), S_OK);
    // Move assignment hands a's block and surfaces to b as they are, replacing b's own 2×2 set.
    b = std::move(a);
    EXPECT_EQ(b.GetPixels(), pixels);
    EXPECT_EQ(b.GetSurfaces(), surfaces);
    EXPECT_EQ(b.GetSurfaceCount(), 8u);
    // 8×8 RGBA over four levels is 256 + 64 + 16 + 4 bytes per item, for 2 items.
    EXPECT_EQ(b.GetPixelBytes(), 2u * (256 + 64 + 16 + 4));
    EXPECT_EQ(b.GetInfo().ArraySize, 2u);
    EXPECT_EQ(a.GetSurfaceCount(), 0u);
    EXPECT_EQ(a.GetPixelBytes(), 0u);
    EXPECT_EQ(a.GetPixels(), nullptr);
    EXPECT_EQ(a.GetSurfaces(), nullptr);
    EXPECT_EQ(a.GetInfo().Width, 8u); // the description stays with the moved-from set

    // Move construction leaves b empty in the same way that move assignment left a.
    ImageSet c(std::move(b));
    EXPECT_EQ(c.GetPixels(), pixels);
    EXPECT_EQ(c.GetSurfaceCount(), 8u);
    EXPECT_EQ(b.GetPixels(), nullptr);
    EXPECT_EQ(b.GetSurfaceCount(), 0u);

    // A second Release must be harmless. Unlike a move, Release also clears the description back
    // to an unknown format and a Dimension of 0.
    c.Release();
    c.Release();
    EXPECT_EQ(c.GetSurfaceCount(), 0u);
    EXPECT_EQ(c.GetInfo().Format, DXGI_FORMAT_UNKNOWN);
    EXPECT_EQ(c.GetInfo().Dimension, 0u);
    b.Release();
    EXPECT_EQ(b.GetSurfaceCount(), 0u);
    EXPECT_EQ(b.GetInfo().Format, DXGI_FORMAT_UNKNOWN);
    EXPECT_EQ(b.GetInfo().Dimension, 0u);
}

} // namespace
