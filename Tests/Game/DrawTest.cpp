// The game scene on a real Direct3D device under Wine: the camera block, the render states Draw
// leaves, the fog panels' dimming read back from a float target, and pictures of the stage.
#include "GameSceneFixture.h"

#include <wrl/client.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DrawRecorder.h"
#include "Game/BodyAttackAura.h"
#include "Game/BodyAttackParticle.h"
#include "Game/Candy.h"
#include "Game/CandyManager.h"
#include "Game/CollisionWall.h"
#include "Game/Door.h"
#include "Game/DrawStage.h"
#include "Game/EffectManager.h"
#include "Game/Enemy.h"
#include "Game/EnemyManager.h"
#include "Game/FogPlanes.h"
#include "Game/House.h"
#include "Game/ItemCatchEffect.h"
#include "Game/ItemTrail.h"
#include "Game/Player.h"
#include "Game/Scene/GameUI.h"
#include "Game/Sky.h"
#include "Game/SmokeEffect.h"
#include "Game/UltraSoundWave.h"
#include "Support/TestD3D.h"
#include "Support/TestPicture.h"
#include "System/Assets/MzModel.h"
#include "System/Assets/MzTexture.h"
#include "System/Core/MzDirect3D.h"
#include "System/Core/MzSafeRelease.h"
#include "System/Shader/MzShaderManager.h"

using Microsoft::WRL::ComPtr;

namespace
{
class DrawFixture : public GameSceneFixture
{
protected:
    void SetUp() override
    {
        GameSceneFixture::SetUp();
        ASSERT_TRUE(TestD3D::Ensure());
        MzShaderManager& shaders = MzShaderManager::GetInstance();
        if (!shaders.StandardShader.VS)   // another test of this program may have released them
            shaders.Init();
        ASSERT_NE(shaders.StandardShader.VS, nullptr);
        ASSERT_NE(shaders.EffectShader.VS, nullptr);
    }
    static ID3D11DeviceContext* Ctx() { return MzDirect3D::GetInstance().DeviceContext; }
};

// Pixel (x, y) of a B8G8R8A8 or R8G8B8A8 read-back as r, g, b.
struct Rgb
{
    int r, g, b;
};
Rgb At(const TestD3D::Image& img, UINT x, UINT y)
{
    const uint8_t* p = img.Pixel(x, y);
    if (img.format == DXGI_FORMAT_B8G8R8A8_UNORM || img.format == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB)
        return {p[2], p[1], p[0]};
    return {p[0], p[1], p[2]};
}
bool IsClearBlue(const Rgb& c) { return c.r == 0 && c.g == 0 && c.b == 255; }

// What a place of a stage picture shows.
enum class Seen { Orange, Ground, NightSky, Fog, Bat };
bool Shows(const Rgb& c, Seen what)
{
    switch (what)
    {
    case Seen::Orange: return c.r > 90 && c.r > c.g && c.g > c.b;              // house, door leaves
    case Seen::Ground: return c.g > c.r && c.b >= c.r && c.g > 15;              // dark green-grey grass
    case Seen::NightSky: return c.b > c.r && c.b > c.g && c.r + c.g + c.b < 60;  // dark violet sky
    case Seen::Fog: return c.r + c.g + c.b <= 9;                               // sky behind 20 panels
    case Seen::Bat: return c.b > c.r && c.r > c.g && c.b > 80;                 // purple body
    }
    return false;
}

// One model the scene draws, under the transform it draws it with.
struct PlacedModel
{
    std::string name;
    const MzModel* model;
    Matrix transform;
};

// The draws of one model, in order: one per node with a mesh and per subset with faces, named by
// the object, the node and the subset (as MzStandardShader::DrawModel issues them).
std::vector<std::string> DrawsOf(const PlacedModel& m)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < m.model->Nodes.size(); ++i)
    {
        const MzMesh* mesh = m.model->Nodes[i].Mesh.get();
        if (!mesh || !mesh->VertexBuf.Buffer || !mesh->IndexBuf.Buffer)
            continue;
        for (size_t j = 0; j < mesh->Subsets.size(); ++j)
            if (mesh->Subsets[j].FaceCount > 0)
                out.push_back(m.name + " node " + std::to_string(i) + " subset " + std::to_string(j));
    }
    return out;
}

// What one standard-shader draw drew: the object whose model has a node with the draw's vertex
// buffer at the draw's world matrix (the node's own matrix times the object's), and the subset of
// that node's mesh with the draw's index range; "model?" when no object of the list matches, or the
// draw is not one indexed draw of a single instance.
std::string ModelDrawn(const RecordedDraw& d, const std::vector<PlacedModel>& models)
{
    const bool once = d.call == DrawCall::DrawIndexed ||
                      (d.call == DrawCall::DrawIndexedInstanced && d.instances == 1 && d.startInstance == 0);
    if (!once || d.baseVertex != 0)
        return "model?";
    for (const PlacedModel& m : models)
        for (size_t i = 0; i < m.model->Nodes.size(); ++i)
        {
            const MzModel::Node& node = m.model->Nodes[i];
            if (!node.Mesh || node.Mesh->VertexBuf.Buffer != d.vertexBuffer)
                continue;
            if (!(node.Transform * m.transform == d.world))
                continue;
            for (size_t j = 0; j < node.Mesh->Subsets.size(); ++j)
            {
                const MzMeshSubset& sub = node.Mesh->Subsets[j];
                if (d.start == sub.FaceStart * 3 && d.count == sub.FaceCount * 3)
                    return m.name + " node " + std::to_string(i) + " subset " + std::to_string(j);
            }
        }
    return "model?";
}
}  // namespace

TEST_F(DrawFixture, SetCameraWritesViewProjectionAndEye)
{
    GameScene& s = NewScene();
    s.pitch = 0;
    s.yaw = 0;
    s.SetCamera();
    const cbCamera& cam = MzShaderManager::GetInstance().CameraCB.CpuData;
    EXPECT_FALSE(MzShaderManager::GetInstance().CameraCB.IsDirty);

    const float sc = std::cos(0.5235988f) / std::sin(0.5235988f);
    const Matrix proj(sc / 1.7777778f, 0, 0, 0, 0, sc, 0, 0, 0, 0, 1.000005f, 1, 0, 0, -0.01000005f, 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(cam.g_mP(r, c), proj(r, c), 1e-6f * std::max(1.0f, std::fabs(proj(r, c)))) << r << "," << c;

    // The bat's start: target (0, 33, 60), eye 10 behind on -z, looking along +z.
    EXPECT_NEAR(cam.g_CamPos.x, 0.0f, 1e-4f);
    EXPECT_NEAR(cam.g_CamPos.y, 33.0f, 1e-4f);
    EXPECT_NEAR(cam.g_CamPos.z, 50.0f, 1e-4f);
    const Vector3 ahead = Vector3::TransformCoord(Vector3(0, 33, 70), cam.g_mV);
    EXPECT_NEAR(ahead.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.z, 20.0f, 1e-4f);

    // The fog the scene switched on travels with the block.
    EXPECT_EQ(cam.g_DistanceFogEnable, 1);
    EXPECT_EQ(cam.g_DistanceFogDensity, 0.001f);
    EXPECT_EQ(cam.g_DistanceFogColor, Vector3(0, 0, 0));
    const cbLight& light = MzShaderManager::GetInstance().LightCB.CpuData;
    EXPECT_EQ(light.g_DL_Dir, Vector3(0, 1, 0));
    EXPECT_EQ(light.g_DL_Color, Vector3(3, 3, 3));
    EXPECT_EQ(light.g_AmbientLight, Vector3(0.3f, 0.3f, 0.3f));

    // The next Update places the listener from that view.
    Step();
    const AudioKit::AudioListener& listener = MzAudioManager::GetInstance().Listener;
    EXPECT_NEAR(listener.OrientFront.z, 1.0f, 1e-5f);
    EXPECT_NEAR(listener.OrientTop.y, 1.0f, 1e-5f);
    EXPECT_NEAR(listener.Position.z, 50.0f, 1e-4f);

    // Turned a quarter to the right, the listener faces +x from 10 units on the bat's -x side.
    s.yaw = 90;
    s.SetCamera();
    Step();
    EXPECT_NEAR(listener.OrientFront.x, 1.0f, 1e-5f);
    EXPECT_NEAR(listener.OrientFront.z, 0.0f, 1e-5f);
    EXPECT_NEAR(listener.OrientTop.y, 1.0f, 1e-5f);
    EXPECT_EQ(listener.Position, s.camPos);
    EXPECT_NEAR(s.camPos.x, s.camTarget.x - 10.0f, 1e-4f);
}

TEST_F(DrawFixture, DrawLeavesAlphaBlendingAndADepthTestWithWrites)
{
    GameScene& s = NewScene();
    s.Frame();
    ComPtr<ID3D11BlendState> blend;
    float factor[4] = {9, 9, 9, 9};
    UINT mask = 0;
    Ctx()->OMGetBlendState(&blend, factor, &mask);
    ASSERT_NE(blend, nullptr);
    D3D11_BLEND_DESC got{}, want{};
    blend->GetDesc(&got);
    ASSERT_TRUE(MzDirect3D::MakeBlendDesc(MzBlendMode::Alpha, want));
    EXPECT_EQ(got.RenderTarget[0].BlendEnable, TRUE);
    EXPECT_EQ(got.RenderTarget[0].SrcBlend, want.RenderTarget[0].SrcBlend);
    EXPECT_EQ(got.RenderTarget[0].DestBlend, want.RenderTarget[0].DestBlend);
    EXPECT_EQ(got.RenderTarget[0].SrcBlendAlpha, want.RenderTarget[0].SrcBlendAlpha);
    EXPECT_EQ(got.RenderTarget[0].DestBlendAlpha, want.RenderTarget[0].DestBlendAlpha);
    EXPECT_EQ(factor[0], 0.0f);
    EXPECT_EQ(mask, 0xFFFFFFFFu);

    ComPtr<ID3D11DepthStencilState> depth;
    UINT ref = 7;
    Ctx()->OMGetDepthStencilState(&depth, &ref);
    ASSERT_NE(depth, nullptr);
    D3D11_DEPTH_STENCIL_DESC d{};
    depth->GetDesc(&d);
    EXPECT_EQ(d.DepthEnable, TRUE);
    EXPECT_EQ(d.DepthWriteMask, D3D11_DEPTH_WRITE_MASK_ALL);
    EXPECT_EQ(d.DepthFunc, D3D11_COMPARISON_LESS_EQUAL);
    EXPECT_EQ(ref, 0u);
    EXPECT_EQ(MzShaderManager::GetInstance().StandardShader.ObjectCB.CpuData.g_LightEnable, 1);
}

TEST_F(DrawFixture, EachDrawPassRunsInItsTurnUnderItsOwnBlendDepthAndLighting)
{
    GameScene& s = NewScene();
    s.enemyManager->spawnChance = 0;
    Step();
    // One of every kind of thing the passes draw.
    const Matrix at = Matrix::CreateTranslation(0.0f, 20.0f, 80.0f);
    s.enemyManager->enemies.push_back(new Enemy(&s, 180, 0));
    CandyManager::GetInstance()->candies.push_back(new Candy(&s, at));
    s.player->isCharging = true;
    EffectManager& fx = *s.effectManager;
    fx.ultraSoundWaves.push_back(new UltraSoundWave(&s));
    fx.bodyAttackParticles.push_back(new BodyAttackParticle(&s));
    fx.bodyAttackAuras.push_back(new BodyAttackAura(&s));
    fx.itemTrails.push_back(new ItemTrail(at));
    fx.itemCatchEffects.push_back(new ItemCatchEffect(at, 5, 0));
    fx.smokeEffects.push_back(new SmokeEffect(&s, 50, 0));
    s.ui->arrowShown = true;
    s.ui->arrowAlpha = 0.5f;   // a picture at alpha 0 is left out
    const ID3D11ShaderResourceView* wave = fx.ultraSoundWaves[0]->texture->SRView;
    const ID3D11ShaderResourceView* glow = fx.bodyAttackAuras[0]->texture->SRView;
    const ID3D11ShaderResourceView* sparkle = fx.itemCatchEffects[0]->texture->SRView;
    const ID3D11ShaderResourceView* smoke = fx.smokeEffects[0]->texture->SRView;
    const ID3D11ShaderResourceView* white = MzDirect3D::GetInstance().WhiteTex->SRView;
    const ID3D11ShaderResourceView* arrow = s.ui->arrowTex->SRView;
    for (const ID3D11ShaderResourceView* p : {wave, glow, sparkle, smoke, white, arrow})
        ASSERT_NE(p, nullptr);

    // What the previous frame left bound; then the rest of the frame.
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    const float zero[4] = {0, 0, 0, 0};
    Ctx()->OMSetBlendState(s.alphaBlendState, zero, 0xFFFFFFFF);
    ID3D11DepthStencilState* depth = d3d.CreateDepthStencilState(true, true);
    Ctx()->OMSetDepthStencilState(depth, 0);
    MzSafeRelease(depth);
    ID3D11RasterizerState* noCull = d3d.CreateRasterizerState(D3D11_CULL_NONE, D3D11_FILL_SOLID, true, false);
    Ctx()->RSSetState(noCull);
    MzSafeRelease(noCull);
    s.SetCamera();
    std::vector<RecordedDraw> draws;
    {
        DrawRecorder recorder;
        s.Draw();
        draws = recorder.draws;
    }

    // Each draw, one by one, as what was drawn and the state it was drawn under. Models are named by
    // object, node and subset, so a model drawn twice or left out shows as a draw too many or missing.
    // What the frame must draw, in order: every model of the scene, then the effects, one draw each
    // (the fog one per panel).
    std::vector<PlacedModel> models;
    std::vector<std::string> want;
    auto expectModel = [&](const std::string& name, const MzModel* model, const Matrix& transform,
                           const std::string& state) {
        ASSERT_NE(model, nullptr) << name;
        models.push_back({name, model, transform});
        const std::vector<std::string> its = DrawsOf(models.back());
        ASSERT_FALSE(its.empty()) << name << ": a model without a draw would not be missed";
        for (const std::string& draw : its)
            want.push_back(draw + state);
    };
    auto expectTimes = [&](int times, const std::string& pass) {
        for (int n = 0; n < times; ++n)
            want.push_back(pass);
    };
    const std::string lit = " (lit), alpha, test write";
    expectModel("sky", s.sky->model, s.sky->world, " (unlit), alpha, test write");
    expectModel("stage", s.drawStage->model, Matrix::Identity, lit);
    expectModel("house", s.house->model, s.house->world, lit);
    for (int k = 0; k < 4; ++k)
    {
        expectModel("door " + std::to_string(k) + " leaf B", s.door->model, s.door->leafB[k], lit);
        expectModel("door " + std::to_string(k) + " leaf A", s.door->model, s.door->leafA[k], lit);
    }
    const Player& bat = *s.player;
    expectModel("bat body", bat.bodyModel, bat.drawMatrix, lit);
    expectModel("bat left wing", bat.leftWingModel, bat.leftWingMatrix, lit);
    expectModel("bat right wing", bat.rightWingModel, bat.rightWingMatrix, lit);
    const Enemy& ghost = *s.enemyManager->enemies[0];
    expectModel("ghost", ghost.model, ghost.drawMatrix, lit + ", cull back");   // back faces culled
    const Candy& candy = *CandyManager::GetInstance()->candies[0];
    expectModel("candy", candy.model, candy.world, lit);
    ASSERT_FALSE(HasFatalFailure());
    expectTimes(2, "glow, add, test");   // charge sparks and aura
    expectTimes(1, "trail, add, test");
    expectTimes(1, "sparkle, add, test");
    ASSERT_EQ(s.fogPlanes->planeCount, 20);
    expectTimes(s.fogPlanes->planeCount, "fog, alpha, test write");
    expectTimes(1, "wave, alpha, test write");
    expectTimes(1, "smoke, alpha, test");
    expectTimes(1, "hud (point), alpha, no test");
    expectTimes(1, "arrow (point), add, no test");

    const MzShaderManager& shaders = MzShaderManager::GetInstance();
    std::vector<std::string> got;
    for (const RecordedDraw& d : draws)
    {
        std::string what = "other";
        if (d.vs == shaders.StandardShader.VS)
            what = ModelDrawn(d, models) + (d.lightEnable ? " (lit)" : " (unlit)");
        else if (d.vs == shaders.SpriteShader.VS)
            what = std::string(d.picture == arrow ? "arrow" : "hud") + (d.pointSampling ? " (point)" : " (filtered)");
        else if (d.vs == shaders.EffectShader.VS)
            what = d.picture == wave      ? "wave"
                   : d.picture == sparkle ? "sparkle"
                   : d.picture == smoke   ? "smoke"
                   : d.picture == white   ? "fog"
                   : d.picture == glow    ? (d.count == 100 ? "trail" : "glow")
                                          : "effect?";
        const std::string blend = d.blend == s.alphaBlendState ? "alpha"
                                  : d.blend == s.addBlendState ? "add"
                                                               : "blend?";
        // Without the test nothing is written whatever the mask (the device may report either).
        const std::string z = !d.depthTest ? "no test" : d.depthWrite ? "test write" : "test";
        const std::string pass = what + ", " + blend + ", " + z + (d.cullBack ? ", cull back" : "");
        // The HUD's pictures are as many as its own state asks for (GameUITest looks at them): one
        // entry for a run of them.
        if (what.rfind("hud", 0) == 0 && !got.empty() && got.back() == pass)
            continue;
        got.push_back(pass);
    }

    // Draw by draw: the first difference says where the frame went wrong.
    for (size_t i = 0; i < std::max(got.size(), want.size()); ++i)
    {
        const std::string g = i < got.size() ? got[i] : "(no draw)";
        const std::string w = i < want.size() ? want[i] : "(no draw)";
        if (g != w)
        {
            std::string all;
            for (size_t k = 0; k < got.size(); ++k)
                all += "\n  " + std::to_string(k) + ": " + got[k];
            ADD_FAILURE() << "draw " << i << " of " << got.size() << " (" << want.size() << " expected): " << g
                          << "\n  expected: " << w << "\nthe draws:" << all;
            break;
        }
    }
    // The scene's two blend states are the additive and the alpha blend modes.
    struct Blend { const char* name; ID3D11BlendState* state; MzBlendMode mode; };
    const Blend blends[] = {{"add", s.addBlendState, MzBlendMode::Add},
                            {"alpha", s.alphaBlendState, MzBlendMode::Alpha}};
    for (const Blend& b : blends)
    {
        ASSERT_NE(b.state, nullptr) << b.name;
        D3D11_BLEND_DESC got{}, expected{};
        b.state->GetDesc(&got);
        ASSERT_TRUE(MzDirect3D::MakeBlendDesc(b.mode, expected));
        EXPECT_EQ(got.RenderTarget[0].SrcBlend, expected.RenderTarget[0].SrcBlend) << b.name;
        EXPECT_EQ(got.RenderTarget[0].DestBlend, expected.RenderTarget[0].DestBlend) << b.name;
        EXPECT_EQ(got.RenderTarget[0].DestBlendAlpha, expected.RenderTarget[0].DestBlendAlpha) << b.name;
    }
    CandyManager::GetInstance()->Init();
}

TEST_F(DrawFixture, FogPanelsKeepEightyPercentEach)
{
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    ID3D11Device* dev = d3d.GetDev();
    const UINT size = 16;
    D3D11_TEXTURE2D_DESC td{};
    td.Width = td.Height = size;
    td.MipLevels = td.ArraySize = 1;
    td.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    td.SampleDesc.Count = 1;
    td.BindFlags = D3D11_BIND_RENDER_TARGET;
    ComPtr<ID3D11Texture2D> color, depthTex;
    ASSERT_HRESULT_SUCCEEDED(dev->CreateTexture2D(&td, nullptr, &color));
    td.Format = DXGI_FORMAT_D32_FLOAT;
    td.BindFlags = D3D11_BIND_DEPTH_STENCIL;
    ASSERT_HRESULT_SUCCEEDED(dev->CreateTexture2D(&td, nullptr, &depthTex));
    ComPtr<ID3D11RenderTargetView> rtv;
    ComPtr<ID3D11DepthStencilView> dsv;
    ASSERT_HRESULT_SUCCEEDED(dev->CreateRenderTargetView(color.Get(), nullptr, &rtv));
    ASSERT_HRESULT_SUCCEEDED(dev->CreateDepthStencilView(depthTex.Get(), nullptr, &dsv));

    // From the stage centre at panel height, looking toward -z through the panels.
    MzShaderManager& shaders = MzShaderManager::GetInstance();
    cbCamera& cam = shaders.CameraCB.Work();
    cam.g_mV = Matrix::CreateLookAtLH(Vector3(0, 50, 0), Vector3(0, 50, -1), Vector3(0, 1, 0));
    cam.g_mP = Matrix::CreatePerspectiveFovLH(1.0471976f, 1.0f, 0.01f, 2000.0f);
    shaders.CameraCB.Write();

    ID3D11BlendState* alpha = d3d.CreateBlendState(MzBlendMode::Alpha);
    ID3D11DepthStencilState* depth = d3d.CreateDepthStencilState(true, true);
    FogPlanes fog;
    // Twenty panels 3 apart from z = -470, standing from the ground to 100 high.
    ASSERT_EQ(fog.planeCount, 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(fog.planeWorlds[i], Matrix::CreateTranslation(0.0f, 50.0f, -470.0f + 3.0f * i)) << i;
    for (int k : {0, 1, 2, 5, 20})
    {
        ID3D11RenderTargetView* rt = rtv.Get();
        Ctx()->OMSetRenderTargets(1, &rt, dsv.Get());
        D3D11_VIEWPORT vp{0, 0, float(size), float(size), 0, 1};
        Ctx()->RSSetViewports(1, &vp);
        const float white[4] = {1, 1, 1, 1};
        Ctx()->ClearRenderTargetView(rt, white);
        Ctx()->ClearDepthStencilView(dsv.Get(), D3D11_CLEAR_DEPTH, 1.0f, 0);
        const float zero[4] = {0, 0, 0, 0};
        Ctx()->OMSetBlendState(alpha, zero, 0xFFFFFFFF);
        Ctx()->OMSetDepthStencilState(depth, 0);
        fog.planeCount = k;
        fog.Draw();

        TestD3D::Image img;
        ASSERT_TRUE(TestD3D::ReadBack(color.Get(), img));
        const float* px = reinterpret_cast<const float*>(img.Pixel(size / 2, size / 2));
        const float want = std::pow(0.8f, float(k));
        EXPECT_NEAR(px[0], want, 1e-4f) << k;
        EXPECT_NEAR(px[1], want, 1e-4f) << k;
        EXPECT_NEAR(px[2], want, 1e-4f) << k;
        if (k == 20)
        {
            EXPECT_NEAR(px[0], 0.0115f, 0.0001f);
        }
    }
    fog.Release();
    fog.Release();   // a second release does nothing
    EXPECT_EQ(fog.vertexBuffer.Buffer, nullptr);
    MzSafeRelease(alpha);
    MzSafeRelease(depth);

    // Back to the program's own targets for the tests that follow.
    ID3D11RenderTargetView* back = d3d.BackBuffer->RTView;
    Ctx()->OMSetRenderTargets(1, &back, d3d.ZBuffer->DSView);
    D3D11_VIEWPORT vp{0, 0, 1280, 720, 0, 1};
    Ctx()->RSSetViewports(1, &vp);
}

TEST_F(DrawFixture, StagePicturesFromTheRealScene)
{
    // The bat where its first update leaves it (its start, hovering), looking out at door 0 and back at
    // the house; then the bat placed high up beside door 0, looking across the ring at door 2 and the fog
    // panels beyond it.
    struct Place { UINT x, y; Seen what; };
    struct View { const char* name; float yaw, pitch; Vector3 bat; std::vector<Place> places; };
    const View views[] = {
        {"stage_bat_start", 0.0f, 0.0f, Vector3(),
         {{640, 410, Seen::Orange}, {300, 600, Seen::Ground}, {640, 100, Seen::NightSky}, {640, 590, Seen::Bat}}},
        {"stage_toward_house", 180.0f, 15.0f, Vector3(),
         {{640, 300, Seen::Orange}, {1100, 40, Seen::NightSky}, {640, 560, Seen::Bat}}},
        {"stage_overview", 180.0f, 20.0f, Vector3(0, 110, 190),
         {{640, 430, Seen::Orange}, {640, 295, Seen::Orange}, {300, 600, Seen::Ground}, {640, 180, Seen::Fog},
          {640, 560, Seen::Bat},
          {480, 180, Seen::NightSky}, {640, 30, Seen::NightSky}}},
    };
    for (const View& v : views)
    {
        GameScene& s = NewScene();
        s.enemyManager->spawnChance = 0;
        s.yaw = v.yaw;
        s.pitch = v.pitch;
        s.Update();
        if (v.bat != Vector3())   // placed after the bat's own update, body and wings with it
        {
            Player& bat = *s.player;
            bat.world = Matrix::CreateRotationY(v.yaw * kDegToRad) * Matrix::CreateTranslation(v.bat);
            bat.drawMatrix = bat.bodyOffset * bat.world;
            bat.leftWingMatrix = bat.leftWingPose * bat.drawMatrix;
            bat.rightWingMatrix = bat.rightWingPose * bat.drawMatrix;
        }
        // The rest of Scene::Frame: clear, SetCamera, the eight passes.
        MzDirect3D& d3d = MzDirect3D::GetInstance();
        const float blue[4] = {0, 0, 1, 1};
        Ctx()->ClearRenderTargetView(d3d.BackBuffer->RTView, blue);
        Ctx()->ClearDepthStencilView(d3d.ZBuffer->DSView, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);
        s.SetCamera();
        // The stage alone: the HUD is drawn over it in its own pictures.
        GameUI* const hud = s.ui;
        s.ui = nullptr;
        s.Draw();
        s.ui = hud;
        TestD3D::Image img;
        ASSERT_TRUE(TestD3D::ReadBack(*MzDirect3D::GetInstance().BackBuffer, img));
        const std::string path = TestPicture::Save(img, std::string("game_") + v.name);
        EXPECT_FALSE(path.empty());
        // Sky above, ground below: the clear colour shows nowhere along the middle column.
        for (UINT y = 10; y < 720; y += 50)
            EXPECT_FALSE(IsClearBlue(At(img, 640, y))) << v.name << " y " << y;
        for (const Place& p : v.places)
        {
            const Rgb c = At(img, p.x, p.y);
            EXPECT_TRUE(Shows(c, p.what)) << v.name << " at " << p.x << "," << p.y << ": " << c.r << " " << c.g << " "
                                         << c.b;
        }
    }
}
