#include "System/Shader/SpriteShader/MzSpriteShader.h"

#include "System/Assets/MzTexture.h"
#include "System/Core/MzDirect3D.h"
#include "System/Core/MzSafeRelease.h"

#include "MzSpriteShader_PS.h"
#include "MzSpriteShader_VS.h"

namespace
{

const D3D11_INPUT_ELEMENT_DESC kSpriteLayout[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
};

} // namespace

MzSpriteShader::~MzSpriteShader()
{
    Release();
}

bool MzSpriteShader::Init()
{
    Release();
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    ID3D11Device* dev = d3d.GetDev();
    if (!dev)
        return false;

    if (FAILED(dev->CreateVertexShader(g_MzSpriteShader_VS, sizeof(g_MzSpriteShader_VS), nullptr, &VS)))
    {
        Release();
        return false;
    }
    if (FAILED(dev->CreateInputLayout(kSpriteLayout, 2, g_MzSpriteShader_VS, sizeof(g_MzSpriteShader_VS),
                                      &InputLayout)))
    {
        Release();
        return false;
    }
    if (FAILED(dev->CreatePixelShader(g_MzSpriteShader_PS, sizeof(g_MzSpriteShader_PS), nullptr, &PS)))
    {
        Release();
        return false;
    }

    // The GPU copies start as the CPU copies hold them now: after a Release that is the last placement,
    // tint and projection, not the construction defaults.
    SpriteCB.Create();
    ProjectionCB.Create();

    // A state that cannot be made stays null; the pass then binds the device default in its place.
    PointSampler = d3d.CreateSamplerState(MzSamplerFilter::Point, 0, MzSamplerAddress::Wrap, false);
    LinearSampler = d3d.CreateSamplerState(MzSamplerFilter::Linear, 0, MzSamplerAddress::Wrap, false);
    DepthOffState = d3d.CreateDepthStencilState(false, false);
    CullNoneState = d3d.CreateRasterizerState(D3D11_CULL_NONE, D3D11_FILL_SOLID, true, false);
    return true;
}

void MzSpriteShader::Release()
{
    MzSafeRelease(VS);
    MzSafeRelease(PS);
    MzSafeRelease(InputLayout);
    SpriteCB.Release();
    ProjectionCB.Release();
    MzSafeRelease(DepthOffState);
    MzSafeRelease(CullNoneState);
    MzSafeRelease(PointSampler);
    MzSafeRelease(LinearSampler);
    MzSafeRelease(SavedDepthState);
    MzSafeRelease(SavedRasterizerState);
    MzSafeRelease(SavedSampler);
}

void MzSpriteShader::Begin(bool linear, bool disableZBuffer)
{
    if (IsBegin)
        return;
    ID3D11DeviceContext* ctx = MzDirect3D::GetInstance().GetDevContext();
    if (!ctx)
        return;
    IsBegin = true;

    // With no viewport bound (or one of zero size) the reply is empty: keep the previous projection
    // rather than dividing by zero or reading whatever the record held.
    UINT count = 1;
    D3D11_VIEWPORT viewport = {};
    ctx->RSGetViewports(&count, &viewport);
    if (count >= 1 && viewport.Width > 0.0f && viewport.Height > 0.0f)
        Projection = Matrix::CreateOrthographicLH(viewport.Width, viewport.Height, 0.0f, 1.0f);
    ProjectionCB.Work().g_mProj = Projection;
    ProjectionCB.Write();

    ctx->OMGetDepthStencilState(&SavedDepthState, &SavedStencilRef);
    ctx->RSGetState(&SavedRasterizerState);
    ctx->PSGetSamplers(0, 1, &SavedSampler);

    if (disableZBuffer)
        ctx->OMSetDepthStencilState(DepthOffState, 0);
    ID3D11SamplerState* sampler = linear ? LinearSampler : PointSampler;
    ctx->PSSetSamplers(0, 1, &sampler);
    ctx->RSSetState(CullNoneState);
    ctx->VSSetShader(VS, nullptr, 0);
    ctx->PSSetShader(PS, nullptr, 0);
    ctx->IASetInputLayout(InputLayout);
    ctx->VSSetConstantBuffers(0, 1, &SpriteCB.Buffer.Buffer);
    ctx->PSSetConstantBuffers(0, 1, &SpriteCB.Buffer.Buffer);
    ctx->VSSetConstantBuffers(1, 1, &ProjectionCB.Buffer.Buffer);
    ctx->PSSetConstantBuffers(1, 1, &ProjectionCB.Buffer.Buffer);
}

void MzSpriteShader::DrawTex(const MzTexture* tex, int x, int y, int w, int h, const Rectangle* srcRect,
                             const Color* color, const Vector2& pivot)
{
    if (!tex)
        return;
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    ID3D11DeviceContext* ctx = d3d.GetDevContext();
    if (!ctx)
        return;

    const bool openedHere = !IsBegin;
    if (openedHere)
        Begin(false, true);

    ID3D11ShaderResourceView* view = tex->SRView;
    ctx->PSSetShaderResources(0, 1, &view);

    if (color)
        SpriteCB.Work().g_color = *color;
    SpriteCB.Write();

    float uL = 0.0f, uR = 1.0f, vT = 0.0f, vB = 1.0f;
    // A texture of zero size has no view bound and shows nothing; its coordinates stay 0..1 instead
    // of dividing by zero.
    if (srcRect && tex->Desc.Width > 0 && tex->Desc.Height > 0)
    {
        const float tw = static_cast<float>(tex->Desc.Width);
        const float th = static_cast<float>(tex->Desc.Height);
        uL = static_cast<float>(srcRect->x) / tw;
        uR = (static_cast<float>(srcRect->x) + static_cast<float>(srcRect->width)) / tw;
        vT = static_cast<float>(srcRect->y) / th;
        vB = (static_cast<float>(srcRect->y) + static_cast<float>(srcRect->height)) / th;
    }

    // Sums in float: integer x + w could overflow for extreme arguments.
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    const float left = fx - fw * pivot.x;
    const float right = fx + fw - fw * pivot.x;
    const float bottom = fy - fh * pivot.y;
    const float top = fy + fh - fh * pivot.y;

    // Strip order bottom-left, top-left, bottom-right, top-right; the texture's top row is on the top edge.
    const MzSpriteVertex quad[4] = {
        {Vector3(left, bottom, 0.0f), Vector2(uL, vB)},
        {Vector3(left, top, 0.0f), Vector2(uL, vT)},
        {Vector3(right, bottom, 0.0f), Vector2(uR, vB)},
        {Vector3(right, top, 0.0f), Vector2(uR, vT)},
    };
    d3d.DrawVertices(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, 4, quad, sizeof(MzSpriteVertex));

    ID3D11ShaderResourceView* none = nullptr;
    ctx->PSSetShaderResources(0, 1, &none);

    if (openedHere)
        End();
}

void MzSpriteShader::End()
{
    if (!IsBegin)
        return;
    IsBegin = false;
    ID3D11DeviceContext* ctx = MzDirect3D::GetInstance().GetDevContext();
    if (ctx)
    {
        ctx->OMSetDepthStencilState(SavedDepthState, SavedStencilRef);
        ctx->RSSetState(SavedRasterizerState);
        ctx->PSSetSamplers(0, 1, &SavedSampler);
    }
    MzSafeRelease(SavedDepthState);
    MzSafeRelease(SavedRasterizerState);
    MzSafeRelease(SavedSampler);
}
