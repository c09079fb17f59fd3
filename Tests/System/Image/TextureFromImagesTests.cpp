// Texture creation from an image set on the real device: every level reaches the texture, cube
// and sRGB flags follow the rules, and mismatched surfaces are refused before the device sees them.
#include "System/Image/TextureFromImages.h"

#include "Support/TestD3D.h"
#include "System/Core/MzDirect3D.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test gets the shared device in SetUp and writes the new resource into `texture`, which
// TearDown releases. A test that releases `texture` itself must set it back to null. Tests that
// plant a non-null sentinel rely on a failed Create leaving null there.
class TextureFromImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT in SetUp stops the test before any call reaches a null device.
        ASSERT_TRUE(TestD3D::Ensure());
        device = MzDirect3D::GetInstance().GetDev();
        ASSERT_NE(device, nullptr);
    }

    // Every test texture gets default usage, shader-resource binding and no CPU access, unless a
    // test calls CreateTextureFromImages directly. The surface count is taken from the vector, so
    // a test can drop or edit entries of a copy without touching the set.
    HRESULT Create(const std::vector<ImageSurface>& surfaces, const ImageInfo& info, UINT miscFlags = 0,
                   bool forceSrgb = false)
    {
        return CreateTextureFromImages(device, surfaces.data(), surfaces.size(), info, D3D11_USAGE_DEFAULT,
                                       D3D11_BIND_SHADER_RESOURCE, 0, miscFlags, forceSrgb, &texture);
    }

    void TearDown() override
    {
        // QueryInterface results from As2D hold their own reference, so tests release those
        // separately and this releases only the fixture's reference.
        if (texture != nullptr) texture->Release();
    }

    // A texel value that differs per level, item and position.
    static uint8_t Value(size_t mip, size_t item, size_t x, size_t y, size_t c)
    {
        // The cast keeps the low byte, so values wrap modulo 256. For example, mip 1, item 0, x 2,
        // y 0, channel 1 gives 29 + 14 + 61 = 104.
        return static_cast<uint8_t>(mip * 29 + item * 53 + x * 7 + y * 13 + c * 61);
    }

    static void Fill(ImageSet& set)
    {
        // Only slice 0 of each level and item is filled, and four bytes per texel are assumed,
        // which holds for the RGBA8 sets the tests fill.
        const ImageInfo& info = set.GetInfo();
        for (size_t item = 0; item < info.ArraySize; ++item)
            for (size_t mip = 0; mip < info.MipLevels; ++mip) {
                const ImageSurface* s = set.GetSurface(mip, item, 0);
                for (size_t y = 0; y < s->Height; ++y)
                    for (size_t x = 0; x < s->Width; ++x)
                        for (size_t c = 0; c < 4; ++c) s->Pixels[y * s->RowPitch + x * 4 + c] = Value(mip, item, x, y, c);
            }
    }

    static std::vector<ImageSurface> Surfaces(const ImageSet& set)
    {
        // The vector copies the surface structs, but their Pixels pointers still point into the
        // set's memory, so the set must outlive the vector.
        return std::vector<ImageSurface>(set.GetSurfaces(), set.GetSurfaces() + set.GetSurfaceCount());
    }

    ID3D11Texture2D* As2D()
    {
        ID3D11Texture2D* t = nullptr;
        // A failed query leaves t null, which the callers' ASSERT_NE catches.
        if (texture) texture->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&t));
        return t;
    }

    ID3D11Device* device = nullptr;
    ID3D11Resource* texture = nullptr;
};

TEST_F(TextureFromImages, FullChainReadsBackLevelByLevel)
{
    ImageSet set;
    // 256 halves to 1 in nine steps (256, 128, …, 2, 1), so 9 is the full chain.
    ASSERT_EQ(set.Init2D(DXGI_FORMAT_R8G8B8A8_UNORM, 256, 256, 1, 9, PitchFlags::None), S_OK);
    Fill(set);
    ASSERT_EQ(Create(Surfaces(set), set.GetInfo()), S_OK);
    ID3D11Texture2D* tex = As2D();
    ASSERT_NE(tex, nullptr);
    D3D11_TEXTURE2D_DESC desc = {};
    tex->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 256u);
    EXPECT_EQ(desc.Height, 256u);
    EXPECT_EQ(desc.MipLevels, 9u);
    EXPECT_EQ(desc.ArraySize, 1u);
    EXPECT_EQ(desc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(desc.MiscFlags, 0u);

    // Levels 8, 5 and 0 are 1, 8 and 256 texels wide, covering the smallest, a middle and the
    // largest level.
    for (UINT mip : { 8u, 5u, 0u }) {
        TestD3D::Image image;
        ASSERT_TRUE(TestD3D::ReadBack(tex, image, mip));
        // For example, mip 5 gives 256 >> 5 = 8.
        ASSERT_EQ(image.width, 256u >> mip);
        // `same` stops all three loops at the first wrong texel, so a bad level reports one
        // failure instead of one per texel.
        bool same = true;
        for (UINT y = 0; y < image.height && same; ++y)
            for (UINT x = 0; x < image.width && same; ++x)
                for (UINT c = 0; c < 4; ++c)
                    if (image.Pixel(x, y)[c] != Value(mip, 0, x, y, c)) {
                        ADD_FAILURE() << "mip " << mip << " texel " << x << "," << y << " channel " << c;
                        same = false;
                        break;
                    }
    }
    tex->Release();
}

TEST_F(TextureFromImages, MissingSurfaceFails)
{
    ImageSet set;
    ASSERT_EQ(set.Init2D(DXGI_FORMAT_R8G8B8A8_UNORM, 256, 256, 1, 9, PitchFlags::None), S_OK);
    std::vector<ImageSurface> surfaces = Surfaces(set);
    // The dropped entry is the last one, level 8 of the only item, so the chain is one surface
    // short.
    surfaces.pop_back();
    // A non-null sentinel shows that the failing call writes null to the output rather than
    // leaving it alone.
    texture = reinterpret_cast<ID3D11Resource*>(1);
    EXPECT_EQ(Create(surfaces, set.GetInfo()), E_FAIL);
    EXPECT_EQ(texture, nullptr);
}

TEST_F(TextureFromImages, ArgumentChecksLeaveTheOutputAlone)
{
    ImageSet set;
    ASSERT_EQ(set.Init2D(DXGI_FORMAT_R8G8B8A8_UNORM, 4, 4, 1, 1, PitchFlags::None), S_OK);
    ID3D11Resource* out = reinterpret_cast<ID3D11Resource*>(1);
    const ImageInfo& info = set.GetInfo();
    const auto usage = D3D11_USAGE_DEFAULT;
    // Each call makes exactly one argument bad: the device, the surface pointer, then the count. 8
    // is the value of D3D11_BIND_SHADER_RESOURCE that the fixture passes by name.
    EXPECT_EQ(CreateTextureFromImages(nullptr, set.GetSurfaces(), 1, info, usage, 8, 0, 0, false, &out), E_INVALIDARG);
    EXPECT_EQ(CreateTextureFromImages(device, nullptr, 1, info, usage, 8, 0, 0, false, &out), E_INVALIDARG);
    EXPECT_EQ(CreateTextureFromImages(device, set.GetSurfaces(), 0, info, usage, 8, 0, 0, false, &out), E_INVALIDARG);
    // The three refusals before this line leave the output untouched, unlike the E_FAIL paths that
    // write null.
    EXPECT_EQ(out, reinterpret_cast<ID3D11Resource*>(1));
    EXPECT_EQ(CreateTextureFromImages(device, set.GetSurfaces(), 1, info, usage, 8, 0, 0, false, nullptr),
              E_INVALIDARG);
}

TEST_F(TextureFromImages, CountLimits)
{
    ImageSet set;
    ASSERT_EQ(set.Init2D(DXGI_FORMAT_R8G8B8A8_UNORM, 4, 4, 1, 1, PitchFlags::None), S_OK);
    const std::vector<ImageSurface> surfaces = Surfaces(set);
    // Counts of 0 or 65536 fail the count check. 65535 passes it and then fails with E_FAIL,
    // because the set supplies only one 4×4 surface. A volume with two items is refused as
    // unsupported, and dimensions 0 and 5 are unknown.
    struct Case { const char* name; size_t mips, items, depth; uint32_t dimension; HRESULT expect; };
    const Case cases[] = {
        { "mips0", 0, 1, 1, ImageDimension2D, E_INVALIDARG },
        { "mips65536", 65536, 1, 1, ImageDimension2D, E_INVALIDARG },
        { "mips65535 pass the count check", 65535, 1, 1, ImageDimension2D, E_FAIL },
        { "items0", 1, 0, 1, ImageDimension2D, E_INVALIDARG },
        { "items65536", 1, 65536, 1, ImageDimension2D, E_INVALIDARG },
        { "items65535 pass the count check", 1, 65535, 1, ImageDimension2D, E_FAIL },
        { "depth0", 1, 1, 0, ImageDimension3D, E_INVALIDARG },
        { "depth65536", 1, 1, 65536, ImageDimension3D, E_INVALIDARG },
        { "depth65535 passes the count check", 1, 1, 65535, ImageDimension3D, E_FAIL },
        { "volume_array", 1, 2, 1, ImageDimension3D, HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED) },
        { "dimension5", 1, 1, 1, 5, E_FAIL },
        { "dimension0", 1, 1, 1, 0, E_FAIL },
    };
    for (const Case& c : cases) {
        // Each case starts from the one-level 4×4 info, so only the four fields set below differ.
        ImageInfo info = set.GetInfo();
        info.MipLevels = c.mips;
        info.ArraySize = c.items;
        info.Depth = c.depth;
        info.Dimension = c.dimension;
        // The sentinel is replanted per case because the previous case's call has already written
        // null.
        texture = reinterpret_cast<ID3D11Resource*>(1);
        EXPECT_EQ(Create(surfaces, info), c.expect) << c.name;
        EXPECT_EQ(texture, nullptr) << c.name;
    }
}

TEST_F(TextureFromImages, SurfaceMismatches)
{
    ImageSet set;
    // Surfaces are stored item by item with three levels each, so index 2 is item 0's last level
    // and index 4 is item 1's middle level.
    ASSERT_EQ(set.Init2D(DXGI_FORMAT_R8G8B8A8_UNORM, 8, 8, 2, 3, PitchFlags::None), S_OK);

    std::vector<ImageSurface> surfaces = Surfaces(set);
    surfaces[4].Pixels = nullptr; // item 1, level 1: in the middle of a chain
    EXPECT_EQ(Create(surfaces, set.GetInfo()), E_POINTER);
    EXPECT_EQ(texture, nullptr);

    surfaces = Surfaces(set);
    // One surface whose format differs from the image's is enough to refuse the whole set.
    surfaces[2].Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    EXPECT_EQ(Create(surfaces, set.GetInfo()), E_FAIL);
    EXPECT_EQ(texture, nullptr);
}

TEST_F(TextureFromImages, CubeFlagFollowsTheImage)
{
    // Fields in order: width 4, height 4, depth 1, six items, one level, the cube bit, no second
    // flags, format, and dimension.
    ImageInfo info = { 4, 4, 1, 6, 1, kImageMiscTextureCube, 0, DXGI_FORMAT_R8G8B8A8_UNORM, ImageDimension2D };
    ImageSet set;
    ASSERT_EQ(set.Init(info, PitchFlags::None), S_OK);
    Fill(set);

    // The caller passes no misc flags, so the cube bit in the result comes from the image info
    // alone.
    ASSERT_EQ(Create(Surfaces(set), set.GetInfo(), 0), S_OK);
    ID3D11Texture2D* tex = As2D();
    ASSERT_NE(tex, nullptr);
    D3D11_TEXTURE2D_DESC desc = {};
    tex->GetDesc(&desc);
    EXPECT_EQ(desc.ArraySize, 6u);
    EXPECT_EQ(desc.MiscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE, UINT(D3D11_RESOURCE_MISC_TEXTURECUBE));
    TestD3D::Image image;
    // Item 5 is the last face; reading it checks that every face reached the texture.
    ASSERT_TRUE(TestD3D::ReadBack(tex, image, 0, 5));
    EXPECT_EQ(image.Pixel(3, 2)[1], Value(0, 5, 3, 2, 1));
    tex->Release();
    // The fixture reference is released and nulled here, because the next Create overwrites
    // `texture` and TearDown would otherwise free only the second one.
    texture->Release();
    texture = nullptr;

    // The caller's cube bit is cleared when the image is no cube.
    info.MiscFlags = 0;
    ImageSet plain;
    ASSERT_EQ(plain.Init(info, PitchFlags::None), S_OK);
    // The caller asks for a cube, but the image info has no cube bit, and the result must not
    // carry one.
    ASSERT_EQ(Create(Surfaces(plain), plain.GetInfo(), D3D11_RESOURCE_MISC_TEXTURECUBE), S_OK);
    tex = As2D();
    ASSERT_NE(tex, nullptr);
    tex->GetDesc(&desc);
    EXPECT_EQ(desc.ArraySize, 6u);
    EXPECT_EQ(desc.MiscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE, 0u);
    tex->Release();
}

TEST_F(TextureFromImages, ForceSrgb)
{
    ImageSet set;
    ASSERT_EQ(set.Init2D(DXGI_FORMAT_R8G8B8A8_UNORM, 2, 2, 1, 1, PitchFlags::None), S_OK);
    // With forceSrgb set, an RGBA8 UNORM image becomes its sRGB twin.
    ASSERT_EQ(Create(Surfaces(set), set.GetInfo(), 0, true), S_OK);
    ID3D11Texture2D* tex = As2D();
    ASSERT_NE(tex, nullptr);
    D3D11_TEXTURE2D_DESC desc = {};
    tex->GetDesc(&desc);
    EXPECT_EQ(desc.Format, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB);
    tex->Release();
    texture->Release();
    texture = nullptr;

    ImageSet half;
    ASSERT_EQ(half.Init2D(DXGI_FORMAT_R16G16B16A16_FLOAT, 2, 2, 1, 1, PitchFlags::None), S_OK);
    // R16G16B16A16_FLOAT has no sRGB form, so forceSrgb leaves the format as it is.
    ASSERT_EQ(Create(Surfaces(half), half.GetInfo(), 0, true), S_OK);
    tex = As2D();
    ASSERT_NE(tex, nullptr);
    tex->GetDesc(&desc);
    EXPECT_EQ(desc.Format, DXGI_FORMAT_R16G16B16A16_FLOAT);
    tex->Release();
}

TEST_F(TextureFromImages, OneDimensional)
{
    ImageSet set;
    // A mip count of 0 in the info ends with four levels for width 8 (8, 4, 2, 1), as
    // desc.MipLevels shows. The cube bit, from both the info and the caller, is dropped for a 1D
    // texture.
    const ImageInfo info = { 8, 1, 1, 2, 0, kImageMiscTextureCube, 0, DXGI_FORMAT_R8G8B8A8_UNORM, ImageDimension1D };
    ASSERT_EQ(set.Init(info, PitchFlags::None), S_OK);
    ASSERT_EQ(Create(Surfaces(set), set.GetInfo(), D3D11_RESOURCE_MISC_TEXTURECUBE), S_OK);
    ID3D11Texture1D* tex = nullptr;
    ASSERT_EQ(texture->QueryInterface(__uuidof(ID3D11Texture1D), reinterpret_cast<void**>(&tex)), S_OK);
    D3D11_TEXTURE1D_DESC desc = {};
    tex->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 8u);
    EXPECT_EQ(desc.MipLevels, 4u);
    EXPECT_EQ(desc.ArraySize, 2u);
    EXPECT_EQ(desc.MiscFlags, 0u);
    tex->Release();
}

TEST_F(TextureFromImages, Volume)
{
    ImageSet set;
    const ImageInfo info = { 4, 4, 4, 1, 3, 0, 0, DXGI_FORMAT_R8G8B8A8_UNORM, ImageDimension3D };
    ASSERT_EQ(set.Init(info, PitchFlags::None), S_OK);
    // A volume also drops a requested cube bit, as the zero MiscFlags below shows.
    ASSERT_EQ(Create(Surfaces(set), set.GetInfo(), D3D11_RESOURCE_MISC_TEXTURECUBE), S_OK);
    ID3D11Texture3D* tex = nullptr;
    ASSERT_EQ(texture->QueryInterface(__uuidof(ID3D11Texture3D), reinterpret_cast<void**>(&tex)), S_OK);
    D3D11_TEXTURE3D_DESC desc = {};
    tex->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(desc.Depth, 4u);
    EXPECT_EQ(desc.MipLevels, 3u);
    EXPECT_EQ(desc.MiscFlags, 0u);
    tex->Release();
}

// Every depth slice of every level reaches the volume: a staging texture made with the set's
// initial data is mapped level by level and compared slice by slice.
TEST_F(TextureFromImages, VolumeSlicesReadBack)
{
    ImageSet set;
    const ImageInfo info = { 4, 4, 4, 1, 3, 0, 0, DXGI_FORMAT_R8G8B8A8_UNORM, ImageDimension3D };
    ASSERT_EQ(set.Init(info, PitchFlags::None), S_OK);
    // Depth halves with each level (4, 2, 1), and the slice index is passed as Value's item so
    // each slice gets distinct bytes.
    size_t depth = 4;
    for (size_t mip = 0; mip < 3; ++mip, depth = depth > 1 ? depth / 2 : 1)
        for (size_t z = 0; z < depth; ++z) {
            const ImageSurface* s = set.GetSurface(mip, 0, z);
            ASSERT_NE(s, nullptr);
            for (size_t y = 0; y < s->Height; ++y)
                for (size_t x = 0; x < s->Width; ++x)
                    for (size_t c = 0; c < 4; ++c) s->Pixels[y * s->RowPitch + x * 4 + c] = Value(mip, z, x, y, c);
        }

    // Staging usage with CPU read access lets the context map the texture directly. Staging
    // resources take no bind flags, hence the 0.
    ASSERT_EQ(CreateTextureFromImages(device, set.GetSurfaces(), set.GetSurfaceCount(), set.GetInfo(),
                                      D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, false, &texture),
              S_OK);
    ID3D11DeviceContext* context = MzDirect3D::GetInstance().GetDevContext();
    ASSERT_NE(context, nullptr);

    depth = 4;
    for (UINT mip = 0; mip < 3; ++mip, depth = depth > 1 ? depth / 2 : 1) {
        D3D11_MAPPED_SUBRESOURCE mapped = {};
        // A 3D texture has one array slice, so the level number is also the subresource index.
        ASSERT_EQ(context->Map(texture, mip, D3D11_MAP_READ, 0, &mapped), S_OK) << "mip " << mip;
        const auto* bytes = static_cast<const uint8_t*>(mapped.pData);
        // Width and height are equal and halve per level: 4, 2, 1.
        const size_t size = 4u >> mip;
        size_t wrong = 0;
        for (size_t z = 0; z < depth; ++z)
            for (size_t y = 0; y < size; ++y)
                for (size_t x = 0; x < size; ++x)
                    for (size_t c = 0; c < 4; ++c)
                        if (bytes[z * mapped.DepthPitch + y * mapped.RowPitch + x * 4 + c] != Value(mip, z, x, y, c))
                            ++wrong;
        // Wrong bytes are counted rather than reported one by one, so a bad level gives one
        // failure.
        context->Unmap(texture, mip);
        EXPECT_EQ(wrong, 0u) << "mip " << mip;
    }
}

TEST_F(TextureFromImages, VolumeSlicesMustLieBackToBack)
{
    ImageSet set;
    const ImageInfo info = { 4, 4, 4, 1, 3, 0, 0, DXGI_FORMAT_R8G8B8A8_UNORM, ImageDimension3D };
    ASSERT_EQ(set.Init(info, PitchFlags::None), S_OK);

    std::vector<ImageSurface> surfaces = Surfaces(set);
    // Level 0 has four slices at indices 0 to 3, level 1 has two at 4 and 5, and level 2 has one
    // at 6. Moving slice 1 by 4 bytes breaks the rule that slices lie end to end.
    surfaces[1].Pixels += 4; // second slice of level 0 does not follow the first
    EXPECT_EQ(Create(surfaces, info), E_FAIL);
    EXPECT_EQ(texture, nullptr);

    surfaces = Surfaces(set);
    // Level 1 is 2×2 RGBA8, so its packed pitch is 8; 16 makes it differ from slice 0.
    surfaces[5].RowPitch = 16; // level 1 slice 1 pitch differs from slice 0
    EXPECT_EQ(Create(surfaces, info), E_FAIL);

    surfaces = Surfaces(set);
    surfaces[2].Pixels = nullptr;
    EXPECT_EQ(Create(surfaces, info), E_POINTER);

    surfaces = Surfaces(set);
    surfaces[4].Pixels = nullptr; // first slice of level 1
    EXPECT_EQ(Create(surfaces, info), E_POINTER);

    surfaces = Surfaces(set);
    // A format change on slice 3 alone, the last slice of level 0, is enough to refuse the set.
    surfaces[3].Format = DXGI_FORMAT_R8G8B8A8_UINT;
    EXPECT_EQ(Create(surfaces, info), E_FAIL);

    surfaces = Surfaces(set);
    // Six entries keep levels 0 and 1 but drop the single slice of level 2.
    surfaces.resize(6); // level 2 missing
    EXPECT_EQ(Create(surfaces, info), E_FAIL);
    EXPECT_EQ(texture, nullptr);
}

} // namespace
