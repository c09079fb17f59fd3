// Numbers drawn with the real number font through the sprite shader, read back from a 1280 x 720
// offscreen target and compared pixel by pixel with the font's own texels: right-aligned placement,
// scaling of the translation, digit order, and only digit glyphs for negative and extreme values.
#include "System/Shader/SpriteShaderFixture.h"

#include <climits>
#include <cmath>
#include <string>

#include "System/Assets/TextureManager.h"
#include "System/Shader/MzShaderManager.h"

namespace
{

constexpr UINT kW = 1280;
constexpr UINT kH = 720;
const Rgba8 kClear = {0, 40, 90, 255};

struct NumberCase
{
    const char* name;
    int value;
    float tx, ty;             // translation of the placement matrix
    float scale;
    const char* digits;       // the glyphs expected, left to right
    // Covered screen box (sprite units: origin at the centre, +y up).
    float left, right, bottom, top;
};

const NumberCase kNumbers[] = {
    {"candy_count_120", 120, 750, 410, 0.8f, "120", 499.2f, 600.0f, 272.0f, 328.0f},
    {"zero_at_identity", 0, 0, 0, 1.0f, "0", -42.0f, 0.0f, -70.0f, 0.0f},
    {"scale_moves_translation", 7, 100, 50, 2.0f, "7", 116.0f, 200.0f, -40.0f, 100.0f},
    {"negative_digits_only", -45, -300, 200, 1.0f, "45", -384.0f, -300.0f, 130.0f, 200.0f},
    {"int_max", INT_MAX, 600, -100, 1.0f, "2147483647", 180.0f, 600.0f, -170.0f, -100.0f},
    {"int_min", INT_MIN, 600, -250, 1.0f, "2147483648", 180.0f, 600.0f, -320.0f, -250.0f},
};

void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << c.name;
}

class DrawNumber : public SpriteShaderFixture, public ::testing::WithParamInterface<NumberCase>
{
};

} // namespace

TEST_P(DrawNumber, MatchesTheFontGlyphByGlyph)
{
    const NumberCase& c = GetParam();
    MzSpriteShader& sprite = MzShaderManager::GetInstance().SpriteShader;
    ASSERT_TRUE(sprite.Init());
    TextureManager cache;   // loads the real font from Data/ (tests run from the repository root)
    ASSERT_NE(cache.numberTex, nullptr);
    ASSERT_NE(cache.numberTex->SRView, nullptr);
    ASSERT_EQ(cache.numberTex->Desc.Width, 420u);
    ASSERT_EQ(cache.numberTex->Desc.Height, 70u);
    TestD3D::Image font;
    ASSERT_TRUE(TestD3D::ReadBack(*cache.numberTex, font));
    const bool bgra = font.format == DXGI_FORMAT_B8G8R8A8_UNORM;
    ASSERT_TRUE(bgra || font.format == DXGI_FORMAT_R8G8B8A8_UNORM) << font.format;

    BindOpaqueBlend();   // written values exactly as the pixel program gives them
    BindTarget(kW, kH, kClear);
    sprite.Begin(false, true);
    sprite.SpriteCB.Work().g_color = Color(0.3f, 0.3f, 0.3f, 0.3f);   // the number sets its own colour
    cache.DrawNumber(c.value, Matrix::CreateTranslation(c.tx, c.ty, 0.0f), c.scale);
    sprite.End();

    // The block keeps white and the first digit's placement.
    const cbSprite& block = sprite.SpriteCB.CpuData;
    EXPECT_EQ(block.g_color.r, 1.0f);
    EXPECT_EQ(block.g_color.a, 1.0f);
    const int count = static_cast<int>(std::string(c.digits).size());
    EXPECT_NEAR(block.g_mTransform._41, c.tx * c.scale - 42.0f * c.scale * (count - 1), 1e-3f);
    EXPECT_NEAR(block.g_mTransform._42, c.ty * c.scale, 1e-3f);
    EXPECT_FLOAT_EQ(block.g_mTransform._11, c.scale);

    const TestD3D::Image img = ReadTarget(std::string("draw_number_") + c.name, 1);
    ASSERT_EQ(img.width, kW);

    const double s = c.scale;
    const double glyphW = 42.0 * s;
    int wrong = 0, drawn = 0;
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (UINT py = 0; py < kH; ++py)
        for (UINT px = 0; px < kW; ++px)
        {
            const double x = px + 0.5 - kW / 2.0;   // pixel centre in sprite units
            const double y = kH / 2.0 - (py + 0.5);
            Rgba8 want = kClear;
            if (x > c.left && x < c.right && y > c.bottom && y < c.top)
            {
                const int slot = static_cast<int>(std::floor((c.right - x) / glyphW));   // 0 = last digit
                const int digit = c.digits[count - 1 - slot] - '0';
                const double inGlyph = x - (c.right - glyphW * (slot + 1));
                const UINT tu = static_cast<UINT>(42 * digit + static_cast<int>(std::floor(inGlyph / s)));
                const UINT tv = static_cast<UINT>(std::floor((c.top - y) / s));
                const uint8_t* t = font.Pixel(tu, tv);
                if (t[3] >= 26)   // texel alpha 0.1 and above is drawn
                    want = bgra ? Rgba8{t[2], t[1], t[0], t[3]} : Rgba8{t[0], t[1], t[2], t[3]};
            }
            const Rgba8 got = At(img, px, py);
            if (!(got == want) && ++wrong <= 5)
                ADD_FAILURE() << c.name << " pixel (" << px << "," << py << ") got " << got << " want " << want;
            if (!(got == kClear))
            {
                ++drawn;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    EXPECT_EQ(wrong, 0) << c.name;
    EXPECT_GT(drawn, 100 * count) << c.name;
    // Every drawn pixel centre lies inside the number's box.
    EXPECT_GE(minX, c.left) << c.name;
    EXPECT_LE(maxX, c.right) << c.name;
    EXPECT_GE(minY, c.bottom) << c.name;
    EXPECT_LE(maxY, c.top) << c.name;
    sprite.Release();
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawNumber, ::testing::ValuesIn(kNumbers),
                         [](const ::testing::TestParamInfo<NumberCase>& i) { return std::string(i.param.name); });
