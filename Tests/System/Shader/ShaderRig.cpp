// Direct3D 11 set-up for the shader path tests.
#include "ShaderRig.h"

#include <cstring>

#include <gtest/gtest.h>

#include "Basic_vs.h"

using Microsoft::WRL::ComPtr;

// Records the size first, because ReadTexture copies rows by m_width and m_height. Requests a
// hardware device at feature level 11_0 only and returns false if none is available; the target
// with its LESS depth test is created before anything is bound.
bool ShaderRig::Init(UINT width, UINT height)
{
    m_width = width;
    m_height = height;
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0};
    if (FAILED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 1, D3D11_SDK_VERSION,
                                 &m_dev, nullptr, &m_ctx)))
        return false;

    if (!m_target.Create(m_dev.Get(), width, height, D3D11_COMPARISON_LESS))
        return false;

    ID3D11RenderTargetView* rtv = m_target.rtv.Get();
    m_ctx->OMSetRenderTargets(1, &rtv, m_target.dsv.Get());
    m_ctx->OMSetDepthStencilState(m_target.depthState.Get(), 0);
    m_ctx->RSSetState(m_target.raster.Get());
    // Viewport covers the whole target with a depth range of 0 to 1.
    D3D11_VIEWPORT vp = {0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f};
    m_ctx->RSSetViewports(1, &vp);
    return true;
}

// Releases the previous shaders and layout first, so after a failure the rig holds none of them.
// The input layout is checked against the vertex shader bytecode; the three are bound only after
// all succeed, and the failing HRESULT is returned unchanged.
HRESULT ShaderRig::SetProgram(const unsigned char* vs, size_t vsSize, const unsigned char* ps, size_t psSize,
                              const D3D11_INPUT_ELEMENT_DESC* layout, UINT layoutCount)
{
    m_vs.Reset();
    m_ps.Reset();
    m_layout.Reset();
    HRESULT hr = m_dev->CreateVertexShader(vs, vsSize, nullptr, &m_vs);
    if (FAILED(hr))
        return hr;
    hr = m_dev->CreateInputLayout(layout, layoutCount, vs, vsSize, &m_layout);
    if (FAILED(hr))
        return hr;
    hr = m_dev->CreatePixelShader(ps, psSize, nullptr, &m_ps);
    if (FAILED(hr))
        return hr;
    m_ctx->VSSetShader(m_vs.Get(), nullptr, 0);
    m_ctx->PSSetShader(m_ps.Get(), nullptr, 0);
    m_ctx->IASetInputLayout(m_layout.Get());
    return S_OK;
}

bool ShaderRig::SetConstants(UINT slot, const void* data, UINT size)
{
    // Direct3D 11 offers 14 constant buffer slots per stage, 0 to 13.
    if (slot >= 14)
        return false;
    D3D11_BUFFER_DESC bd = {};
    // Constant buffer sizes must be multiples of 16: 20 bytes round up to 32, while CbMixed's 496
    // stays 496.
    bd.ByteWidth = (size + 15) / 16 * 16;
    bd.Usage = D3D11_USAGE_DEFAULT;
    bd.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    // Zero-filled copy so the rounded-up tail is defined and only size bytes are read from data.
    std::vector<unsigned char> padded(bd.ByteWidth, 0);
    std::memcpy(padded.data(), data, size);
    D3D11_SUBRESOURCE_DATA init = {padded.data(), 0, 0};
    // Each call creates a fresh buffer and releases the previous one in that slot.
    m_cbs[slot].Reset();
    if (FAILED(m_dev->CreateBuffer(&bd, &init, &m_cbs[slot])))
        return false;
    ID3D11Buffer* b = m_cbs[slot].Get();
    // Bound to both stages at the same slot.
    m_ctx->VSSetConstantBuffers(slot, 1, &b);
    m_ctx->PSSetConstantBuffers(slot, 1, &b);
    return true;
}

bool ShaderRig::SetTexture(UINT slot, UINT width, UINT height, const RigPixel* texels)
{
    // Only slots 0 to 3 are accepted.
    if (slot >= 4)
        return false;
    const D3D11_TEXTURE2D_DESC td = FloatTextureDesc(width, height, D3D11_BIND_SHADER_RESOURCE);
    // Rows are tightly packed: width texels of 16 bytes each.
    D3D11_SUBRESOURCE_DATA init = {texels, UINT(width * sizeof(RigPixel)), 0};
    ComPtr<ID3D11Texture2D> tex;
    m_srvs[slot].Reset();
    // The texture itself is released at return; the view keeps it alive.
    if (FAILED(m_dev->CreateTexture2D(&td, &init, &tex)) ||
        FAILED(m_dev->CreateShaderResourceView(tex.Get(), nullptr, &m_srvs[slot])))
        return false;
    ID3D11ShaderResourceView* v = m_srvs[slot].Get();
    m_ctx->PSSetShaderResources(slot, 1, &v);
    return true;
}

bool ShaderRig::SetPointSampler()
{
    D3D11_SAMPLER_DESC sd = {};
    sd.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
    // Point filtering with clamping: each pixel takes its nearest texel and coordinates at the
    // edges do not wrap.
    sd.AddressU = sd.AddressV = sd.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    sd.ComparisonFunc = D3D11_COMPARISON_NEVER;
    // No upper LOD limit, so every mip level stays usable.
    sd.MaxLOD = D3D11_FLOAT32_MAX;
    m_sampler.Reset();
    if (FAILED(m_dev->CreateSamplerState(&sd, &m_sampler)))
        return false;
    ID3D11SamplerState* s = m_sampler.Get();
    m_ctx->PSSetSamplers(0, 1, &s);
    return true;
}

void ShaderRig::Clear(RigPixel color, float depth)
{
    const float c[4] = {color.r, color.g, color.b, color.a};
    m_ctx->ClearRenderTargetView(m_target.rtv.Get(), c);
    // Only depth is cleared; stencil is left as it was.
    m_ctx->ClearDepthStencilView(m_target.dsv.Get(), D3D11_CLEAR_DEPTH, depth, 0);
}

bool ShaderRig::Draw(const void* vertices, UINT stride, UINT count)
{
    D3D11_BUFFER_DESC bd = {};
    // A new vertex buffer per draw, released at return while the context keeps its own reference;
    // count must be a multiple of 3 for the triangle list.
    bd.ByteWidth = stride * count;
    bd.Usage = D3D11_USAGE_DEFAULT;
    bd.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    D3D11_SUBRESOURCE_DATA init = {vertices, 0, 0};
    ComPtr<ID3D11Buffer> vb;
    if (FAILED(m_dev->CreateBuffer(&bd, &init, &vb)))
        return false;
    ID3D11Buffer* b = vb.Get();
    UINT offset = 0;
    m_ctx->IASetVertexBuffers(0, 1, &b, &stride, &offset);
    m_ctx->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    m_ctx->Draw(count, 0);
    return true;
}

bool ShaderRig::ReadTexture(ID3D11Texture2D* tex, DXGI_FORMAT format, UINT bytesPerPixel, std::vector<unsigned char>& out)
{
    D3D11_TEXTURE2D_DESC td = {};
    tex->GetDesc(&td);
    // Same size as the source but CPU-readable; the format is set by the caller so depth can be
    // read as D32_FLOAT.
    td.Format = format;
    td.Usage = D3D11_USAGE_STAGING;
    td.BindFlags = 0;
    td.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ComPtr<ID3D11Texture2D> staging;
    if (FAILED(m_dev->CreateTexture2D(&td, nullptr, &staging)))
        return false;
    m_ctx->CopyResource(staging.Get(), tex);
    D3D11_MAPPED_SUBRESOURCE map = {};
    // Mapping for read waits for the copy to finish.
    if (FAILED(m_ctx->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &map)))
        return false;
    const UINT rowBytes = m_width * bytesPerPixel;
    out.resize(size_t(rowBytes) * m_height);
    // Copies row by row because RowPitch can be larger than the packed row width.
    for (UINT y = 0; y < m_height; ++y)
        std::memcpy(out.data() + size_t(y) * rowBytes, static_cast<const unsigned char*>(map.pData) + size_t(y) * map.RowPitch,
                    rowBytes);
    m_ctx->Unmap(staging.Get(), 0);
    return true;
}

bool ShaderRig::ReadColor(std::vector<RigPixel>& out)
{
    std::vector<unsigned char> bytes;
    if (!ReadTexture(m_target.color.Get(), DXGI_FORMAT_R32G32B32A32_FLOAT, 16, bytes))
        return false;
    // 16 bytes per pixel match RigPixel's four floats.
    out.resize(bytes.size() / sizeof(RigPixel));
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return true;
}

bool ShaderRig::ReadDepth(std::vector<float>& out)
{
    std::vector<unsigned char> bytes;
    if (!ReadTexture(m_target.depth.Get(), DXGI_FORMAT_D32_FLOAT, 4, bytes))
        return false;
    out.resize(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return true;
}

// Uses slot 0 and the current program; the six vertices cover clip space at depth 0.5, which
// passes the LESS test against the cleared 1.0. Clearing to -7 first means a pixel the shader
// never writes reads as -7. Only the first pixel is returned, which is the whole image on a 1 by 1
// rig.
bool ShaderRig::DrawConstantQuad(const void* constants, UINT size, RigPixel& out)
{
    if (!SetConstants(0, constants, size))
        return false;
    const float quad[6][7] = {{-1, -1, 0.5f, 0, 0, 0, 0}, {-1, 1, 0.5f, 0, 0, 0, 0}, {1, 1, 0.5f, 0, 0, 0, 0},
                              {-1, -1, 0.5f, 0, 0, 0, 0}, {1, 1, 0.5f, 0, 0, 0, 0},  {1, -1, 0.5f, 0, 0, 0, 0}};
    Clear({-7, -7, -7, -7}, 1.0f);
    if (!Draw(quad, sizeof(quad[0]), 6))
        return false;
    std::vector<RigPixel> pixels;
    if (!ReadColor(pixels) || pixels.empty())
        return false;
    out = pixels[0];
    return true;
}

void ExpectPixelNear(const RigPixel& want, const RigPixel& got, float tol, const std::string& where)
{
    // Non-fatal checks, so all four channels are reported on one failure.
    EXPECT_NEAR(want.r, got.r, tol) << where;
    EXPECT_NEAR(want.g, got.g, tol) << where;
    EXPECT_NEAR(want.b, got.b, tol) << where;
    EXPECT_NEAR(want.a, got.a, tol) << where;
}

void ExpectBothTranslations(ShaderRig& rig, const unsigned char* ps, size_t psSize, const unsigned char* psPhi,
                            size_t psPhiSize, const void* constants, UINT size, const RigPixel& want, float tol,
                            const std::string& where)
{
    // Pass 0 uses ps and pass 1 psPhi, both with the basic vertex shader and its two-element
    // layout; the pass number joins the failure message.
    for (int phi = 0; phi < 2; ++phi)
    {
        // A failed ASSERT here returns from this function only, so it stops the remaining pass but
        // not the calling test.
        ASSERT_EQ(S_OK, phi ? rig.SetProgram(RIG_BYTES(g_Basic_vs), psPhi, psPhiSize, kBasicLayout, 2)
                            : rig.SetProgram(RIG_BYTES(g_Basic_vs), ps, psSize, kBasicLayout, 2));
        RigPixel got = {};
        ASSERT_TRUE(rig.DrawConstantQuad(constants, size, got));
        ExpectPixelNear(want, got, tol, where + " phi " + std::to_string(phi));
    }
}
