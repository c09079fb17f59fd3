// Loading texture objects from image files: a PNG made by the test arrives texel for texel with
// a shader-resource view; empty and missing names leave the object empty; reloading releases
// the old views.
#include "System/Assets/MzTexture.h"
#include "System/Assets/MzTexture_Load.h"

#include "Support/TestD3D.h"
#include "Support/TestImageFiles.h"

#include <gtest/gtest.h>

namespace {

using namespace TestImageFiles;

// SetUp asserts that a device exists, so each test stops there when there is none.
class MzTextureLoad : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TestD3D::Ensure()); }

    // Writes the test's 3x2 RGBA picture as a PNG in the test folder and returns its path.
    static std::string Png3x2() { return Write("load_3x2.png", MakePng(Rgba3x2())); }

    static std::string Grey1x1()
    {
        // Colour type 0 is PNG greyscale: one row holding the single value 77 gives a 1x1 texture,
        // read back below as R8_UNORM with that value.
        PngDesc s;
        s.colourType = 0;
        s.rows = { 77 };
        return Write("load_grey.png", MakePng(s));
    }

    // Desc is not checked here, because a failed load can keep the description of the last
    // success.
    static void ExpectEmpty(const MzTexture& t)
    {
        EXPECT_EQ(t.SRView, nullptr);
        EXPECT_EQ(t.RTView, nullptr);
        EXPECT_EQ(t.DSView, nullptr);
        EXPECT_TRUE(t.FilePath.empty());
    }
};

TEST_F(MzTextureLoad, PngTexelsReadBackExactly)
{
    const std::string path = Png3x2();
    MzTexture t;
    // With all three flags false only a shader-resource view is made.
    ASSERT_TRUE(t.Load(path, false, false, false));
    EXPECT_NE(t.SRView, nullptr);
    EXPECT_EQ(t.RTView, nullptr);
    EXPECT_EQ(t.DSView, nullptr);
    EXPECT_EQ(t.FilePath, path);
    EXPECT_EQ(t.Desc.Width, 3u);
    EXPECT_EQ(t.Desc.Height, 2u);
    EXPECT_EQ(t.Desc.MipLevels, 1u);
    EXPECT_EQ(t.Desc.ArraySize, 1u);
    // The picture arrives as B8G8R8A8_UNORM with one mip level, so the read-back bytes follow that
    // format's order.
    EXPECT_EQ(t.Desc.Format, DXGI_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(t.Desc.BindFlags, UINT(D3D11_BIND_SHADER_RESOURCE));
    EXPECT_EQ(t.Desc.Usage, D3D11_USAGE_DEFAULT);

    TestD3D::Image image;
    ASSERT_TRUE(TestD3D::ReadBack(t, image));
    const std::vector<uint8_t> expect = { 0, 0, 255, 255,  0, 255, 0, 128,  255, 0, 0, 0,
                                          30, 20, 10, 40,  70, 60, 50, 80,  110, 100, 90, 120 };
    EXPECT_EQ(image.data, expect);
}

TEST_F(MzTextureLoad, RenderTargetAskedGetsBothViews)
{
    MzTexture t;
    // The first flag asks for a render target: the bind flags gain RENDER_TARGET and an RTView is
    // made, while DSView stays null.
    ASSERT_TRUE(t.Load(Png3x2(), true, false, false));
    EXPECT_NE(t.SRView, nullptr);
    EXPECT_NE(t.RTView, nullptr);
    EXPECT_EQ(t.DSView, nullptr);
    EXPECT_EQ(t.Desc.BindFlags, UINT(D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET));
}

TEST_F(MzTextureLoad, EmptyNameFailsAndKeepsDesc)
{
    MzTexture t;
    ASSERT_TRUE(t.Load(Png3x2(), false, false, false));
    EXPECT_FALSE(t.Load("", false, false, false));
    ExpectEmpty(t);
    EXPECT_EQ(t.Desc.Width, 3u); // the description of the last success stays

    MzTexture fresh;
    // A fresh object's Desc starts zeroed, and a failed load leaves it so.
    EXPECT_FALSE(fresh.Load("", false, false, false));
    ExpectEmpty(fresh);
    EXPECT_EQ(fresh.Desc.Width, 0u);
}

TEST_F(MzTextureLoad, MissingOrUndecodableFileFails)
{
    MzTexture t;
    // A missing file fails the same way an empty name does and leaves nothing set.
    EXPECT_FALSE(t.Load(Folder() + "missing.png", false, false, false));
    ExpectEmpty(t);
    EXPECT_EQ(t.Desc.Width, 0u);

    // Five arbitrary bytes are not a decodable image.
    EXPECT_FALSE(t.Load(Write("garbage.png", { 1, 2, 3, 4, 5 }), false, false, false));
    ExpectEmpty(t);
}

TEST_F(MzTextureLoad, ReloadReleasesTheOldViews)
{
    MzTexture t;
    ASSERT_TRUE(t.Load(Png3x2(), false, false, false));
    // The extra reference keeps the old view alive so its count can be checked after the reload; a
    // result of 0 proves the texture gave up its own reference.
    ID3D11ShaderResourceView* old = t.SRView;
    old->AddRef();

    const std::string grey = Grey1x1();
    ASSERT_TRUE(t.Load(grey, false, false, false));
    EXPECT_NE(t.SRView, old);
    EXPECT_EQ(t.FilePath, grey);
    // The greyscale PNG becomes a one-channel R8_UNORM texture.
    EXPECT_EQ(t.Desc.Format, DXGI_FORMAT_R8_UNORM);
    EXPECT_EQ(old->Release(), 0u) << "the texture object still held the old view";

    // A failed reload leaves the object empty, and its view released.
    ID3D11ShaderResourceView* second = t.SRView;
    second->AddRef();
    EXPECT_FALSE(t.Load(Folder() + "missing.png", false, false, false));
    ExpectEmpty(t);
    EXPECT_EQ(second->Release(), 0u);
}

TEST_F(MzTextureLoad, LoadTexture2DHandsOverOneReference)
{
    // The caller gets the only reference: one Release brings the count to 0.
    ID3D11Texture2D* tex = MzLoadTexture2D(Grey1x1(), D3D11_BIND_SHADER_RESOURCE, false, D3D11_USAGE_DEFAULT, 0, 0);
    ASSERT_NE(tex, nullptr);
    TestD3D::Image image;
    ASSERT_TRUE(TestD3D::ReadBack(tex, image));
    ASSERT_EQ(image.data.size(), 1u);
    EXPECT_EQ(image.data[0], 77);
    EXPECT_EQ(tex->Release(), 0u);

    EXPECT_EQ(MzLoadTexture2D(Folder() + "missing.png", D3D11_BIND_SHADER_RESOURCE, false, D3D11_USAGE_DEFAULT, 0, 0),
              nullptr);
}

TEST_F(MzTextureLoad, StagingUsageAndCpuAccessReachTheTexture)
{
    // Usage and CPU access flags pass straight into the texture; a staging texture cannot be
    // bound, so the bind flags are 0.
    ID3D11Texture2D* tex = MzLoadTexture2D(Grey1x1(), 0, false, D3D11_USAGE_STAGING, D3D11_CPU_ACCESS_READ, 0);
    ASSERT_NE(tex, nullptr);
    D3D11_TEXTURE2D_DESC desc = {};
    tex->GetDesc(&desc);
    EXPECT_EQ(desc.Usage, D3D11_USAGE_STAGING);
    EXPECT_EQ(desc.CPUAccessFlags, UINT(D3D11_CPU_ACCESS_READ));
    EXPECT_EQ(desc.BindFlags, 0u);
    tex->Release();
}

} // namespace

namespace {

// Images that are not 2D never become a texture object's texture.
TEST(MzTextureFromImageSet, OnlyTwoDimensionalImagesAreAccepted)
{
    ASSERT_TRUE(TestD3D::Ensure());
    // The three infos differ in dimension; only the 2D one yields a texture, and the other two
    // yield null.
    const ImageInfo infos[] = {
        { 8, 1, 1, 1, 1, 0, 0, DXGI_FORMAT_R8G8B8A8_UNORM, ImageDimension1D },
        { 4, 4, 4, 1, 1, 0, 0, DXGI_FORMAT_R8G8B8A8_UNORM, ImageDimension3D },
        { 4, 4, 1, 1, 1, 0, 0, DXGI_FORMAT_R8G8B8A8_UNORM, ImageDimension2D },
    };
    for (const ImageInfo& info : infos) {
        ImageSet image;
        ASSERT_EQ(image.Init(info, PitchFlags::None), S_OK);
        ID3D11Texture2D* tex = MzCreateTexture2DFromImageSet(image, info, D3D11_BIND_SHADER_RESOURCE, false,
                                                             D3D11_USAGE_DEFAULT, 0, 0);
        if (info.Dimension == ImageDimension2D) {
            ASSERT_NE(tex, nullptr);
            EXPECT_EQ(tex->Release(), 0u);
        } else {
            // Streaming the dimension names the failing case.
            EXPECT_EQ(tex, nullptr) << info.Dimension;
        }
    }
}

TEST(MzTextureFromImageSet, ArrayOfFramesBecomesATextureArray)
{
    ASSERT_TRUE(TestD3D::Ensure());
    ImageSet image;
    // Three 2x2 R8 frames with one mip each; texel (x, y) of frame i holds i * 10 + y * 2 + x, so
    // frame 2 holds 20, 21, 22, 23.
    ASSERT_EQ(image.Init2D(DXGI_FORMAT_R8_UNORM, 2, 2, 3, 1, PitchFlags::None), S_OK);
    for (size_t item = 0; item < 3; ++item) {
        // Rows are addressed through RowPitch because a surface's rows may be longer than their
        // texels.
        const ImageSurface* s = image.GetSurface(0, item, 0);
        for (size_t y = 0; y < 2; ++y)
            for (size_t x = 0; x < 2; ++x) s->Pixels[y * s->RowPitch + x] = static_cast<uint8_t>(item * 10 + y * 2 + x);
    }
    ID3D11Texture2D* tex = MzCreateTexture2DFromImageSet(image, image.GetInfo(), D3D11_BIND_SHADER_RESOURCE, false,
                                                         D3D11_USAGE_DEFAULT, 0, 0);
    ASSERT_NE(tex, nullptr);
    TestD3D::Image read;
    // Reading array slice 2 of mip 0 and finding 20 to 23 shows that each frame became its own
    // slice, in order.
    ASSERT_TRUE(TestD3D::ReadBack(tex, read, 0, 2));
    EXPECT_EQ(read.data, (std::vector<uint8_t>{ 20, 21, 22, 23 }));
    EXPECT_EQ(tex->Release(), 0u);
}

} // namespace
