// The WIC format maps and option maps, row by row: direct formats, conversions, the version-2
// factory's three-channel float, the option adjustments, dither and interpolation fields.
#include "System/Image/WicReader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Compares all sizeof(GUID) bytes with memcmp, so two GUIDs count as the same only when every byte
// agrees.
bool Same(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// A WIC pixel format paired with the DXGI format it maps to without any conversion; each row is
// expected to hold in both directions.
struct DirectRow {
    const GUID* wic;
    DXGI_FORMAT dxgi;
};

// Each WIC GUID and each DXGI format appears only once here, so the reverse lookup in
// DirectRowsMapBothWays has a single right answer per row.
const DirectRow kDirect[] = {
    { &GUID_WICPixelFormat128bppRGBAFloat, DXGI_FORMAT_R32G32B32A32_FLOAT },
    { &GUID_WICPixelFormat64bppRGBAHalf, DXGI_FORMAT_R16G16B16A16_FLOAT },
    { &GUID_WICPixelFormat64bppRGBA, DXGI_FORMAT_R16G16B16A16_UNORM },
    { &GUID_WICPixelFormat32bppRGBA, DXGI_FORMAT_R8G8B8A8_UNORM },
    { &GUID_WICPixelFormat32bppBGRA, DXGI_FORMAT_B8G8R8A8_UNORM },
    { &GUID_WICPixelFormat32bppBGR, DXGI_FORMAT_B8G8R8X8_UNORM },
    { &GUID_WICPixelFormat32bppRGBA1010102XR, DXGI_FORMAT_R10G10B10_XR_BIAS_A2_UNORM },
    { &GUID_WICPixelFormat32bppRGBA1010102, DXGI_FORMAT_R10G10B10A2_UNORM },
    { &GUID_WICPixelFormat16bppBGRA5551, DXGI_FORMAT_B5G5R5A1_UNORM },
    { &GUID_WICPixelFormat16bppBGR565, DXGI_FORMAT_B5G6R5_UNORM },
    { &GUID_WICPixelFormat32bppGrayFloat, DXGI_FORMAT_R32_FLOAT },
    { &GUID_WICPixelFormat16bppGrayHalf, DXGI_FORMAT_R16_FLOAT },
    { &GUID_WICPixelFormat16bppGray, DXGI_FORMAT_R16_UNORM },
    { &GUID_WICPixelFormat8bppGray, DXGI_FORMAT_R8_UNORM },
    { &GUID_WICPixelFormat8bppAlpha, DXGI_FORMAT_A8_UNORM },
    { &GUID_WICPixelFormatBlackWhite, DXGI_FORMAT_R1_UNORM },
};

// A WIC format with no DXGI format of its own: pixels must be converted from source to target
// first. Every target used in kConversions is also a kDirect row, and dxgi matches that row's
// format.
struct ConversionRow {
    const GUID* source;
    const GUID* target;
    DXGI_FORMAT dxgi; // format of the target
};

// The rows fall into groups: indexed formats widen to 32bppRGBA, 2- and 4-bit gray widen to
// 8bppGray, fixed-point formats become half or float, BGR and three-channel formats gain an alpha
// channel, and CMYK becomes RGBA of the same channel depth. Example: 24bppBGR converts to
// 32bppRGBA, stored as R8G8B8A8_UNORM. The 96-bit fixed-point format is left out because its
// target depends on the factory version.
const ConversionRow kConversions[] = {
    { &GUID_WICPixelFormat1bppIndexed, &GUID_WICPixelFormat32bppRGBA, DXGI_FORMAT_R8G8B8A8_UNORM },
    { &GUID_WICPixelFormat2bppIndexed, &GUID_WICPixelFormat32bppRGBA, DXGI_FORMAT_R8G8B8A8_UNORM },
    { &GUID_WICPixelFormat4bppIndexed, &GUID_WICPixelFormat32bppRGBA, DXGI_FORMAT_R8G8B8A8_UNORM },
    { &GUID_WICPixelFormat8bppIndexed, &GUID_WICPixelFormat32bppRGBA, DXGI_FORMAT_R8G8B8A8_UNORM },
    { &GUID_WICPixelFormat2bppGray, &GUID_WICPixelFormat8bppGray, DXGI_FORMAT_R8_UNORM },
    { &GUID_WICPixelFormat4bppGray, &GUID_WICPixelFormat8bppGray, DXGI_FORMAT_R8_UNORM },
    { &GUID_WICPixelFormat16bppGrayFixedPoint, &GUID_WICPixelFormat16bppGrayHalf, DXGI_FORMAT_R16_FLOAT },
    { &GUID_WICPixelFormat32bppGrayFixedPoint, &GUID_WICPixelFormat32bppGrayFloat, DXGI_FORMAT_R32_FLOAT },
    { &GUID_WICPixelFormat16bppBGR555, &GUID_WICPixelFormat16bppBGRA5551, DXGI_FORMAT_B5G5R5A1_UNORM },
    { &GUID_WICPixelFormat32bppBGR101010, &GUID_WICPixelFormat32bppRGBA1010102, DXGI_FORMAT_R10G10B10A2_UNORM },
    { &GUID_WICPixelFormat24bppBGR, &GUID_WICPixelFormat32bppRGBA, DXGI_FORMAT_R8G8B8A8_UNORM },
    { &GUID_WICPixelFormat24bppRGB, &GUID_WICPixelFormat32bppRGBA, DXGI_FORMAT_R8G8B8A8_UNORM },
    { &GUID_WICPixelFormat32bppPBGRA, &GUID_WICPixelFormat32bppRGBA, DXGI_FORMAT_R8G8B8A8_UNORM },
    { &GUID_WICPixelFormat32bppPRGBA, &GUID_WICPixelFormat32bppRGBA, DXGI_FORMAT_R8G8B8A8_UNORM },
    { &GUID_WICPixelFormat48bppRGB, &GUID_WICPixelFormat64bppRGBA, DXGI_FORMAT_R16G16B16A16_UNORM },
    { &GUID_WICPixelFormat48bppBGR, &GUID_WICPixelFormat64bppRGBA, DXGI_FORMAT_R16G16B16A16_UNORM },
    { &GUID_WICPixelFormat64bppBGRA, &GUID_WICPixelFormat64bppRGBA, DXGI_FORMAT_R16G16B16A16_UNORM },
    { &GUID_WICPixelFormat64bppPRGBA, &GUID_WICPixelFormat64bppRGBA, DXGI_FORMAT_R16G16B16A16_UNORM },
    { &GUID_WICPixelFormat64bppPBGRA, &GUID_WICPixelFormat64bppRGBA, DXGI_FORMAT_R16G16B16A16_UNORM },
    { &GUID_WICPixelFormat48bppRGBFixedPoint, &GUID_WICPixelFormat64bppRGBAHalf, DXGI_FORMAT_R16G16B16A16_FLOAT },
    { &GUID_WICPixelFormat48bppBGRFixedPoint, &GUID_WICPixelFormat64bppRGBAHalf, DXGI_FORMAT_R16G16B16A16_FLOAT },
    { &GUID_WICPixelFormat64bppRGBAFixedPoint, &GUID_WICPixelFormat64bppRGBAHalf, DXGI_FORMAT_R16G16B16A16_FLOAT },
    { &GUID_WICPixelFormat64bppBGRAFixedPoint, &GUID_WICPixelFormat64bppRGBAHalf, DXGI_FORMAT_R16G16B16A16_FLOAT },
    { &GUID_WICPixelFormat64bppRGBFixedPoint, &GUID_WICPixelFormat64bppRGBAHalf, DXGI_FORMAT_R16G16B16A16_FLOAT },
    { &GUID_WICPixelFormat64bppRGBHalf, &GUID_WICPixelFormat64bppRGBAHalf, DXGI_FORMAT_R16G16B16A16_FLOAT },
    { &GUID_WICPixelFormat48bppRGBHalf, &GUID_WICPixelFormat64bppRGBAHalf, DXGI_FORMAT_R16G16B16A16_FLOAT },
    { &GUID_WICPixelFormat128bppPRGBAFloat, &GUID_WICPixelFormat128bppRGBAFloat, DXGI_FORMAT_R32G32B32A32_FLOAT },
    { &GUID_WICPixelFormat128bppRGBFloat, &GUID_WICPixelFormat128bppRGBAFloat, DXGI_FORMAT_R32G32B32A32_FLOAT },
    { &GUID_WICPixelFormat128bppRGBAFixedPoint, &GUID_WICPixelFormat128bppRGBAFloat, DXGI_FORMAT_R32G32B32A32_FLOAT },
    { &GUID_WICPixelFormat128bppRGBFixedPoint, &GUID_WICPixelFormat128bppRGBAFloat, DXGI_FORMAT_R32G32B32A32_FLOAT },
    { &GUID_WICPixelFormat32bppRGBE, &GUID_WICPixelFormat128bppRGBAFloat, DXGI_FORMAT_R32G32B32A32_FLOAT },
    { &GUID_WICPixelFormat32bppCMYK, &GUID_WICPixelFormat32bppRGBA, DXGI_FORMAT_R8G8B8A8_UNORM },
    { &GUID_WICPixelFormat64bppCMYK, &GUID_WICPixelFormat64bppRGBA, DXGI_FORMAT_R16G16B16A16_UNORM },
    { &GUID_WICPixelFormat40bppCMYKAlpha, &GUID_WICPixelFormat32bppRGBA, DXGI_FORMAT_R8G8B8A8_UNORM },
    { &GUID_WICPixelFormat80bppCMYKAlpha, &GUID_WICPixelFormat64bppRGBA, DXGI_FORMAT_R16G16B16A16_UNORM },
    { &GUID_WICPixelFormat32bppRGB, &GUID_WICPixelFormat32bppRGBA, DXGI_FORMAT_R8G8B8A8_UNORM },
    { &GUID_WICPixelFormat64bppRGB, &GUID_WICPixelFormat64bppRGBA, DXGI_FORMAT_R16G16B16A16_UNORM },
    { &GUID_WICPixelFormat64bppPRGBAHalf, &GUID_WICPixelFormat64bppRGBAHalf, DXGI_FORMAT_R16G16B16A16_FLOAT },
};

// Checks each direct row under both factory versions: WIC to DXGI gives row.dxgi, and DXGI back to
// WIC returns the same GUID.
TEST(WicFormats, DirectRowsMapBothWays)
{
    for (bool wic2 : { false, true }) {
        for (const DirectRow& row : kDirect) {
            EXPECT_EQ(WicFormatToDxgi(*row.wic, wic2), row.dxgi) << row.dxgi;
            // back starts as GUID_NULL, so a call that returns true without writing anything
            // cannot match a row.
            GUID back = GUID_NULL;
            // anyOrder is false here. With true, R8G8B8A8_UNORM would come back as 32bppBGRA (see
            // DxgiSpecialCases), not as this row's 32bppRGBA.
            EXPECT_TRUE(DxgiFormatToWic(row.dxgi, back, false, wic2)) << row.dxgi;
            EXPECT_TRUE(Same(back, *row.wic)) << row.dxgi;
        }
    }
}

// WicFormatToDxgi only does direct lookups: a conversion source gives DXGI_FORMAT_UNKNOWN even
// with the version-2 factory, because choosing a conversion is ChooseDxgiFormatForWic's job.
TEST(WicFormats, ConversionSourcesHaveNoDirectFormat)
{
    for (const ConversionRow& row : kConversions) EXPECT_EQ(WicFormatToDxgi(*row.source, true), DXGI_FORMAT_UNKNOWN);
    // The 96-bit fixed-point format also has no direct format. Its conversion target depends on
    // the factory version (see FloatFormatsByFactoryVersion).
    EXPECT_EQ(WicFormatToDxgi(GUID_WICPixelFormat96bppRGBFixedPoint, true), DXGI_FORMAT_UNKNOWN);
    EXPECT_EQ(WicFormatToDxgi(GUID_NULL, true), DXGI_FORMAT_UNKNOWN);
}

TEST(WicFormats, ThreeChannelFloatNeedsVersion2Factory)
{
    // The 96-bit float format maps only when the version-2 flag is true; with false it is unknown.
    EXPECT_EQ(WicFormatToDxgi(GUID_WICPixelFormat96bppRGBFloat, true), DXGI_FORMAT_R32G32B32_FLOAT);
    EXPECT_EQ(WicFormatToDxgi(GUID_WICPixelFormat96bppRGBFloat, false), DXGI_FORMAT_UNKNOWN);

    // wic is seeded with a non-null format so the failing call below can show that it resets the
    // output to GUID_NULL instead of leaving the old value.
    GUID wic = GUID_WICPixelFormat32bppRGBA;
    EXPECT_TRUE(DxgiFormatToWic(DXGI_FORMAT_R32G32B32_FLOAT, wic, false, true));
    EXPECT_TRUE(Same(wic, GUID_WICPixelFormat96bppRGBFloat));
    wic = GUID_WICPixelFormat32bppRGBA;
    EXPECT_FALSE(DxgiFormatToWic(DXGI_FORMAT_R32G32B32_FLOAT, wic, false, false));
    EXPECT_TRUE(Same(wic, GUID_NULL));

    // The one-argument forms follow the factory that exists.
    bool isWic2 = false;
    // GetWicFactory reports through isWic2 which factory version was created. The assert ends the
    // test when no factory is returned.
    ASSERT_NE(GetWicFactory(isWic2), nullptr);
    // The expected value follows the factory found at run time, so the test passes on either
    // version.
    EXPECT_EQ(WicFormatToDxgi(GUID_WICPixelFormat96bppRGBFloat),
              isWic2 ? DXGI_FORMAT_R32G32B32_FLOAT : DXGI_FORMAT_UNKNOWN);
    // The three-argument form returns true exactly when the version-2 factory exists.
    EXPECT_EQ(DxgiFormatToWic(DXGI_FORMAT_R32G32B32_FLOAT, wic, false), isWic2);
}

// anyOrder true lets R8G8B8A8 formats come back as 32bppBGRA. Formats with no BGR twin, such as
// R16_UNORM, or formats already in BGRA order are unchanged by it. sRGB variants map to the same
// GUID as their linear forms, and the depth formats map to gray formats of the same width.
TEST(WicFormats, DxgiSpecialCases)
{
    struct Case { DXGI_FORMAT dxgi; bool anyOrder; const GUID* wic; };
    const Case cases[] = {
        { DXGI_FORMAT_R8G8B8A8_UNORM, false, &GUID_WICPixelFormat32bppRGBA },
        { DXGI_FORMAT_R8G8B8A8_UNORM, true, &GUID_WICPixelFormat32bppBGRA },
        { DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, false, &GUID_WICPixelFormat32bppRGBA },
        { DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, true, &GUID_WICPixelFormat32bppBGRA },
        { DXGI_FORMAT_D32_FLOAT, false, &GUID_WICPixelFormat32bppGrayFloat },
        { DXGI_FORMAT_D16_UNORM, false, &GUID_WICPixelFormat16bppGray },
        { DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, false, &GUID_WICPixelFormat32bppBGRA },
        { DXGI_FORMAT_B8G8R8X8_UNORM_SRGB, true, &GUID_WICPixelFormat32bppBGR },
        { DXGI_FORMAT_B8G8R8A8_UNORM, true, &GUID_WICPixelFormat32bppBGRA },
        { DXGI_FORMAT_R16_UNORM, true, &GUID_WICPixelFormat16bppGray },
    };
    // The version-2 flag is false, so each of these cases must work with the version-1 map.
    for (const Case& c : cases) {
        GUID wic = GUID_NULL;
        EXPECT_TRUE(DxgiFormatToWic(c.dxgi, wic, c.anyOrder, false)) << c.dxgi;
        EXPECT_TRUE(Same(wic, *c.wic)) << c.dxgi;
    }
    // Block-compressed, two-channel, signed and two-channel float formats have no WIC counterpart.
    // Each fails even with the version-2 factory and clears the output.
    for (DXGI_FORMAT none : { DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_BC1_UNORM, DXGI_FORMAT_R8G8_UNORM,
                              DXGI_FORMAT_R16G16B16A16_SNORM, DXGI_FORMAT_R32G32_FLOAT }) {
        GUID wic = GUID_WICPixelFormat32bppRGBA;
        EXPECT_FALSE(DxgiFormatToWic(none, wic, false, true)) << none;
        EXPECT_TRUE(Same(wic, GUID_NULL)) << none;
    }
}

// The dither field is four bits starting at bit 16, and the interpolation field is four bits
// starting at bit 20. All 16 values of each field are tried.
TEST(WicFormats, DitherAndInterpolationFields)
{
    for (uint32_t v = 0; v < 16; ++v) {
        const uint32_t dither = v << 16;
        // Only values 1 and 2 select a dither; 0 and 3 to 15 give none. Example: v = 2 gives
        // 0x20000, which is error diffusion.
        const WICBitmapDitherType expectDither = v == 1   ? WICBitmapDitherTypeOrdered4x4
                                                 : v == 2 ? WICBitmapDitherTypeErrorDiffusion
                                                          : WICBitmapDitherTypeNone;
        EXPECT_EQ(WicDitherOf(dither), expectDither) << v;
        // 0xFF00FFFF sets every bit outside bits 16 to 23, and the result must not change.
        EXPECT_EQ(WicDitherOf(dither | 0xFF00FFFFu), expectDither) << v; // other bits are ignored

        const uint32_t filter = v << 20;
        // Example: v = 3 gives 0x300000, which is cubic. Values 0 and 4 to 15 all fall back to
        // Fant.
        const WICBitmapInterpolationMode expectMode = v == 1   ? WICBitmapInterpolationModeNearestNeighbor
                                                      : v == 2 ? WICBitmapInterpolationModeLinear
                                                      : v == 3 ? WICBitmapInterpolationModeCubic
                                                               : WICBitmapInterpolationModeFant;
        EXPECT_EQ(WicInterpolationOf(filter), expectMode) << v;
        // 0xFF0FFFFF sets every bit outside bits 20 to 23, including the whole dither field, so
        // the two fields are read independently.
        EXPECT_EQ(WicInterpolationOf(filter | 0xFF0FFFFFu), expectMode) << v;
    }
    // Each mode comes from only one field value, so these checks fix where each named flag's bits
    // sit in the fields: OrderedDither must hold 1 in the dither field, ScaleCubic 3 in the
    // interpolation field.
    EXPECT_EQ(WicDitherOf(FlagBits(WicLoadFlags::OrderedDither)), WICBitmapDitherTypeOrdered4x4);
    EXPECT_EQ(WicDitherOf(FlagBits(WicLoadFlags::DiffusionDither)), WICBitmapDitherTypeErrorDiffusion);
    EXPECT_EQ(WicInterpolationOf(FlagBits(WicLoadFlags::ScalePoint)), WICBitmapInterpolationModeNearestNeighbor);
    EXPECT_EQ(WicInterpolationOf(FlagBits(WicLoadFlags::ScaleLinear)), WICBitmapInterpolationModeLinear);
    EXPECT_EQ(WicInterpolationOf(FlagBits(WicLoadFlags::ScaleCubic)), WICBitmapInterpolationModeCubic);
    // These are field values 4 and 5, which fall back to Fant like any value above 3.
    EXPECT_EQ(WicInterpolationOf(0x400000), WICBitmapInterpolationModeFant); // box filter of mip generation
    EXPECT_EQ(WicInterpolationOf(0x500000), WICBitmapInterpolationModeFant); // triangle filter
}

// A direct format is stored unchanged and convertTo is cleared to GUID_NULL. KeepOneBit keeps the
// BlackWhite row at R1_UNORM; without it, that row widens to 8bppGray (see the bw case in
// OptionAdjustments).
TEST(WicChooseFormat, DirectRowsStoreUnchanged)
{
    for (const DirectRow& row : kDirect) {
        // 8bppAlpha is itself a direct format, so only an explicit clear to GUID_NULL passes the
        // check below.
        GUID convertTo = GUID_WICPixelFormat8bppAlpha;
        const DXGI_FORMAT got = ChooseDxgiFormatForWic(*row.wic, WicLoadFlags::KeepOneBit, false, &convertTo);
        EXPECT_EQ(got, row.dxgi);
        EXPECT_TRUE(Same(convertTo, GUID_NULL)) << row.dxgi;
    }
}

TEST(WicChooseFormat, ConversionRows)
{
    // Every conversion source yields its row's DXGI format and writes the row's target GUID into
    // convertTo.
    for (const ConversionRow& row : kConversions) {
        GUID convertTo = GUID_NULL;
        EXPECT_EQ(ChooseDxgiFormatForWic(*row.source, WicLoadFlags::None, false, &convertTo), row.dxgi);
        EXPECT_TRUE(Same(convertTo, *row.target)) << row.dxgi;
        // convertTo is optional.
        EXPECT_EQ(ChooseDxgiFormatForWic(*row.source, WicLoadFlags::None, false, nullptr), row.dxgi);
    }
}

// Formats with no mapping give DXGI_FORMAT_UNKNOWN and clear convertTo, even with the version-2
// factory.
TEST(WicChooseFormat, UnknownFormats)
{
    for (const GUID* g : { &GUID_WICPixelFormat8bppY, &GUID_WICPixelFormat24bpp3Channels, &GUID_NULL,
                           &GUID_WICPixelFormatDontCare }) {
        GUID convertTo = GUID_WICPixelFormat32bppRGBA;
        EXPECT_EQ(ChooseDxgiFormatForWic(*g, WicLoadFlags::None, true, &convertTo), DXGI_FORMAT_UNKNOWN);
        EXPECT_TRUE(Same(convertTo, GUID_NULL));
    }
}

// The 96-bit fixed-point format keeps three channels (96bppRGBFloat, R32G32B32_FLOAT) under the
// version-2 factory. Without it, the format gains an alpha channel and becomes 128bppRGBAFloat,
// R32G32B32A32_FLOAT.
TEST(WicChooseFormat, FloatFormatsByFactoryVersion)
{
    GUID convertTo = GUID_NULL;
    EXPECT_EQ(ChooseDxgiFormatForWic(GUID_WICPixelFormat96bppRGBFixedPoint, WicLoadFlags::None, true, &convertTo),
              DXGI_FORMAT_R32G32B32_FLOAT);
    EXPECT_TRUE(Same(convertTo, GUID_WICPixelFormat96bppRGBFloat));
    EXPECT_EQ(ChooseDxgiFormatForWic(GUID_WICPixelFormat96bppRGBFixedPoint, WicLoadFlags::None, false, &convertTo),
              DXGI_FORMAT_R32G32B32A32_FLOAT);
    EXPECT_TRUE(Same(convertTo, GUID_WICPixelFormat128bppRGBAFloat));

    // Native 96-bit float needs no conversion under version 2. Without version 2 it is unknown
    // rather than widened.
    EXPECT_EQ(ChooseDxgiFormatForWic(GUID_WICPixelFormat96bppRGBFloat, WicLoadFlags::None, true, &convertTo),
              DXGI_FORMAT_R32G32B32_FLOAT);
    EXPECT_TRUE(Same(convertTo, GUID_NULL));
    EXPECT_EQ(ChooseDxgiFormatForWic(GUID_WICPixelFormat96bppRGBFloat, WicLoadFlags::None, false, &convertTo),
              DXGI_FORMAT_UNKNOWN);
}

// Each case names a source format, the load flags, the expected DXGI format and the expected
// convertTo.
TEST(WicChooseFormat, OptionAdjustments)
{
    struct Case {
        const char* name;
        const GUID* source;
        WicLoadFlags flags;
        DXGI_FORMAT expect;
        const GUID* convertTo;
    };
    // BlackWhite widens to 8bppGray unless KeepOneBit is set. Widen16Bit turns 16-bit colour
    // formats into 32bppRGBA; without it, 555 only gains alpha as 5551. RgbOrder turns 32bpp BGRA
    // and BGR into RGBA. NoExtendedRange turns XR into plain 1010102. The last rows show that
    // flags leave RGBA unchanged, that Widen16Bit leaves 32-bit BGRA alone, and that RgbOrder
    // leaves an indexed source's conversion target as it is.
    const Case cases[] = {
        { "bw", &GUID_WICPixelFormatBlackWhite, WicLoadFlags::None, DXGI_FORMAT_R8_UNORM, &GUID_WICPixelFormat8bppGray },
        { "bw_keep", &GUID_WICPixelFormatBlackWhite, WicLoadFlags::KeepOneBit, DXGI_FORMAT_R1_UNORM, &GUID_NULL },
        { "565", &GUID_WICPixelFormat16bppBGR565, WicLoadFlags::None, DXGI_FORMAT_B5G6R5_UNORM, &GUID_NULL },
        { "565_widen", &GUID_WICPixelFormat16bppBGR565, WicLoadFlags::Widen16Bit, DXGI_FORMAT_R8G8B8A8_UNORM,
          &GUID_WICPixelFormat32bppRGBA },
        { "5551_widen", &GUID_WICPixelFormat16bppBGRA5551, WicLoadFlags::Widen16Bit, DXGI_FORMAT_R8G8B8A8_UNORM,
          &GUID_WICPixelFormat32bppRGBA },
        { "555", &GUID_WICPixelFormat16bppBGR555, WicLoadFlags::None, DXGI_FORMAT_B5G5R5A1_UNORM,
          &GUID_WICPixelFormat16bppBGRA5551 },
        { "555_widen", &GUID_WICPixelFormat16bppBGR555, WicLoadFlags::Widen16Bit, DXGI_FORMAT_R8G8B8A8_UNORM,
          &GUID_WICPixelFormat32bppRGBA },
        { "bgra_rgb", &GUID_WICPixelFormat32bppBGRA, WicLoadFlags::RgbOrder, DXGI_FORMAT_R8G8B8A8_UNORM,
          &GUID_WICPixelFormat32bppRGBA },
        { "bgr_rgb", &GUID_WICPixelFormat32bppBGR, WicLoadFlags::RgbOrder, DXGI_FORMAT_R8G8B8A8_UNORM,
          &GUID_WICPixelFormat32bppRGBA },
        { "bgra_plain", &GUID_WICPixelFormat32bppBGRA, WicLoadFlags::Widen16Bit, DXGI_FORMAT_B8G8R8A8_UNORM, &GUID_NULL },
        { "xr", &GUID_WICPixelFormat32bppRGBA1010102XR, WicLoadFlags::None, DXGI_FORMAT_R10G10B10_XR_BIAS_A2_UNORM,
          &GUID_NULL },
        { "xr_narrow", &GUID_WICPixelFormat32bppRGBA1010102XR, WicLoadFlags::NoExtendedRange,
          DXGI_FORMAT_R10G10B10A2_UNORM, &GUID_WICPixelFormat32bppRGBA1010102 },
        { "rgba_all_flags", &GUID_WICPixelFormat32bppRGBA,
          WicLoadFlags::RgbOrder | WicLoadFlags::Widen16Bit | WicLoadFlags::NoExtendedRange, DXGI_FORMAT_R8G8B8A8_UNORM,
          &GUID_NULL },
        { "indexed_rgb", &GUID_WICPixelFormat8bppIndexed, WicLoadFlags::RgbOrder, DXGI_FORMAT_R8G8B8A8_UNORM,
          &GUID_WICPixelFormat32bppRGBA },
    };
    for (const Case& c : cases) {
        // The seed is a direct format, so cases expecting GUID_NULL pass only if convertTo is
        // explicitly cleared.
        GUID convertTo = GUID_WICPixelFormat8bppAlpha;
        EXPECT_EQ(ChooseDxgiFormatForWic(*c.source, c.flags, false, &convertTo), c.expect) << c.name;
        EXPECT_TRUE(Same(convertTo, *c.convertTo)) << c.name;
    }
}

} // namespace
