// DDS reader: every failure code of the header checks and reading paths, each from a small file
// built by the test; the extended and legacy headers, cube maps, volumes, arrays, the legacy table
// with its option flags, the converting read of the narrow legacy layouts, truncated
// block-compressed tails, excess data, and files that lie about their size.
#include "DdsFixture.h"

#include "System/Image/DdsReader.h"

#include "Support/ImageBlockWatch.h"

#include <gtest/gtest.h>

namespace {

using namespace DdsFixture;

// Failure codes the reader is expected to return, built from Win32 errors.
const HRESULT kInvalidData = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
const HRESULT kNotSupported = HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
const HRESULT kEof = HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
const HRESULT kOverflow = HRESULT_FROM_WIN32(ERROR_ARITHMETIC_OVERFLOW);

// Converts the path to the wide form the reader takes. Flags default to None, and the info pointer
// is optional.
HRESULT Load(const std::string& path, ImageSet& image, DdsLoadFlags flags = DdsLoadFlags::None, ImageInfo* info = nullptr)
{
    return LoadImageFromDdsFile(TestImageFiles::Wide(path).c_str(), flags, info, image);
}

// Takes the bytes by value, so the caller's copy is untouched. A larger size would pad with zeros.
Bytes Truncated(Bytes b, size_t size)
{
    b.resize(size);
    return b;
}

// Lets a constant file be varied inside an initializer list. Captureless lambdas convert to the
// function pointer.
File With(File f, void (*change)(File&))
{
    change(f);
    return f;
}

// A 2×2 image of 4 bytes per pixel: 16 pixel bytes, 144 bytes in all. The masks put red in the
// lowest byte, and the reader reports it as R8G8B8A8_UNORM.
const File kRgba2x2 = Legacy(2, 2, kAlphaPixels | kRgb, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, Ramp(16));

struct FailCase {
    const char* name;
    Bytes file;
    DdsLoadFlags flags;
    HRESULT expect;
};

TEST(DdsReader, FailureCodes)
{
    // Pixels for six 16-byte faces are supplied, so the file's length is not what refuses it; only
    // the face bits are.
    File partialCube = kRgba2x2;
    partialCube.header.dwCaps2 = 0x200 | 0x400 | 0x800;
    partialCube.pixels = Ramp(16 * 6);
    File fiveFaces = partialCube;
    fiveFaces.header.dwCaps2 = 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000; // no 0x8000
    // The 0x1000 pixel-format bit is not among the flags any of the other files use, and the case
    // expects no table row to match.
    File extraFlag = Legacy(1, 1, kRgb | 0x1000, 32, 0xFF0000, 0xFF00, 0xFF, 0, Ramp(4));
    // 2×1 at 3 bytes per pixel is 6 pixel bytes.
    File rgb24 = Legacy(2, 1, kRgb, 24, 0xFF0000, 0xFF00, 0xFF, 0, Ramp(6));
    File paletted = Legacy(2, 1, kPal8, 8, 0, 0, 0, 0, Ramp(2));
    // A palette of 256 four-byte entries is 1024 bytes, but only 1000 palette bytes and 2 pixel
    // bytes follow the header.
    paletted.palette = Ramp(1000); // short palette
    // A 2×2 chain has only two levels (2×2, 1×1). Enough bytes are given for three levels, so the
    // count alone fails with E_INVALIDARG.
    File hugeMips = kRgba2x2;
    hugeMips.header.dwMipMapCount = 3;
    hugeMips.pixels = Ramp(16 + 4 + 4 + 4);
    // Dimension 2 is 1D, which may not have a height of 2.
    File dx10_1d = Dx10(DXGI_FORMAT_R8G8B8A8_UNORM, 2, 4, 2, 1, 1, Ramp(16));
    // A volume with a depth of 2 but without kDepth in the header flags.
    File dx10_3d = Dx10(DXGI_FORMAT_R8G8B8A8_UNORM, 4, 2, 2, 1, 1, Ramp(32));
    dx10_3d.header.dwDepth = 2;
    // Adding the flag makes the volume valid, so the refusal comes from its array size of 2.
    File dx10_3dArray = dx10_3d;
    dx10_3dArray.header.dwFlags |= kDepth;
    dx10_3dArray.ext.arraySize = 2;
    // 16×16 BC1 over five levels: 128 + 32 + 8 bytes, then 8 each for 2×2 and 1×1, since a level
    // never measures less than one block. One byte is left off the end.
    File bc1Short = LegacyFourCC(16, 16, FourCC("DXT1"), Ramp(128 + 32 + 8 + 8 + 8 - 1), 5);

    // The 127 and 128 byte cases cut before or right at the end of the 4-byte magic plus the
    // 124-byte header. Lengths of 147 and 136 stop one byte short of the 20-byte extended header,
    // and right after its first two fields.
    const FailCase cases[] = {
        { "127 bytes", Truncated(kRgba2x2.Build(), 127), DdsLoadFlags::None, E_FAIL },
        { "header only", Truncated(kRgba2x2.Build(), 128), DdsLoadFlags::None, E_FAIL },
        { "wrong magic", [] { Bytes b = kRgba2x2.Build(); b[0] = 'X'; return b; }(), DdsLoadFlags::None, E_FAIL },
        { "header size 123", With(kRgba2x2, [](File& f) { f.header.dwSize = 123; }).Build(), DdsLoadFlags::None, E_FAIL },
        { "pixel format size 31", With(kRgba2x2, [](File& f) { f.header.ddspf.dwSize = 31; }).Build(), DdsLoadFlags::None, E_FAIL },
        { "extended header cut short", Truncated(Dx10(DXGI_FORMAT_R8G8B8A8_UNORM, 3, 1, 1, 1, 1, Ramp(4)).Build(), 147),
          DdsLoadFlags::None, E_FAIL },
        { "extended header cut before its array size", Truncated(Dx10(DXGI_FORMAT_R8G8B8A8_UNORM, 3, 1, 1, 1, 1, Ramp(4)).Build(), 136),
          DdsLoadFlags::None, E_FAIL },
        { "array size 0", Dx10(DXGI_FORMAT_R8G8B8A8_UNORM, 3, 1, 1, 0, 1, Ramp(4)).Build(), DdsLoadFlags::None, kInvalidData },
        { "format 0", Dx10(DXGI_FORMAT_UNKNOWN, 3, 1, 1, 1, 1, Ramp(4)).Build(), DdsLoadFlags::None, kNotSupported },
        { "format 191", Dx10(DXGI_FORMAT(191), 3, 1, 1, 1, 1, Ramp(4)).Build(), DdsLoadFlags::None, kNotSupported },
        { "format 113 (palette)", Dx10(DXGI_FORMAT_P8, 3, 1, 1, 1, 1, Ramp(4)).Build(), DdsLoadFlags::None, kNotSupported },
        { "format 125 passes the header, not the layout", Dx10(DXGI_FORMAT(125), 3, 1, 1, 1, 1, Ramp(4)).Build(),
          DdsLoadFlags::None, kOverflow },
        { "1D of height 2", dx10_1d.Build(), DdsLoadFlags::None, kInvalidData },
        { "3D without depth flag", dx10_3d.Build(), DdsLoadFlags::None, kInvalidData },
        { "3D array of 2", dx10_3dArray.Build(), DdsLoadFlags::None, kNotSupported },
        { "dimension 5", Dx10(DXGI_FORMAT_R8G8B8A8_UNORM, 5, 1, 1, 1, 1, Ramp(4)).Build(), DdsLoadFlags::None, kInvalidData },
        { "partial cube", partialCube.Build(), DdsLoadFlags::None, kNotSupported },
        { "cube of five faces", fiveFaces.Build(), DdsLoadFlags::None, kNotSupported },
        { "no table row (extra flag bit)", extraFlag.Build(), DdsLoadFlags::None, kNotSupported },
        { "24-bit refused without expansion", rgb24.Build(), DdsLoadFlags::NoLegacyExpansion, kNotSupported },
        { "short palette", paletted.Build(), DdsLoadFlags::None, E_FAIL },
        { "mip count beyond the chain", hugeMips.Build(), DdsLoadFlags::None, E_INVALIDARG },
        { "one byte short (direct)", Truncated(kRgba2x2.Build(), 128 + 15), DdsLoadFlags::None, kEof },
        { "one byte short (24-bit)", Truncated(rgb24.Build(), 128 + 5), DdsLoadFlags::None, kEof },
        { "one byte short (dword rows)", Truncated(kRgba2x2.Build(), 128 + 15), DdsLoadFlags::LegacyDword, kEof },
        { "BC1 chain one byte short", bc1Short.Build(), DdsLoadFlags::None, kEof },
        { "widen 16-bit on an extended header", Dx10(DXGI_FORMAT_B5G6R5_UNORM, 3, 2, 1, 1, 1, Ramp(8)).Build(),
          DdsLoadFlags::Widen16Bit, E_FAIL },
    };
    // Each image starts as a valid 1×1 so that a failure can be seen to empty it. Width 777 marks
    // the info as unwritten.
    for (const FailCase& c : cases) {
        ImageSet image;
        ASSERT_EQ(image.Init2D(DXGI_FORMAT_R8_UNORM, 1, 1, 1, 1, PitchFlags::None), S_OK);
        ImageInfo info = {};
        info.Width = 777;
        // The case's index in the array names its file, so no two cases share one.
        const std::string path = TestImageFiles::Write(std::string("fail_") + std::to_string(&c - cases) + ".dds", c.file);
        EXPECT_EQ(Load(path, image, c.flags, &info), c.expect) << c.name;
        EXPECT_EQ(image.GetPixels(), nullptr) << c.name;
        EXPECT_EQ(image.GetSurfaceCount(), 0u) << c.name;
        EXPECT_EQ(info.Width, 777u) << c.name; // written only on success
    }

    ImageSet image;
    ASSERT_EQ(image.Init2D(DXGI_FORMAT_R8_UNORM, 1, 1, 1, 1, PitchFlags::None), S_OK);
    // A null file name is checked before the image is touched, unlike every other failure.
    EXPECT_EQ(LoadImageFromDdsFile(nullptr, DdsLoadFlags::None, nullptr, image), E_INVALIDARG);
    EXPECT_NE(image.GetPixels(), nullptr); // a null name leaves the image alone
    // A missing file, unlike the null name, does clear the image.
    EXPECT_EQ(Load(TestImageFiles::Folder() + "missing.dds", image), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(image.GetPixels(), nullptr);
}

// Headers that claim enormous images over a few bytes of data fail without allocating any image,
// also those that one texture could hold (16384 × 16384).
TEST(DdsReader, LyingSizesAreRefusedBeforeAllocation)
{
    struct Case {
        const char* name;
        File file;
        HRESULT expect;
        DdsLoadFlags flags = DdsLoadFlags::None;
    };
    // 0xFFFFFFFF pixels of 4 bytes cannot give a row pitch in range, so overflow is expected
    // rather than end of file.
    File wide = kRgba2x2;
    wide.header.dwWidth = 0xFFFFFFFF;
    File big = kRgba2x2;
    big.header.dwWidth = 30000;
    big.header.dwHeight = 30000; // 3.4 GB of pixels over 16 bytes
    File texture = kRgba2x2;
    texture.header.dwWidth = 16384;
    texture.header.dwHeight = 16384; // 1 GiB, within one texture's limits, over 16 bytes
    // 0xFFFFFFFF cube items of 6 faces each exceed 32 bits. The case expects overflow, not a short
    // file.
    File cubes = Dx10(DXGI_FORMAT_R8G8B8A8_UNORM, 3, 64, 64, 0xFFFFFFFF, 1, Ramp(64), 0x4);
    // 10000 items of 256 × 256 × 4 bytes each, over 64 bytes of data. This is beyond the 2048-item
    // default limit, yet end of file is expected.
    File array = Dx10(DXGI_FORMAT_R8G8B8A8_UNORM, 3, 256, 256, 10000, 1, Ramp(64));
    File volume = Dx10(DXGI_FORMAT_R32G32B32A32_FLOAT, 4, 1024, 1024, 1, 1, Ramp(64));
    volume.header.dwFlags |= kDepth;
    volume.header.dwDepth = 200;
    File manyMips = kRgba2x2;
    manyMips.header.dwMipMapCount = 0xFFFFFFFF;
    // 20000 × 20000 one-byte indices over 8 bytes. The palette is a full 1024 bytes, so only the
    // pixel data is short.
    File widePalette = Legacy(20000, 20000, kPal8, 8, 0, 0, 0, 0, Ramp(8));
    widePalette.palette = Ramp(1024);
    // Found by fuzzing: padded source rows of a tall narrow image overflow 32 bits where the image's
    // own rows do not; truncated block pitches measure a 1-pixel-high level of any width as one byte.
    File tall = Dx10(DXGI_FORMAT_B5G6R5_UNORM, 3, 1, 0x4F000001, 1, 1, Ramp(16));
    File flat = Dx10(DXGI_FORMAT_BC4_UNORM, 3, 0x4F000001, 1, 1, 1, Ramp(16));
    // 30000-pixel sides and 10000 items break the default limits, yet the cases expect end of
    // file. The comparison with the file's length is what these cases pin down.
    const Case cases[] = {
        { "padded rows overflow", tall, kOverflow, DdsLoadFlags::LegacyDword },
        { "truncated level of 2.6 GB from 16 bytes", flat, kEof, DdsLoadFlags::TruncatedBlocks },
        { "width 0xFFFFFFFF", wide, kOverflow },
        { "30000 x 30000", big, kEof },
        { "16384 x 16384", texture, kEof },
        { "0xFFFFFFFF cubes", cubes, kOverflow },
        { "10000 items of 256 KiB", array, kEof },
        { "volume of 800 MiB", volume, kEof },
        { "4G mip levels", manyMips, E_INVALIDARG },
        { "palette image of 400 M pixels", widePalette, kEof },
    };
    // Each case writes its own file. The watch is created after writing, so that only the load
    // runs while it is alive.
    for (const Case& c : cases) {
        ImageSet image;
        const std::string path = c.file.Write("lie_" + std::to_string(&c - cases) + ".dds");
        const ImageBlockWatch watch;
        EXPECT_EQ(Load(path, image, c.flags), c.expect) << c.name;
        EXPECT_EQ(watch.Largest(), 0u) << c.name << ": no image block is allocated";
        EXPECT_EQ(image.GetPixels(), nullptr) << c.name;
    }
}

// Without a gate of the caller's, the reader takes what one Direct3D 11 texture holds: sides within
// the limits of the kind (2D and cube 16384, 1D 16384, 3D 2048) and arrays within 2048 items. Files
// that hold all their pixels are refused only for that; those within the limits load. A gate of the
// caller's replaces the limit.
TEST(DdsReader, DefaultLimitIsWhatOneTextureHolds)
{
    struct Case {
        const char* name;
        File file;
        HRESULT expect;
    };
    // R8 is one byte per voxel, so w × h × d bytes hold every pixel. The product is taken in
    // size_t.
    auto volume = [](uint32_t w, uint32_t h, uint32_t d) {
        File f = Dx10(DXGI_FORMAT_R8_UNORM, 4, w, h, 1, 1, Ramp(size_t(w) * h * d));
        f.header.dwFlags |= kDepth;
        f.header.dwDepth = d;
        return f;
    };
    // Six faces of 16385 × 1 bytes, flagged as a cube with 0x4.
    File cube = Dx10(DXGI_FORMAT_R8_UNORM, 3, 16385, 1, 1, 1, Ramp(16385 * 6), 0x4);
    // Every file holds all its pixels, so any refusal here comes from a limit, not from a short
    // file.
    const Case cases[] = {
        { "2D 16384 wide", Dx10(DXGI_FORMAT_R8_UNORM, 3, 16384, 1, 1, 1, Ramp(16384)), S_OK },
        { "2D 16385 wide", Dx10(DXGI_FORMAT_R8_UNORM, 3, 16385, 1, 1, 1, Ramp(16385)), kNotSupported },
        { "2D 16385 high", Dx10(DXGI_FORMAT_R8_UNORM, 3, 1, 16385, 1, 1, Ramp(16385)), kNotSupported },
        { "1D 16384 wide", Dx10(DXGI_FORMAT_R8_UNORM, 2, 16384, 1, 1, 1, Ramp(16384)), S_OK },
        { "1D 16385 wide", Dx10(DXGI_FORMAT_R8_UNORM, 2, 16385, 1, 1, 1, Ramp(16385)), kNotSupported },
        { "cube 16385 wide", cube, kNotSupported },
        { "2048 items", Dx10(DXGI_FORMAT_R8_UNORM, 3, 1, 1, 2048, 1, Ramp(2048)), S_OK },
        { "2049 items", Dx10(DXGI_FORMAT_R8_UNORM, 3, 1, 1, 2049, 1, Ramp(2049)), kNotSupported },
        { "1D array of 2049", Dx10(DXGI_FORMAT_R8_UNORM, 2, 1, 1, 2049, 1, Ramp(2049)), kNotSupported },
        { "volume 2048 deep", volume(1, 1, 2048), S_OK },
        { "volume 2049 deep", volume(1, 1, 2049), kNotSupported },
        { "volume 2049 wide", volume(2049, 1, 1), kNotSupported },
        { "volume 2049 high", volume(1, 2049, 1), kNotSupported },
    };
    for (const Case& c : cases) {
        const std::string path = c.file.Write("limit_" + std::to_string(&c - cases) + ".dds");
        ImageSet image;
        EXPECT_EQ(Load(path, image), c.expect) << c.name;
        EXPECT_EQ(image.GetPixels() != nullptr, c.expect == S_OK) << c.name;
        // Only refused files go on to show that a gate accepting everything replaces the limit and
        // loads the same file. The refused load left the reused image empty.
        if (c.expect == S_OK) continue;
        const ImageSizeGate any = [](const ImageInfo&) { return true; };
        EXPECT_EQ(LoadImageFromDdsFile(TestImageFiles::Wide(path).c_str(), DdsLoadFlags::None, nullptr, image, any), S_OK)
            << c.name;
    }
}

// The gate receives the described header before any pixels are read. Returning false gives
// kNotSupported and leaves the image empty.
TEST(DdsReader, GateSeesTheHeaderFirst)
{
    File f = kRgba2x2;
    ImageSet image;
    ImageInfo seen = {};
    // The gate captures by reference to record what it was shown.
    const ImageSizeGate refuse = [&seen](const ImageInfo& i) {
        seen = i;
        return false;
    };
    EXPECT_EQ(LoadImageFromDdsFile(TestImageFiles::Wide(f.Write("gate.dds")).c_str(), DdsLoadFlags::None, nullptr, image,
                                   refuse),
              kNotSupported);
    // Width and format come from the header and masks alone.
    EXPECT_EQ(seen.Width, 2u);
    EXPECT_EQ(seen.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(image.GetPixels(), nullptr);
}

// Description checks for the layouts the header can describe.
TEST(DdsReader, ShapesOfImages)
{
    struct Case {
        const char* name;
        File file;
        ImageInfo expect;
        size_t surfaces;
    };
    // Caps2 0xFE00 on the 2×2 file, with six 16-byte faces. The reader reports an array size of 6
    // and misc flag 0x4, though a legacy header has no array size.
    File cube = kRgba2x2;
    cube.header.dwCaps2 = 0xFE00;
    cube.pixels = Ramp(16 * 6);
    // 4×4×4 over three levels: 4 slices of 64 bytes, 2 slices of 16, then 1 of 4. That makes 4 + 2
    // + 1 = 7 surfaces.
    File volume = kRgba2x2;
    volume.header.dwFlags |= kDepth;
    volume.header.dwWidth = volume.header.dwHeight = volume.header.dwDepth = 4;
    volume.header.dwMipMapCount = 3;
    volume.pixels = Ramp(64 * 4 + 16 * 2 + 4);
    // Two cube items make an array size of 12 and 12 surfaces of one 4-byte pixel, 48 bytes. The
    // misc flags 0x4 | 0x10 are reported as 0x14.
    File dxCube = Dx10(DXGI_FORMAT_R8G8B8A8_UNORM, 3, 1, 1, 2, 1, Ramp(48), 0x4 | 0x10);
    // 8-wide R16_FLOAT levels of 8, 4, 2 and 1 pixels take 16 + 8 + 4 + 2 bytes per item.
    // miscFlags2 0x2 is reported as 2, the same value the DXT2 file gets.
    File dx1D = Dx10(DXGI_FORMAT_R16_FLOAT, 2, 8, 1, 3, 4, Ramp(3 * (16 + 8 + 4 + 2)));
    dx1D.ext.miscFlags2 = 0x2;
    // 2×2×4 bytes, then 1×1×2 bytes. The surfaces are the 4 + 2 slices.
    File dx3D = Dx10(DXGI_FORMAT_R8_UNORM, 4, 2, 2, 1, 2, Ramp(16 + 2));
    dx3D.header.dwFlags |= kDepth;
    dx3D.header.dwDepth = 4;
    // 2×2 RGBA levels of 16 and 4 bytes per item, three items, six surfaces.
    File array = Dx10(DXGI_FORMAT_R8G8B8A8_UNORM, 3, 2, 2, 3, 2, Ramp(3 * 20));
    File dxt2 = LegacyFourCC(4, 4, FourCC("DXT2"), Ramp(16));
    // 32 bytes for 8×8, then three levels of one 8-byte block each.
    File dxt1Chain = LegacyFourCC(8, 8, FourCC("DXT1"), Ramp(32 + 8 + 8 + 8), 4);
    File zeroMips = kRgba2x2;
    zeroMips.header.dwMipMapCount = 0;

    const Case cases[] = {
        { "legacy cube", cube, { 2, 2, 1, 6, 1, 0x4, 0, DXGI_FORMAT_R8G8B8A8_UNORM, 3 }, 6 },
        { "legacy volume", volume, { 4, 4, 4, 1, 3, 0, 0, DXGI_FORMAT_R8G8B8A8_UNORM, 4 }, 7 },
        { "extended cube array of 2", dxCube, { 1, 1, 1, 12, 1, 0x14, 0, DXGI_FORMAT_R8G8B8A8_UNORM, 3 }, 12 },
        { "extended 1D array", dx1D, { 8, 1, 1, 3, 4, 0, 2, DXGI_FORMAT_R16_FLOAT, 2 }, 12 },
        { "extended volume", dx3D, { 2, 2, 4, 1, 2, 0, 0, DXGI_FORMAT_R8_UNORM, 4 }, 6 },
        { "extended array", array, { 2, 2, 1, 3, 2, 0, 0, DXGI_FORMAT_R8G8B8A8_UNORM, 3 }, 6 },
        { "DXT2 premultiplied", dxt2, { 4, 4, 1, 1, 1, 0, 2, DXGI_FORMAT_BC2_UNORM, 3 }, 1 },
        { "DXT1 chain", dxt1Chain, { 8, 8, 1, 1, 4, 0, 0, DXGI_FORMAT_BC1_UNORM, 3 }, 4 },
        { "mip count 0 is one level", zeroMips, { 2, 2, 1, 1, 1, 0, 0, DXGI_FORMAT_R8G8B8A8_UNORM, 3 }, 1 },
    };
    for (const Case& c : cases) {
        ImageSet image;
        ImageInfo info = {};
        ASSERT_EQ(Load(c.file.Write("shape_" + std::to_string(&c - cases) + ".dds"), image, DdsLoadFlags::None, &info), S_OK)
            << c.name;
        EXPECT_EQ(info.Width, c.expect.Width) << c.name;
        EXPECT_EQ(info.Height, c.expect.Height) << c.name;
        EXPECT_EQ(info.Depth, c.expect.Depth) << c.name;
        EXPECT_EQ(info.ArraySize, c.expect.ArraySize) << c.name;
        EXPECT_EQ(info.MipLevels, c.expect.MipLevels) << c.name;
        EXPECT_EQ(info.MiscFlags, c.expect.MiscFlags) << c.name;
        EXPECT_EQ(info.MiscFlags2, c.expect.MiscFlags2) << c.name;
        EXPECT_EQ(info.Format, c.expect.Format) << c.name;
        EXPECT_EQ(info.Dimension, c.expect.Dimension) << c.name;
        EXPECT_EQ(image.GetSurfaceCount(), c.surfaces) << c.name;
        // The direct read puts the file's bytes in order into the block.
        ASSERT_LE(image.GetPixelBytes(), c.file.pixels.size()) << c.name;
        EXPECT_EQ(Bytes(image.GetPixels(), image.GetPixels() + image.GetPixelBytes()),
                  Bytes(c.file.pixels.begin(), c.file.pixels.begin() + image.GetPixelBytes()))
            << c.name;
    }
}

// Pixels of the legacy layouts, converted or fixed up while read: the first surface's first bytes.
struct PixelCase {
    const char* name;
    File file;
    DdsLoadFlags flags;
    DXGI_FORMAT format;
    Bytes expect;
};

TEST(DdsReader, LegacyPixels)
{
    // Palette entry i holds 10i+1, 10i+2, 10i+3, with alpha 0x0F only for entry 1. The expected
    // output shows each entry's four bytes copied in order.
    File pal = Legacy(3, 1, kPal8, 8, 0, 0, 0, 0, { 0, 1, 2 });
    pal.palette = Bytes(1024, 0);
    for (int i = 0; i < 3; ++i) {
        pal.palette[i * 4] = uint8_t(10 * i + 1);
        pal.palette[i * 4 + 1] = uint8_t(10 * i + 2);
        pal.palette[i * 4 + 2] = uint8_t(10 * i + 3);
        pal.palette[i * 4 + 3] = uint8_t(i == 1 ? 0x0F : 0);
    }
    // 16 bits per pixel: an index byte, then an alpha byte. The pixels (1, 0xF0) and (0, 0x80)
    // give alpha 0x0F | 0xF0 = 0xFF, and 0 | 0x80 = 0x80.
    File palAlpha = Legacy(2, 1, kAlphaPixels | kPal8, 16, 0, 0, 0, 0, { 1, 0xF0, 0, 0x80 });
    palAlpha.palette = pal.palette;
    // The 0x40000000 pixel-format bit is matched only together with "NVTT" in dwReserved1[9], and
    // the pair yields an sRGB format.
    File nvtt = Legacy(1, 1, kRgb | 0x40000000, 32, 0xFF0000, 0xFF00, 0xFF, 0, { 1, 2, 3, 4 });
    nvtt.header.dwReserved1[9] = FourCC("NVTT");
    // Masks of 3 red, 3 green and 2 blue bits. 0xFF becomes 16-bit white (bytes FF FF), and 0xE0
    // is full red, 0xF800 (bytes 00 F8).
    const uint32_t r332 = 0xE0, g332 = 0x1C, b332 = 0x03;

    // Worked cases: A4L4 0x8F has luminance 0xF and alpha 8, widened to 0x88. 4:4:4:4 value 0x1234
    // widens each nibble n to 17n, giving 34, 51, 68, 17. UYVY swaps each byte pair into YUY2
    // order. The 10:10:10:2 value 0x400003FF reads back as 0x7FF00000: the low field is moved to
    // bits 20–29 and alpha is kept, unless Swap1010102 is given.
    const PixelCase cases[] = {
        { "24-bit padded rows", Legacy(3, 1, kRgb, 24, 0xFF0000, 0xFF00, 0xFF, 0, { 10, 20, 30, 1, 2, 3, 4, 5, 6, 0, 0, 0 }),
          DdsLoadFlags::LegacyDword, DXGI_FORMAT_R8G8B8A8_UNORM, { 30, 20, 10, 255, 3, 2, 1, 255, 6, 5, 4, 255 } },
        { "24-bit", Legacy(2, 1, kRgb, 24, 0xFF0000, 0xFF00, 0xFF, 0, { 10, 20, 30, 1, 2, 3 }), DdsLoadFlags::None,
          DXGI_FORMAT_R8G8B8A8_UNORM, { 30, 20, 10, 255, 3, 2, 1, 255 } },
        { "3:3:2 to 5:6:5", Legacy(3, 1, kRgb, 8, r332, g332, b332, 0, { 0xFF, 0x00, 0xE0 }), DdsLoadFlags::None,
          DXGI_FORMAT_B5G6R5_UNORM, { 0xFF, 0xFF, 0, 0, 0x00, 0xF8 } },
        { "3:3:2 widened", Legacy(3, 1, kRgb, 8, r332, g332, b332, 0, { 0xFF, 0x00, 0xE0 }), DdsLoadFlags::Widen16Bit,
          DXGI_FORMAT_R8G8B8A8_UNORM, { 255, 255, 255, 255, 0, 0, 0, 255, 255, 0, 0, 255 } },
        { "8:3:3:2", Legacy(1, 1, kAlphaPixels | kRgb, 16, r332, g332, b332, 0xFF00, { 0x1C, 0x40 }), DdsLoadFlags::None,
          DXGI_FORMAT_R8G8B8A8_UNORM, { 0, 255, 0, 0x40 } },
        { "palette", pal, DdsLoadFlags::None, DXGI_FORMAT_R8G8B8A8_UNORM, { 1, 2, 3, 0, 11, 12, 13, 0x0F, 21, 22, 23, 0 } },
        { "palette with alpha ORed", palAlpha, DdsLoadFlags::None, DXGI_FORMAT_R8G8B8A8_UNORM, { 11, 12, 13, 0xFF, 1, 2, 3, 0x80 } },
        { "A4L4", Legacy(1, 1, kAlphaPixels | kLum, 8, 0x0F, 0, 0, 0xF0, { 0x8F }), DdsLoadFlags::None,
          DXGI_FORMAT_B4G4R4A4_UNORM, { 0xFF, 0x8F } },
        { "A4L4 widened", Legacy(1, 1, kAlphaPixels | kLum, 8, 0x0F, 0, 0, 0xF0, { 0x8F }), DdsLoadFlags::Widen16Bit,
          DXGI_FORMAT_R8G8B8A8_UNORM, { 255, 255, 255, 0x88 } },
        { "L8 direct", Legacy(2, 1, kLum, 8, 0xFF, 0, 0, 0, { 7, 9 }), DdsLoadFlags::None, DXGI_FORMAT_R8_UNORM, { 7, 9 } },
        { "L8 expanded", Legacy(2, 1, kLum, 8, 0xFF, 0, 0, 0, { 7, 9 }), DdsLoadFlags::ExpandLuminance,
          DXGI_FORMAT_R8G8B8A8_UNORM, { 7, 7, 7, 255, 9, 9, 9, 255 } },
        { "L16 expanded", Legacy(1, 1, kLum, 16, 0xFFFF, 0, 0, 0, { 0x34, 0x12 }), DdsLoadFlags::ExpandLuminance,
          DXGI_FORMAT_R16G16B16A16_UNORM, { 0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0xFF, 0xFF } },
        { "A8L8 direct", Legacy(1, 1, kAlphaPixels | kLum, 16, 0xFF, 0, 0, 0xFF00, { 5, 6 }), DdsLoadFlags::None,
          DXGI_FORMAT_R8G8_UNORM, { 5, 6 } },
        { "A8L8 expanded", Legacy(1, 1, kAlphaPixels | kLum, 16, 0xFF, 0, 0, 0xFF00, { 5, 6 }), DdsLoadFlags::ExpandLuminance,
          DXGI_FORMAT_R8G8B8A8_UNORM, { 5, 5, 5, 6 } },
        { "5:6:5 direct", Legacy(1, 1, kRgb, 16, 0xF800, 0x7E0, 0x1F, 0, { 0xE0, 0x07 }), DdsLoadFlags::None,
          DXGI_FORMAT_B5G6R5_UNORM, { 0xE0, 0x07 } },
        { "5:6:5 widened", Legacy(1, 1, kRgb, 16, 0xF800, 0x7E0, 0x1F, 0, { 0xE0, 0x07 }), DdsLoadFlags::Widen16Bit,
          DXGI_FORMAT_R8G8B8A8_UNORM, { 0, 255, 0, 255 } },
        { "5:5:5:1", Legacy(1, 1, kAlphaPixels | kRgb, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, { 0x1F, 0x00 }), DdsLoadFlags::None,
          DXGI_FORMAT_B5G5R5A1_UNORM, { 0x1F, 0x00 } },
        { "5:5:5 without alpha made opaque", Legacy(1, 1, kRgb, 16, 0x7C00, 0x3E0, 0x1F, 0, { 0x1F, 0x00 }), DdsLoadFlags::None,
          DXGI_FORMAT_B5G5R5A1_UNORM, { 0x1F, 0x80 } },
        { "5:5:5:1 widened", Legacy(1, 1, kAlphaPixels | kRgb, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, { 0x1F, 0x00 }),
          DdsLoadFlags::Widen16Bit, DXGI_FORMAT_R8G8B8A8_UNORM, { 0, 0, 255, 0 } },
        { "4:4:4:4 widened", Legacy(2, 1, kAlphaPixels | kRgb, 16, 0xF00, 0xF0, 0xF, 0xF000, { 0x0F, 0xF0, 0x34, 0x12 }),
          DdsLoadFlags::Widen16Bit, DXGI_FORMAT_R8G8B8A8_UNORM, { 0, 0, 255, 255, 34, 51, 68, 17 } },
        { "4:4:4 without alpha widened", Legacy(1, 1, kRgb, 16, 0xF00, 0xF0, 0xF, 0, { 0x34, 0x12 }), DdsLoadFlags::Widen16Bit,
          DXGI_FORMAT_R8G8B8A8_UNORM, { 34, 51, 68, 255 } },
        { "BGRX direct", Legacy(1, 1, kRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0, { 1, 2, 3, 4 }), DdsLoadFlags::None,
          DXGI_FORMAT_B8G8R8X8_UNORM, { 1, 2, 3, 4 } },
        { "BGRX forced to RGB", Legacy(1, 1, kRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0, { 1, 2, 3, 4 }), DdsLoadFlags::ForceRgb,
          DXGI_FORMAT_R8G8B8A8_UNORM, { 3, 2, 1, 255 } },
        { "BGRA forced to RGB keeps alpha", Legacy(1, 1, kAlphaPixels | kRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, { 1, 2, 3, 4 }),
          DdsLoadFlags::ForceRgb, DXGI_FORMAT_R8G8B8A8_UNORM, { 3, 2, 1, 4 } },
        { "RGB without alpha made opaque", Legacy(1, 1, kRgb, 32, 0xFF, 0xFF00, 0xFF0000, 0, { 1, 2, 3, 4 }), DdsLoadFlags::None,
          DXGI_FORMAT_R8G8B8A8_UNORM, { 1, 2, 3, 255 } },
        { "10:10:10:2 BGR order swapped", Legacy(1, 1, kAlphaPixels | kRgb, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000, { 0xFF, 0x03, 0, 0x40 }),
          DdsLoadFlags::None, DXGI_FORMAT_R10G10B10A2_UNORM, { 0, 0, 0xF0, 0x7F } },
        { "10:10:10:2 with the swap toggled", Legacy(1, 1, kAlphaPixels | kRgb, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000, { 0xFF, 0x03, 0, 0x40 }),
          DdsLoadFlags::Swap1010102, DXGI_FORMAT_R10G10B10A2_UNORM, { 0xFF, 0x03, 0, 0x40 } },
        { "UYVY", LegacyFourCC(2, 1, FourCC("UYVY"), { 128, 16, 128, 235 }), DdsLoadFlags::None, DXGI_FORMAT_YUY2, { 16, 128, 235, 128 } },
        { "bump 8:8", Legacy(1, 1, kBump, 16, 0xFF, 0xFF00, 0, 0, { 0x80, 0x7F }), DdsLoadFlags::None, DXGI_FORMAT_R8G8_SNORM, { 0x80, 0x7F } },
        { "A8", Legacy(1, 1, kAlpha, 8, 0, 0, 0, 0xFF, { 0x42 }), DdsLoadFlags::None, DXGI_FORMAT_A8_UNORM, { 0x42 } },
        { "float FourCC 113", LegacyFourCC(1, 1, 113, { 0, 0x3C, 0, 0, 0, 0, 0, 0x3C }), DdsLoadFlags::None,
          DXGI_FORMAT_R16G16B16A16_FLOAT, { 0, 0x3C, 0, 0, 0, 0, 0, 0x3C } },
        { "NVTT sRGB marker", nvtt, DdsLoadFlags::None, DXGI_FORMAT_B8G8R8X8_UNORM_SRGB, { 1, 2, 3, 4 } },
        { "excess bytes ignored", Legacy(1, 1, kRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0, Ramp(100, 1)), DdsLoadFlags::None,
          DXGI_FORMAT_B8G8R8X8_UNORM, { 1, 2, 3, 4 } },
        { "excess bytes ignored (24-bit)", Legacy(1, 1, kRgb, 24, 0xFF0000, 0xFF00, 0xFF, 0, Ramp(100, 1)), DdsLoadFlags::None,
          DXGI_FORMAT_R8G8B8A8_UNORM, { 3, 2, 1, 255 } },
    };
    // Only the first expect.size() bytes are checked, so the excess-byte cases compare just the
    // one pixel read.
    for (const PixelCase& c : cases) {
        ImageSet image;
        ImageInfo info = {};
        ASSERT_EQ(Load(c.file.Write("pixels_" + std::to_string(&c - cases) + ".dds"), image, c.flags, &info), S_OK) << c.name;
        EXPECT_EQ(info.Format, c.format) << c.name;
        ASSERT_GE(image.GetPixelBytes(), c.expect.size()) << c.name;
        EXPECT_EQ(Bytes(image.GetPixels(), image.GetPixels() + c.expect.size()), c.expect) << c.name;
    }

    // Without the writer's marker, the extra flag bit matches no row.
    File plain = nvtt;
    plain.header.dwReserved1[9] = 0;
    ImageSet image;
    EXPECT_EQ(Load(plain.Write("nomarker.dds"), image), kNotSupported);

    // A legacy row expands only the pixels that both the file's row and the image's row hold.
    const uint8_t grey[4] = { 10, 20, 30, 40 };
    const Bytes two = { 10, 10, 10, 255, 20, 20, 20, 255, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD };
    Bytes shortTarget(16, 0xCD);
    // 8 target bytes hold two RGBA pixels, so only two of the four source pixels are written. The
    // other 8 bytes keep 0xCD.
    ASSERT_TRUE(ExpandLegacyRow(shortTarget.data(), 8, DXGI_FORMAT_R8G8B8A8_UNORM, grey, 4, LegacyKind::L8, nullptr,
                                RowFlags::None));
    EXPECT_EQ(shortTarget, two);
    Bytes shortSource(16, 0xCD);
    // Here the source ends first: 2 source bytes fill 2 pixels of the 16-byte target, and the rest
    // is left as it was.
    ASSERT_TRUE(ExpandLegacyRow(shortSource.data(), 16, DXGI_FORMAT_R8G8B8A8_UNORM, grey, 2, LegacyKind::L8, nullptr,
                                RowFlags::None));
    EXPECT_EQ(shortSource, two);
}

// A BC1 chain written with truncated pitches: 128, 32, 8, 1 and 1 bytes; the 2×2 and 1×1 levels
// take the first 8 bytes of the 4×4 level.
TEST(DdsReader, TruncatedBlockTails)
{
    Bytes data = Ramp(128 + 32 + 8 + 1 + 1);
    File f = LegacyFourCC(16, 16, FourCC("DXT1"), data, 5);
    ImageSet image;
    ASSERT_EQ(Load(f.Write("bc1_truncated.dds"), image, DdsLoadFlags::TruncatedBlocks), S_OK);
    ASSERT_EQ(image.GetSurfaceCount(), 5u);
    // The 4×4 level begins at byte 160, after 128 + 32. Mips 2, 3 and 4 must all show its 8 bytes.
    const Bytes level2(data.begin() + 160, data.begin() + 168);
    for (size_t mip = 2; mip < 5; ++mip) {
        const ImageSurface* s = image.GetSurface(mip, 0, 0);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Bytes(s->Pixels, s->Pixels + 8), level2) << mip;
    }
    EXPECT_EQ(Bytes(image.GetSurface(1, 0, 0)->Pixels, image.GetSurface(1, 0, 0)->Pixels + 32),
              Bytes(data.begin() + 128, data.begin() + 160));

    // The same tail one byte short: end of file.
    File shortTail = LegacyFourCC(16, 16, FourCC("DXT1"), Ramp(128 + 32 + 8 + 1), 5);
    EXPECT_EQ(Load(shortTail.Write("bc1_truncated_short.dds"), image, DdsLoadFlags::TruncatedBlocks), kEof);
    // The image held the previous load's result, and the failed load clears it.
    EXPECT_EQ(image.GetPixels(), nullptr);

    // An array of two items of 4×4: each item's tails come from its own top level, the last surface
    // of at least 4×4 before them.
    File items = Dx10(DXGI_FORMAT_BC1_UNORM, 3, 4, 4, 2, 3, Ramp(2 * (8 + 1 + 1)));
    ASSERT_EQ(Load(items.Write("bc1_items.dds"), image, DdsLoadFlags::TruncatedBlocks), S_OK);
    const ImageSurface* tail = image.GetSurface(2, 1, 0);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(Bytes(tail->Pixels, tail->Pixels + 8), Ramp(8, 10));

    // Items whose top level is under 4×4: every small surface, the second item's included, takes
    // the first byte of the image's first surface.
    File tiny = Dx10(DXGI_FORMAT_BC1_UNORM, 3, 2, 2, 2, 2, Ramp(4, 1));
    ASSERT_EQ(Load(tiny.Write("bc1_tiny_items.dds"), image, DdsLoadFlags::TruncatedBlocks), S_OK);
    for (size_t item = 0; item < 2; ++item) {
        for (size_t mip = 0; mip < 2; ++mip) {
            const ImageSurface* s = image.GetSurface(mip, item, 0);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(Bytes(s->Pixels, s->Pixels + 8), Bytes({ 1, 0, 0, 0, 0, 0, 0, 0 })) << item << " " << mip;
        }
    }

    // A truncated volume: each small slice takes the slice of the same number of the last full level.
    File volume = Dx10(DXGI_FORMAT_BC1_UNORM, 4, 4, 4, 1, 2, Ramp(2 * 8 + 1));
    volume.header.dwFlags |= kDepth;
    volume.header.dwDepth = 2;
    ASSERT_EQ(Load(volume.Write("bc1_volume.dds"), image, DdsLoadFlags::TruncatedBlocks), S_OK);
    ASSERT_EQ(image.GetSurfaceCount(), 3u);
    EXPECT_EQ(Bytes(image.GetSurface(1, 0, 0)->Pixels, image.GetSurface(1, 0, 0)->Pixels + 8), Ramp(8));

    // A level of 8×2 measures one byte in such a file; the rest of its blocks are zero, not garbage.
    File flat = LegacyFourCC(8, 2, FourCC("DXT1"), { 0x5A });
    ASSERT_EQ(Load(flat.Write("bc1_flat.dds"), image, DdsLoadFlags::TruncatedBlocks), S_OK);
    Bytes expect(16, 0);
    expect[0] = 0x5A;
    EXPECT_EQ(Bytes(image.GetPixels(), image.GetPixels() + 16), expect);
}

} // namespace
