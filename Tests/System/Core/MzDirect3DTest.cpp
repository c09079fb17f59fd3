// The Direct3D object: start-up results and default states, state factories, the vertex-buffer
// pool, release rules and the start-up failure path.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Support/TestD3D.h"
#include "System/Assets/MzTexture.h"
#include "System/Core/MzDirect3D.h"
#include "System/Core/MzSafeRelease.h"

namespace
{

// Checks that every member Release must clear is gone: the four COM pointers, the three texture
// holders, each pooled vertex buffer and the overflow buffer.
void ExpectEmpty(const MzDirect3D& d3d)
{
    EXPECT_EQ(d3d.Device, nullptr);
    EXPECT_EQ(d3d.DeviceContext, nullptr);
    EXPECT_EQ(d3d.Factory, nullptr);
    EXPECT_EQ(d3d.SwapChain, nullptr);
    EXPECT_FALSE(d3d.BackBuffer);
    EXPECT_FALSE(d3d.ZBuffer);
    EXPECT_FALSE(d3d.WhiteTex);
    for (const MzBuffer& b : d3d.TempVertexBuffers)
        EXPECT_EQ(b.Buffer, nullptr);
    EXPECT_EQ(d3d.OverflowVertexBuffer.Buffer, nullptr);
}

// All tests share the singleton. Tests that release it or swap its device call TestD3D::Ensure at
// the end, so the next test again finds it running.
class MzDirect3DTest : public ::testing::Test
{
protected:
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    void SetUp() override { ASSERT_TRUE(TestD3D::Ensure()); }
};

// Matches the device-creation signature and always fails. Installing it through
// MzSetCreateDeviceFunction makes Init fail at its device step.
HRESULT WINAPI RefuseDevice(IDXGIAdapter*, D3D_DRIVER_TYPE, HMODULE, UINT, const D3D_FEATURE_LEVEL*, UINT, UINT,
                            ID3D11Device**, D3D_FEATURE_LEVEL*, ID3D11DeviceContext**)
{
    return E_FAIL;
}

} // namespace

TEST_F(MzDirect3DTest, FreshInitBindsDefaultPipeline)
{
    // Releasing first makes the checks below see what a fresh Init binds, not state left by
    // earlier tests.
    d3d.Release();
    ASSERT_TRUE(TestD3D::Ensure());
    ID3D11DeviceContext* ctx = d3d.GetDevContext();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(d3d.GetDev(), d3d.Device);

    // Back and depth buffers
    ASSERT_TRUE(d3d.BackBuffer);
    // The back buffer is 1280 × 720, the size the failure test also passes to Init.
    EXPECT_EQ(d3d.BackBuffer->Desc.Width, 1280u);
    EXPECT_EQ(d3d.BackBuffer->Desc.Height, 720u);
    EXPECT_EQ(d3d.BackBuffer->Desc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_NE(d3d.BackBuffer->RTView, nullptr);
    ASSERT_TRUE(d3d.ZBuffer);
    // A typeless 32-bit format is what allows the depth buffer to have both a depth view and a
    // shader resource view, as checked below.
    EXPECT_EQ(d3d.ZBuffer->Desc.Format, DXGI_FORMAT_R32_TYPELESS);
    EXPECT_NE(d3d.ZBuffer->DSView, nullptr);
    EXPECT_NE(d3d.ZBuffer->SRView, nullptr);
    EXPECT_EQ(d3d.ZBuffer->RTView, nullptr);

    // The Direct3D getters add a reference to each interface they return, so every one is released
    // after it is compared.
    ID3D11RenderTargetView* rtv = nullptr;
    ID3D11DepthStencilView* dsv = nullptr;
    ctx->OMGetRenderTargets(1, &rtv, &dsv);
    EXPECT_EQ(rtv, d3d.BackBuffer->RTView);
    EXPECT_EQ(dsv, d3d.ZBuffer->DSView);
    MzSafeRelease(rtv);
    MzSafeRelease(dsv);

    // count goes in as the number of slots to fill and comes back as the number bound.
    UINT count = 1;
    D3D11_VIEWPORT vp = {};
    ctx->RSGetViewports(&count, &vp);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(vp.TopLeftX, 0.0f);
    EXPECT_EQ(vp.TopLeftY, 0.0f);
    EXPECT_EQ(vp.Width, 1280.0f);
    EXPECT_EQ(vp.Height, 720.0f);
    EXPECT_EQ(vp.MinDepth, 0.0f);
    EXPECT_EQ(vp.MaxDepth, 1.0f);

    ID3D11BlendState* blend = nullptr;
    // Preset to ones, so a sum of zero proves that the getter wrote a zero blend factor.
    float factor[4] = {1, 1, 1, 1};
    UINT mask = 0;
    ctx->OMGetBlendState(&blend, factor, &mask);
    ASSERT_NE(blend, nullptr);
    D3D11_BLEND_DESC bd = {};
    blend->GetDesc(&bd);
    EXPECT_TRUE(bd.RenderTarget[0].BlendEnable);
    EXPECT_EQ(bd.RenderTarget[0].SrcBlend, D3D11_BLEND_SRC_ALPHA);
    EXPECT_EQ(bd.RenderTarget[0].DestBlend, D3D11_BLEND_INV_SRC_ALPHA);
    EXPECT_EQ(factor[0] + factor[1] + factor[2] + factor[3], 0.0f);
    EXPECT_EQ(mask, 0xFFFFFFFFu);
    MzSafeRelease(blend);

    ID3D11DepthStencilState* ds = nullptr;
    // Preset to 99, so 0 proves that the stencil reference was written.
    UINT stencilRef = 99;
    ctx->OMGetDepthStencilState(&ds, &stencilRef);
    ASSERT_NE(ds, nullptr);
    D3D11_DEPTH_STENCIL_DESC dd = {};
    ds->GetDesc(&dd);
    EXPECT_TRUE(dd.DepthEnable);
    EXPECT_EQ(dd.DepthWriteMask, D3D11_DEPTH_WRITE_MASK_ALL);
    EXPECT_EQ(dd.DepthFunc, D3D11_COMPARISON_LESS_EQUAL);
    EXPECT_FALSE(dd.StencilEnable);
    EXPECT_EQ(stencilRef, 0u);
    MzSafeRelease(ds);

    ID3D11RasterizerState* rs = nullptr;
    ctx->RSGetState(&rs);
    ASSERT_NE(rs, nullptr);
    D3D11_RASTERIZER_DESC rd = {};
    rs->GetDesc(&rd);
    EXPECT_EQ(rd.CullMode, D3D11_CULL_NONE);
    EXPECT_EQ(rd.FillMode, D3D11_FILL_SOLID);
    EXPECT_TRUE(rd.DepthClipEnable);
    MzSafeRelease(rs);

    // Samplers at s0 (wrap) and s1 (clamp) on the vertex, pixel, geometry and compute stages.
    using GetSamplers = void (STDMETHODCALLTYPE ID3D11DeviceContext::*)(UINT, UINT, ID3D11SamplerState**);
    // Pointers to member functions let one loop call each stage's sampler getter the same way.
    const GetSamplers stages[] = {&ID3D11DeviceContext::VSGetSamplers, &ID3D11DeviceContext::PSGetSamplers,
                                  &ID3D11DeviceContext::GSGetSamplers, &ID3D11DeviceContext::CSGetSamplers};
    for (GetSamplers get : stages)
    {
        ID3D11SamplerState* s[2] = {};
        (ctx->*get)(0, 2, s);
        for (int slot = 0; slot < 2; ++slot)
        {
            ASSERT_NE(s[slot], nullptr);
            D3D11_SAMPLER_DESC sd = {};
            s[slot]->GetDesc(&sd);
            EXPECT_EQ(sd.Filter, D3D11_FILTER_ANISOTROPIC);
            EXPECT_EQ(sd.MaxAnisotropy, 4u);
            EXPECT_EQ(sd.AddressU, slot == 0 ? D3D11_TEXTURE_ADDRESS_WRAP : D3D11_TEXTURE_ADDRESS_CLAMP);
            EXPECT_EQ(sd.AddressW, sd.AddressU);
            EXPECT_EQ(sd.MaxLOD, FLT_MAX);
            MzSafeRelease(s[slot]);
        }
    }

    // Pool of dynamic vertex buffers, overflow empty until needed
    for (int i = 0; i < MzDirect3D::kTempVertexBufferCount; ++i)
    {
        EXPECT_NE(d3d.TempVertexBuffers[i].Buffer, nullptr) << i;
        // Sizes double from 80: pool 0 is 80 bytes, pool 1 is 160, and pool 9 is 80 << 9 = 40960.
        // The pick table below relies on these sizes.
        EXPECT_EQ(d3d.TempVertexBuffers[i].BufSize, 80u << i) << i;
        EXPECT_EQ(d3d.TempVertexBuffers[i].BufUsage, D3D11_USAGE_DYNAMIC) << i;
    }
    // The overflow buffer is made only when a draw needs more than the pool holds.
    EXPECT_EQ(d3d.OverflowVertexBuffer.Buffer, nullptr);
    EXPECT_EQ(d3d.OverflowVertexBuffer.BufSize, 0u);

    // The white texture: one level, shader resource only, white
    ASSERT_TRUE(d3d.WhiteTex);
    EXPECT_EQ(d3d.WhiteTex->Desc.MipLevels, 1u);
    EXPECT_NE(d3d.WhiteTex->SRView, nullptr);
    EXPECT_EQ(d3d.WhiteTex->RTView, nullptr);
    EXPECT_EQ(d3d.WhiteTex->DSView, nullptr);
    TestD3D::Image white;
    ASSERT_TRUE(TestD3D::ReadBack(*d3d.WhiteTex, white));
    // Four bytes of 255 mean a single opaque white texel.
    EXPECT_EQ(white.data, std::vector<uint8_t>(4, 255));
}

// The device may store descriptions normalised (fields without effect reset), so the tables
// check the descriptions the factories hand to the device, and that the device takes them.
TEST_F(MzDirect3DTest, BlendFactoryTable)
{
    struct Case { int mode; bool made; D3D11_BLEND src, dest, destAlpha; };
    // Modes 0, 1 and 2 map to opaque, alpha and additive blending. Mode 3 and mode -1 lie outside
    // the table, and both the description maker and the state factory refuse them.
    const Case cases[] = {
        {0, true, D3D11_BLEND_ONE, D3D11_BLEND_ZERO, D3D11_BLEND_ZERO},
        {1, true, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA},
        {2, true, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_ONE, D3D11_BLEND_INV_SRC_ALPHA},
        {3, false, {}, {}, {}},
        {-1, false, {}, {}, {}},
    };
    for (const Case& c : cases)
    {
        const MzBlendMode mode = static_cast<MzBlendMode>(c.mode);
        // d is left unset on purpose. It is read only when MakeBlendDesc reports success.
        D3D11_BLEND_DESC d;
        ASSERT_EQ(MzDirect3D::MakeBlendDesc(mode, d), c.made) << c.mode;
        ID3D11BlendState* s = d3d.CreateBlendState(mode);
        ASSERT_EQ(s != nullptr, c.made) << c.mode;
        if (!s)
            continue;
        s->Release();
        // The fields are checked on the description the factory built, not on the released state
        // object.
        const D3D11_RENDER_TARGET_BLEND_DESC& rt = d.RenderTarget[0];
        EXPECT_FALSE(d.AlphaToCoverageEnable) << c.mode;
        EXPECT_FALSE(d.IndependentBlendEnable) << c.mode;
        EXPECT_TRUE(rt.BlendEnable) << c.mode;
        EXPECT_EQ(rt.SrcBlend, c.src) << c.mode;
        EXPECT_EQ(rt.DestBlend, c.dest) << c.mode;
        EXPECT_EQ(rt.BlendOp, D3D11_BLEND_OP_ADD) << c.mode;
        EXPECT_EQ(rt.SrcBlendAlpha, D3D11_BLEND_ONE) << c.mode;
        EXPECT_EQ(rt.DestBlendAlpha, c.destAlpha) << c.mode;
        EXPECT_EQ(rt.BlendOpAlpha, D3D11_BLEND_OP_ADD) << c.mode;
        EXPECT_EQ(rt.RenderTargetWriteMask, D3D11_COLOR_WRITE_ENABLE_ALL) << c.mode;
        const D3D11_RENDER_TARGET_BLEND_DESC zero = {};
        // With independent blend off, targets 1 to 7 must be all zero.
        for (int i = 1; i < 8; ++i)
            EXPECT_EQ(std::memcmp(&d.RenderTarget[i], &zero, sizeof(zero)), 0) << c.mode << " target " << i;
    }
}

TEST_F(MzDirect3DTest, DepthAndRasterizerFactoryTables)
{
    struct DepthCase { bool test, write; };
    for (const DepthCase& c : {DepthCase{true, true}, DepthCase{true, false}, DepthCase{false, true}, DepthCase{false, false}})
    {
        // Only the depth test and the depth write mask vary. Stencil stays off, with zero masks
        // and zeroed face operations.
        const D3D11_DEPTH_STENCIL_DESC d = MzDirect3D::MakeDepthStencilDesc(c.test, c.write);
        EXPECT_EQ(d.DepthEnable != FALSE, c.test);
        EXPECT_EQ(d.DepthWriteMask, c.write ? D3D11_DEPTH_WRITE_MASK_ALL : D3D11_DEPTH_WRITE_MASK_ZERO);
        EXPECT_EQ(d.DepthFunc, D3D11_COMPARISON_LESS_EQUAL);
        EXPECT_FALSE(d.StencilEnable);
        EXPECT_EQ(d.StencilReadMask, 0);
        EXPECT_EQ(d.StencilWriteMask, 0);
        const D3D11_DEPTH_STENCILOP_DESC zero = {};
        EXPECT_EQ(std::memcmp(&d.FrontFace, &zero, sizeof(zero)), 0);
        EXPECT_EQ(std::memcmp(&d.BackFace, &zero, sizeof(zero)), 0);
        // The device must accept every combination. Only DepthEnable is compared with what it
        // stored.
        ID3D11DepthStencilState* s = d3d.CreateDepthStencilState(c.test, c.write);
        ASSERT_NE(s, nullptr);
        D3D11_DEPTH_STENCIL_DESC stored = {};
        s->GetDesc(&stored);
        EXPECT_EQ(stored.DepthEnable != FALSE, c.test);
        s->Release();
    }

    struct RasterCase { D3D11_CULL_MODE cull; D3D11_FILL_MODE fill; bool clip, scissor; };
    const RasterCase rasterCases[] = {
        {D3D11_CULL_NONE, D3D11_FILL_SOLID, true, false},
        {D3D11_CULL_BACK, D3D11_FILL_WIREFRAME, false, true},
        {D3D11_CULL_FRONT, D3D11_FILL_SOLID, true, true},
    };
    for (const RasterCase& c : rasterCases)
    {
        // Cull, fill, depth clip and scissor come from the arguments. Depth bias, multisampling,
        // antialiased lines and winding order stay at zero or off.
        const D3D11_RASTERIZER_DESC d = MzDirect3D::MakeRasterizerDesc(c.cull, c.fill, c.clip, c.scissor);
        EXPECT_EQ(d.CullMode, c.cull);
        EXPECT_EQ(d.FillMode, c.fill);
        EXPECT_EQ(d.DepthClipEnable != FALSE, c.clip);
        EXPECT_EQ(d.ScissorEnable != FALSE, c.scissor);
        EXPECT_FALSE(d.FrontCounterClockwise);
        EXPECT_EQ(d.DepthBias, 0);
        EXPECT_EQ(d.DepthBiasClamp, 0.0f);
        EXPECT_EQ(d.SlopeScaledDepthBias, 0.0f);
        EXPECT_FALSE(d.MultisampleEnable);
        EXPECT_FALSE(d.AntialiasedLineEnable);
        ID3D11RasterizerState* s = d3d.CreateRasterizerState(c.cull, c.fill, c.clip, c.scissor);
        ASSERT_NE(s, nullptr);
        D3D11_RASTERIZER_DESC stored = {};
        s->GetDesc(&stored);
        EXPECT_EQ(stored.CullMode, c.cull);
        EXPECT_EQ(stored.FillMode, c.fill);
        s->Release();
    }
}

TEST_F(MzDirect3DTest, SamplerFactoryTable)
{
    struct Case
    {
        const char* name;
        int filter, aniso, address;
        bool comparison, made;
        D3D11_FILTER expectFilter;
        UINT expectAniso;
        D3D11_TEXTURE_ADDRESS_MODE expectAddress;
        D3D11_COMPARISON_FUNC expectFunc;
    };
    // Anisotropy is kept only for filter 2, so linear drops the 8. Asking for comparison turns any
    // filter into comparison-linear with a LESS_EQUAL test. An unknown filter becomes point
    // sampling, and an unknown address mode refuses the whole description.
    const Case cases[] = {
        {"point_wrap", 0, 0, 0, false, true, D3D11_FILTER_MIN_MAG_MIP_POINT, 0, D3D11_TEXTURE_ADDRESS_WRAP, D3D11_COMPARISON_ALWAYS},
        {"linear_clamp_aniso_ignored", 1, 8, 1, false, true, D3D11_FILTER_MIN_MAG_MIP_LINEAR, 0, D3D11_TEXTURE_ADDRESS_CLAMP, D3D11_COMPARISON_ALWAYS},
        {"aniso_4_wrap", 2, 4, 0, false, true, D3D11_FILTER_ANISOTROPIC, 4, D3D11_TEXTURE_ADDRESS_WRAP, D3D11_COMPARISON_ALWAYS},
        {"aniso_8_comparison", 2, 8, 0, true, true, D3D11_FILTER_COMPARISON_MIN_MAG_MIP_LINEAR, 8, D3D11_TEXTURE_ADDRESS_WRAP, D3D11_COMPARISON_LESS_EQUAL},
        {"point_comparison", 0, 0, 1, true, true, D3D11_FILTER_COMPARISON_MIN_MAG_MIP_LINEAR, 0, D3D11_TEXTURE_ADDRESS_CLAMP, D3D11_COMPARISON_LESS_EQUAL},
        {"unknown_filter_is_point", 7, 3, 0, false, true, D3D11_FILTER_MIN_MAG_MIP_POINT, 0, D3D11_TEXTURE_ADDRESS_WRAP, D3D11_COMPARISON_ALWAYS},
        {"unknown_address_refused", 0, 0, 2, false, false, D3D11_FILTER_MIN_MAG_MIP_POINT, 0, D3D11_TEXTURE_ADDRESS_MODE(0), D3D11_COMPARISON_ALWAYS},
    };
    for (const Case& c : cases)
    {
        const MzSamplerFilter filter = static_cast<MzSamplerFilter>(c.filter);
        const MzSamplerAddress address = static_cast<MzSamplerAddress>(c.address);
        D3D11_SAMPLER_DESC d;
        // The fields are checked even for the refused case, so MakeSamplerDesc must still fill d
        // then, with address mode 0.
        EXPECT_EQ(MzDirect3D::MakeSamplerDesc(filter, c.aniso, address, c.comparison, d), c.made) << c.name;
        EXPECT_EQ(d.Filter, c.expectFilter) << c.name;
        EXPECT_EQ(d.MaxAnisotropy, c.expectAniso) << c.name;
        EXPECT_EQ(d.AddressU, c.expectAddress) << c.name;
        EXPECT_EQ(d.AddressV, c.expectAddress) << c.name;
        EXPECT_EQ(d.AddressW, c.expectAddress) << c.name;
        EXPECT_EQ(d.ComparisonFunc, c.expectFunc) << c.name;
        EXPECT_EQ(d.MipLODBias, 0.0f) << c.name;
        EXPECT_EQ(d.BorderColor[0] + d.BorderColor[1] + d.BorderColor[2] + d.BorderColor[3], 0.0f) << c.name;
        EXPECT_EQ(d.MinLOD, 0.0f) << c.name;
        EXPECT_EQ(d.MaxLOD, FLT_MAX) << c.name;

        // The factory returns null exactly where MakeSamplerDesc refuses.
        ID3D11SamplerState* s = d3d.CreateSamplerState(filter, c.aniso, address, c.comparison);
        ASSERT_EQ(s != nullptr, c.made) << c.name;
        if (!s)
            continue;
        D3D11_SAMPLER_DESC stored = {};
        s->GetDesc(&stored);
        EXPECT_EQ(stored.Filter, c.expectFilter) << c.name;
        EXPECT_EQ(stored.AddressU, c.expectAddress) << c.name;
        s->Release();
    }
}

TEST_F(MzDirect3DTest, PoolPickTable)
{
    // Drops any overflow buffer from earlier tests, so the table starts from size 0.
    d3d.OverflowVertexBuffer.Release();
    struct Case { uint32_t bytes; int pool; uint32_t overflowSize; };   // pool -1: overflow buffer
    // A pool is picked only if its size exceeds the byte count: 79 takes pool 0 (80 bytes), 80
    // takes pool 1, and 40959 takes pool 9 (40960). 40960 itself goes to overflow, made at exactly
    // that size. 50000 grows the overflow buffer, 45000 reuses it, and 100 returns to pool 1 while
    // the overflow keeps 50000.
    const Case cases[] = {
        {79, 0, 0},
        {80, 1, 0},
        {0, 0, 0},
        {40959, 9, 0},
        {40960, -1, 40960},
        {50000, -1, 50000},
        {45000, -1, 50000},
        {100, 1, 50000},
    };
    ID3D11Buffer* lastOverflow = nullptr;
    for (const Case& c : cases)
    {
        MzBuffer* picked = d3d.PickVertexBuffer(c.bytes);
        MzBuffer* expect = c.pool >= 0 ? &d3d.TempVertexBuffers[c.pool] : &d3d.OverflowVertexBuffer;
        EXPECT_EQ(picked, expect) << c.bytes;
        EXPECT_EQ(d3d.OverflowVertexBuffer.BufSize, c.overflowSize) << c.bytes;
        if (c.bytes == 45000)
        {
            // 45000 fits the existing 50000-byte overflow, so the same buffer object must come
            // back.
            EXPECT_EQ(d3d.OverflowVertexBuffer.Buffer, lastOverflow) << "reused, not made again";
        }
        // Remembers the overflow buffer, so the next case can tell reuse from recreation.
        lastOverflow = d3d.OverflowVertexBuffer.Buffer;
    }
    EXPECT_EQ(d3d.OverflowVertexBuffer.BufUsage, D3D11_USAGE_DYNAMIC);
}

TEST_F(MzDirect3DTest, DrawVerticesWritesAndBindsPickedBuffer)
{
    ID3D11DeviceContext* ctx = d3d.GetDevContext();
    struct Vertex { float x, y, z, u, v; };
    // Four vertices of 20 bytes make 80 bytes. That is not less than pool 0's 80, so pool 1 is
    // used. A count of 0 means 0 bytes, which picks pool 0.
    const Vertex quad[4] = {{-1, -1, 0, 0, 1}, {-1, 1, 0, 0, 0}, {1, -1, 0, 1, 1}, {1, 1, 0, 1, 0}};

    struct Case { uint32_t count; int pool; };
    for (const Case& c : {Case{4, 1}, Case{0, 0}})
    {
        d3d.DrawVertices(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, c.count, quad, sizeof(Vertex));
        ID3D11Buffer* bound = nullptr;
        UINT stride = 0, offset = 99;
        // The bound buffer comes back with an added reference and is released after the checks.
        ctx->IAGetVertexBuffers(0, 1, &bound, &stride, &offset);
        EXPECT_EQ(bound, d3d.TempVertexBuffers[c.pool].Buffer) << c.count;
        EXPECT_EQ(stride, sizeof(Vertex));
        EXPECT_EQ(offset, 0u);
        MzSafeRelease(bound);
        D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
        ctx->IAGetPrimitiveTopology(&topology);
        EXPECT_EQ(topology, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    }
    // The zero-count draw went to pool 0, so pool 1 still holds the quad. It reads back as the
    // buffer's full 160 bytes, and the first 80 of them are compared.
    std::vector<uint8_t> contents;
    ASSERT_TRUE(TestD3D::ReadBack(d3d.TempVertexBuffers[1].Buffer, contents));
    ASSERT_EQ(contents.size(), 160u);
    EXPECT_EQ(std::memcmp(contents.data(), quad, sizeof(quad)), 0);
}

TEST_F(MzDirect3DTest, DrawVerticesSkipsWhenNoBufferIsLargeEnough)
{
    ID3D11DeviceContext* ctx = d3d.GetDevContext();
    ID3D11Buffer* none = nullptr;
    const UINT zero = 0;
    // Unbinding slot 0 first means a null result later proves DrawVertices bound nothing.
    ctx->IASetVertexBuffers(0, 1, &none, &zero, &zero);
    d3d.OverflowVertexBuffer.Release();
    // A byte count beyond 32 bits fits no buffer: nothing is mapped, bound or drawn, and the few
    // real vertices are never read.
    const float vertices[4] = {};
    struct Case { uint32_t count, stride; };
    // The byte counts are 2^34 for the first case and close to 2^64 for the second. Both exceed
    // any 32-bit size, so no overflow buffer is made either.
    for (const Case& c : {Case{0x40000000u, 16}, Case{0xFFFFFFFFu, 0xFFFFFFFFu}})
    {
        d3d.DrawVertices(D3D11_PRIMITIVE_TOPOLOGY_POINTLIST, c.count, vertices, c.stride);
        ID3D11Buffer* bound = nullptr;
        UINT stride = 0, offset = 0;
        ctx->IAGetVertexBuffers(0, 1, &bound, &stride, &offset);
        EXPECT_EQ(bound, nullptr) << c.count;
        EXPECT_EQ(d3d.OverflowVertexBuffer.Buffer, nullptr) << c.count;
        MzSafeRelease(bound);
    }

    // An overflow buffer that cannot be made (no device to make it on) also skips the draw: the
    // 50000 bytes the count claims are never read from the 16-byte array.
    ID3D11Device* device = d3d.Device;
    // Removing the device for one call makes the overflow buffer impossible to create. The count
    // of 3125 × 16 bytes is 50000.
    d3d.Device = nullptr;
    d3d.DrawVertices(D3D11_PRIMITIVE_TOPOLOGY_POINTLIST, 3125, vertices, 16);
    // The device is put back at once, so the later checks and tests see the running object.
    d3d.Device = device;
    ID3D11Buffer* bound = nullptr;
    UINT stride = 0, offset = 0;
    ctx->IAGetVertexBuffers(0, 1, &bound, &stride, &offset);
    EXPECT_EQ(bound, nullptr);
    EXPECT_EQ(d3d.OverflowVertexBuffer.Buffer, nullptr);
    EXPECT_EQ(d3d.OverflowVertexBuffer.BufSize, 0u);
    MzSafeRelease(bound);
}

TEST_F(MzDirect3DTest, ReleaseTwiceIsHarmless)
{
    // The second Release must find every member already empty and leave it so.
    d3d.Release();
    ExpectEmpty(d3d);
    d3d.Release();
    ExpectEmpty(d3d);
    // Brings Direct3D back up for the tests that follow.
    ASSERT_TRUE(TestD3D::Ensure());
}

TEST_F(MzDirect3DTest, ReleaseSwitchesFullScreenSwapChainBackToWindowed)
{
    IDXGISwapChain* swapChain = d3d.SwapChain;
    // The extra reference keeps the swap chain alive after d3d.Release, so its state can still be
    // read.
    swapChain->AddRef();
    if (FAILED(swapChain->SetFullscreenState(TRUE, nullptr)))
    {
        // The extra reference is dropped before the skip, because GTEST_SKIP returns from the
        // test.
        swapChain->Release();
        GTEST_SKIP() << "full screen refused on this display";
    }
    BOOL fullscreen = FALSE;
    swapChain->GetFullscreenState(&fullscreen, nullptr);
    EXPECT_TRUE(fullscreen);
    d3d.Release();
    // Preset to TRUE, so FALSE proves that the getter reported windowed mode.
    fullscreen = TRUE;
    swapChain->GetFullscreenState(&fullscreen, nullptr);
    EXPECT_FALSE(fullscreen);
    swapChain->Release();
    ASSERT_TRUE(TestD3D::Ensure());
}

TEST_F(MzDirect3DTest, FailedDeviceCreationReportsStepAndLeavesObjectEmpty)
{
    d3d.Release();
    MzSetCreateDeviceFunction(&RefuseDevice);
    std::string error;
    // The error text is the same step message the application shows in its failure box.
    const bool ok = d3d.Init(TestD3D::Window(), 1280, 720, false, error);
    // The hook is removed right after Init and before any check, so a failing expectation cannot
    // leave it installed for later tests.
    MzSetCreateDeviceFunction(nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "Direct3D11デバイス作成失敗");
    ExpectEmpty(d3d);
    // Re-creates the device that this test left released.
    ASSERT_TRUE(TestD3D::Ensure());
}
