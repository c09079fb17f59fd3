// The sprite pass protocol and the shader's life cycle: what Begin binds and saves, what End puts back,
// nested Begin and stray End, the projection of the bound viewport (kept when none is usable), and
// Init / Release of the GPU objects.
#include "SpriteShaderFixture.h"

namespace
{

// References held on a COM object (without changing them).
ULONG RefCount(IUnknown* p)
{
    p->AddRef();
    return p->Release();
}

struct CallerStates
{
    SpriteShaderFixture::ComDepth depth;
    SpriteShaderFixture::ComRaster raster;
    SpriteShaderFixture::ComSampler sampler;

    void MakeAndBind(UINT stencilRef)
    {
        MzDirect3D& d3d = MzDirect3D::GetInstance();
        depth = TestD3D::Own(d3d.CreateDepthStencilState(true, true));
        raster = TestD3D::Own(d3d.CreateRasterizerState(D3D11_CULL_BACK, D3D11_FILL_WIREFRAME, true, false));
        sampler = TestD3D::Own(d3d.CreateSamplerState(MzSamplerFilter::Anisotropic, 4, MzSamplerAddress::Clamp, false));
        ID3D11DeviceContext* c = d3d.GetDevContext();
        c->OMSetDepthStencilState(depth.Get(), stencilRef);
        c->RSSetState(raster.Get());
        ID3D11SamplerState* s = sampler.Get();
        c->PSSetSamplers(0, 1, &s);
    }
};

struct Bound
{
    SpriteShaderFixture::ComDepth depth;
    UINT stencilRef = 0;
    SpriteShaderFixture::ComRaster raster;
    SpriteShaderFixture::ComSampler sampler;

    static Bound Now()
    {
        Bound b;
        ID3D11DeviceContext* c = MzDirect3D::GetInstance().GetDevContext();
        c->OMGetDepthStencilState(&b.depth, &b.stencilRef);
        c->RSGetState(&b.raster);
        c->PSGetSamplers(0, 1, &b.sampler);
        return b;
    }
};

struct BeginCase
{
    const char* name;
    bool linear;
    bool disableZBuffer;
};

const BeginCase kBeginCases[] = {
    {"point_depth_off", false, true},
    {"linear_depth_off", true, true},
    {"point_depth_as_found", false, false},
    {"linear_depth_as_found", true, false},
};

void PrintTo(const BeginCase& c, std::ostream* os)
{
    *os << c.name;
}

class SpriteBegin : public SpriteShaderFixture, public ::testing::WithParamInterface<BeginCase>
{
};

} // namespace

TEST_P(SpriteBegin, BindsSavesAndEndRestores)
{
    const BeginCase& c = GetParam();
    CallerStates mine;
    mine.MakeAndBind(7);
    ASSERT_TRUE(mine.depth && mine.raster && mine.sampler);
    const ULONG depthRefs = RefCount(mine.depth.Get());
    const ULONG rasterRefs = RefCount(mine.raster.Get());
    const ULONG samplerRefs = RefCount(mine.sampler.Get());

    shader.Begin(c.linear, c.disableZBuffer);
    ASSERT_TRUE(shader.IsBegin);
    {
        Bound b = Bound::Now();
        EXPECT_EQ(b.depth.Get(), c.disableZBuffer ? shader.DepthOffState : mine.depth.Get());
        EXPECT_EQ(b.stencilRef, c.disableZBuffer ? 0u : 7u);
        EXPECT_EQ(b.raster.Get(), shader.CullNoneState);
        EXPECT_EQ(b.sampler.Get(), c.linear ? shader.LinearSampler : shader.PointSampler);
        EXPECT_EQ(shader.SavedDepthState, mine.depth.Get());
        EXPECT_EQ(shader.SavedStencilRef, 7u);
        EXPECT_EQ(shader.SavedRasterizerState, mine.raster.Get());
        EXPECT_EQ(shader.SavedSampler, mine.sampler.Get());

        Microsoft::WRL::ComPtr<ID3D11VertexShader> vs;
        Microsoft::WRL::ComPtr<ID3D11PixelShader> ps;
        Microsoft::WRL::ComPtr<ID3D11InputLayout> layout;
        Ctx()->VSGetShader(&vs, nullptr, nullptr);
        Ctx()->PSGetShader(&ps, nullptr, nullptr);
        Ctx()->IAGetInputLayout(&layout);
        EXPECT_EQ(vs.Get(), shader.VS);
        EXPECT_EQ(ps.Get(), shader.PS);
        EXPECT_EQ(layout.Get(), shader.InputLayout);
        Microsoft::WRL::ComPtr<ID3D11Buffer> cb[4];
        Ctx()->VSGetConstantBuffers(0, 1, &cb[0]);
        Ctx()->VSGetConstantBuffers(1, 1, &cb[1]);
        Ctx()->PSGetConstantBuffers(0, 1, &cb[2]);
        Ctx()->PSGetConstantBuffers(1, 1, &cb[3]);
        EXPECT_EQ(cb[0].Get(), shader.SpriteCB.Buffer.Buffer);
        EXPECT_EQ(cb[1].Get(), shader.ProjectionCB.Buffer.Buffer);
        EXPECT_EQ(cb[2].Get(), shader.SpriteCB.Buffer.Buffer);
        EXPECT_EQ(cb[3].Get(), shader.ProjectionCB.Buffer.Buffer);
        EXPECT_FALSE(shader.ProjectionCB.IsDirty);
    }

    // The caller changes depth state and blend state inside the pass; a second Begin changes nothing.
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    ComDepth other = TestD3D::Own(d3d.CreateDepthStencilState(false, true));
    ComBlend additive = TestD3D::Own(d3d.CreateBlendState(MzBlendMode::Add));
    const float zero[4] = {0, 0, 0, 0};
    Ctx()->OMSetDepthStencilState(other.Get(), 3);
    Ctx()->OMSetBlendState(additive.Get(), zero, 0xffffffffu);
    shader.Begin(!c.linear, !c.disableZBuffer);
    {
        Bound b = Bound::Now();
        EXPECT_EQ(b.depth.Get(), other.Get());
        EXPECT_EQ(b.sampler.Get(), c.linear ? shader.LinearSampler : shader.PointSampler);
        EXPECT_EQ(shader.SavedDepthState, mine.depth.Get());
    }

    shader.End();
    EXPECT_FALSE(shader.IsBegin);
    {
        Bound b = Bound::Now();
        EXPECT_EQ(b.depth.Get(), mine.depth.Get());
        EXPECT_EQ(b.stencilRef, 7u);
        EXPECT_EQ(b.raster.Get(), mine.raster.Get());
        EXPECT_EQ(b.sampler.Get(), mine.sampler.Get());
        ComBlend blend;
        float factor[4];
        UINT mask = 0;
        Ctx()->OMGetBlendState(&blend, factor, &mask);
        EXPECT_EQ(blend.Get(), additive.Get());   // a blend state bound inside the pass stays
        Microsoft::WRL::ComPtr<ID3D11VertexShader> vs;
        Ctx()->VSGetShader(&vs, nullptr, nullptr);
        EXPECT_EQ(vs.Get(), shader.VS);           // End leaves the programs bound
    }
    EXPECT_EQ(shader.SavedDepthState, nullptr);
    EXPECT_EQ(shader.SavedRasterizerState, nullptr);
    EXPECT_EQ(shader.SavedSampler, nullptr);
    EXPECT_EQ(shader.SavedStencilRef, 7u);
    // Each saved reference was released once: only the context's binding was added.
    {
        Bound b = Bound::Now();   // holds one more reference of each while alive
        EXPECT_EQ(RefCount(mine.depth.Get()), depthRefs + 1);
        EXPECT_EQ(RefCount(mine.raster.Get()), rasterRefs + 1);
        EXPECT_EQ(RefCount(mine.sampler.Get()), samplerRefs + 1);
    }

    // End with no pass open changes nothing.
    Ctx()->OMSetDepthStencilState(other.Get(), 9);
    shader.End();
    Bound b = Bound::Now();
    EXPECT_EQ(b.depth.Get(), other.Get());
    EXPECT_EQ(b.stencilRef, 9u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpriteBegin, ::testing::ValuesIn(kBeginCases),
                         [](const ::testing::TestParamInfo<BeginCase>& i) { return std::string(i.param.name); });

// The projection maps viewport pixels around its centre; 1280 x 720 gives 2/1280 and 2/720.
TEST_F(SpriteShaderFixture, ProjectionOfTheBackBufferViewport)
{
    D3D11_VIEWPORT vp = {0, 0, 1280, 720, 0, 1};
    Ctx()->RSSetViewports(1, &vp);
    shader.Begin(false, true);
    shader.End();
    const Matrix& p = shader.ProjectionCB.CpuData.g_mProj;
    EXPECT_FLOAT_EQ(p._11, 0.0015625f);
    EXPECT_FLOAT_EQ(p._22, 0.0027777778f);
    EXPECT_EQ(p._33, 1.0f);
    EXPECT_EQ(p._44, 1.0f);
    EXPECT_EQ(p._41, 0.0f);
    EXPECT_EQ(p._42, 0.0f);
    EXPECT_EQ(p._43, 0.0f);
    EXPECT_TRUE(p == shader.Projection);
    std::vector<uint8_t> gpu;
    ASSERT_TRUE(TestD3D::ReadBack(shader.ProjectionCB.Buffer.Buffer, gpu));
    ASSERT_EQ(gpu.size(), sizeof(cbProjection));
    EXPECT_EQ(0, memcmp(gpu.data(), &shader.ProjectionCB.CpuData, sizeof(cbProjection)));
}

// Without a usable viewport (none bound, or one of zero width or height) a pass keeps the projection
// of the previous pass instead of dividing by zero or reading an unset record.
TEST_F(SpriteShaderFixture, PassWithoutViewportKeepsThePreviousProjection)
{
    struct Case
    {
        const char* name;
        UINT count;
        D3D11_VIEWPORT vp;
    };
    const Case cases[] = {
        {"none_bound", 0, {}},
        {"zero_width", 1, {0, 0, 0, 64, 0, 1}},
        {"zero_height", 1, {0, 0, 64, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        D3D11_VIEWPORT good = {0, 0, 40, 20, 0, 1};
        Ctx()->RSSetViewports(1, &good);
        shader.Begin(false, true);
        shader.End();
        const Matrix before = shader.Projection;
        ASSERT_FLOAT_EQ(before._11, 2.0f / 40.0f);

        Ctx()->RSSetViewports(c.count, c.count ? &c.vp : nullptr);
        shader.Begin(false, true);
        EXPECT_TRUE(shader.IsBegin) << c.name;
        shader.End();
        EXPECT_TRUE(shader.Projection == before) << c.name;
        EXPECT_TRUE(shader.ProjectionCB.CpuData.g_mProj == before) << c.name;
    }

    // A fresh shader with no viewport keeps its identity projection.
    MzSpriteShader fresh;
    ASSERT_TRUE(fresh.Init());
    Ctx()->RSSetViewports(0, nullptr);
    fresh.Begin(false, true);
    fresh.End();
    EXPECT_TRUE(fresh.Projection == Matrix::Identity);
}

// Release before Init, twice, and Init again: every object is released once, and a new Init uploads
// the last CPU copies.
TEST_F(SpriteShaderFixture, InitAndReleaseLifeCycle)
{
    MzSpriteShader s;
    s.Release();
    EXPECT_EQ(s.VS, nullptr);
    EXPECT_EQ(s.PointSampler, nullptr);
    EXPECT_TRUE(s.SpriteCB.IsDirty);
    EXPECT_TRUE(s.ProjectionCB.IsDirty);
    EXPECT_EQ(s.SpriteCB.CpuData.g_color.r, 1.0f);
    EXPECT_EQ(s.SpriteCB.CpuData.g_color.a, 1.0f);

    ASSERT_TRUE(s.Init());
    ASSERT_TRUE(s.VS && s.PS && s.InputLayout && s.SpriteCB.Buffer.Buffer && s.ProjectionCB.Buffer.Buffer);
    ASSERT_TRUE(s.PointSampler && s.LinearSampler && s.DepthOffState && s.CullNoneState);
    EXPECT_EQ(s.SpriteCB.Buffer.BufSize, 80u);
    EXPECT_EQ(s.ProjectionCB.Buffer.BufSize, 64u);

    // A second Init releases the first set: a reference kept here is then the last one.
    ID3D11VertexShader* firstVS = s.VS;
    ID3D11Buffer* firstCB = s.SpriteCB.Buffer.Buffer;
    firstVS->AddRef();
    firstCB->AddRef();
    ASSERT_TRUE(s.Init());
    EXPECT_EQ(firstVS->Release(), 0u);
    EXPECT_EQ(firstCB->Release(), 0u);

    // Init after Release starts the GPU blocks from the last CPU copies.
    s.SpriteCB.Work().g_mTransform = Matrix::CreateTranslation(3, 4, 5);
    s.SpriteCB.Work().g_color = Color(0.25f, 0.5f, 0.75f, 0.125f);
    s.Release();
    s.Release();
    EXPECT_EQ(s.VS, nullptr);
    EXPECT_EQ(s.SpriteCB.Buffer.Buffer, nullptr);
    EXPECT_EQ(s.SpriteCB.Buffer.BufSize, 0u);
    EXPECT_TRUE(s.SpriteCB.IsDirty);
    ASSERT_TRUE(s.Init());
    std::vector<uint8_t> gpu;
    ASSERT_TRUE(TestD3D::ReadBack(s.SpriteCB.Buffer.Buffer, gpu));
    ASSERT_EQ(gpu.size(), sizeof(cbSprite));
    EXPECT_EQ(0, memcmp(gpu.data(), &s.SpriteCB.CpuData, sizeof(cbSprite)));

    // Release also drops states still saved by an open pass.
    s.Begin(false, true);
    ASSERT_NE(s.SavedRasterizerState, nullptr);
    s.Release();
    EXPECT_EQ(s.SavedDepthState, nullptr);
    EXPECT_EQ(s.SavedRasterizerState, nullptr);
    EXPECT_EQ(s.SavedSampler, nullptr);
    s.IsBegin = false;
}

// The four states Init makes: point and linear sampling, both wrapping; depth test off;
// no culling, solid fill, depth clip on, scissor off.
TEST_F(SpriteShaderFixture, StatesHaveTheirDescriptions)
{
    struct SamplerCase { const char* name; ID3D11SamplerState* state; D3D11_FILTER filter; };
    for (const SamplerCase& c : {SamplerCase{"point", shader.PointSampler, D3D11_FILTER_MIN_MAG_MIP_POINT},
                                 SamplerCase{"linear", shader.LinearSampler, D3D11_FILTER_MIN_MAG_MIP_LINEAR}})
    {
        ASSERT_NE(c.state, nullptr) << c.name;
        D3D11_SAMPLER_DESC d = {};
        c.state->GetDesc(&d);
        EXPECT_EQ(d.Filter, c.filter) << c.name;
        EXPECT_EQ(d.AddressU, D3D11_TEXTURE_ADDRESS_WRAP) << c.name;
        EXPECT_EQ(d.AddressV, D3D11_TEXTURE_ADDRESS_WRAP) << c.name;
        EXPECT_EQ(d.AddressW, D3D11_TEXTURE_ADDRESS_WRAP) << c.name;
    }
    D3D11_DEPTH_STENCIL_DESC depth = {};
    shader.DepthOffState->GetDesc(&depth);
    EXPECT_FALSE(depth.DepthEnable);   // the stored write mask is the platform's to normalise
    EXPECT_FALSE(depth.StencilEnable);
    D3D11_RASTERIZER_DESC raster = {};
    shader.CullNoneState->GetDesc(&raster);
    EXPECT_EQ(raster.CullMode, D3D11_CULL_NONE);
    EXPECT_EQ(raster.FillMode, D3D11_FILL_SOLID);
    EXPECT_TRUE(raster.DepthClipEnable);
    EXPECT_FALSE(raster.ScissorEnable);
}
