// Sprite drawing read back from a small offscreen target: placement with pivots, a source rectangle,
// mirrored sizes and wrapping texture coordinates, the alpha test on the texel alone, and a draw
// outside Begin/End.
#include "SpriteShaderFixture.h"

#include <cmath>

namespace
{

constexpr UINT kSize = 32;   // target and viewport: screen x and y run from -16 to 16
const Rgba8 kClear = {10, 20, 30, 255};

// Texel (i, j) of the 4 x 4 colour-coded texture: column in red, row in green.
Rgba8 CodedTexel(int i, int j)
{
    return {static_cast<uint8_t>(32 + 64 * i), static_cast<uint8_t>(32 + 64 * j), 160, 255};
}

std::vector<Rgba8> CodedTexels()
{
    std::vector<Rgba8> t;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            t.push_back(CodedTexel(i, j));
    return t;
}

int Wrap4(float texel)
{
    const int i = static_cast<int>(std::floor(texel));
    return ((i % 4) + 4) % 4;
}

struct PlacementCase
{
    const char* name;
    int x, y, w, h;
    bool hasRect;
    MzSpriteShader::Rectangle rect;
    Vector2 pivot;
    float tx, ty;                 // translation written into g_mTransform
    // Expected covered pixels [left, right) x [top, bottom) of the target, and the texture coordinate
    // (in texels) at the screen-left, screen-right, screen-top and screen-bottom edges of the quad.
    int left, top, right, bottom;
    float uAtLeft, uAtRight, vAtTop, vAtBottom;
};

const PlacementCase kPlacements[] = {
    {"pivot_centre", 0, 0, 8, 8, false, {}, {0.5f, 0.5f}, 0, 0, 12, 12, 20, 20, 0, 4, 0, 4},
    {"pivot_bottom_left_translated", 0, 0, 8, 8, false, {}, {0.0f, 0.0f}, -10, 3, 6, 5, 14, 13, 0, 4, 0, 4},
    {"pivot_top_right_offset", 2, -1, 8, 8, false, {}, {1.0f, 1.0f}, 0, 0, 10, 17, 18, 25, 0, 4, 0, 4},
    {"pivot_left_middle", 0, 0, 12, 4, false, {}, {0.0f, 0.5f}, 0, 0, 16, 14, 28, 18, 0, 4, 0, 4},
    {"source_rectangle", 0, 0, 8, 8, true, {1, 1, 2, 2}, {0.5f, 0.5f}, 0, 0, 12, 12, 20, 20, 1, 3, 1, 3},
    {"mirrored_width", 0, 0, -8, 8, false, {}, {0.0f, 0.0f}, 0, 0, 8, 8, 16, 16, 4, 0, 0, 4},
    {"mirrored_height", 0, 0, 8, -8, false, {}, {0.0f, 0.0f}, 0, 0, 16, 16, 24, 24, 0, 4, 4, 0},
    {"wrap_beyond_one", 0, 0, 16, 4, true, {0, 0, 8, 4}, {0.5f, 0.5f}, 0, 0, 8, 14, 24, 18, 0, 8, 0, 4},
};

void PrintTo(const PlacementCase& c, std::ostream* os)
{
    *os << c.name;
}

class SpriteDraw : public SpriteShaderFixture, public ::testing::WithParamInterface<PlacementCase>
{
};

} // namespace

TEST_P(SpriteDraw, PlacesTexelsExactly)
{
    const PlacementCase& c = GetParam();
    auto tex = MakeTexture(4, 4, CodedTexels());
    ASSERT_TRUE(tex);
    BindTarget(kSize, kSize, kClear);

    shader.Begin(false, true);
    shader.SpriteCB.Work().g_mTransform = Matrix::CreateTranslation(c.tx, c.ty, 0.0f);
    const Color white(1, 1, 1, 1);
    shader.DrawTex(tex.get(), c.x, c.y, c.w, c.h, c.hasRect ? &c.rect : nullptr, &white, c.pivot);
    shader.End();

    const TestD3D::Image img = ReadTarget(std::string("sprite_place_") + c.name, 8);
    ASSERT_EQ(img.width, kSize);
    int wrong = 0;
    for (int py = 0; py < static_cast<int>(kSize); ++py)
        for (int px = 0; px < static_cast<int>(kSize); ++px)
        {
            Rgba8 want = kClear;
            if (px >= c.left && px < c.right && py >= c.top && py < c.bottom)
            {
                const float fu = (px + 0.5f - c.left) / static_cast<float>(c.right - c.left);
                const float fv = (py + 0.5f - c.top) / static_cast<float>(c.bottom - c.top);
                want = CodedTexel(Wrap4(c.uAtLeft + fu * (c.uAtRight - c.uAtLeft)),
                                  Wrap4(c.vAtTop + fv * (c.vAtBottom - c.vAtTop)));
            }
            const Rgba8 got = At(img, px, py);
            if (!(got == want) && ++wrong <= 5)
                ADD_FAILURE() << c.name << " pixel (" << px << "," << py << ") got " << got << " want " << want;
        }
    EXPECT_EQ(wrong, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SpriteDraw, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<PlacementCase>& i) { return std::string(i.param.name); });

// The alpha test looks at the texel alone: 25/255 is dropped, 26/255 is drawn, and a tint of alpha 0
// writes alpha 0 instead of dropping the pixel. An opaque blend state shows the written values as they are.
TEST_F(SpriteShaderFixture, AlphaTestOnTheTexelAlone)
{
    auto tex = MakeTexture(3, 1, {{255, 0, 0, 25}, {0, 255, 0, 26}, {0, 0, 255, 255}});
    ASSERT_TRUE(tex);
    BindOpaqueBlend();
    const Rgba8 clear = {10, 20, 30, 40};
    struct Tint
    {
        const char* name;
        Color color;
        Rgba8 second, third;
    };
    const Tint tints[] = {
        {"white", Color(1, 1, 1, 1), {0, 255, 0, 26}, {0, 0, 255, 255}},
        {"alpha_zero", Color(1, 1, 1, 0), {0, 255, 0, 0}, {0, 0, 255, 0}},
    };
    for (const Tint& t : tints)
    {
        BindTarget(6, 2, clear);
        shader.SpriteCB.Work().g_mTransform = Matrix::Identity;
        shader.DrawTex(tex.get(), 0, 0, 6, 2, nullptr, &t.color, Vector2(0.5f, 0.5f));
        const TestD3D::Image img = ReadTarget(std::string("sprite_alpha_test_") + t.name, 16);
        for (UINT y = 0; y < 2; ++y)
        {
            EXPECT_EQ(At(img, 0, y), clear) << t.name;
            EXPECT_EQ(At(img, 1, y), clear) << t.name;
            EXPECT_EQ(At(img, 2, y), t.second) << t.name;
            EXPECT_EQ(At(img, 3, y), t.second) << t.name;
            EXPECT_EQ(At(img, 4, y), t.third) << t.name;
            EXPECT_EQ(At(img, 5, y), t.third) << t.name;
        }
    }
}

// A draw with no pass open opens one (point sampling, depth test off, no culling) and closes it:
// the caller's states are bound again afterwards, and the picture is exact although the caller had an
// anisotropic clamping sampler bound.
TEST_F(SpriteShaderFixture, DrawOutsideAPassOpensAndClosesOne)
{
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    ComDepth depth = TestD3D::Own(d3d.CreateDepthStencilState(true, true));
    ComRaster raster = TestD3D::Own(d3d.CreateRasterizerState(D3D11_CULL_FRONT, D3D11_FILL_SOLID, true, false));
    ComSampler sampler = TestD3D::Own(d3d.CreateSamplerState(MzSamplerFilter::Anisotropic, 4, MzSamplerAddress::Clamp, false));
    ASSERT_TRUE(depth && raster && sampler);
    Ctx()->OMSetDepthStencilState(depth.Get(), 5);
    Ctx()->RSSetState(raster.Get());
    ID3D11SamplerState* s = sampler.Get();
    Ctx()->PSSetSamplers(0, 1, &s);

    auto tex = MakeTexture(4, 4, CodedTexels());
    ASSERT_TRUE(tex);
    BindTarget(kSize, kSize, kClear);
    shader.SpriteCB.Work().g_mTransform = Matrix::Identity;
    const Color white(1, 1, 1, 1);
    shader.DrawTex(tex.get(), 0, 0, 8, 8, nullptr, &white, Vector2(0.5f, 0.5f));
    EXPECT_FALSE(shader.IsBegin);
    EXPECT_EQ(shader.SavedDepthState, nullptr);
    EXPECT_EQ(shader.SavedRasterizerState, nullptr);
    EXPECT_EQ(shader.SavedSampler, nullptr);

    ComDepth gotDepth;
    UINT ref = 0;
    Ctx()->OMGetDepthStencilState(&gotDepth, &ref);
    EXPECT_EQ(gotDepth.Get(), depth.Get());
    EXPECT_EQ(ref, 5u);
    ComRaster gotRaster;
    Ctx()->RSGetState(&gotRaster);
    EXPECT_EQ(gotRaster.Get(), raster.Get());
    ComSampler gotSampler;
    Ctx()->PSGetSamplers(0, 1, &gotSampler);
    EXPECT_EQ(gotSampler.Get(), sampler.Get());
    Microsoft::WRL::ComPtr<ID3D11ShaderResourceView> gotView;
    Ctx()->PSGetShaderResources(0, 1, &gotView);
    EXPECT_EQ(gotView.Get(), nullptr) << "the picture is unbound after its draw";

    const TestD3D::Image img = ReadTarget("sprite_implicit_pass", 8);
    for (int py = 0; py < static_cast<int>(kSize); ++py)
        for (int px = 0; px < static_cast<int>(kSize); ++px)
        {
            const bool inside = px >= 12 && px < 20 && py >= 12 && py < 20;
            const Rgba8 want = inside ? CodedTexel((px - 12) / 2, (py - 12) / 2) : kClear;
            ASSERT_EQ(At(img, px, py), want) << "pixel (" << px << "," << py << ")";
        }

    // Inside a pass the draw leaves the pass open.
    shader.Begin(false, true);
    shader.DrawTex(tex.get(), 0, 0, 8, 8, nullptr, nullptr, Vector2(0.5f, 0.5f));
    EXPECT_TRUE(shader.IsBegin);
    shader.End();
    EXPECT_FALSE(shader.IsBegin);
}

// A null texture does nothing at all, not even take the colour.
TEST_F(SpriteShaderFixture, NullTextureDoesNothing)
{
    shader.SpriteCB.Write();
    ASSERT_FALSE(shader.SpriteCB.IsDirty);
    const Color half(1, 1, 1, 0.5f);
    shader.DrawTex(nullptr, 0, 0, 8, 8, nullptr, &half, Vector2(0.5f, 0.5f));
    EXPECT_FALSE(shader.IsBegin);
    EXPECT_FALSE(shader.SpriteCB.IsDirty);
    EXPECT_EQ(shader.SpriteCB.CpuData.g_color.a, 1.0f);
}

// A null colour draws with the last tint given.
TEST_F(SpriteShaderFixture, NullColourKeepsTheLastTint)
{
    auto tex = MakeTexture(1, 1, {{200, 100, 40, 255}});
    ASSERT_TRUE(tex);
    BindOpaqueBlend();
    BindTarget(2, 2, kClear);
    const Color tint(0.5f, 1.0f, 0.0f, 0.6f);
    shader.DrawTex(tex.get(), 0, 0, 2, 2, nullptr, &tint, Vector2(0.5f, 0.5f));
    BindTarget(2, 2, kClear);
    shader.DrawTex(tex.get(), 0, 0, 2, 2, nullptr, nullptr, Vector2(0.5f, 0.5f));
    const TestD3D::Image img = ReadTarget("sprite_null_colour", 16);
    EXPECT_EQ(At(img, 0, 0), (Rgba8{100, 100, 0, 153}));
    EXPECT_EQ(At(img, 1, 1), (Rgba8{100, 100, 0, 153}));
}
