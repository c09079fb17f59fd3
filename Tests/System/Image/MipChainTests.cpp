// Mip-chain generation: the dispatcher's checks and engine choice, the WIC engine on a real
// scaler, the own engine's point and box filters on exact values, cube maps, failure clean-up,
// and a PNG loaded with a chain through the texture object.
#include "System/Image/MipChain.h"

#include "System/Assets/MzTexture.h"
#include "System/Image/MipChainWic.h"
#include "System/Image/RowConversion.h"
#include "System/Image/WicReader.h"
#include "Support/TestD3D.h"
#include "Support/TestImageFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// These are the two failure codes the dispatcher returns besides the plain E_ codes: one for
// inputs it refuses to handle and one for sizes past its limits.
constexpr HRESULT kNotSupported = HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
constexpr HRESULT kOverflow = HRESULT_FROM_WIN32(ERROR_ARITHMETIC_OVERFLOW);

using Fill = std::function<Float4Pixel(size_t x, size_t y, size_t item)>;

// A one-level image of `items` items whose pixels `fill` gives, stored in `format`.
void MakeImage(ImageSet& image, DXGI_FORMAT format, size_t w, size_t h, size_t items, const Fill& fill,
               uint32_t miscFlags = 0)
{
    // The helper builds a single-level 2D set and fills it row by row through float conversion.
    // The ASSERTs inside it return only from this helper, so a failure here does not stop the
    // calling test.
    ImageInfo info = { w, h, 1, items, 1, miscFlags, 0, format, ImageDimension2D };
    ASSERT_EQ(image.Init(info, PitchFlags::None), S_OK);
    std::vector<Float4Pixel> row(w);
    for (size_t item = 0; item < items; ++item) {
        const ImageSurface* s = image.GetSurface(0, item, 0);
        for (size_t y = 0; y < h; ++y) {
            for (size_t x = 0; x < w; ++x) row[x] = fill(x, y, item);
            // Each row is written at y × RowPitch from the surface start, so padded pitches are
            // respected.
            ASSERT_TRUE(StoreRowFromFloat4(s->Pixels + y * s->RowPitch, s->RowPitch, format, row.data(), w, 0.0f));
        }
    }
}

// The whole row is decoded because a packed row cannot be addressed per pixel in every format. x
// must be below the surface width, and only slice 0 is read.
Float4Pixel At(const ImageSet& chain, size_t mip, size_t item, size_t x, size_t y)
{
    const ImageSurface* s = chain.GetSurface(mip, item, 0);
    std::vector<Float4Pixel> row(s->Width);
    EXPECT_TRUE(LoadRowAsFloat4(row.data(), s->Width, s->Pixels + y * s->RowPitch, s->RowPitch, s->Format));
    return row[x];
}

// A default tolerance of 0 makes EXPECT_NEAR an exact float comparison. The exact filter tests
// rely on this.
void ExpectPixel(const Float4Pixel& p, float r, float g, float b, float a, float tolerance = 0.0f)
{
    EXPECT_NEAR(p.R, r, tolerance);
    EXPECT_NEAR(p.G, g, tolerance);
    EXPECT_NEAR(p.B, b, tolerance);
    EXPECT_NEAR(p.A, a, tolerance);
}

// The set's surfaces, count and description are passed through unchanged. Tests that need
// inconsistent inputs call GenerateMipChain directly.
HRESULT Generate(const ImageSet& image, MipFlags flags, size_t levels, ImageSet& chain)
{
    return GenerateMipChain(image.GetSurfaces(), image.GetSurfaceCount(), image.GetInfo(), flags, levels, chain);
}

// Unique float values per pixel, so that a picked pixel is recognisable.
Float4Pixel Coded(size_t x, size_t y, size_t item)
{
    // Pixel (2, 2) of item 0 reads back as (2, 2, 0, 202), so a sampled value tells which source
    // pixel was picked.
    return { float(x), float(y), float(item), float(x * 100 + y) };
}

TEST(MipChain, IsPowerOfTwo)
{
    // 0 is not a power of two. The 2^40 case checks that the test works on the full width of
    // size_t, not only on 32 bits.
    EXPECT_FALSE(IsPowerOfTwo(0));
    EXPECT_TRUE(IsPowerOfTwo(1));
    EXPECT_TRUE(IsPowerOfTwo(2));
    EXPECT_FALSE(IsPowerOfTwo(3));
    EXPECT_TRUE(IsPowerOfTwo(4096));
    EXPECT_FALSE(IsPowerOfTwo(4097));
    EXPECT_TRUE(IsPowerOfTwo(size_t(1) << 40));
}

TEST(MipChain, PreferWicScalerRules)
{
    struct Case { const char* name; DXGI_FORMAT format; MipFlags flags; bool expect; };
    // The expectations set out the order of preference. NeverWic overrides AlwaysWic, and
    // AlwaysWic overrides an sRGB format. Otherwise, an sRGB format or an sRGB flag keeps the work
    // off WIC, and so do linear with wrapping, linear on 16-bit data, cubic with mirroring, and
    // triangle. Linear with mirroring, cubic and box on 8-bit or float data stay on WIC.
    const Case cases[] = {
        { "default", DXGI_FORMAT_R8G8B8A8_UNORM, MipFlags::None, true },
        { "never", DXGI_FORMAT_R8G8B8A8_UNORM, MipFlags::NeverWic | MipFlags::AlwaysWic, false },
        { "always_srgb", DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, MipFlags::AlwaysWic, true },
        { "srgb_format", DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, MipFlags::None, false },
        { "bgra_srgb", DXGI_FORMAT_B8G8R8X8_UNORM_SRGB, MipFlags::None, false },
        { "srgb_source", DXGI_FORMAT_R8G8B8A8_UNORM, MipFlags::SrgbSource, false },
        { "srgb_result", DXGI_FORMAT_R8G8B8A8_UNORM, MipFlags::SrgbResult, false },
        { "linear_8bit", DXGI_FORMAT_R8G8B8A8_UNORM, MipFlags::FilterLinear, true },
        { "linear_wrap", DXGI_FORMAT_R8G8B8A8_UNORM, MipFlags::FilterLinear | MipFlags::WrapZ, false },
        { "linear_mirror", DXGI_FORMAT_R8G8B8A8_UNORM, MipFlags::FilterLinear | MipFlags::MirrorX, true },
        { "linear_16bit", DXGI_FORMAT_R16G16B16A16_UNORM, MipFlags::FilterLinear, false },
        { "cubic_mirror", DXGI_FORMAT_R8G8B8A8_UNORM, MipFlags::FilterCubic | MipFlags::MirrorY, false },
        { "cubic_8bit", DXGI_FORMAT_B8G8R8A8_UNORM, MipFlags::FilterCubic, true },
        { "triangle", DXGI_FORMAT_R8G8B8A8_UNORM, MipFlags::FilterTriangle, false },
        { "box_float", DXGI_FORMAT_R32G32B32A32_FLOAT, MipFlags::FilterBox, true },
        { "filter_7", DXGI_FORMAT_R8G8B8A8_UNORM, static_cast<MipFlags>(0x700000), true },
    };
    for (const Case& c : cases) EXPECT_EQ(PreferWicScaler(c.format, c.flags), c.expect) << c.name;
    EXPECT_EQ(WicInterpolationOf(MipFlags::FilterPoint), WICBitmapInterpolationModeNearestNeighbor);
    EXPECT_EQ(WicInterpolationOf(MipFlags::FilterLinear), WICBitmapInterpolationModeLinear);
    EXPECT_EQ(WicInterpolationOf(MipFlags::FilterCubic), WICBitmapInterpolationModeCubic);
    EXPECT_EQ(WicInterpolationOf(MipFlags::FilterBox), WICBitmapInterpolationModeFant);
    // With no filter chosen, WIC scales with Fant, the same mode as FilterBox.
    EXPECT_EQ(WicInterpolationOf(MipFlags::None), WICBitmapInterpolationModeFant);
}

TEST(MipChain, DispatcherErrors)
{
    ImageSet rgba;
    // Each case starts from copies of this valid 4×4 three-item description and its surfaces, and
    // changes exactly one thing.
    MakeImage(rgba, DXGI_FORMAT_R8G8B8A8_UNORM, 4, 4, 3, Coded);
    const ImageInfo good = rgba.GetInfo();
    const ImageSurface* s = rgba.GetSurfaces();
    const size_t n = rgba.GetSurfaceCount();

    struct Case { const char* name; std::function<void(ImageInfo&, std::vector<ImageSurface>&, MipFlags&, size_t&)> edit; HRESULT expect; };
    // The codes show what each check rejects. A levels value of 1 is refused while 0 means the
    // full chain, and 4 exceeds the 3 levels that 4×4 allows. A base surface whose width or format
    // disagrees with the description gives E_FAIL, and so does an ArraySize of 4 with only 3
    // surfaces. A null pixel pointer gives E_POINTER, and zero items give E_UNEXPECTED.
    const Case cases[] = {
        { "format_0", [](ImageInfo& i, auto&, auto&, auto&) { i.Format = DXGI_FORMAT_UNKNOWN; }, E_INVALIDARG },
        { "format_191", [](ImageInfo& i, auto&, auto&, auto&) { i.Format = static_cast<DXGI_FORMAT>(191); }, E_INVALIDARG },
        { "volume", [](ImageInfo& i, auto&, auto&, auto&) { i.Dimension = ImageDimension3D; }, kNotSupported },
        { "block_compressed", [](ImageInfo& i, auto&, auto&, auto&) { i.Format = DXGI_FORMAT_BC1_UNORM; }, kNotSupported },
        { "typeless", [](ImageInfo& i, auto&, auto&, auto&) { i.Format = DXGI_FORMAT_R8G8B8A8_TYPELESS; }, kNotSupported },
        { "planar", [](ImageInfo& i, auto&, auto&, auto&) { i.Format = DXGI_FORMAT_NV12; }, kNotSupported },
        { "palette", [](ImageInfo& i, auto&, auto&, auto&) { i.Format = DXGI_FORMAT_P8; }, kNotSupported },
        { "levels_1", [](auto&, auto&, auto&, size_t& l) { l = 1; }, E_INVALIDARG },
        { "levels_too_many", [](auto&, auto&, auto&, size_t& l) { l = 4; }, E_INVALIDARG },
        { "one_by_one", [](ImageInfo& i, auto&, auto&, auto&) { i.Width = 1; i.Height = 1; }, E_INVALIDARG },
        { "base_missing", [](ImageInfo& i, auto&, auto&, auto&) { i.ArraySize = 4; }, E_FAIL },
        { "base_other_width", [](auto&, std::vector<ImageSurface>& b, auto&, auto&) { b[2].Width = 3; }, E_FAIL },
        { "base_other_format", [](auto&, std::vector<ImageSurface>& b, auto&, auto&) { b[1].Format = DXGI_FORMAT_B8G8R8A8_UNORM; }, E_FAIL },
        { "base_no_pixels", [](auto&, std::vector<ImageSurface>& b, auto&, auto&) { b[1].Pixels = nullptr; }, E_POINTER },
        { "no_items", [](ImageInfo& i, auto&, auto&, auto&) { i.ArraySize = 0; }, E_UNEXPECTED },
        { "filter_6_wic", [](auto&, auto&, MipFlags& f, auto&) { f = static_cast<MipFlags>(0x600000); }, kNotSupported },
        { "filter_6_own", [](auto&, auto&, MipFlags& f, auto&) { f = static_cast<MipFlags>(0x600000) | MipFlags::NeverWic; }, kNotSupported },
        { "filter_15_own", [](auto&, auto&, MipFlags& f, auto&) { f = static_cast<MipFlags>(0xF00000) | MipFlags::NeverWic; }, kNotSupported },
        { "triangle_always_wic", [](auto&, auto&, MipFlags& f, auto&) { f = MipFlags::FilterTriangle | MipFlags::AlwaysWic; }, kNotSupported },
        { "box_not_power_of_two", [](ImageInfo& i, std::vector<ImageSurface>& b, MipFlags& f, auto&) {
              i.Width = 3; for (auto& x : b) x.Width = 3; f = MipFlags::NeverWic | MipFlags::FilterBox; }, E_FAIL },
    };
    for (const Case& c : cases) {
        ImageInfo info = good;
        std::vector<ImageSurface> bases(s, s + n);
        MipFlags flags = MipFlags::None;
        size_t levels = 0;
        c.edit(info, bases, flags, levels);
        // A chain that holds something: early failures leave it, later ones empty it.
        ImageSet chain;
        ASSERT_EQ(chain.Init2D(DXGI_FORMAT_R8_UNORM, 2, 2, 1, 1, PitchFlags::None), S_OK);
        EXPECT_EQ(GenerateMipChain(bases.data(), bases.size(), info, flags, levels, chain), c.expect) << c.name;
        // Only the box-filter case fails after the chain has been released. Every other case must
        // still find the 2×2 R8 content that was placed there beforehand.
        if (std::string(c.name) == "box_not_power_of_two") EXPECT_EQ(chain.GetPixels(), nullptr) << c.name;
        else EXPECT_EQ(chain.GetInfo().Format, DXGI_FORMAT_R8_UNORM) << c.name;
    }

    ImageSet chain;
    // A null surface array, or a count of 0 with a description that needs surfaces, is refused
    // with E_INVALIDARG.
    EXPECT_EQ(GenerateMipChain(nullptr, 3, good, MipFlags::None, 0, chain), E_INVALIDARG);
    EXPECT_EQ(GenerateMipChain(s, 0, good, MipFlags::None, 0, chain), E_INVALIDARG);

    // A four-float detour whose copies would pass 32-bit sizes is refused when WIC is forced.
    uint8_t dummy[16] = {};
    // A 20000×20000 image converted to four floats per pixel would need 20000 × 20000 × 16 = 6.4e9
    // bytes for one copy. The call must fail on size before reading pixels, since dummy holds only
    // 16 bytes.
    const ImageSurface huge = { 20000, 20000, DXGI_FORMAT_R8G8_UNORM, 40000, 800000000, dummy };
    const ImageInfo hugeInfo = { 20000, 20000, 1, 1, 1, 0, 0, DXGI_FORMAT_R8G8_UNORM, ImageDimension2D };
    EXPECT_EQ(GenerateMipChain(&huge, 1, hugeInfo, MipFlags::AlwaysWic, 0, chain), kOverflow);
}

TEST(MipChain, WicEngine256x128)
{
    ImageSet image;
    MakeImage(image, DXGI_FORMAT_R8G8B8A8_UNORM, 256, 128, 1,
              [](size_t, size_t, size_t) { return Float4Pixel{ 10 / 255.f, 200 / 255.f, 30 / 255.f, 128 / 255.f }; });
    ImageSet chain;
    // A levels value of 0 asks for the full chain. For 256×128 the larger side gives 9 levels,
    // with the height reaching 1 at level 7 and staying there.
    ASSERT_EQ(Generate(image, MipFlags::None, 0, chain), S_OK);
    const ImageInfo& info = chain.GetInfo();
    EXPECT_EQ(info.MipLevels, 9u);
    EXPECT_EQ(info.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(info.ArraySize, 1u);
    EXPECT_EQ(chain.GetSurfaceCount(), 9u);
    size_t w = 256, h = 128;
    for (size_t mip = 0; mip < 9; ++mip) {
        const ImageSurface* s = chain.GetSurface(mip, 0, 0);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Width, w) << mip;
        EXPECT_EQ(s->Height, h) << mip;
        EXPECT_EQ(s->Format, DXGI_FORMAT_R8G8B8A8_UNORM);
        // A constant picture stays constant whatever the scaler's interpolation.
        const uint8_t* p = s->Pixels + (h - 1) * s->RowPitch + (w - 1) * 4;
        EXPECT_EQ(p[0], 10) << mip;
        EXPECT_EQ(p[1], 200) << mip;
        EXPECT_EQ(p[2], 30) << mip;
        EXPECT_EQ(p[3], 128) << mip;
        // The expected size halves and clamps at 1, so the height goes 2, 1, 1 over the last
        // levels.
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    // Level 0 is the input, byte for byte.
    EXPECT_EQ(std::memcmp(chain.GetSurface(0, 0, 0)->Pixels, image.GetPixels(), image.GetPixelBytes()), 0);

    // A partial chain, isolated alpha and the four-float detour (R8G8 has no WIC twin) keep the
    // constant as well.
    ImageSet partial;
    // Three levels give 256×128, 128×64 and 64×32. The first pixel of the last level is checked.
    ASSERT_EQ(Generate(image, MipFlags::IsolatedAlpha, 3, partial), S_OK);
    EXPECT_EQ(partial.GetInfo().MipLevels, 3u);
    const uint8_t* p = partial.GetSurface(2, 0, 0)->Pixels;
    EXPECT_EQ(p[0], 10);
    EXPECT_EQ(p[1], 200);
    EXPECT_EQ(p[2], 30);
    EXPECT_EQ(p[3], 128);

    ImageSet rg;
    MakeImage(rg, DXGI_FORMAT_R8G8_UNORM, 16, 8, 1, [](size_t, size_t, size_t) { return Float4Pixel{ 0.2f, 0.6f, 0, 1 }; });
    ImageSet rgChain;
    ASSERT_EQ(Generate(rg, MipFlags::None, 0, rgChain), S_OK);
    EXPECT_EQ(rgChain.GetInfo().Format, DXGI_FORMAT_R8G8_UNORM);
    EXPECT_EQ(rgChain.GetInfo().MipLevels, 5u);
    // 0.2 and 0.6 are stored as 51 and 153 and decoded back as exactly 51/255 and 153/255 at the
    // 1×1 level.
    ExpectPixel(At(rgChain, 4, 0, 0, 0), 51 / 255.f, 153 / 255.f, 0, 1, 1e-6f);
}

TEST(MipChain, PointFilterPicksTopLeftSamples)
{
    ImageSet image;
    MakeImage(image, DXGI_FORMAT_R32G32B32A32_FLOAT, 5, 5, 1, Coded);
    ImageSet chain;
    ASSERT_EQ(Generate(image, MipFlags::NeverWic | MipFlags::FilterPoint, 0, chain), S_OK);
    // 5×5 gives three levels: 5, 2 and 1.
    ASSERT_EQ(chain.GetInfo().MipLevels, 3u);
    // Level 1 steps by 5/2 in each direction and truncates. It samples columns and rows 0 and 2,
    // so its four pixels come from (0,0), (2,0), (0,2) and (2,2).
    const size_t picks[4][2] = { { 0, 0 }, { 2, 0 }, { 0, 2 }, { 2, 2 } };
    for (size_t i = 0; i < 4; ++i) {
        const size_t x = i % 2, y = i / 2;
        const Float4Pixel p = At(chain, 1, 0, x, y);
        ExpectPixel(p, float(picks[i][0]), float(picks[i][1]), 0, float(picks[i][0] * 100 + picks[i][1]));
    }
    ExpectPixel(At(chain, 2, 0, 0, 0), 0, 0, 0, 0);

    // 7 -> 3 steps by 7/3 in 16.16 fixed point: columns 0, 2 and 4.
    ImageSet seven;
    MakeImage(seven, DXGI_FORMAT_R32G32B32A32_FLOAT, 7, 1, 1, Coded);
    ImageSet sevenChain;
    ASSERT_EQ(Generate(seven, MipFlags::NeverWic | MipFlags::FilterPoint, 2, sevenChain), S_OK);
    // 7 × 65536 / 3 truncates to 152917. The sample positions 0, 152917 and 305834, shifted right
    // by 16, give columns 0, 2 and 4.
    EXPECT_EQ(At(sevenChain, 1, 0, 0, 0).R, 0.0f);
    EXPECT_EQ(At(sevenChain, 1, 0, 1, 0).R, 2.0f);
    EXPECT_EQ(At(sevenChain, 1, 0, 2, 0).R, 4.0f);
}

TEST(MipChain, BoxFilterExact)
{
    // 4×2 floats: level 1 (2×1) holds the 2×2 means, level 2 (1×1) the mean of those.
    const float v[2][4] = { { 1, 2, 3, 4 }, { 5, 6, 7, 10 } };
    ImageSet image;
    MakeImage(image, DXGI_FORMAT_R32G32B32A32_FLOAT, 4, 2, 1,
              [&](size_t x, size_t y, size_t) { return Float4Pixel{ v[y][x], -v[y][x], 2 * v[y][x], 1 }; });
    ImageSet chain;
    ASSERT_EQ(Generate(image, MipFlags::NeverWic, 0, chain), S_OK); // default filter: box for powers of two
    ASSERT_EQ(chain.GetInfo().MipLevels, 3u);
    // (1 + 2 + 5 + 6) / 4 = 3.5 and (3 + 4 + 7 + 10) / 4 = 6, and level 2 averages them to 4.75. G
    // is negated and B doubled in the source, so all three channels must follow, while alpha stays
    // 1.
    ExpectPixel(At(chain, 1, 0, 0, 0), 3.5f, -3.5f, 7.0f, 1.0f);
    ExpectPixel(At(chain, 1, 0, 1, 0), 6.0f, -6.0f, 12.0f, 1.0f);
    ExpectPixel(At(chain, 2, 0, 0, 0), 4.75f, -4.75f, 9.5f, 1.0f);

    // 1×4: each level-1 pixel is the mean of two vertically adjacent pixels.
    ImageSet column;
    MakeImage(column, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, 4, 1,
              [](size_t, size_t y, size_t) { return Float4Pixel{ float(y * y), 0, 0, 1 }; });
    ImageSet columnChain;
    ASSERT_EQ(Generate(column, MipFlags::NeverWic | MipFlags::FilterBox, 0, columnChain), S_OK);
    ASSERT_EQ(columnChain.GetInfo().MipLevels, 3u);
    EXPECT_EQ(columnChain.GetSurface(1, 0, 0)->Width, 1u);
    EXPECT_EQ(columnChain.GetSurface(1, 0, 0)->Height, 2u);
    // With width 1 only pairs of rows are averaged: (0 + 1) / 2 = 0.5 and (4 + 9) / 2 = 6.5, and
    // level 2 gives (0.5 + 6.5) / 2 = 3.5.
    EXPECT_EQ(At(columnChain, 1, 0, 0, 0).R, 0.5f);
    EXPECT_EQ(At(columnChain, 1, 0, 0, 1).R, 6.5f);
    EXPECT_EQ(At(columnChain, 2, 0, 0, 0).R, 3.5f);

    // 8-bit storage rounds with the write bias: (0 + 255) / 2 -> 128 without colour-space change,
    // and 188 when the format is sRGB (filtered in linear light).
    for (DXGI_FORMAT format : { DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB }) {
        ImageSet bytes;
        MakeImage(bytes, format, 2, 1, 1,
                  [](size_t x, size_t, size_t) { return Float4Pixel{ float(x), float(x), float(x), float(x) }; });
        ImageSet byteChain;
        // The UNORM case forces the own engine. The sRGB case also avoids WIC without any flag,
        // because PreferWicScaler refuses sRGB formats.
        ASSERT_EQ(Generate(bytes, format == DXGI_FORMAT_R8G8B8A8_UNORM ? MipFlags::NeverWic : MipFlags::None, 0, byteChain), S_OK);
        const uint8_t* p = byteChain.GetSurface(1, 0, 0)->Pixels;
        // The mean of 0 and 1 is 0.5, which becomes 127.5 × the write bias, stored as 128. Encoded
        // as sRGB, 0.5 in linear light becomes about 0.735, or 187.5, stored as 188.
        const uint8_t colour = format == DXGI_FORMAT_R8G8B8A8_UNORM ? 128 : 188;
        EXPECT_EQ(p[0], colour) << format;
        EXPECT_EQ(p[2], colour) << format;
        EXPECT_EQ(p[3], 128) << format; // alpha is never converted
    }
}

TEST(MipChain, DefaultOwnFilterIsLinearForOtherSizes)
{
    ImageSet image;
    MakeImage(image, DXGI_FORMAT_R8G8B8A8_UNORM, 100, 60, 1,
              [](size_t, size_t, size_t) { return Float4Pixel{ 0.2f, 0.4f, 0.6f, 0.8f }; });
    ImageSet chain;
    ASSERT_EQ(Generate(image, MipFlags::NeverWic, 0, chain), S_OK);
    // 100×60 halves with truncation: 25 becomes 12, 15 becomes 7 and 3 becomes 1. That gives seven
    // levels, with the sizes listed below.
    ASSERT_EQ(chain.GetInfo().MipLevels, 7u);
    const size_t sizes[7][2] = { { 100, 60 }, { 50, 30 }, { 25, 15 }, { 12, 7 }, { 6, 3 }, { 3, 1 }, { 1, 1 } };
    for (size_t mip = 0; mip < 7; ++mip) {
        EXPECT_EQ(chain.GetSurface(mip, 0, 0)->Width, sizes[mip][0]);
        EXPECT_EQ(chain.GetSurface(mip, 0, 0)->Height, sizes[mip][1]);
        const uint8_t* p = chain.GetSurface(mip, 0, 0)->Pixels;
        // The constant 0.2, 0.4, 0.6 and 0.8 must survive as 51, 102, 153 and 204 at every level.
        EXPECT_EQ(p[0], 51) << mip;
        EXPECT_EQ(p[1], 102) << mip;
        EXPECT_EQ(p[2], 153) << mip;
        EXPECT_EQ(p[3], 204) << mip;
    }
    ImageSet box;
    // The box filter accepts only power-of-two sizes. Asking for it on 100×60 fails with E_FAIL
    // and leaves the chain with no pixels.
    EXPECT_EQ(Generate(image, MipFlags::NeverWic | MipFlags::FilterBox, 0, box), E_FAIL);
    EXPECT_EQ(box.GetPixels(), nullptr);
}

TEST(MipChain, ConstantImageStaysConstantThroughEveryFilter)
{
    struct Case { const char* name; MipFlags flags; size_t w, h; };
    // The odd 13×7 sizes exercise truncated halving for every filter and edge mode. The 1×9 column
    // exercises the triangle filter with width 1. B = 2.0 is out of the 0–1 range, so any clamping
    // would show up in the comparison.
    const Case cases[] = {
        { "wic", MipFlags::None, 16, 8 },
        { "point", MipFlags::NeverWic | MipFlags::FilterPoint, 13, 7 },
        { "box", MipFlags::NeverWic | MipFlags::FilterBox, 16, 4 },
        { "linear", MipFlags::NeverWic | MipFlags::FilterLinear, 13, 7 },
        { "linear_wrap", MipFlags::NeverWic | MipFlags::FilterLinear | MipFlags::WrapX | MipFlags::WrapY, 13, 7 },
        { "cubic", MipFlags::NeverWic | MipFlags::FilterCubic, 13, 7 },
        { "cubic_wrap", MipFlags::NeverWic | MipFlags::FilterCubic | MipFlags::WrapX | MipFlags::WrapY, 13, 7 },
        { "cubic_mirror", MipFlags::NeverWic | MipFlags::FilterCubic | MipFlags::MirrorX | MipFlags::MirrorY, 13, 7 },
        { "triangle", MipFlags::NeverWic | MipFlags::FilterTriangle, 13, 7 },
        { "triangle_wrap", MipFlags::NeverWic | MipFlags::FilterTriangle | MipFlags::WrapX | MipFlags::WrapY, 13, 7 },
        { "column", MipFlags::NeverWic | MipFlags::FilterTriangle, 1, 9 },
    };
    for (const Case& c : cases) {
        ImageSet image;
        MakeImage(image, DXGI_FORMAT_R32G32B32A32_FLOAT, c.w, c.h, 1,
                  [](size_t, size_t, size_t) { return Float4Pixel{ 0.25f, 0.5f, 2.0f, 0.75f }; });
        ImageSet chain;
        ASSERT_EQ(Generate(image, c.flags, 0, chain), S_OK) << c.name;
        for (size_t mip = 0; mip < chain.GetInfo().MipLevels; ++mip) {
            const ImageSurface* s = chain.GetSurface(mip, 0, 0);
            for (size_t y = 0; y < s->Height; ++y)
                for (size_t x = 0; x < s->Width; ++x) {
                    const Float4Pixel p = At(chain, mip, 0, x, y);
                    // ASSERT_NEAR stops the test at the first bad pixel, so a broken filter
                    // reports one failure rather than every pixel of every level.
                    ASSERT_NEAR(p.R, 0.25f, 1e-5f) << c.name << " mip " << mip << " " << x << "," << y;
                    ASSERT_NEAR(p.G, 0.5f, 1e-5f) << c.name;
                    ASSERT_NEAR(p.B, 2.0f, 1e-5f) << c.name;
                    ASSERT_NEAR(p.A, 0.75f, 1e-5f) << c.name;
                }
        }
    }
}

TEST(MipChain, CubeOfSixItems)
{
    // The same cube is run through WIC, through the own engine's default filter and through the
    // triangle filter.
    for (MipFlags flags : { MipFlags::None, MipFlags::NeverWic, MipFlags::NeverWic | MipFlags::FilterTriangle }) {
        ImageSet cube;
        MakeImage(cube, DXGI_FORMAT_R8G8B8A8_UNORM, 8, 8, 6,
                  [](size_t, size_t, size_t item) { return Float4Pixel{ item * 40 / 255.f, 1, 0, 1 }; },
                  kImageMiscTextureCube);
        ImageSet chain;
        ASSERT_EQ(Generate(cube, flags, 0, chain), S_OK);
        EXPECT_EQ(chain.GetInfo().ArraySize, 6u);
        // 8×8 faces give 4 levels, and 6 × 4 = 24 surfaces, with the cube bit copied into the
        // chain's description.
        EXPECT_EQ(chain.GetInfo().MipLevels, 4u);
        EXPECT_EQ(chain.GetInfo().MiscFlags, kImageMiscTextureCube);
        EXPECT_EQ(chain.GetSurfaceCount(), 24u);
        for (size_t item = 0; item < 6; ++item) {
            const uint8_t* p = chain.GetSurface(3, item, 0)->Pixels;
            // Each face keeps its own red value of item × 40 down to 1×1, so no filter blends
            // neighbouring faces.
            EXPECT_EQ(p[0], item * 40) << item;
            EXPECT_EQ(p[1], 255) << item;
        }
    }
}

TEST(MipChain, FailureOnOneItemEmptiesTheChain)
{
    ImageSet image;
    MakeImage(image, DXGI_FORMAT_R8G8B8A8_UNORM, 4, 4, 3, Coded);
    std::vector<ImageSurface> bases(image.GetSurfaces(), image.GetSurfaces() + image.GetSurfaceCount());
    // The second item's pixel buffer claims too few bytes for the platform's bitmap.
    bases[1].SlicePitch = 4;
    ImageSet chain;
    const HRESULT hr = GenerateMipChain(bases.data(), bases.size(), image.GetInfo(), MipFlags::None, 0, chain);
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    EXPECT_EQ(chain.GetPixels(), nullptr);
    EXPECT_EQ(chain.GetSurfaceCount(), 0u);

    // It is the second item that fails: the first goes through the WIC engine on its own.
    ImageInfo desc = image.GetInfo();
    // The target set must already be laid out with all three levels before GenerateMipsWithWic
    // writes into one of its items.
    desc.MipLevels = 3;
    ImageSet manual;
    ASSERT_EQ(manual.Init(desc, PitchFlags::None), S_OK);
    EXPECT_EQ(GenerateMipsWithWic(bases[0], MipFlags::None, 3, GUID_WICPixelFormat32bppRGBA, manual, 0), S_OK);
    // Item 0 succeeds on its own, and item 1 returns the same code as the whole call. This shows
    // the dispatcher stopped on item 1 and passed on its error.
    EXPECT_EQ(GenerateMipsWithWic(bases[1], MipFlags::None, 3, GUID_WICPixelFormat32bppRGBA, manual, 1), hr);
}

TEST(MipChain, PremultipliedAlphaStaysWithTheOwnFilters)
{
    // The WIC engine refuses the triangle filter; with premultiplied alpha the own engine runs it
    // even when WIC is forced.
    ImageSet image;
    MakeImage(image, DXGI_FORMAT_R8G8B8A8_UNORM, 4, 4, 1, [](size_t, size_t, size_t) { return Float4Pixel{ 1, 0, 0, 1 }; });
    ImageInfo info = image.GetInfo();
    ImageSet chain;
    // Without premultiplied alpha, the triangle filter forced onto WIC is refused. With it, the
    // call succeeds.
    EXPECT_EQ(GenerateMipChain(image.GetSurfaces(), 1, info, MipFlags::AlwaysWic | MipFlags::FilterTriangle, 0, chain),
              kNotSupported);
    info.MiscFlags2 = kImageAlphaModePremultiplied;
    ASSERT_EQ(GenerateMipChain(image.GetSurfaces(), 1, info, MipFlags::AlwaysWic | MipFlags::FilterTriangle, 0, chain), S_OK);
    // The premultiplied alpha mode is carried into the chain's description, and 4×4 yields 3
    // levels.
    EXPECT_EQ(chain.GetInfo().MiscFlags2, kImageAlphaModePremultiplied);
    EXPECT_EQ(chain.GetInfo().MipLevels, 3u);
    // The constant red of 1 must stay at 255 after two levels of the triangle filter.
    EXPECT_EQ(chain.GetSurface(2, 0, 0)->Pixels[0], 255);
}

TEST(MipChain, WicHelpers)
{
    bool isWic2 = false;
    // GetWicFactory also reports through isWic2 which generation of WIC is present. ResizeWithWic
    // takes that flag below.
    IWICImagingFactory* factory = GetWicFactory(isWic2);
    ASSERT_NE(factory, nullptr);
    // 4x4 BGRA: one colour everywhere, alpha rising along x.
    uint8_t pixels[4 * 4 * 4];
    for (int i = 0; i < 16; ++i) {
        pixels[i * 4 + 0] = 30;
        pixels[i * 4 + 1] = 60;
        pixels[i * 4 + 2] = 90;
        pixels[i * 4 + 3] = static_cast<uint8_t>((i % 4) * 80);
    }
    IWICBitmap* source = nullptr;
    ASSERT_EQ(factory->CreateBitmapFromMemory(4, 4, GUID_WICPixelFormat32bppBGRA, 16, sizeof(pixels), pixels, &source), S_OK);

    IWICBitmap* same = nullptr;
    // When the target format equals the source's, the source itself comes back with its own
    // reference. That is why both `same` and `source` are released.
    ASSERT_EQ(ConvertWicBitmapFormat(factory, source, MipFlags::None, GUID_WICPixelFormat32bppBGRA, &same), S_OK);
    EXPECT_EQ(same, source);
    same->Release();
    IWICBitmap* bgr = nullptr;
    ASSERT_EQ(ConvertWicBitmapFormat(factory, source, MipFlags::None, GUID_WICPixelFormat24bppBGR, &bgr), S_OK);
    GUID format = {};
    bgr->GetPixelFormat(&format);
    EXPECT_EQ(format, GUID_WICPixelFormat24bppBGR);
    bgr->Release();
    IWICBitmap* none = reinterpret_cast<IWICBitmap*>(1);
    // A null factory or a null output pointer gives E_POINTER.
    EXPECT_EQ(ConvertWicBitmapFormat(nullptr, source, MipFlags::None, GUID_WICPixelFormat24bppBGR, &none), E_POINTER);
    EXPECT_EQ(ConvertWicBitmapFormat(factory, source, MipFlags::None, GUID_WICPixelFormat24bppBGR, nullptr), E_POINTER);

    // Colour and alpha scaled apart: the colour stays exact whatever the alpha beside it.
    uint8_t out[2 * 2 * 4] = {};
    // The 2×2 BGRA target has a row pitch of 2 × 4 = 8 bytes.
    const ImageSurface target = { 2, 2, DXGI_FORMAT_B8G8R8A8_UNORM, 8, sizeof(out), out };
    ASSERT_EQ(ResizeWithWic(factory, isWic2, source, 2, 2, MipFlags::None, target), S_OK);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i * 4 + 0], 30) << i;
        EXPECT_EQ(out[i * 4 + 1], 60) << i;
        EXPECT_EQ(out[i * 4 + 2], 90) << i;
    }
    // The source alphas along x are 0, 80, 160 and 240, so the left output pixel (byte 3) must
    // have less alpha than the right one (byte 7).
    EXPECT_LT(out[3], out[7]); // alpha still rises along x
    const ImageSurface noPixels = { 2, 2, DXGI_FORMAT_B8G8R8A8_UNORM, 8, sizeof(out), nullptr };
    // A target without a pixel pointer gives E_POINTER.
    EXPECT_EQ(ResizeWithWic(factory, isWic2, source, 2, 2, MipFlags::None, noPixels), E_POINTER);
    source->Release();
}

TEST(MipChain, PngWithMipFlagGetsEveryLevel)
{
    ASSERT_TRUE(TestD3D::Ensure());
    using namespace TestImageFiles;
    PngDesc png;
    png.width = 8;
    png.height = 4;
    png.colourType = 6;
    // 8 × 4 = 32 pixels of four bytes each fill the rows, all with the same colour.
    for (int i = 0; i < 32; ++i) png.rows.insert(png.rows.end(), { 10, 200, 30, 128 });
    const std::string path = Write("mips_8x4.png", MakePng(png));

    MzTexture t;
    // With the last argument true, the loader builds a chain of 4 levels for 8×4. The shader view
    // must expose all of them, starting at level 0.
    ASSERT_TRUE(t.Load(path, false, false, true));
    EXPECT_EQ(t.Desc.MipLevels, 4u);
    EXPECT_EQ(t.Desc.Width, 8u);
    EXPECT_EQ(t.Desc.Height, 4u);
    D3D11_SHADER_RESOURCE_VIEW_DESC view = {};
    t.SRView->GetDesc(&view);
    EXPECT_EQ(view.Texture2D.MostDetailedMip, 0u);
    EXPECT_EQ(view.Texture2D.MipLevels, 4u);
    const UINT sizes[4][2] = { { 8, 4 }, { 4, 2 }, { 2, 1 }, { 1, 1 } };
    for (UINT mip = 0; mip < 4; ++mip) {
        TestD3D::Image level;
        ASSERT_TRUE(TestD3D::ReadBack(t, level, mip));
        EXPECT_EQ(level.width, sizes[mip][0]);
        EXPECT_EQ(level.height, sizes[mip][1]);
        // Stored as B8G8R8A8: the last texel of every level is the picture's colour.
        const uint8_t* p = level.Pixel(level.width - 1, level.height - 1);
        // The readback is in BGRA order, so red 10 and blue 30 appear swapped compared with the
        // PNG's RGBA bytes.
        EXPECT_EQ(p[0], 30) << mip;
        EXPECT_EQ(p[1], 200) << mip;
        EXPECT_EQ(p[2], 10) << mip;
        EXPECT_EQ(p[3], 128) << mip;
    }

    MzTexture single;
    // The same file with the last argument false must keep a single level.
    ASSERT_TRUE(single.Load(path, false, false, false));
    EXPECT_EQ(single.Desc.MipLevels, 1u);
}

} // namespace
