// Offscreen target of the shader class tests.
#include "OffscreenTarget.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Support/TestD3D.h"
#include "Support/TestPicture.h"
#include "System/Assets/MzModel.h"
#include "System/Assets/MzTexture.h"
#include "System/Core/MzDirect3D.h"

OffscreenTarget::~OffscreenTarget()
{
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    // The colour texture exists only once Init reached the target's creation, so a fixture whose
    // Init failed earlier leaves MzDirect3D alone.
    if (m_target.color && d3d.GetDevContext())
    {
        // The state is cleared before Release so that no view of this target stays bound on the
        // context.
        d3d.GetDevContext()->ClearState();
        d3d.Release();
    }
}

bool OffscreenTarget::Init(UINT width, UINT height)
{
    if (!TestD3D::Ensure())
        return false;
    ID3D11Device* dev = MzDirect3D::GetInstance().GetDev();
    m_width = width;
    m_height = height;

    // LESS_EQUAL lets a fragment at depth 1.0 still pass against a depth buffer cleared to 1.0.
    return m_target.Create(dev, width, height, D3D11_COMPARISON_LESS_EQUAL);
}

void OffscreenTarget::BindAndClear(TargetPixel color, float depth)
{
    ID3D11DeviceContext* ctx = MzDirect3D::GetInstance().GetDevContext();
    ID3D11RenderTargetView* rtv = m_target.rtv.Get();
    ctx->OMSetRenderTargets(1, &rtv, m_target.dsv.Get());
    // The viewport covers the whole target, so clip x -1..1 maps to pixels 0..width; on an 8-wide
    // target, clip x 0..1 lands on pixels 4..7.
    D3D11_VIEWPORT vp = { 0.0f, 0.0f, static_cast<float>(m_width), static_cast<float>(m_height), 0.0f, 1.0f };
    ctx->RSSetViewports(1, &vp);
    // A null blend state is the default opaque one, so the pixel shader's output, alpha included,
    // is written unchanged over the clear colour.
    ctx->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFFu);
    ctx->OMSetDepthStencilState(m_target.depthState.Get(), 0);
    ctx->RSSetState(m_target.raster.Get());
    const float c[4] = { color.r, color.g, color.b, color.a };
    ctx->ClearRenderTargetView(rtv, c);
    ctx->ClearDepthStencilView(m_target.dsv.Get(), D3D11_CLEAR_DEPTH, depth, 0);
}

bool OffscreenTarget::ReadColor(std::vector<TargetPixel>& out)
{
    TestD3D::Image img;
    if (!TestD3D::ReadBack(m_target.color.Get(), img))
        return false;
    // The rows are copied one at a time through img.Row, so any padding a mapped row has beyond
    // width texels is skipped. One TargetPixel is four floats, the size of one RGBA32F texel.
    out.resize(static_cast<size_t>(m_width) * m_height);
    for (UINT y = 0; y < m_height; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * m_width], img.Row(y), m_width * sizeof(TargetPixel));
    return true;
}

bool OffscreenTarget::ReadDepth(std::vector<float>& out)
{
    TestD3D::Image img;
    if (!TestD3D::ReadBack(m_target.depth.Get(), img))
        return false;
    out.resize(static_cast<size_t>(m_width) * m_height);
    // D32_FLOAT holds a single float per pixel, so each row is width floats.
    for (UINT y = 0; y < m_height; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * m_width], img.Row(y), m_width * sizeof(float));
    return true;
}

TargetPixel OffscreenTarget::Pixel(UINT x, UINT y)
{
    std::vector<TargetPixel> all;
    // Reads back the whole target on every call. A failed read or a pixel outside the target gives
    // all four channels -1.
    if (!ReadColor(all) || x >= m_width || y >= m_height)
        return { -1.0f, -1.0f, -1.0f, -1.0f };
    return all[static_cast<size_t>(y) * m_width + x];
}

std::string PictureDir()
{
    char path[MAX_PATH] = {};
    // With a null module, GetModuleFileNameA gives the running program's path; the directory is
    // everything before the last slash of either kind, or "." when there is none.
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path);
    const size_t slash = dir.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
}

bool OffscreenTarget::SavePng(const std::string& name)
{
    std::vector<TargetPixel> px;
    if (!ReadColor(px))
        return false;
    // Small targets are enlarged (nearest neighbour) so that the picture can be looked at.
    const UINT scale = std::max(1u, 128u / std::max(1u, m_width));
    const UINT w = m_width * scale, h = m_height * scale;
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    // A value of 0.5 becomes 0.5 * 255 + 0.5 = 128, and -1 clamps to 0.
    auto toByte = [](float v) { return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x)
        {
            // Output pixel (x, y) takes source pixel (x / scale, y / scale).
            const TargetPixel& p = px[static_cast<size_t>(y / scale) * m_width + x / scale];
            unsigned char* o = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            o[0] = toByte(p.r);
            o[1] = toByte(p.g);
            o[2] = toByte(p.b);
            o[3] = 255;
        }
    const std::string file = PictureDir() + "\\" + name + ".png";
    return TestPicture::WritePng(file, static_cast<int>(w), static_cast<int>(h), rgba.data());
}

std::shared_ptr<MzTexture> MakeSolidTexture(float r, float g, float b, float a)
{
    const float texel[4] = { r, g, b, a };
    return MakeTexture(1, 1, texel);
}

std::shared_ptr<MzTexture> MakeTexture(UINT width, UINT height, const float* rgba)
{
    auto tex = std::make_shared<MzTexture>();
    D3D11_SUBRESOURCE_DATA data = {};
    data.pSysMem = rgba;
    // Each row is width texels of 16 bytes, so a 2-wide texture has a pitch of 32 bytes.
    data.SysMemPitch = width * 4 * sizeof(float);
    tex->Create(width, height, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, &data);
    return tex;
}

Vector4 PointSampleWrap(UINT width, UINT height, const float* rgba, float u, float v)
{
    auto index = [](float t, UINT size) {
        // The integer % keeps the sign of its left side, so negative results are shifted up by
        // size. For example, t = -0.25 with size 2 gives floor(-0.5) = -1, then -1 % 2 = -1, then
        // -1 + 2 = 1.
        const int i = static_cast<int>(std::floor(t * static_cast<float>(size))) % static_cast<int>(size);
        return static_cast<size_t>(i < 0 ? i + static_cast<int>(size) : i);
    };
    // The texel sits at row index(v), column index(u), with rows counted from the top.
    const float* t = rgba + (index(v, height) * width + index(u, width)) * 4;
    return Vector4(t[0], t[1], t[2], t[3]);
}

void AddQuadNodes(MzModel& model, const std::vector<QuadNode>& nodes)
{
    for (const QuadNode& q : nodes)
    {
        std::vector<MzMeshVertex> v(4);
        // Corners go around as (x0,y0), (x0,y1), (x1,y1), (x1,y0). UV v is 1 at y0 and 0 at y1.
        const float xy[4][2] = { { q.x0, q.y0 }, { q.x0, q.y1 }, { q.x1, q.y1 }, { q.x1, q.y0 } };
        const float uv[4][2] = { { 0, 1 }, { 0, 0 }, { 1, 0 }, { 1, 1 } };
        for (int k = 0; k < 4; ++k)
        {
            v[k].Pos[0] = xy[k][0];
            v[k].Pos[1] = xy[k][1];
            v[k].Pos[2] = q.z;
            v[k].UV[0] = uv[k][0];
            v[k].UV[1] = uv[k][1];
            v[k].Normal[0] = q.normal.x;
            v[k].Normal[1] = q.normal.y;
            v[k].Normal[2] = q.normal.z;
            v[k].Color = q.color;
        }
        std::vector<MzMeshFace> faces(2);
        // The two triangles share the diagonal from corner 0 to corner 2.
        faces[0].Idx[0] = 0; faces[0].Idx[1] = 1; faces[0].Idx[2] = 2;
        faces[1].Idx[0] = 0; faces[1].Idx[1] = 2; faces[1].Idx[2] = 3;
        std::vector<MzMeshSubset> subsets(1);
        subsets[0].MaterialNo = q.materialNo;
        subsets[0].FaceStart = 0;
        subsets[0].FaceCount = 2;
        MzModel::Node node;
        // Node indices continue from the nodes the model already has, so a fourth node becomes
        // index 3, named "quad3".
        node.NodeIndex = static_cast<int32_t>(model.Nodes.size());
        node.Name = "quad" + std::to_string(node.NodeIndex);
        node.Transform = q.local;
        node.Mesh = std::make_shared<MzMesh>();
        node.Mesh->Create(v, faces, subsets);
        model.Nodes.push_back(std::move(node));
    }
}
