// The black overlay of the front end drawn by DrawFrontEndPicture over a known colour: each alpha
// darkens the view by exactly that share, and at alpha 0 the view keeps every value while the sprite
// block still takes the placement and the tint, in its GPU copy as after a draw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Scene/FrontEnd.h"
#include "Game/Scene/FrontEndFixture.h"
#include "Support/TestPicture.h"
#include "System/Assets/MzTexture.h"
#include "System/Assets/TextureManager.h"
#include "System/Core/MzDirect3D.h"

TEST_F(FrontEndTest, BlackOverlayDarkensByItsAlphaAndLeavesTheViewAtZero)
{
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    ID3D11DeviceContext* ctx = d3d.GetDevContext();
    MzTexture* black = TextureManager::GetInstance().GetTexture("Data/Texture/Black.png");
    ASSERT_NE(black, nullptr);
    ASSERT_NE(black->SRView, nullptr);
    MzSpriteShader& sprite = MzShaderManager::GetInstance().SpriteShader;

    struct Case { const char* name; float alpha; };
    const Case kCases[] = { {"alpha_0", 0.0f}, {"alpha_0_1", 0.1f}, {"alpha_0_5", 0.5f} };
    const float clear[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    for (const Case& c : kCases)
    {
        ctx->ClearRenderTargetView(d3d.BackBuffer->RTView, clear);
        // A block of another placement and tint already on the GPU: the picture must replace both.
        sprite.SpriteCB.Work().g_mTransform = Matrix::CreateTranslation(7.0f, 9.0f, 0.0f);
        sprite.SpriteCB.Work().g_color = Color(0.5f, 0.5f, 0.5f, 0.5f);
        sprite.SpriteCB.Write();
        sprite.Begin(false, true);
        DrawFrontEndPicture(black, Matrix::Identity, c.alpha);
        sprite.End();
        EXPECT_EQ(sprite.SpriteCB.Work().g_color, Color(1.0f, 1.0f, 1.0f, c.alpha)) << c.name;
        std::vector<uint8_t> gpu;
        ASSERT_TRUE(TestD3D::ReadBack(sprite.SpriteCB.Buffer.Buffer, gpu)) << c.name;
        ASSERT_EQ(gpu.size(), sizeof(cbSprite)) << c.name;
        cbSprite uploaded;
        std::memcpy(&uploaded, gpu.data(), sizeof(uploaded));
        EXPECT_EQ(uploaded.g_mTransform, Matrix::Identity) << c.name << ": placement in the GPU copy";
        EXPECT_EQ(uploaded.g_color, Color(1.0f, 1.0f, 1.0f, c.alpha)) << c.name << ": tint in the GPU copy";

        TestD3D::Image img;
        ASSERT_TRUE(TestD3D::ReadBack(*d3d.BackBuffer, img));
        EXPECT_FALSE(TestPicture::Save(img, std::string("front_end_overlay_") + c.name).empty());
        for (const auto& at : {std::pair<UINT, UINT>{640, 360}, {5, 5}, {1274, 714}})
        {
            const uint8_t* p = img.Pixel(at.first, at.second);
            for (int k = 0; k < 3; ++k)
            {
                const int want = static_cast<int>(std::lround(clear[k] * 255.0f * (1.0f - c.alpha)));
                if (c.alpha == 0.0f)
                    EXPECT_EQ(p[k], want) << c.name << " channel " << k << " at " << at.first << "," << at.second;
                else
                    EXPECT_LE(std::abs(p[k] - want), 1) << c.name << " channel " << k << " at " << at.first << ","
                                                        << at.second;
            }
        }
    }
}
