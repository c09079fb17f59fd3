// Context read-back and sentinel bindings for the shader class tests.
#include "ShaderClassTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "Support/TestD3D.h"

namespace
{
// Releases the one reference a Get call added; slots with nothing bound come back null and are
// skipped, so they stay nullptr and compare equal to the fields' defaults.
template <class T>
void Drop(T* p)
{
    if (p)
        p->Release();
}
} // namespace

// Each Get call adds a reference to what it returns, and Read drops every one of them before
// returning. The BoundState therefore owns nothing, and its pointers are only meaningful while the
// context or another owner keeps the objects alive.
BoundState BoundState::Read(ID3D11DeviceContext* ctx)
{
    BoundState s;
    ctx->VSGetShader(&s.vs, nullptr, nullptr);
    ctx->PSGetShader(&s.ps, nullptr, nullptr);
    ctx->IAGetInputLayout(&s.layout);
    // Reads every constant-buffer slot the API exposes for each stage, so a stray write to any
    // slot is caught, not only one to the slots a class is meant to use.
    ctx->VSGetConstantBuffers(0, D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT, s.vsCb);
    ctx->PSGetConstantBuffers(0, D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT, s.psCb);
    // Only t0..t3 and s0 are read, the same slots SentinelBindings fills.
    ctx->PSGetShaderResources(0, 4, s.psSrv);
    ctx->PSGetSamplers(0, 1, &s.psSampler);
    // The stride, offset, blend factor, sample mask and stencil reference are only there because
    // the Get calls need somewhere to write them; none of them is compared.
    UINT stride = 0, offset = 0;
    ctx->IAGetVertexBuffers(0, 1, &s.vb, &stride, &offset);
    ctx->IAGetPrimitiveTopology(&s.topology);
    float factor[4];
    UINT mask = 0, ref = 0;
    ctx->OMGetBlendState(&s.blend, factor, &mask);
    ctx->OMGetDepthStencilState(&s.depth, &ref);
    ctx->RSGetState(&s.raster);
    Drop(s.vs);
    Drop(s.ps);
    Drop(s.layout);
    for (ID3D11Buffer* b : s.vsCb)
        Drop(b);
    for (ID3D11Buffer* b : s.psCb)
        Drop(b);
    for (ID3D11ShaderResourceView* v : s.psSrv)
        Drop(v);
    Drop(s.psSampler);
    Drop(s.vb);
    Drop(s.blend);
    Drop(s.depth);
    Drop(s.raster);
    return s;
}

// For each slot, the expected buffer starts as the one bound before and is replaced by the buffer
// `blocks` gives for that slot; if a slot appears twice, the later entry wins. Example: with
// blocks {{0, A}}, VS and PS slot 0 must hold A afterwards, while slot 1 must still hold
// before.vsCb[1] and before.psCb[1].
void ExpectOnlyBlocksBoundBeside(const BoundState& before, const BoundState& after,
                                 const std::vector<std::pair<UINT, ID3D11Buffer*>>& blocks)
{
    for (UINT i = 0; i < D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT; ++i)
    {
        ID3D11Buffer* wantVs = before.vsCb[i];
        ID3D11Buffer* wantPs = before.psCb[i];
        // One entry sets the same buffer for the vertex and the pixel stage.
        for (const auto& [slot, buffer] : blocks)
            if (slot == i)
                wantVs = wantPs = buffer;
        EXPECT_EQ(after.vsCb[i], wantVs) << "VS slot " << i;
        EXPECT_EQ(after.psCb[i], wantPs) << "PS slot " << i;
    }
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(after.psSrv[t], before.psSrv[t]) << "t" << t;
    EXPECT_EQ(after.vb, before.vb);
    EXPECT_EQ(after.topology, before.topology);
    ExpectCallerStatesKept(before, after);
}

void ExpectCallerStatesKept(const BoundState& before, const BoundState& after)
{
    EXPECT_EQ(after.psSampler, before.psSampler);
    EXPECT_EQ(after.blend, before.blend);
    EXPECT_EQ(after.depth, before.depth);
    EXPECT_EQ(after.raster, before.raster);
}

// An ASSERT inside a void helper returns from this helper only, not from the calling test. The
// memcmp is skipped when the read-back fails or the sizes differ.
void ExpectBufferHolds(ID3D11Buffer* buffer, const void* data, size_t size)
{
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(TestD3D::ReadBack(buffer, bytes));
    ASSERT_EQ(bytes.size(), size);
    EXPECT_EQ(std::memcmp(bytes.data(), data, size), 0);
}

// Creates every object first and binds only once all of them exist. On the first failed creation
// it returns false with nothing bound, and whatever was already created stays in the members.
bool SentinelBindings::Bind(ID3D11Device* dev, ID3D11DeviceContext* ctx)
{
    const UINT slots = D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT;
    cbs.resize(slots);
    D3D11_BUFFER_DESC bd = {};
    // 16 bytes is the smallest size a constant buffer can have, since its width must be a multiple
    // of 16.
    bd.ByteWidth = 16;
    bd.Usage = D3D11_USAGE_DEFAULT;
    bd.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    for (UINT i = 0; i < slots; ++i)
        if (FAILED(dev->CreateBuffer(&bd, nullptr, &cbs[i])))
            return false;
    // The same description is reused with the vertex-buffer bind flag, giving a separate 16-byte
    // buffer.
    bd.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    if (FAILED(dev->CreateBuffer(&bd, nullptr, &vb)))
        return false;

    // A 1x1 texture with no initial data: the views only need to be distinct objects.
    D3D11_TEXTURE2D_DESC td = {};
    td.Width = td.Height = 1;
    td.MipLevels = td.ArraySize = 1;
    td.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    td.SampleDesc.Count = 1;
    td.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    for (auto& v : srv)
    {
        Microsoft::WRL::ComPtr<ID3D11Texture2D> tex;
        if (FAILED(dev->CreateTexture2D(&td, nullptr, &tex)) || FAILED(dev->CreateShaderResourceView(tex.Get(), nullptr, &v)))
            return false;
    }
    D3D11_SAMPLER_DESC sd = {};
    sd.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
    // The sampler, blend, depth and rasterizer descriptions use non-default settings (mirror
    // addressing, additive red-only blending, GREATER depth test without writes, wireframe with
    // front culling). The device hands out one object for equal descriptions, so these settings
    // keep the sentinels apart from ordinary states created elsewhere.
    sd.AddressU = sd.AddressV = sd.AddressW = D3D11_TEXTURE_ADDRESS_MIRROR;
    sd.ComparisonFunc = D3D11_COMPARISON_NEVER;
    sd.MaxLOD = D3D11_FLOAT32_MAX;
    if (FAILED(dev->CreateSamplerState(&sd, &sampler)))
        return false;
    D3D11_BLEND_DESC bld = {};
    bld.RenderTarget[0].BlendEnable = TRUE;
    bld.RenderTarget[0].SrcBlend = D3D11_BLEND_ONE;
    bld.RenderTarget[0].DestBlend = D3D11_BLEND_ONE;
    bld.RenderTarget[0].BlendOp = D3D11_BLEND_OP_ADD;
    bld.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_ZERO;
    bld.RenderTarget[0].DestBlendAlpha = D3D11_BLEND_ONE;
    bld.RenderTarget[0].BlendOpAlpha = D3D11_BLEND_OP_ADD;
    bld.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_RED;
    if (FAILED(dev->CreateBlendState(&bld, &blend)))
        return false;
    D3D11_DEPTH_STENCIL_DESC dd = {};
    dd.DepthEnable = TRUE;
    dd.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ZERO;
    dd.DepthFunc = D3D11_COMPARISON_GREATER;
    if (FAILED(dev->CreateDepthStencilState(&dd, &depth)))
        return false;
    D3D11_RASTERIZER_DESC rd = {};
    rd.FillMode = D3D11_FILL_WIREFRAME;
    rd.CullMode = D3D11_CULL_FRONT;
    if (FAILED(dev->CreateRasterizerState(&rd, &raster)))
        return false;

    // Each slot gets its own buffer in both stages, so a slot that a SetToDevice changed shows a
    // different pointer afterwards.
    for (UINT i = 0; i < slots; ++i)
    {
        ID3D11Buffer* b = cbs[i].Get();
        ctx->VSSetConstantBuffers(i, 1, &b);
        ctx->PSSetConstantBuffers(i, 1, &b);
    }
    ID3D11ShaderResourceView* views[4] = { srv[0].Get(), srv[1].Get(), srv[2].Get(), srv[3].Get() };
    ctx->PSSetShaderResources(0, 4, views);
    ID3D11SamplerState* s = sampler.Get();
    ctx->PSSetSamplers(0, 1, &s);
    ID3D11Buffer* v = vb.Get();
    // The stride of 16 matches the 16-byte buffer.
    UINT stride = 16, offset = 0;
    ctx->IASetVertexBuffers(0, 1, &v, &stride, &offset);
    ctx->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_POINTLIST);
    ctx->OMSetBlendState(blend.Get(), nullptr, 0xFFFFFFFFu);
    ctx->OMSetDepthStencilState(depth.Get(), 3);
    ctx->RSSetState(raster.Get());
    return true;
}
