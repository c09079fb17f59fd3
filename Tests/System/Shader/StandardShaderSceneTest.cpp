// The game's models from Data/ drawn with the standard shader under the game scene's camera, fog and
// light: sky unlit first, then stage, house, bat and a ghost lit, with alpha blending and a depth test
// with writes, as the game draws them. The picture goes to <build>/Tests/StandardShader_Scene.png.
// The colour of every place where an opaque surface is seen is checked against the lighting formula
// evaluated on the CPU from the same blocks, with the surface's inputs read back through a probe.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "OffscreenTarget.h"
#include "StandardShaderReference.h"
#include "Support/TestD3D.h"
#include "System/Assets/MzModel.h"
#include "System/Core/MzDirect3D.h"
#include "System/Shader/MzShaderManager.h"

#include "StandardProbe_ps.h"

namespace
{
constexpr float kDeg = 0.017453292f;

struct Placed
{
    const char* path;
    Matrix world;
    bool lit;
};
} // namespace

TEST(StandardShaderScene, GameModelsUnderTheGameCameraAndLight)
{
    OffscreenTarget target;
    ASSERT_TRUE(target.Init(1280, 720));
    auto manager = std::make_unique<MzShaderManager>();
    manager->Init();
    MzDirect3D& d3d = MzDirect3D::GetInstance();

    // The game scene's fog and light.
    cbCamera& cam = manager->CameraCB.Work();
    cam.g_DistanceFogEnable = 1;
    cam.g_DistanceFogColor = Vector3(0.0f, 0.0f, 0.0f);
    cam.g_DistanceFogDensity = 0.001f;
    cbLight& light = manager->LightCB.Work();
    light.g_DL_Dir = Vector3(0.0f, 1.0f, 0.0f);   // normalize(0, 1, 0)
    light.g_DL_Color = Vector3(3.0f, 3.0f, 3.0f);
    light.g_AmbientLight = Vector3(0.3f, 0.3f, 0.3f);
    manager->LightCB.Write();

    // The bat at its start position, turned to face the house; the orbit camera 10 units behind the
    // point 3 above it, pitched down 15 degrees: R = RotX(pitch) x RotY(yaw), eye = target - 10 row2(R).
    const float pitch = 15.0f, yaw = 180.0f;
    const Vector3 batPos(0.0f, 30.0f, 60.0f);
    const Matrix batWorld = Matrix::CreateRotationY(yaw * kDeg) * Matrix::CreateTranslation(batPos);
    const Matrix r = Matrix::CreateRotationX(pitch * kDeg) * Matrix::CreateRotationY(yaw * kDeg);
    const Vector3 camTarget = Vector3::TransformCoord(Vector3(0.0f, 3.0f, 0.0f), batWorld);
    const Vector3 eye = camTarget - Vector3(r._31, r._32, r._33) * 10.0f;
    const Vector3 up(r._21, r._22, r._23);
    cam.g_mV = Matrix::CreateLookAtLH(eye, camTarget, up);
    cam.g_CamPos = cam.g_mV.Invert().Translation();
    cam.g_mP = Matrix::CreatePerspectiveFovLH(60.0f * kDeg, 1.7777778f, 0.01f, 2000.0f);
    manager->CameraCB.Write();

    // A ghost between the bat and the house, at the height ghosts walk, facing the house.
    const Matrix ghostWorld = Matrix::CreateRotationY(180.0f * kDeg) * Matrix::CreateTranslation(-12.0f, 15.0f, 30.0f);
    const Placed placed[] = {
        { "Data/Model/Sky/Sky.gltf", Matrix::CreateScale(80.0f), false },
        { "Data/Model/Stage/DrawStage/DrawStage.gltf", Matrix::Identity, true },
        { "Data/Model/Stage/House/House.gltf", Matrix::CreateTranslation(0.0f, 25.0f, 0.0f), true },
        { "Data/Model/Player/Bat_main/Bat_main.gltf", batWorld, true },
        { "Data/Model/Player/Bat_left/Bat_left.gltf", batWorld, true },
        { "Data/Model/Player/Bat_right/Bat_right.gltf", batWorld, true },
        { "Data/Model/Enemy/Ghost/Ghost.gltf", ghostWorld, true },
    };

    ID3D11DeviceContext* ctx = d3d.GetDevContext();
    auto alpha = TestD3D::Own(d3d.CreateBlendState(MzBlendMode::Alpha));
    auto sampler = TestD3D::Own(d3d.CreateSamplerState(MzSamplerFilter::Anisotropic, 16, MzSamplerAddress::Wrap, false));
    std::vector<std::unique_ptr<MzModel>> models;
    for (const Placed& p : placed)
    {
        auto m = std::make_unique<MzModel>();
        EXPECT_TRUE(m->Load(p.path)) << p.path;
        EXPECT_FALSE(m->Nodes.empty()) << p.path;
        models.push_back(std::move(m));
    }

    // Draws every model in order as the game does. With a probe, the probe takes the pixel stage's place
    // behind the same vertex stage, blocks and textures, and blending stays off.
    MzStandardShader& s = manager->StandardShader;
    auto drawScene = [&](ID3D11PixelShader* probe, ID3D11Buffer* probeBlock, TargetPixel clear) {
        target.BindAndClear(clear);
        ID3D11BlendState* blend = probe ? nullptr : alpha.Get();
        ctx->OMSetBlendState(blend, nullptr, 0xFFFFFFFFu);
        ID3D11SamplerState* ss = sampler.Get();
        ctx->PSSetSamplers(0, 1, &ss);
        for (size_t i = 0; i < models.size(); ++i)
        {
            s.ObjectCB.Work().g_LightEnable = placed[i].lit ? 1 : 0;
            s.SetToDevice();
            if (probe)
            {
                ctx->PSSetShader(probe, nullptr, 0);
                ctx->PSSetConstantBuffers(2, 1, &probeBlock);
            }
            s.Transform = placed[i].world;
            s.DrawModel(models[i].get());
        }
        s.ObjectCB.Work().g_LightEnable = 1;
    };
    drawScene(nullptr, nullptr, { 0.0f, 0.0f, 1.0f, 1.0f });   // the frame's opaque blue
    ASSERT_TRUE(target.SavePng("StandardShader_Scene"));

    std::vector<TargetPixel> px;
    ASSERT_TRUE(target.ReadColor(px));
    // Everything is covered: the sky surrounds the stage, so no clear colour is left anywhere.
    size_t clear = 0, black = 0;
    for (const TargetPixel& p : px)
    {
        clear += (p.r == 0.0f && p.g == 0.0f && p.b == 1.0f);
        black += (p.r + p.g + p.b < 0.01f);
    }
    EXPECT_EQ(clear, 0u);
    EXPECT_LT(black, px.size() / 20) << "more than 5% black pixels";

    // The house stands at the middle of the picture: the origin at height 25 projects near the centre.
    const Vector4 clip = Vector4::Transform(Vector4(0.0f, 25.0f, 0.0f, 1.0f), cam.g_mV * cam.g_mP);
    const int hx = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * 1280.0f);
    const int hy = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * 720.0f);
    ASSERT_TRUE(hx >= 0 && hx < 1280 && hy >= 0 && hy < 720);
    const TargetPixel house = px[static_cast<size_t>(hy) * 1280 + hx];
    EXPECT_GT(house.r + house.g + house.b, 0.05f) << "house pixel at " << hx << "," << hy;

    // The probe's passes: 0 world position and material alpha, 1 normal and roughness, 2 base colour,
    // 3 emissive and metallic, 4 lighting on (red 1) or off. Places nothing covers keep -9.
    ID3D11Device* dev = d3d.GetDev();
    Microsoft::WRL::ComPtr<ID3D11PixelShader> probe;
    ASSERT_TRUE(SUCCEEDED(dev->CreatePixelShader(g_StandardProbe_ps, sizeof(g_StandardProbe_ps), nullptr, &probe)));
    D3D11_BUFFER_DESC bd = {};
    bd.ByteWidth = 16;
    bd.Usage = D3D11_USAGE_DEFAULT;
    bd.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    Microsoft::WRL::ComPtr<ID3D11Buffer> probeBlock;
    ASSERT_TRUE(SUCCEEDED(dev->CreateBuffer(&bd, nullptr, &probeBlock)));
    constexpr int kPasses = 5;
    std::vector<TargetPixel> probed[kPasses];
    for (int pass = 0; pass < kPasses; ++pass)
    {
        const int32_t block[4] = { pass, 0, 0, 0 };
        ctx->UpdateSubresource(probeBlock.Get(), 0, nullptr, block, 0, 0);
        drawScene(probe.Get(), probeBlock.Get(), { -9.0f, -9.0f, -9.0f, -9.0f });
        ASSERT_TRUE(target.ReadColor(probed[pass]));
    }

    // Every place where an opaque surface is seen (base alpha 1: blending leaves the drawn colour as it
    // is) must hold what the formula makes of its inputs and the blocks.
    size_t lit = 0, unlit = 0, wrong = 0;
    for (size_t i = 0; i < px.size(); ++i)
    {
        const TargetPixel& base = probed[2][i];
        if (base.a != 1.0f)
            continue;
        StandardSurface surface;
        surface.wPos = Vector3(probed[0][i].r, probed[0][i].g, probed[0][i].b);
        surface.alpha = probed[0][i].a;
        surface.normal = Vector3(probed[1][i].r, probed[1][i].g, probed[1][i].b);
        surface.roughness = probed[1][i].a;
        surface.baseColor = Vector4(base.r, base.g, base.b, base.a);
        surface.emissive = Vector3(probed[3][i].r, probed[3][i].g, probed[3][i].b);
        surface.metallic = probed[3][i].a;
        surface.lit = probed[4][i].r != 0.0f;
        (surface.lit ? lit : unlit) += 1;
        const Vector4 want = StandardShaderPixel(manager->CameraCB.CpuData, manager->LightCB.CpuData, surface);
        const TargetPixel& got = px[i];
        const float tol = 1e-3f;
        if (std::fabs(got.r - want.x) > tol || std::fabs(got.g - want.y) > tol || std::fabs(got.b - want.z) > tol)
        {
            if (wrong++ < 5)
                ADD_FAILURE() << (surface.lit ? "lit" : "unlit") << " place " << i % 1280 << "," << i / 1280
                              << ": drawn " << got.r << " " << got.g << " " << got.b << ", formula " << want.x
                              << " " << want.y << " " << want.z;
        }
    }
    EXPECT_EQ(wrong, 0u) << "places off the formula, of " << lit << " lit and " << unlit << " unlit";
    // The checks cover much of the picture: the lit stage and house, and the unlit sky.
    EXPECT_GT(lit, px.size() / 5);
    EXPECT_GT(unlit, px.size() / 20);
}
