// DDS files through the texture loader: levels, formats and texels read back from the GPU; a
// file's own mip chain is kept; small files that claim giant images fail without allocating the
// image, both through the DDS reader and where the platform's decoder looks at the file first.
#include "DdsFixture.h"

#include "System/Assets/MzTexture.h"
#include "System/Assets/MzTexture_Load.h"
#include "System/Image/WicReader.h"

#include "Support/ImageBlockWatch.h"
#include "Support/TestD3D.h"

#include <gtest/gtest.h>
#include <psapi.h>

namespace {

using namespace DdsFixture;

class DdsTexture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TestD3D::Ensure()); }
};

// A 4×2 RGBA image with its 2×1 and 1×1 levels, every byte different.
File Rgba4x2ThreeLevels()
{
    return Legacy(4, 2, kAlphaPixels | kRgb, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, Ramp(32 + 8 + 4, 1));
}

TEST_F(DdsTexture, LevelsReadBackFromTheGpu)
{
    File f = Rgba4x2ThreeLevels();
    f.header.dwMipMapCount = 3;
    for (bool generate : { false, true }) {
        MzTexture t;
        ASSERT_TRUE(t.Load(f.Write("tex_rgba.dds"), false, false, generate)) << generate;
        EXPECT_EQ(t.Desc.Width, 4u);
        EXPECT_EQ(t.Desc.Height, 2u);
        EXPECT_EQ(t.Desc.MipLevels, 3u) << "the file's own chain is kept, generate " << generate;
        EXPECT_EQ(t.Desc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
        size_t offset = 0;
        for (UINT mip = 0; mip < 3; ++mip) {
            TestD3D::Image image;
            ASSERT_TRUE(TestD3D::ReadBack(t, image, mip));
            const Bytes expect(f.pixels.begin() + offset, f.pixels.begin() + offset + image.data.size());
            EXPECT_EQ(image.data, expect) << "level " << mip;
            offset += image.data.size();
        }
        EXPECT_EQ(offset, f.pixels.size());
    }
}

TEST_F(DdsTexture, ConvertedAndCompressedFilesReadBack)
{
    // 24-bit legacy pixels arrive as opaque RGBA.
    File rgb = Legacy(2, 1, kRgb, 24, 0xFF0000, 0xFF00, 0xFF, 0, { 10, 20, 30, 40, 50, 60 });
    MzTexture t;
    ASSERT_TRUE(t.Load(rgb.Write("tex_rgb24.dds"), false, false, false));
    TestD3D::Image image;
    ASSERT_TRUE(TestD3D::ReadBack(t, image));
    EXPECT_EQ(image.data, Bytes({ 30, 20, 10, 255, 60, 50, 40, 255 }));

    // BC1 blocks stay compressed: the GPU holds the file's bytes.
    const Bytes blocks = { 0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF, 0xE0, 0x07, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00 };
    File bc1 = LegacyFourCC(8, 4, FourCC("DXT1"), blocks);
    MzTexture c;
    ASSERT_TRUE(c.Load(bc1.Write("tex_bc1.dds"), false, false, false));
    EXPECT_EQ(c.Desc.Format, DXGI_FORMAT_BC1_UNORM);
    ASSERT_TRUE(TestD3D::ReadBack(c, image));
    EXPECT_EQ(image.data, blocks);

    // A volume cannot become the loader's 2D texture.
    File volume = Dx10(DXGI_FORMAT_R8_UNORM, 4, 2, 2, 1, 1, Ramp(8));
    volume.header.dwFlags |= kDepth;
    volume.header.dwDepth = 2;
    MzTexture v;
    EXPECT_FALSE(v.Load(volume.Write("tex_volume.dds"), false, false, false));
    EXPECT_EQ(v.SRView, nullptr);
}

size_t PeakBytes()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PeakWorkingSetSize > counters.PeakPagefileUsage ? counters.PeakWorkingSetSize : counters.PeakPagefileUsage;
}

// A BMP header claiming width × height pixels of 24 bits, padded with zeros to `size` bytes.
Bytes LyingBmp(int32_t width, int32_t height, size_t size)
{
    Bytes b(size, 0);
    auto put32 = [&b](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(size));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    b[26] = 1;
    b[28] = 24;
    return b;
}

// An uncompressed 32-bit TGA header claiming width × height pixels, followed by 100 bytes.
Bytes LyingTga(uint16_t width, uint16_t height)
{
    Bytes b(18 + 100, 0);
    b[2] = 2;
    b[12] = static_cast<uint8_t>(width);
    b[13] = static_cast<uint8_t>(width >> 8);
    b[14] = static_cast<uint8_t>(height);
    b[15] = static_cast<uint8_t>(height >> 8);
    b[16] = 32;
    b[17] = 8;
    return b;
}

Bytes LyingHdr()
{
    const std::string text = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 30000 +X 30000\n";
    Bytes b(text.begin(), text.end());
    b.resize(b.size() + 64, 0x80);
    return b;
}

// Neither an image block of ours nor memory of the platform's decoders (the process's peak) is
// taken for a claim no texture could hold.
// A Radiance file of 268435455 × 1 pixels in 16 scanline bytes, a row of repeat words; with
// `comment` bytes of comment in its header.
Bytes GiantHdr(size_t comment)
{
    std::string text = "#?RADIANCE\n";
    if (comment > 0) text += "#" + std::string(comment - 1, 'c') + "\n";
    text += "FORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 268435455\n";
    Bytes b(text.begin(), text.end());
    b.insert(b.end(), { 1, 1, 1, 255, 1, 1, 1, 255, 1, 1, 1, 255, 1, 1, 1, 15 });
    return b;
}

TEST_F(DdsTexture, GiantClaimsFailWithoutMemory)
{
    File wide = Rgba4x2ThreeLevels();
    wide.header.dwWidth = 0xFFFFFFFF;
    wide.pixels.resize(192 - 128);
    File big = Rgba4x2ThreeLevels(); // fits the image set's limits, not a texture's
    big.header.dwWidth = 20000;
    big.header.dwHeight = 2;
    big.pixels = Bytes(20000 * 2 * 4, 7);

    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        { "100-byte BMP of 32767 x 32767", TestImageFiles::Write("giant.bmp", LyingBmp(32767, 32767, 100)) },
        { "192-byte DDS of width 0xFFFFFFFF", wide.Write("giant.dds") },
        { "DDS wider than any texture", big.Write("wide.dds") },
        { "118-byte TGA of 32767 x 32767", TestImageFiles::Write("giant.tga", LyingTga(32767, 32767)) },
        { "Radiance file of 30000 x 30000", TestImageFiles::Write("giant.hdr", LyingHdr()) },
        { "69-byte Radiance file of 268435455 x 1", TestImageFiles::Write("long.hdr", GiantHdr(0)) },
        { "the same behind a header of 5000 bytes", TestImageFiles::Write("long_header.hdr", GiantHdr(5000)) },
    };
    for (const Case& c : cases) {
        const size_t peakBefore = PeakBytes();
        const ImageBlockWatch watch;
        MzTexture t;
        EXPECT_FALSE(t.Load(c.path, false, false, false)) << c.name;
        EXPECT_EQ(watch.Largest(), 0u) << c.name << ": no image block is allocated";
        EXPECT_LT(PeakBytes() - peakBefore, size_t(64) << 20) << c.name;
        EXPECT_EQ(t.SRView, nullptr) << c.name;
    }

    // The platform's own DDS decoder, given the same gate, is stopped before it hands out a frame.
    const ImageSizeGate gate = [](const ImageInfo& i) { return i.Width <= 16384 && i.Height <= 16384; };
    const size_t peakBefore = PeakBytes();
    ImageSet image;
    {
        const ImageBlockWatch watch;
        const HRESULT hr = LoadImageFromWicFile(TestImageFiles::Wide(cases[1].path).c_str(), WicLoadFlags::None,
                                                nullptr, image, WicMetadataCallback(), gate);
        EXPECT_TRUE(FAILED(hr));
        EXPECT_EQ(watch.Largest(), 0u);
    }
    EXPECT_LT(PeakBytes() - peakBefore, size_t(64) << 20);
    EXPECT_EQ(image.GetPixels(), nullptr);

    // A reader given no gate keeps to one texture; a gate of the caller's replaces that limit.
    const std::wstring wideFile = TestImageFiles::Wide(cases[2].path);
    EXPECT_EQ(LoadImageFromDdsFile(wideFile.c_str(), DdsLoadFlags::None, nullptr, image),
              HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED));
    const ImageSizeGate any = [](const ImageInfo&) { return true; };
    ASSERT_EQ(LoadImageFromDdsFile(wideFile.c_str(), DdsLoadFlags::None, nullptr, image, any), S_OK);
    EXPECT_EQ(image.GetInfo().Width, 20000u);
}

} // namespace
