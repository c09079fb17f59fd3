// Shader benchmark (a program, not a test): at 1280x720 it draws a full-screen quad through the standard
// shader as the scenes use it (lit, fogged, textured, no point lights) and the same quad through a
// pass-through pixel program, alternating in rounds, and prints the time per frame of each and their
// ratio, measured in the same run. The GPU is waited for with an event query after each batch.
//
//   bash Tests/System/Shader/Bench/run.sh [build-dir]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "System/Assets/MzModel.h"
#include "System/Assets/MzTexture.h"
#include "System/Core/MzDirect3D.h"
#include "System/Core/MzWindow.h"
#include "System/Shader/MzShaderManager.h"

#include "../ShaderBenchSupport.h"
#include "BenchPassThrough_ps.h"

namespace
{
constexpr UINT kWidth = 1280;
constexpr UINT kHeight = 720;
constexpr int kFramesPerBatch = 20;
constexpr int kRounds = 7;

using shader_bench::Now;
using shader_bench::WaitForGpu;

// A quad filling the screen with an identity camera, facing the camera, normal towards it.
void MakeScreenQuad(MzModel& model)
{
    std::vector<MzMeshVertex> v(4);
    const float xy[4][2] = { { -1, -1 }, { -1, 1 }, { 1, 1 }, { 1, -1 } };
    for (int k = 0; k < 4; ++k)
    {
        v[k].Pos[0] = xy[k][0];
        v[k].Pos[1] = xy[k][1];
        v[k].Pos[2] = 0.5f;
        v[k].UV[0] = (xy[k][0] + 1) * 2.0f;
        v[k].UV[1] = (1 - xy[k][1]) * 2.0f;
        v[k].Normal[2] = -1.0f;
    }
    std::vector<MzMeshFace> faces(2);
    faces[0].Idx[0] = 0; faces[0].Idx[1] = 1; faces[0].Idx[2] = 2;
    faces[1].Idx[0] = 0; faces[1].Idx[1] = 2; faces[1].Idx[2] = 3;
    std::vector<MzMeshSubset> subsets(1);
    subsets[0].FaceCount = 2;
    MzModel::Node node;
    node.NodeIndex = 0;
    node.Mesh = std::make_shared<MzMesh>();
    node.Mesh->Create(v, faces, subsets);
    model.Nodes.push_back(std::move(node));
    model.Materials.resize(1);
    model.Materials[0].BaseColor = Vector4(0.8f, 0.7f, 0.6f, 1.0f);
    model.Materials[0].Roughness = 0.5f;
}
} // namespace

int main()
{
    MzWindow window;
    if (!shader_bench::OpenWindow(window, kWidth, kHeight, "ShaderBench", "MzShaderBench"))
        return 1;
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    ID3D11Device* dev = d3d.GetDev();
    ID3D11DeviceContext* ctx = d3d.GetDevContext();

    MzShaderManager& shaders = MzShaderManager::GetInstance();
    shaders.Init();
    cbCamera& cam = shaders.CameraCB.Work();
    cam.g_mV = Matrix::Identity;
    cam.g_mP = Matrix::Identity;
    cam.g_CamPos = Vector3(0.0f, 0.0f, -5.0f);
    cam.g_DistanceFogEnable = 1;
    cam.g_DistanceFogColor = Vector3(0.0f, 0.0f, 0.0f);
    shaders.CameraCB.Write();
    cbLight& light = shaders.LightCB.Work();
    light.g_DL_Dir = Vector3(0.0f, 1.0f, 0.0f);
    light.g_DL_Color = Vector3(3.0f, 3.0f, 3.0f);
    light.g_AmbientLight = Vector3(0.3f, 0.3f, 0.3f);
    light.g_PL_Num = 0;
    shaders.LightCB.Write();

    ID3D11PixelShader* passThrough = nullptr;
    ID3D11Query* query = nullptr;
    D3D11_QUERY_DESC qd = { D3D11_QUERY_EVENT, 0 };
    if (!shaders.StandardShader.PS ||
        FAILED(dev->CreatePixelShader(g_BenchPassThrough_ps, sizeof(g_BenchPassThrough_ps), nullptr, &passThrough)) ||
        FAILED(dev->CreateQuery(&qd, &query)))
    {
        std::printf("shader or query creation failed\n");
        return 1;
    }

    MzModel quad;
    MakeScreenQuad(quad);
    const float blue[4] = { 0.0f, 0.0f, 1.0f, 1.0f };
    ID3D11RenderTargetView* rtv = d3d.BackBuffer ? d3d.BackBuffer->RTView : nullptr;
    ID3D11DepthStencilView* dsv = d3d.ZBuffer ? d3d.ZBuffer->DSView : nullptr;

    // One batch of frames: clear, draw the quad, present; returns milliseconds per frame.
    auto batch = [&](ID3D11PixelShader* ps) {
        WaitForGpu(ctx, query);
        const double t0 = Now();
        for (int f = 0; f < kFramesPerBatch; ++f)
        {
            ctx->ClearRenderTargetView(rtv, blue);
            ctx->ClearDepthStencilView(dsv, D3D11_CLEAR_DEPTH, 1.0f, 0);
            shaders.StandardShader.SetToDevice();
            if (ps)
                ctx->PSSetShader(ps, nullptr, 0);
            shaders.StandardShader.Transform = Matrix::Identity;
            shaders.StandardShader.DrawModel(&quad);
            d3d.SwapChain->Present(0, 0);
        }
        WaitForGpu(ctx, query);
        return (Now() - t0) * 1000.0 / kFramesPerBatch;
    };

    // The device object's anisotropic sampler at s0 is what the game draws with; a point sampler shows
    // how much of the cost is texture filtering.
    ID3D11SamplerState* anisotropic = nullptr;
    ctx->PSGetSamplers(0, 1, &anisotropic);
    ID3D11SamplerState* point = d3d.CreateSamplerState(MzSamplerFilter::Point, 0, MzSamplerAddress::Wrap, false);
    auto withSampler = [&](ID3D11SamplerState* sampler, ID3D11PixelShader* ps) {
        ctx->PSSetSamplers(0, 1, &sampler);
        return batch(ps);
    };

    withSampler(anisotropic, nullptr);   // warm-up: the first frames translate the programs
    withSampler(anisotropic, passThrough);
    withSampler(point, nullptr);
    std::vector<double> standard, reference, standardPoint;
    for (int r = 0; r < kRounds; ++r)
    {
        standard.push_back(withSampler(anisotropic, nullptr));
        reference.push_back(withSampler(anisotropic, passThrough));
        standardPoint.push_back(withSampler(point, nullptr));
    }
    std::sort(standard.begin(), standard.end());
    std::sort(reference.begin(), reference.end());
    std::sort(standardPoint.begin(), standardPoint.end());
    const double s = standard[kRounds / 2], p = reference[kRounds / 2], sp = standardPoint[kRounds / 2];
    std::printf("1280x720, full-screen quad, %d rounds of %d frames, medians:\n", kRounds, kFramesPerBatch);
    std::printf("  standard PS (lit, fog, 3 textures, no point lights): %.2f ms/frame\n", s);
    std::printf("  pass-through PS:                                      %.2f ms/frame\n", p);
    std::printf("  ratio standard / pass-through: %.2f\n", s / p);
    std::printf("  (standard PS with a point sampler instead: %.2f ms/frame, ratio %.2f)\n", sp, sp / p);
    std::printf("  standard PS frame as a share of the 16.7 ms budget: %.2f\n", s / (1000.0 / 60.0));

    if (point)
        point->Release();
    if (anisotropic)
        anisotropic->Release();
    query->Release();
    passThrough->Release();
    shaders.Release();
    d3d.Release();
    window.Release();
    return 0;
}
