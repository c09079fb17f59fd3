// The texture object: which views a texture gets and how they are described, creation from
// size and data, re-creation and failures.
#include <gtest/gtest.h>

#include <vector>

#include "Support/TestD3D.h"
#include "System/Assets/MzTexture.h"
#include "System/Core/MzDirect3D.h"

namespace
{

// Fixture for the texture tests; no test body runs until the shared Direct3D device is available.
class MzTextureTest : public ::testing::Test
{
protected:
    // ASSERT inside SetUp stops the test before its body when TestD3D::Ensure fails, so no test
    // touches a missing device.
    void SetUp() override { ASSERT_TRUE(TestD3D::Ensure()); }
};

// Builds a 16×16, single-sample, default-usage 2D description; only the format, bind flags, slice
// count, mip count and misc flags vary between cases, and CPU access stays zero.
D3D11_TEXTURE2D_DESC Desc(DXGI_FORMAT format, UINT bind, UINT arraySize, UINT mips = 1, UINT misc = 0)
{
    D3D11_TEXTURE2D_DESC d = {};
    d.Width = 16;
    d.Height = 16;
    d.MipLevels = mips;
    d.ArraySize = arraySize;
    d.Format = format;
    d.SampleDesc.Count = 1;
    d.Usage = D3D11_USAGE_DEFAULT;
    d.BindFlags = bind;
    d.MiscFlags = misc;
    return d;
}

// Short names for the bind flags keep each table row to a few lines, e.g. DS | SR for a depth
// buffer that shaders can also read.
constexpr UINT SR = D3D11_BIND_SHADER_RESOURCE;
constexpr UINT RT = D3D11_BIND_RENDER_TARGET;
constexpr UINT DS = D3D11_BIND_DEPTH_STENCIL;

} // namespace

TEST_F(MzTextureTest, ViewTable)
{
    // One row pairs a texture description with the three views it should produce and the fields
    // each view must carry.
    struct Case
    {
        const char* name;
        D3D11_TEXTURE2D_DESC desc;
        // expected views; format UNKNOWN with dimension 0 means no such view
        DXGI_FORMAT srvFormat; D3D11_SRV_DIMENSION srvDim; UINT srvMips; UINT srvArray;
        DXGI_FORMAT rtvFormat; D3D11_RTV_DIMENSION rtvDim; UINT rtvArray;
        DXGI_FORMAT dsvFormat; D3D11_DSV_DIMENSION dsvDim; UINT dsvArray;
    };
    // Typeless depth formats expect typed view formats: R32_TYPELESS gives an R32_FLOAT shader
    // view and a D32_FLOAT depth view, R24G8_TYPELESS gives R24_UNORM_X8 and D24_UNORM_S8. The
    // cube row expects a cube shader view, but its render-target view is a 6-slice 2D array.
    const Case cases[] = {
        {"depth_r32_readable", Desc(DXGI_FORMAT_R32_TYPELESS, DS | SR, 1),
         DXGI_FORMAT_R32_FLOAT, D3D11_SRV_DIMENSION_TEXTURE2D, 1, 0,
         DXGI_FORMAT_UNKNOWN, D3D11_RTV_DIMENSION_UNKNOWN, 0,
         DXGI_FORMAT_D32_FLOAT, D3D11_DSV_DIMENSION_TEXTURE2D, 0},
        {"depth_r24g8_readable", Desc(DXGI_FORMAT_R24G8_TYPELESS, DS | SR, 1),
         DXGI_FORMAT_R24_UNORM_X8_TYPELESS, D3D11_SRV_DIMENSION_TEXTURE2D, 1, 0,
         DXGI_FORMAT_UNKNOWN, D3D11_RTV_DIMENSION_UNKNOWN, 0,
         DXGI_FORMAT_D24_UNORM_S8_UINT, D3D11_DSV_DIMENSION_TEXTURE2D, 0},
        {"depth_r16_only", Desc(DXGI_FORMAT_R16_TYPELESS, DS, 1),
         DXGI_FORMAT_UNKNOWN, D3D11_SRV_DIMENSION_UNKNOWN, 0, 0,
         DXGI_FORMAT_UNKNOWN, D3D11_RTV_DIMENSION_UNKNOWN, 0,
         DXGI_FORMAT_D16_UNORM, D3D11_DSV_DIMENSION_TEXTURE2D, 0},
        {"depth_array", Desc(DXGI_FORMAT_R32_TYPELESS, DS | SR, 4),
         DXGI_FORMAT_R32_FLOAT, D3D11_SRV_DIMENSION_TEXTURE2DARRAY, 1, 4,
         DXGI_FORMAT_UNKNOWN, D3D11_RTV_DIMENSION_UNKNOWN, 0,
         DXGI_FORMAT_D32_FLOAT, D3D11_DSV_DIMENSION_TEXTURE2DARRAY, 4},
        {"colour_target_3_mips", Desc(DXGI_FORMAT_R8G8B8A8_UNORM, SR | RT, 1, 3),
         DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_SRV_DIMENSION_TEXTURE2D, 3, 0,
         DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_RTV_DIMENSION_TEXTURE2D, 0,
         DXGI_FORMAT_UNKNOWN, D3D11_DSV_DIMENSION_UNKNOWN, 0},
        {"cube", Desc(DXGI_FORMAT_R8G8B8A8_UNORM, SR | RT, 6, 1, D3D11_RESOURCE_MISC_TEXTURECUBE),
         DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_SRV_DIMENSION_TEXTURECUBE, 1, 0,
         DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_RTV_DIMENSION_TEXTURE2DARRAY, 6,
         DXGI_FORMAT_UNKNOWN, D3D11_DSV_DIMENSION_UNKNOWN, 0},
        {"array_of_6", Desc(DXGI_FORMAT_R8G8B8A8_UNORM, SR, 6),
         DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_SRV_DIMENSION_TEXTURE2DARRAY, 1, 6,
         DXGI_FORMAT_UNKNOWN, D3D11_RTV_DIMENSION_UNKNOWN, 0,
         DXGI_FORMAT_UNKNOWN, D3D11_DSV_DIMENSION_UNKNOWN, 0},
    };
    // Each row builds a fresh MzTexture, so no view or description carries over between cases;
    // every message is tagged with the row name.
    for (const Case& c : cases)
    {
        MzTexture tex;
        // No initial data is passed, so the contents are undefined; only the description and the
        // views are checked.
        ASSERT_TRUE(tex.Create(c.desc, nullptr)) << c.name;
        // A texture made from a description has no file behind it, so FilePath stays empty.
        EXPECT_TRUE(tex.FilePath.empty()) << c.name;
        EXPECT_EQ(tex.Desc.ArraySize, c.desc.ArraySize) << c.name;
        EXPECT_EQ(tex.Desc.MipLevels, c.desc.MipLevels) << c.name;

        // The presence check is an ASSERT, so the first row whose shader view exists when none is
        // expected, or is missing when one is expected, ends the test.
        ASSERT_EQ(tex.SRView != nullptr, c.srvDim != D3D11_SRV_DIMENSION_UNKNOWN) << c.name;
        if (tex.SRView)
        {
            D3D11_SHADER_RESOURCE_VIEW_DESC v = {};
            tex.SRView->GetDesc(&v);
            EXPECT_EQ(v.Format, c.srvFormat) << c.name;
            EXPECT_EQ(v.ViewDimension, c.srvDim) << c.name;
            // MipLevels sits in a different union member for each view dimension, so only the one
            // that matches the expected dimension is read; the 3-mip row expects all 3 levels to
            // be visible.
            if (c.srvDim == D3D11_SRV_DIMENSION_TEXTURE2D)
            {
                EXPECT_EQ(v.Texture2D.MipLevels, c.srvMips) << c.name;
            }
            if (c.srvDim == D3D11_SRV_DIMENSION_TEXTURECUBE)
            {
                EXPECT_EQ(v.TextureCube.MipLevels, c.srvMips) << c.name;
            }
            if (c.srvDim == D3D11_SRV_DIMENSION_TEXTURE2DARRAY)
            {
                EXPECT_EQ(v.Texture2DArray.MipLevels, c.srvMips) << c.name;
                // An array view must start at slice 0 and cover every slice, e.g. 4 for
                // depth_array and 6 for array_of_6.
                EXPECT_EQ(v.Texture2DArray.FirstArraySlice, 0u) << c.name;
                EXPECT_EQ(v.Texture2DArray.ArraySize, c.srvArray) << c.name;
            }
        }
        ASSERT_EQ(tex.RTView != nullptr, c.rtvDim != D3D11_RTV_DIMENSION_UNKNOWN) << c.name;
        if (tex.RTView)
        {
            D3D11_RENDER_TARGET_VIEW_DESC v = {};
            tex.RTView->GetDesc(&v);
            EXPECT_EQ(v.Format, c.rtvFormat) << c.name;
            EXPECT_EQ(v.ViewDimension, c.rtvDim) << c.name;
            // Only array render-target views have a slice count to check; a plain 2D view is
            // checked by format and dimension alone.
            if (c.rtvDim == D3D11_RTV_DIMENSION_TEXTURE2DARRAY)
            {
                EXPECT_EQ(v.Texture2DArray.ArraySize, c.rtvArray) << c.name;
            }
        }
        ASSERT_EQ(tex.DSView != nullptr, c.dsvDim != D3D11_DSV_DIMENSION_UNKNOWN) << c.name;
        if (tex.DSView)
        {
            D3D11_DEPTH_STENCIL_VIEW_DESC v = {};
            tex.DSView->GetDesc(&v);
            EXPECT_EQ(v.Format, c.dsvFormat) << c.name;
            EXPECT_EQ(v.ViewDimension, c.dsvDim) << c.name;
            if (c.dsvDim == D3D11_DSV_DIMENSION_TEXTURE2DARRAY)
            {
                EXPECT_EQ(v.Texture2DArray.ArraySize, c.dsvArray) << c.name;
            }
        }
    }
}

// Creates a texture from size, format and initial texels, then reads it back from the GPU.
TEST_F(MzTextureTest, CreateFromSizeFormatAndData)
{
    // 2×2 texels × 4 bytes each = 16 bytes, all different, so any swap or shift shows up in the
    // readback.
    const uint8_t texels[2 * 2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Row pitch 8 = 2 texels × 4 bytes; the slice pitch is 0 because Direct3D 11 ignores it for 2D
    // textures.
    D3D11_SUBRESOURCE_DATA data = {texels, 8, 0};
    MzTexture tex;
    ASSERT_TRUE(tex.Create(2, 2, DXGI_FORMAT_R8G8B8A8_UNORM, 1, &data));
    EXPECT_NE(tex.SRView, nullptr);
    EXPECT_EQ(tex.RTView, nullptr);
    EXPECT_EQ(tex.DSView, nullptr);
    EXPECT_EQ(tex.Desc.MipLevels, 1u);
    EXPECT_EQ(tex.Desc.Usage, D3D11_USAGE_DEFAULT);
    EXPECT_EQ(tex.Desc.BindFlags, static_cast<UINT>(D3D11_BIND_SHADER_RESOURCE));
    TestD3D::Image img;
    // The readback must equal the source byte for byte, which shows the data was uploaded with the
    // given pitch.
    ASSERT_TRUE(TestD3D::ReadBack(tex, img));
    EXPECT_EQ(img.data, std::vector<uint8_t>(texels, texels + sizeof(texels)));
}

// Each failure path must leave the object with no views and must not overwrite the Desc of the
// last successful texture.
TEST_F(MzTextureTest, FailuresLeaveObjectEmptyAndDescUnchanged)
{
    MzTexture tex;
    ASSERT_TRUE(tex.Create(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, 1, nullptr));
    // An extra reference keeps the old view alive, so the test can count what remains after the
    // object drops its own reference.
    ID3D11ShaderResourceView* old = tex.SRView;
    old->AddRef();

    // A texture the device refuses
    D3D11_TEXTURE2D_DESC zero = Desc(DXGI_FORMAT_R8G8B8A8_UNORM, SR, 1);
    // A width of 0 is refused by the device, so the texture itself cannot be created.
    zero.Width = 0;
    EXPECT_FALSE(tex.Create(zero, nullptr));
    EXPECT_EQ(tex.SRView, nullptr);
    EXPECT_EQ(tex.Desc.Width, 4u);   // Desc stays as it was
    // The old view was released by the object: ours is the last reference.
    EXPECT_EQ(old->Release(), 0u);

    // A texture that is made but whose view cannot be (a typeless colour format)
    EXPECT_FALSE(tex.Create(Desc(DXGI_FORMAT_R8G8B8A8_TYPELESS, SR, 1), nullptr));
    // Here the texture is made but its view fails, so the object must drop all three views, not
    // only the one that failed.
    EXPECT_EQ(tex.SRView, nullptr);
    EXPECT_EQ(tex.RTView, nullptr);
    EXPECT_EQ(tex.DSView, nullptr);

    // Around a null texture
    EXPECT_FALSE(tex.Create(static_cast<ID3D11Texture2D*>(nullptr)));
    // Creating around a null texture fails and still leaves the object with no shader view.
    EXPECT_EQ(tex.SRView, nullptr);

    // A second Release must find nothing left to release, because the first one emptied the
    // object.
    tex.Release();
    tex.Release();
}

TEST_F(MzTextureTest, CreateAroundExistingTextureKeepsCallersReference)
{
    // This reference belongs to the test, which gives it up at the end.
    ID3D11Texture2D* raw = nullptr;
    const D3D11_TEXTURE2D_DESC d = Desc(DXGI_FORMAT_R8G8B8A8_UNORM, SR | RT, 1);
    ASSERT_HRESULT_SUCCEEDED(MzDirect3D::GetInstance().GetDev()->CreateTexture2D(&d, nullptr, &raw));
    {
        MzTexture tex;
        // The object builds its views from the caller's texture; the final Release returning 0
        // shows that the destructor gave back every reference the object took.
        ASSERT_TRUE(tex.Create(raw));
        EXPECT_NE(tex.SRView, nullptr);
        EXPECT_NE(tex.RTView, nullptr);
        // Desc is read from the existing texture: the width of 16 comes from the Desc helper.
        EXPECT_EQ(tex.Desc.Width, 16u);
        EXPECT_TRUE(tex.FilePath.empty());
    }
    // The views are gone with the object; the caller's reference is the only one left.
    EXPECT_EQ(raw->Release(), 0u);
}

// Checks the free view builder on its own: a null texture is refused, and only the views with a
// non-null out pointer are made.
TEST(MzCreateViews, NullTextureAndNoRequestedViews)
{
    ASSERT_TRUE(TestD3D::Ensure());
    ID3D11ShaderResourceView* srv = nullptr;
    // A null texture fails even though an out pointer for a shader view is supplied.
    EXPECT_FALSE(MzCreateViewsFromTexture2D(nullptr, &srv, nullptr, nullptr));
    MzTexture tex;
    ASSERT_TRUE(tex.Create(Desc(DXGI_FORMAT_R8G8B8A8_UNORM, SR | RT, 1), nullptr));
    // The test releases this pointer at the end, so it treats the result of TextureOf as a
    // reference it owns.
    ID3D11Texture2D* raw = TestD3D::TextureOf(tex);
    ASSERT_NE(raw, nullptr);
    ID3D11RenderTargetView* rtv = nullptr;
    // Only the asked-for view is made.
    EXPECT_TRUE(MzCreateViewsFromTexture2D(raw, nullptr, &rtv, nullptr));
    EXPECT_NE(rtv, nullptr);
    // The new view belongs to the caller, which must release it.
    if (rtv)
        rtv->Release();
    raw->Release();
}
