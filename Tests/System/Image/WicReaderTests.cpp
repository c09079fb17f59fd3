// Decoding real files through WIC: PNGs of every colour type the game could meet and a GIF of
// two frames, made by the tests, must arrive as the exact bytes and formats of the read rules.
#include "System/Image/WicReader.h"

#include "Support/ImageBlockWatch.h"
#include "Support/TestImageFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <wrl/client.h>

namespace {

using namespace TestImageFiles;
using Microsoft::WRL::ComPtr;

// True when this platform's converter can turn `from` into `to`; some WIC builds lack
// conversions, and some answer CanConvert yes but fail when the pixels are copied, so a
// one-pixel conversion is tried.
bool PlatformConverts(const GUID& from, const GUID& to)
{
    // The factory is needed only to build a converter and a source bitmap; the WIC2 flag it
    // reports is not used here.
    bool isWic2 = false;
    IWICImagingFactory* factory = GetWicFactory(isWic2);
    if (factory == nullptr) return false;
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.GetAddressOf()))) return false;
    BOOL can = FALSE;
    // A failed query and a "no" answer both count as unsupported, so the calling test skips
    // instead of failing.
    if (FAILED(converter->CanConvert(from, to, &can)) || !can) return false;
    ComPtr<IWICBitmap> bitmap;
    // A 1×1 bitmap in the source format gives the converter real pixels to pull through; only
    // whether the copy succeeds matters, not what the pixel holds.
    if (FAILED(factory->CreateBitmap(1, 1, from, WICBitmapCacheOnLoad, bitmap.GetAddressOf()))) return false;
    if (FAILED(converter->Initialize(bitmap.Get(), to, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeMedianCut)))
        return false;
    // Sixteen bytes hold one pixel of any target probed here, the widest being 64bppRGBA at 8
    // bytes, and passing the buffer size as both stride and size keeps CopyPixels inside it.
    uint8_t pixel[16] = {};
    return SUCCEEDED(converter->CopyPixels(nullptr, sizeof(pixel), sizeof(pixel), pixel));
}

// hr starts at E_FAIL, so a test that reads a Loaded it never passed to Load sees a failure rather
// than S_OK.
struct Loaded {
    HRESULT hr = E_FAIL;
    ImageInfo info = {};
    ImageSet image;
};

void Load(const std::string& path, WicLoadFlags flags, Loaded& out)
{
    // The last argument is left empty; MetadataCallbackSeesThePngReader passes its metadata lambda
    // in this position instead.
    out.hr = LoadImageFromWicFile(Wide(path).c_str(), flags, &out.info, out.image, {});
}

// Bytes of surface (mip 0, item) packed row after row without pitch padding.
std::vector<uint8_t> Bytes(const ImageSet& image, size_t item, size_t rowBytes)
{
    std::vector<uint8_t> out;
    const ImageSurface* s = image.GetSurface(0, item, 0);
    // A missing surface gives an empty vector, which then fails the comparison with the expected
    // bytes instead of crashing.
    if (s == nullptr) return out;
    for (size_t y = 0; y < s->Height; ++y)
        out.insert(out.end(), s->Pixels + y * s->RowPitch, s->Pixels + y * s->RowPitch + rowBytes);
    return out;
}

// Every read in these tests is a single 2D image of depth 1 with one mip and no misc flags; only
// the size, the item count (2 when every GIF frame is kept) and the format vary.
void ExpectInfo(const ImageInfo& info, size_t w, size_t h, size_t items, DXGI_FORMAT format)
{
    EXPECT_EQ(info.Width, w);
    EXPECT_EQ(info.Height, h);
    EXPECT_EQ(info.Depth, 1u);
    EXPECT_EQ(info.ArraySize, items);
    EXPECT_EQ(info.MipLevels, 1u);
    EXPECT_EQ(info.MiscFlags, 0u);
    EXPECT_EQ(info.MiscFlags2, 0u);
    EXPECT_EQ(info.Format, format);
    EXPECT_EQ(info.Dimension, static_cast<uint32_t>(ImageDimension2D));
}

// An 8-bit RGBA PNG read with no flags is expected in B, G, R, A byte order in a BGRA format, with
// no conversion pass.
TEST(WicReader, PngRgbaIsBgraWithoutConversion)
{
    Loaded l;
    Load(Write("rgba.png", MakePng(Rgba3x2())), WicLoadFlags::None, l);
    ASSERT_EQ(l.hr, S_OK);
    ExpectInfo(l.info, 3, 2, 1, DXGI_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(l.image.GetInfo().Format, DXGI_FORMAT_B8G8R8A8_UNORM);
    // 12 is 3 pixels × 4 bytes, so the rows carry no padding.
    EXPECT_EQ(l.image.GetSurface(0, 0, 0)->RowPitch, 12u);
    const std::vector<uint8_t> expect = { 0, 0, 255, 255,   0, 255, 0, 128,  255, 0, 0, 0,
                                          30, 20, 10, 40,   70, 60, 50, 80,  110, 100, 90, 120 };
    EXPECT_EQ(Bytes(l.image, 0, 12), expect);
}

// With RgbOrder the format stays R8G8B8A8, so the bytes must equal the rows written to the PNG.
TEST(WicReader, PngRgbaWithRgbOrder)
{
    Loaded l;
    Load(Write("rgba_order.png", MakePng(Rgba3x2())), WicLoadFlags::RgbOrder, l);
    ASSERT_EQ(l.hr, S_OK);
    ExpectInfo(l.info, 3, 2, 1, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(Bytes(l.image, 0, 12), Rgba3x2().rows);
}

TEST(WicReader, PngRgbBecomesOpaqueRgba)
{
    PngDesc s;
    s.width = 2;
    s.height = 2;
    // PNG colour type 2 is truecolour without alpha: 3 bytes per pixel, so each 2-pixel row is 6
    // bytes.
    s.colourType = 2;
    s.rows = { 1, 2, 3, 4, 5, 6,  200, 150, 100, 0, 0, 0 };
    Loaded l;
    Load(Write("rgb.png", MakePng(s)), WicLoadFlags::None, l);
    ASSERT_EQ(l.hr, S_OK);
    ExpectInfo(l.info, 2, 2, 1, DXGI_FORMAT_R8G8B8A8_UNORM);
    // Each pixel gains alpha 255, e.g. (1, 2, 3) becomes (1, 2, 3, 255), so a row grows from 6 to
    // 8 bytes.
    const std::vector<uint8_t> expect = { 1, 2, 3, 255, 4, 5, 6, 255,  200, 150, 100, 255, 0, 0, 0, 255 };
    EXPECT_EQ(Bytes(l.image, 0, 8), expect);
}

TEST(WicReader, PngGreyIsR8)
{
    PngDesc s;
    s.width = 3;
    s.height = 2;
    // Colour type 0 is greyscale; three bytes per row at width 3 means one byte per pixel.
    s.colourType = 0;
    s.rows = { 0, 127, 255,  9, 99, 199 };
    Loaded l;
    Load(Write("grey.png", MakePng(s)), WicLoadFlags::None, l);
    ASSERT_EQ(l.hr, S_OK);
    ExpectInfo(l.info, 3, 2, 1, DXGI_FORMAT_R8_UNORM);
    // A pitch of 3 rather than 4 shows that rows are not padded to a 4-byte boundary.
    EXPECT_EQ(l.image.GetSurface(0, 0, 0)->RowPitch, 3u);
    EXPECT_EQ(Bytes(l.image, 0, 3), s.rows);
}

TEST(WicReader, PngPaletteWithTransparencyBecomesRgba)
{
    PngDesc s;
    s.width = 2;
    s.height = 2;
    // Colour type 3 stores palette indices; the tRNS list gives alphas for the first entries only.
    s.colourType = 3;
    s.palette = { 255, 0, 0,  0, 255, 0,  0, 0, 255 };
    s.trns = { 255, 64 }; // entry 2 stays opaque
    s.rows = { 0, 1,  2, 1 };
    Loaded l;
    Load(Write("palette.png", MakePng(s)), WicLoadFlags::None, l);
    ASSERT_EQ(l.hr, S_OK);
    ExpectInfo(l.info, 2, 2, 1, DXGI_FORMAT_R8G8B8A8_UNORM);
    // Index 1 maps to (0, 255, 0) with alpha 64 and index 2 to (0, 0, 255) with alpha 255; row 0
    // is indices 0, 1 and row 1 is 2, 1.
    const std::vector<uint8_t> expect = { 255, 0, 0, 255,  0, 255, 0, 64,  0, 0, 255, 255,  0, 255, 0, 64 };
    EXPECT_EQ(Bytes(l.image, 0, 8), expect);
}

// Reads channel c of pixel (x, y) from mip 0, item 0, at 2 bytes per channel, with memcpy so the
// 16-bit load needs no alignment; the value is in host order.
uint16_t U16(const ImageSet& image, size_t x, size_t y, size_t channels, size_t c)
{
    const ImageSurface* s = image.GetSurface(0, 0, 0);
    uint16_t v = 0;
    std::memcpy(&v, s->Pixels + y * s->RowPitch + (x * channels + c) * 2, 2);
    return v;
}

TEST(WicReader, Png16BitRgbaIsR16G16B16A16)
{
    PngDesc s;
    s.width = 2;
    s.height = 1;
    s.colourType = 6;
    s.bitDepth = 16;
    // PNG stores 16-bit samples big-endian, so the byte pair 0x12, 0x34 must be read back as
    // 0x1234.
    s.rows = { 0x12, 0x34, 0xFF, 0xFF, 0x00, 0x01, 0x80, 0x00,   0xAB, 0xCD, 0x00, 0x00, 0x55, 0x66, 0xFF, 0xFE };
    Loaded l;
    Load(Write("rgba16.png", MakePng(s)), WicLoadFlags::None, l);
    ASSERT_EQ(l.hr, S_OK);
    ExpectInfo(l.info, 2, 1, 1, DXGI_FORMAT_R16G16B16A16_UNORM);
    const uint16_t expect[2][4] = { { 0x1234, 0xFFFF, 0x0001, 0x8000 }, { 0xABCD, 0x0000, 0x5566, 0xFFFE } };
    for (size_t x = 0; x < 2; ++x)
        for (size_t c = 0; c < 4; ++c) EXPECT_EQ(U16(l.image, x, 0, 4, c), expect[x][c]) << x << "," << c;
}

TEST(WicReader, Png16BitGreyIsR16)
{
    PngDesc s;
    s.width = 3;
    s.height = 1;
    s.colourType = 0;
    s.bitDepth = 16;
    // Three big-endian samples: 0x0000, 0x1234 and 0xFFFF.
    s.rows = { 0x00, 0x00, 0x12, 0x34, 0xFF, 0xFF };
    Loaded l;
    Load(Write("grey16.png", MakePng(s)), WicLoadFlags::None, l);
    ASSERT_EQ(l.hr, S_OK);
    ExpectInfo(l.info, 3, 1, 1, DXGI_FORMAT_R16_UNORM);
    EXPECT_EQ(U16(l.image, 0, 0, 1, 0), 0x0000);
    EXPECT_EQ(U16(l.image, 1, 0, 1, 0), 0x1234);
    EXPECT_EQ(U16(l.image, 2, 0, 1, 0), 0xFFFF);
}

TEST(WicReader, Png16BitRgbBecomesOpaqueR16G16B16A16)
{
    PngDesc s;
    s.width = 1;
    s.height = 1;
    s.colourType = 2;
    s.bitDepth = 16;
    s.rows = { 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC };
    const std::string path = Write("rgb16.png", MakePng(s));
    // The file is written before the probe; if the platform lacks this conversion, the test is
    // skipped rather than failed.
    if (!PlatformConverts(GUID_WICPixelFormat48bppRGB, GUID_WICPixelFormat64bppRGBA))
        GTEST_SKIP() << "this WIC cannot convert 48bppRGB to 64bppRGBA (Wine's converter has no 64bppRGBA target)";
    Loaded l;
    Load(path, WicLoadFlags::None, l);
    ASSERT_EQ(l.hr, S_OK);
    ExpectInfo(l.info, 1, 1, 1, DXGI_FORMAT_R16G16B16A16_UNORM);
    EXPECT_EQ(U16(l.image, 0, 0, 4, 0), 0x1234);
    EXPECT_EQ(U16(l.image, 0, 0, 4, 1), 0x5678);
    EXPECT_EQ(U16(l.image, 0, 0, 4, 2), 0x9ABC);
    // The added alpha channel is full scale, 0xFFFF.
    EXPECT_EQ(U16(l.image, 0, 0, 4, 3), 0xFFFF);
}

// Ten 1-bit pixels need 2 bytes per row, and pixels 8 and 9 sit in the top two bits of the second
// byte.
PngDesc OneBit()
{
    PngDesc s;
    s.width = 10;
    s.height = 1;
    s.colourType = 0;
    s.bitDepth = 1;
    s.rows = { 0xA5, 0xC0 }; // 1010 0101 11
    return s;
}

TEST(WicReader, PngOneBitKeptAsR1)
{
    Loaded l;
    Load(Write("bw_keep.png", MakePng(OneBit())), WicLoadFlags::KeepOneBit, l);
    ASSERT_EQ(l.hr, S_OK);
    ExpectInfo(l.info, 10, 1, 1, DXGI_FORMAT_R1_UNORM);
    // 2 is 10 bits rounded up to whole bytes.
    EXPECT_EQ(l.image.GetSurface(0, 0, 0)->RowPitch, 2u);
    const std::vector<uint8_t> row = Bytes(l.image, 0, 2);
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[0], 0xA5);
    // Only the top two bits of the second byte are pixels; the low six are padding and are masked
    // out, so whatever the decoder leaves there does not matter.
    EXPECT_EQ(row[1] & 0xC0, 0xC0);
}

TEST(WicReader, PngOneBitWidenedToR8)
{
    const std::string path = Write("bw.png", MakePng(OneBit()));
    if (!PlatformConverts(GUID_WICPixelFormatBlackWhite, GUID_WICPixelFormat8bppGray))
        GTEST_SKIP() << "this WIC cannot convert BlackWhite to 8bppGray (Wine's converter reaches 8bppGray "
                        "only from BGR, BGRA and 8bppGray)";
    Loaded l;
    Load(path, WicLoadFlags::None, l);
    ASSERT_EQ(l.hr, S_OK);
    ExpectInfo(l.info, 10, 1, 1, DXGI_FORMAT_R8_UNORM);
    // Each bit becomes 0 or 255: 0xA5 gives 255, 0, 255, 0, 0, 255, 0, 255 and the top two bits of
    // 0xC0 give 255, 255.
    const std::vector<uint8_t> expect = { 255, 0, 255, 0, 0, 255, 0, 255, 255, 255 };
    EXPECT_EQ(Bytes(l.image, 0, 10), expect);
}

// Four RGB entries: red, green, blue and white at indices 0 to 3.
const std::vector<uint8_t> kGifPalette = { 255, 0, 0,  0, 255, 0,  0, 0, 255,  255, 255, 255 };

// Expands palette indices into the RGBA bytes the reader should give, each with alpha 255; e.g.
// {2} gives 0, 0, 255, 255.
std::vector<uint8_t> Rgba(std::initializer_list<int> indices)
{
    std::vector<uint8_t> out;
    for (int i : indices) {
        out.insert(out.end(), kGifPalette.begin() + i * 3, kGifPalette.begin() + i * 3 + 3);
        out.push_back(255);
    }
    return out;
}

// The first frame is 2×2 with indices 0 to 3; the second either reverses them or is one pixel of
// index 2. The two cases write different file names, so both files can exist at once.
std::string TwoFrameGif(bool secondSmaller)
{
    GifFrame a;
    a.width = 2;
    a.height = 2;
    a.indices = { 0, 1, 2, 3 };
    GifFrame b;
    if (secondSmaller) {
        b.width = 1;
        b.height = 1;
        b.indices = { 2 };
    } else {
        b.width = 2;
        b.height = 2;
        b.indices = { 3, 2, 1, 0 };
    }
    return Write(secondSmaller ? "two_sizes.gif" : "two_frames.gif", MakeGif(2, 2, kGifPalette, { a, b }));
}

TEST(WicReader, GifEveryFrameGivesAnArray)
{
    Loaded l;
    Load(TwoFrameGif(false), WicLoadFlags::EveryFrame, l);
    ASSERT_EQ(l.hr, S_OK);
    // Two frames give an array of two items at the first frame's size.
    ExpectInfo(l.info, 2, 2, 2, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(l.image.GetSurfaceCount(), 2u);
    EXPECT_EQ(Bytes(l.image, 0, 8), Rgba({ 0, 1, 2, 3 }));
    EXPECT_EQ(Bytes(l.image, 1, 8), Rgba({ 3, 2, 1, 0 }));
}

TEST(WicReader, GifWithoutEveryFrameReadsFrameZero)
{
    Loaded l;
    // Without EveryFrame only frame 0 is decoded, so there is one item even though the file holds
    // two frames.
    Load(TwoFrameGif(false), WicLoadFlags::None, l);
    ASSERT_EQ(l.hr, S_OK);
    ExpectInfo(l.info, 2, 2, 1, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(l.image.GetSurfaceCount(), 1u);
    EXPECT_EQ(Bytes(l.image, 0, 8), Rgba({ 0, 1, 2, 3 }));
}

TEST(WicReader, GifFrameOfAnotherSizeIsScaledToTheFirst)
{
    Loaded l;
    // The 1×1 second frame must be resized to the first frame's 2×2.
    Load(TwoFrameGif(true), WicLoadFlags::EveryFrame | WicLoadFlags::ScalePoint, l);
    ASSERT_EQ(l.hr, S_OK);
    ExpectInfo(l.info, 2, 2, 2, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(Bytes(l.image, 0, 8), Rgba({ 0, 1, 2, 3 }));
    // A single pixel scales to the same colour under every interpolation mode.
    EXPECT_EQ(Bytes(l.image, 1, 8), Rgba({ 2, 2, 2, 2 }));
}

// A one-frame file read with EveryFrame ends as the plain single read does: one item in BGRA.
TEST(WicReader, OneFrameWithEveryFrameTakesTheSingleFramePath)
{
    Loaded l;
    Load(Write("one_frame.png", MakePng(Rgba3x2())), WicLoadFlags::EveryFrame, l);
    ASSERT_EQ(l.hr, S_OK);
    ExpectInfo(l.info, 3, 2, 1, DXGI_FORMAT_B8G8R8A8_UNORM);
}

TEST(WicReader, MetadataCallbackSeesThePngReader)
{
    // calls rises only for a non-null reader, so 1 means the callback ran once and was given a
    // reader.
    int calls = 0;
    ImageSet image;
    const std::string path = Write("callback.png", MakePng(Rgba3x2()));
    // The info pointer is null: the read must succeed without a description out.
    EXPECT_EQ(LoadImageFromWicFile(Wide(path).c_str(), WicLoadFlags::None, nullptr, image,
                                   [&](IWICMetadataQueryReader* r) { calls += r != nullptr; }),
              S_OK);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(image.GetSurfaceCount(), 1u);
}

TEST(WicReader, MissingFileFailsAndEmptiesTheSet)
{
    Loaded l;
    // The set starts non-empty, so the test can see a failed load clear it.
    ASSERT_EQ(l.image.Init2D(DXGI_FORMAT_R8_UNORM, 4, 4, 1, 1, PitchFlags::None), S_OK);
    // 1234 marks the description, so any write to it on failure would show.
    l.info.Width = 1234;
    Load(Folder() + "no_such_file.png", WicLoadFlags::EveryFrame, l);
    EXPECT_EQ(l.hr, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(l.image.GetSurfaceCount(), 0u);
    EXPECT_EQ(l.image.GetPixels(), nullptr);
    EXPECT_EQ(l.info.Width, 1234u); // the caller's description is written only on success
}

TEST(WicReader, UndecodableFileFailsAndEmptiesTheSet)
{
    Loaded l;
    ASSERT_EQ(l.image.Init2D(DXGI_FORMAT_R8_UNORM, 4, 4, 1, 1, PitchFlags::None), S_OK);
    l.info.Width = 1234;
    // Six bytes of text under a .png name.
    Load(Write("not_an_image.png", { 'h', 'e', 'l', 'l', 'o', '\n' }), WicLoadFlags::None, l);
    // Only failure is required, not a particular code.
    EXPECT_TRUE(FAILED(l.hr));
    EXPECT_EQ(l.image.GetSurfaceCount(), 0u);
    EXPECT_EQ(l.image.GetPixels(), nullptr);
    EXPECT_EQ(l.info.Width, 1234u); // the caller's description is written only on success
}

TEST(WicReader, NullFileNameLeavesTheSetUntouched)
{
    ImageSet image;
    // Unlike the failures above, a null name must be refused before the set is touched.
    ASSERT_EQ(image.Init2D(DXGI_FORMAT_R8_UNORM, 4, 4, 1, 1, PitchFlags::None), S_OK);
    uint8_t* pixels = image.GetPixels();
    EXPECT_EQ(LoadImageFromWicFile(nullptr, WicLoadFlags::None, nullptr, image, {}), E_INVALIDARG);
    // The same pixel pointer shows that the set was not freed or rebuilt.
    EXPECT_EQ(image.GetPixels(), pixels);
}

} // namespace

namespace {

// A 24-bit BMP of 2×2 pixels, bottom row first, rows padded to 4 bytes. Its decoder offers no
// metadata, which must not disturb the read.
std::vector<uint8_t> Bmp2x2()
{
    // Total size is 14 + 40 + 16 = 70: the 14-byte file header, the 40-byte info header and two
    // rows of 6 pixel bytes each padded to 8.
    std::vector<uint8_t> out = { 'B', 'M' };
    // Writes v low byte first, as BMP fields are little-endian.
    auto le32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto le16 = [&](uint32_t v) { PutLE16(out, v); };
    le32(14 + 40 + 16);
    // Reserved field, then the pixel data offset 14 + 40, since no palette follows the headers.
    le32(0);
    le32(14 + 40);
    le32(40);
    // Width 2 and a positive height 2; in BMP a positive height means rows are stored bottom
    // first.
    le32(2);
    le32(2);
    // One plane and 24 bits per pixel, no compression, then 16 bytes of image data.
    le16(1);
    le16(24);
    le32(0);
    le32(16);
    // The pixels-per-metre fields; the two colour-count fields after them are zero.
    le32(2835);
    le32(2835);
    le32(0);
    le32(0);
    // Bottom row (B, G, R order), then the top row.
    out.insert(out.end(), { 1, 2, 3, 4, 5, 6, 0, 0 });
    out.insert(out.end(), { 10, 20, 30, 40, 50, 60, 0, 0 });
    return out;
}

TEST(WicReader, BmpWithoutMetadataLoads)
{
    Loaded l;
    Load(Write("plain.bmp", Bmp2x2()), WicLoadFlags::None, l);
    ASSERT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.info.Width, 2u);
    EXPECT_EQ(l.info.Height, 2u);
    // 24-bit BGR reaches the set as opaque RGBA through a conversion.
    EXPECT_EQ(l.info.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    // The top row comes out first: stored B, G, R bytes 10, 20, 30 become 30, 20, 10, 255, and the
    // bottom row's 1, 2, 3 becomes 3, 2, 1, 255.
    const std::vector<uint8_t> expect = { 30, 20, 10, 255, 60, 50, 40, 255,  3, 2, 1, 255, 6, 5, 4, 255 };
    EXPECT_EQ(Bytes(l.image, 0, 8), expect);
}

// Without a gate of the caller's the reader keeps to what one texture holds: a BMP of 70 bytes
// that claims 32767 × 32767 pixels (4 GiB once widened to RGBA) is refused before the image is
// allocated or the platform's decoder is asked for pixels; 16384 wide is within the limit.
TEST(WicReader, GiantClaimRefusedWithoutAGate)
{
    // Width and height sit at offsets 18 and 22 (14-byte file header plus the 4-byte header-size
    // field). memcpy writes host byte order, which is little-endian on Windows, so it matches
    // BMP's fields.
    auto claiming = [](uint32_t width, uint32_t height) {
        std::vector<uint8_t> bmp = Bmp2x2();
        std::memcpy(bmp.data() + 18, &width, 4);
        std::memcpy(bmp.data() + 22, &height, 4);
        return bmp;
    };
    // block is the largest allocation the watch should report; 0 means no image memory may be
    // allocated.
    struct Case { const char* name; std::vector<uint8_t> file; HRESULT expect; size_t block; };
    const Case cases[] = {
        { "32767 x 32767", claiming(32767, 32767), HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED), 0 },
        { "16385 x 1", claiming(16385, 1), HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED), 0 },
        { "1 x 16385", claiming(1, 16385), HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED), 0 },
        // Within the limit the image is allocated; what the platform then makes of the missing
        // pixels is its own affair.
        { "16384 x 1", claiming(16384, 1), S_OK, 16384 * 4 },
    };
    for (const Case& c : cases) {
        // &c - cases is the case index, so each case gets its own file.
        const std::string path = Write("claim_" + std::to_string(&c - cases) + ".bmp", c.file);
        // A fresh watch per case makes Largest report only this load.
        const ImageBlockWatch watch;
        Loaded l;
        Load(path, WicLoadFlags::None, l);
        // The accepted case checks no HRESULT, because the file has no pixels for its claimed
        // size.
        if (c.expect != S_OK) {
            EXPECT_EQ(l.hr, c.expect) << c.name;
            EXPECT_EQ(l.image.GetPixels(), nullptr) << c.name;
        }
        // For 16384 × 1 the one block is 16384 × 4 = 65536 bytes of RGBA.
        EXPECT_EQ(watch.Largest(), c.block) << c.name;
    }
}

} // namespace
