// Sprite benchmark (a program, not a test): at 1280x720 it draws frames of 200 sprites (the game's HUD
// and effect pictures at their own sizes, alpha blended, point sampled, one Begin/End per frame) and, in
// the same run, frames of one full-screen quad through a pass-through pixel program, alternating in
// rounds. It prints the median time per frame of each, their ratio, the 200 sprites with the pass-through
// program (the cost of the draws themselves), and the share of the 16.7 ms frame budget. The GPU is waited
// for with an event query after each batch.
//
//   bash Tests/System/Shader/SpriteBench/run.sh [build-dir]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "System/Assets/MzTexture.h"
#include "System/Core/MzDirect3D.h"
#include "System/Core/MzWindow.h"
#include "System/Shader/SpriteShader/MzSpriteShader.h"

#include "../ShaderBenchSupport.h"
#include "SpriteBenchPassThrough_ps.h"

namespace
{
constexpr UINT kWidth = 1280;
constexpr UINT kHeight = 720;
constexpr int kSprites = 200;
constexpr int kFramesPerBatch = 20;
constexpr int kRounds = 7;

const char* const kPictures[] = {
    "Data/Texture/GameScene/Attack.png",    "Data/Texture/GameScene/candyIcon.png",
    "Data/Texture/GameScene/clock.png",     "Data/Texture/GameScene/houseIcon.png",
    "Data/Texture/GameScene/Smoke.png",     "Data/Texture/GameScene/Arrow.png",
    "Data/Texture/GameScene/ItemCatch.png", "Data/Texture/GameScene/secondHand.png",
};

using shader_bench::Now;
using shader_bench::WaitForGpu;

struct Placed
{
    const MzTexture* tex;
    float x, y;
};
} // namespace

int main()
{
    MzWindow window;
    if (!shader_bench::OpenWindow(window, kWidth, kHeight, "SpriteBench", "MzSpriteBench"))
        return 1;
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    ID3D11Device* dev = d3d.GetDev();
    ID3D11DeviceContext* ctx = d3d.GetDevContext();

    MzSpriteShader sprite;
    ID3D11PixelShader* passThrough = nullptr;
    ID3D11Query* query = nullptr;
    D3D11_QUERY_DESC qd = {D3D11_QUERY_EVENT, 0};
    if (!sprite.Init() ||
        FAILED(dev->CreatePixelShader(g_SpriteBenchPassThrough_ps, sizeof(g_SpriteBenchPassThrough_ps), nullptr,
                                      &passThrough)) ||
        FAILED(dev->CreateQuery(&qd, &query)))
    {
        std::printf("shader or query creation failed\n");
        return 1;
    }

    std::vector<std::unique_ptr<MzTexture>> pictures;
    for (const char* path : kPictures)
    {
        auto tex = std::make_unique<MzTexture>();
        if (!tex->Load(path, false, false, false))
        {
            std::printf("cannot load %s (run from the repository root)\n", path);
            return 1;
        }
        pictures.push_back(std::move(tex));
    }
    // Fixed pseudo-random places over the whole screen.
    std::vector<Placed> placed;
    double coveredPixels = 0;
    unsigned seed = 12345u;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>((seed >> 8) & 0xffffu) / 65535.0f;
    };
    for (int i = 0; i < kSprites; ++i)
    {
        const MzTexture* t = pictures[i % pictures.size()].get();
        placed.push_back({t, (next() - 0.5f) * kWidth, (next() - 0.5f) * kHeight});
        coveredPixels += static_cast<double>(t->Desc.Width) * t->Desc.Height;
    }
    MzTexture white;
    const uint32_t texel = 0xffffffffu;
    D3D11_SUBRESOURCE_DATA one = {&texel, 4, 0};
    white.Create(1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, 1, &one);

    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    ID3D11RenderTargetView* rtv = d3d.BackBuffer ? d3d.BackBuffer->RTView : nullptr;
    ID3D11DepthStencilView* dsv = d3d.ZBuffer ? d3d.ZBuffer->DSView : nullptr;
    const Color tint(1.0f, 1.0f, 1.0f, 1.0f);
    const Vector2 centre(0.5f, 0.5f);

    enum class Kind { Sprites, SpritesPassThrough, FullScreenPassThrough };
    // One batch of frames: clear, one sprite pass, present; returns milliseconds per frame.
    auto batch = [&](Kind kind) {
        WaitForGpu(ctx, query);
        const double t0 = Now();
        for (int f = 0; f < kFramesPerBatch; ++f)
        {
            ctx->ClearRenderTargetView(rtv, blue);
            ctx->ClearDepthStencilView(dsv, D3D11_CLEAR_DEPTH, 1.0f, 0);
            sprite.Begin(false, true);
            if (kind != Kind::Sprites)
                ctx->PSSetShader(passThrough, nullptr, 0);
            if (kind == Kind::FullScreenPassThrough)
            {
                sprite.SpriteCB.Work().g_mTransform = Matrix::Identity;
                sprite.DrawTex(&white, 0, 0, kWidth, kHeight, nullptr, &tint, centre);
            }
            else
            {
                for (const Placed& p : placed)
                {
                    sprite.SpriteCB.Work().g_mTransform = Matrix::CreateTranslation(p.x, p.y, 0.0f);
                    sprite.DrawTex(p.tex, 0, 0, static_cast<int>(p.tex->Desc.Width),
                                   static_cast<int>(p.tex->Desc.Height), nullptr, &tint, centre);
                }
            }
            sprite.End();
            d3d.SwapChain->Present(0, 0);
        }
        WaitForGpu(ctx, query);
        return (Now() - t0) * 1000.0 / kFramesPerBatch;
    };

    batch(Kind::Sprites);   // warm-up: the first frames translate the programs
    batch(Kind::SpritesPassThrough);
    batch(Kind::FullScreenPassThrough);
    std::vector<double> sprites, spritesPass, screenPass;
    for (int r = 0; r < kRounds; ++r)
    {
        sprites.push_back(batch(Kind::Sprites));
        spritesPass.push_back(batch(Kind::SpritesPassThrough));
        screenPass.push_back(batch(Kind::FullScreenPassThrough));
    }
    std::sort(sprites.begin(), sprites.end());
    std::sort(spritesPass.begin(), spritesPass.end());
    std::sort(screenPass.begin(), screenPass.end());
    const double s = sprites[kRounds / 2], sp = spritesPass[kRounds / 2], p = screenPass[kRounds / 2];
    std::printf("1280x720, %d sprites (%.0f pixels, %.2f screens), %d rounds of %d frames, medians:\n", kSprites,
                coveredPixels, coveredPixels / (kWidth * kHeight), kRounds, kFramesPerBatch);
    std::printf("  200 sprites, sprite PS:                 %.2f ms/frame\n", s);
    std::printf("  200 sprites, pass-through PS:           %.2f ms/frame\n", sp);
    std::printf("  full-screen quad, pass-through PS:      %.2f ms/frame\n", p);
    std::printf("  ratio 200 sprites / full-screen pass-through: %.2f\n", s / p);
    std::printf("  ratio 200 sprites / same sprites pass-through: %.2f\n", s / sp);
    std::printf("  200-sprite frame as a share of the 16.7 ms budget: %.2f\n", s / (1000.0 / 60.0));

    white.Release();
    query->Release();
    passThrough->Release();
    sprite.Release();
    d3d.Release();
    window.Release();
    return 0;
}
