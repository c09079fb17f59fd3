// The game's models from Data/ drawn with the standard shader under the game scene's camera, fog and
// light: sky unlit first, then stage, house, bat and a ghost lit, with alpha blending and a depth test
// with writes, as the game draws them. The picture goes to <build>/Tests/StandardShader_Scene.png.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "OffscreenTarget.h"
#include "System/Assets/MzModel.h"
#include "System/Core/MzDirect3D.h"
#include "System/Shader/MzShaderManager.h"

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

    target.BindAndClear({ 0.0f, 0.0f, 1.0f, 1.0f });   // the frame's opaque blue
    ID3D11BlendState* alpha = d3d.CreateBlendState(MzBlendMode::Alpha);
    d3d.GetDevContext()->OMSetBlendState(alpha, nullptr, 0xFFFFFFFFu);
    ID3D11SamplerState* sampler = d3d.CreateSamplerState(MzSamplerFilter::Anisotropic, 16, MzSamplerAddress::Wrap, false);
    d3d.GetDevContext()->PSSetSamplers(0, 1, &sampler);

    std::vector<std::unique_ptr<MzModel>> models;
    MzStandardShader& s = manager->StandardShader;
    for (const Placed& p : placed)
    {
        auto m = std::make_unique<MzModel>();
        EXPECT_TRUE(m->Load(p.path)) << p.path;
        EXPECT_FALSE(m->Nodes.empty()) << p.path;
        s.ObjectCB.Work().g_LightEnable = p.lit ? 1 : 0;
        s.SetToDevice();
        s.Transform = p.world;
        s.DrawModel(m.get());
        models.push_back(std::move(m));
    }
    s.ObjectCB.Work().g_LightEnable = 1;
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

    if (alpha)
        alpha->Release();
    if (sampler)
        sampler->Release();
}
