// Shared set-up of the sprite shader tests: Direct3D on the test window, a sprite shader of the
// test's own, a small offscreen render target with its viewport, colour-coded textures, and the
// states the test changed put back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <d3d11.h>
#include <wrl/client.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Support/TestD3D.h"
#include "Support/TestPicture.h"
#include "System/Assets/MzTexture.h"
#include "System/Core/MzDirect3D.h"
#include "System/Shader/SpriteShader/MzSpriteShader.h"

// One pixel of an RGBA8 image in memory order; equality compares all four channels, alpha
// included, so a pixel that is right in colour but wrong in alpha fails.
struct Rgba8
{
    uint8_t r, g, b, a;
    bool operator==(const Rgba8& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Channels are widened to int so that failure messages show numbers such as (10,20,30,255) rather
// than raw characters.
inline std::ostream& operator<<(std::ostream& os, const Rgba8& p)
{
    return os << "(" << int(p.r) << "," << int(p.g) << "," << int(p.b) << "," << int(p.a) << ")";
}

// SetUp records the caller's depth state and stencil reference, rasterizer state, sampler s0,
// blend state and first viewport, then makes the test's own sprite shader. TearDown binds them all
// back with the back buffer and Z buffer, so the states a test binds do not reach the next test.
class SpriteShaderFixture : public ::testing::Test
{
public:
    using ComDepth = Microsoft::WRL::ComPtr<ID3D11DepthStencilState>;
    using ComRaster = Microsoft::WRL::ComPtr<ID3D11RasterizerState>;
    using ComSampler = Microsoft::WRL::ComPtr<ID3D11SamplerState>;
    using ComBlend = Microsoft::WRL::ComPtr<ID3D11BlendState>;

protected:
    MzSpriteShader shader;
    std::unique_ptr<MzTexture> target;

    void SetUp() override
    {
        ASSERT_TRUE(TestD3D::Ensure());
        ID3D11DeviceContext* c = Ctx();
        c->OMGetDepthStencilState(&m_depth, &m_stencilRef);
        c->RSGetState(&m_raster);
        c->PSGetSamplers(0, 1, &m_sampler);
        c->OMGetBlendState(&m_blend, m_blendFactor, &m_sampleMask);
        // Only the first viewport is saved and restored.
        UINT n = 1;
        c->RSGetViewports(&n, &m_viewport);
        ASSERT_TRUE(shader.Init());
    }

    void TearDown() override
    {
        ID3D11DeviceContext* c = Ctx();
        // Without a context there is nothing to restore.
        if (!c)
            return;
        MzDirect3D& d3d = MzDirect3D::GetInstance();
        ID3D11RenderTargetView* rtv = d3d.BackBuffer ? d3d.BackBuffer->RTView : nullptr;
        // Either view may be null when the platform has no back buffer or Z buffer.
        c->OMSetRenderTargets(1, &rtv, d3d.ZBuffer ? d3d.ZBuffer->DSView : nullptr);
        c->RSSetViewports(1, &m_viewport);
        c->OMSetDepthStencilState(m_depth.Get(), m_stencilRef);
        c->RSSetState(m_raster.Get());
        ID3D11SamplerState* s = m_sampler.Get();
        c->PSSetSamplers(0, 1, &s);
        c->OMSetBlendState(m_blend.Get(), m_blendFactor, m_sampleMask);
    }

    static ID3D11DeviceContext* Ctx() { return MzDirect3D::GetInstance().GetDevContext(); }

    // An RGBA8 render target of w x h bound alone (no depth) with its full viewport, cleared.
    void BindTarget(UINT w, UINT h, Rgba8 clear)
    {
        D3D11_TEXTURE2D_DESC desc = {};
        desc.Width = w;
        desc.Height = h;
        desc.MipLevels = 1;
        desc.ArraySize = 1;
        desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.SampleDesc.Count = 1;
        desc.Usage = D3D11_USAGE_DEFAULT;
        desc.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
        // Each call replaces the previous target and drops the old texture, so ReadTarget always
        // reads the target bound last and needs a BindTarget before it.
        target = std::make_unique<MzTexture>();
        ASSERT_TRUE(target->Create(desc, nullptr));
        ASSERT_NE(target->RTView, nullptr);
        Ctx()->OMSetRenderTargets(1, &target->RTView, nullptr);
        // The viewport covers the whole target; the sprite pass takes its projection from the
        // bound viewport at Begin.
        D3D11_VIEWPORT vp = {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h), 0.0f, 1.0f};
        Ctx()->RSSetViewports(1, &vp);
        // Bytes become UNORM floats: 10 becomes 10/255, which the clear stores back as exactly 10.
        const float c[4] = {clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, clear.a / 255.0f};
        Ctx()->ClearRenderTargetView(target->RTView, c);
    }

    // Reads the target back and saves it as pictures/<name>.png, enlarged by zoom.
    TestD3D::Image ReadTarget(const std::string& name, int zoom)
    {
        TestD3D::Image img;
        // A failed read or save records a failure but still returns the image, so the test goes on
        // and reports all mismatches.
        EXPECT_TRUE(TestD3D::ReadBack(*target, img));
        const std::string path = TestPicture::Save(img, name, zoom);
        EXPECT_FALSE(path.empty()) << name;
        return img;
    }

    static Rgba8 At(const TestD3D::Image& img, UINT x, UINT y)
    {
        const uint8_t* p = img.Pixel(x, y);
        return {p[0], p[1], p[2], p[3]};
    }

    // An RGBA8 texture from texels given top row first.
    static std::unique_ptr<MzTexture> MakeTexture(UINT w, UINT h, const std::vector<Rgba8>& texels)
    {
        // Rows are tightly packed at w * 4 bytes, so a 4 x 4 texture has 16-byte rows, and texels
        // must hold w * h entries.
        D3D11_SUBRESOURCE_DATA data = {texels.data(), w * 4, 0};
        auto tex = std::make_unique<MzTexture>();
        if (!tex->Create(w, h, DXGI_FORMAT_R8G8B8A8_UNORM, 1, &data))
            return nullptr;
        return tex;
    }

    void BindOpaqueBlend()
    {
        // Opaque blending writes the shader output unchanged, alpha included. The local pointer
        // releases its reference on return, while the context keeps its own binding.
        ComBlend opaque = TestD3D::Own(MzDirect3D::GetInstance().CreateBlendState(MzBlendMode::Opaque));
        const float zero[4] = {0, 0, 0, 0};
        Ctx()->OMSetBlendState(opaque.Get(), zero, 0xffffffffu);
    }

private:
    ComDepth m_depth;
    UINT m_stencilRef = 0;
    ComRaster m_raster;
    ComSampler m_sampler;
    ComBlend m_blend;
    float m_blendFactor[4] = {};
    UINT m_sampleMask = 0xffffffffu;
    D3D11_VIEWPORT m_viewport = {};
};
