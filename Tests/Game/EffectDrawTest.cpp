// The effects drawn through the real effect shader: every billboard faces the camera of the camera
// block, finished effects leave no pixel, and one picture of a charged bat with its glow and sparks,
// a wave in flight and a candy trail, saved under the build tree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BatSceneFixture.h"
#include "Game/BodyAttackAura.h"
#include "Game/BodyAttackParticle.h"
#include "Game/ItemCatchEffect.h"
#include "Game/ItemTrail.h"
#include "Game/SmokeEffect.h"
#include "Game/UltraSoundWave.h"
#include "Support/TestPicture.h"
#include "System/Assets/ModelManager.h"
#include "System/Assets/MzModel.h"
#include "System/Assets/MzTexture.h"
#include "System/Assets/TextureManager.h"
#include "System/Core/MzDirect3D.h"
#include "System/Core/MzSafeRelease.h"
#include "System/Shader/MzShaderManager.h"

using BatTest::BatScene;

namespace
{

constexpr UINT kWidth = 1280;
constexpr UINT kHeight = 720;
const float kClear[4] = {0.05f, 0.05f, 0.2f, 1.0f};

class EffectPasses : public BatScene
{
protected:
    void SetUp() override
    {
        BatScene::SetUp();
        MzShaderManager& shaders = MzShaderManager::GetInstance();
        shaders.Release();
        shaders.Init();
        ASSERT_NE(shaders.EffectShader.VS, nullptr);
        ASSERT_NE(shaders.StandardShader.VS, nullptr);
        // Other tests of this program may have filled the caches while no device was up, which
        // leaves models without GPU buffers and textures without views: load what is drawn here
        // again, in place, on the current device.
        for (const char* path : {"Data/Model/Player/Bat_main/Bat_main.gltf", "Data/Model/Player/Bat_left/Bat_left.gltf",
                                 "Data/Model/Player/Bat_right/Bat_right.gltf"})
            ModelManager::GetInstance().GetModel(path)->Load(path);
        for (const char* path : {"Data/Texture/GameScene/Attack.png", "Data/Texture/GameScene/BodyAttackParticle.png",
                                 "Data/Texture/GameScene/ItemCatch.png", "Data/Texture/GameScene/Smoke.png"})
            ASSERT_TRUE(TextureManager::GetInstance().GetTexture(path)->Load(path, false, false, false)) << path;
    }

    void TearDown() override
    {
        BatScene::TearDown();
        MzShaderManager::GetInstance().Release();
    }

    // The camera of the frame: view, projection and eye, no fog; uploaded at once.
    void SetCamera(const Vector3& eye, const Vector3& target)
    {
        cbCamera& cam = MzShaderManager::GetInstance().CameraCB.Work();
        cam.g_mV = Matrix::CreateLookAtLH(eye, target, Vector3(0.0f, 1.0f, 0.0f));
        cam.g_mP = Matrix::CreatePerspectiveFovLH(60.0f * kDegToRad, static_cast<float>(kWidth) / kHeight, 1.0f, 1000.0f);
        cam.g_CamPos = eye;
        cam.g_DistanceFogEnable = 0;
        MzShaderManager::GetInstance().CameraCB.Write();
    }

    // Screen pixel of a world point under the current camera.
    static POINT Project(const Vector3& p)
    {
        const cbCamera& cam = MzShaderManager::GetInstance().CameraCB.CpuData;
        const Vector4 clip = Vector4::Transform(Vector4(p.x, p.y, p.z, 1.0f), cam.g_mV * cam.g_mP);
        const float x = (clip.x / clip.w * 0.5f + 0.5f) * kWidth;
        const float y = (0.5f - clip.y / clip.w * 0.5f) * kHeight;
        return POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
    }

    // Binds the back buffer and the depth buffer of the Direct3D object and clears both.
    static void BindAndClear()
    {
        MzDirect3D& d3d = MzDirect3D::GetInstance();
        ID3D11DeviceContext* ctx = d3d.GetDevContext();
        ctx->OMSetRenderTargets(1, &d3d.BackBuffer->RTView, d3d.ZBuffer->DSView);
        D3D11_VIEWPORT vp = {0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight), 0.0f, 1.0f};
        ctx->RSSetViewports(1, &vp);
        ctx->ClearRenderTargetView(d3d.BackBuffer->RTView, kClear);
        ctx->ClearDepthStencilView(d3d.ZBuffer->DSView, D3D11_CLEAR_DEPTH, 1.0f, 0);
    }

    // The scene's passes of the bat and the effects: the lit bat, the waves under alpha blending
    // with depth writes, the additive pass without them.
    void DrawPasses()
    {
        MzDirect3D& d3d = MzDirect3D::GetInstance();
        ID3D11DeviceContext* ctx = d3d.GetDevContext();
        ID3D11BlendState* opaque = d3d.CreateBlendState(MzBlendMode::Opaque);
        ID3D11DepthStencilState* depthWrite = d3d.CreateDepthStencilState(true, true);
        ID3D11DepthStencilState* depthTest = d3d.CreateDepthStencilState(true, false);
        const float factor[4] = {0, 0, 0, 0};

        ctx->OMSetBlendState(opaque, factor, 0xFFFFFFFFu);
        ctx->OMSetDepthStencilState(depthWrite, 0);
        player->Draw();
        ctx->OMSetBlendState(scene->alphaBlendState, factor, 0xFFFFFFFFu);
        effects->DrawUltraSound();
        ctx->OMSetBlendState(scene->addBlendState, factor, 0xFFFFFFFFu);
        ctx->OMSetDepthStencilState(depthTest, 0);
        effects->Draw();

        ctx->OMSetBlendState(opaque, factor, 0xFFFFFFFFu);
        ctx->OMSetDepthStencilState(depthWrite, 0);
        MzSafeRelease(opaque);
        MzSafeRelease(depthWrite);
        MzSafeRelease(depthTest);
    }

    static bool ReadBack(TestD3D::Image& image)
    {
        return TestD3D::ReadBack(*MzDirect3D::GetInstance().BackBuffer, image);
    }

    // 0..255 channels of a pixel in r, g, b order.
    static void Rgb(const TestD3D::Image& image, POINT p, int out[3])
    {
        const uint8_t* px = image.Pixel(static_cast<UINT>(p.x), static_cast<UINT>(p.y));
        const bool bgra = image.format == DXGI_FORMAT_B8G8R8A8_UNORM || image.format == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB;
        out[0] = bgra ? px[2] : px[0];
        out[1] = px[1];
        out[2] = bgra ? px[0] : px[2];
    }

    static bool IsClear(const TestD3D::Image& image, POINT p)
    {
        int c[3];
        Rgb(image, p, c);
        return std::abs(c[0] - 13) <= 2 && std::abs(c[1] - 13) <= 2 && std::abs(c[2] - 51) <= 2;
    }

    // Pixels that are not the clear colour in a square of half-size h around p.
    static int ChangedAround(const TestD3D::Image& image, POINT p, int h)
    {
        int changed = 0;
        for (LONG y = p.y - h; y <= p.y + h; ++y)
            for (LONG x = p.x - h; x <= p.x + h; ++x)
                if (x >= 0 && y >= 0 && x < static_cast<LONG>(kWidth) && y < static_cast<LONG>(kHeight) &&
                    !IsClear(image, POINT{x, y}))
                    ++changed;
        return changed;
    }
};

// True when the quad placed by `world` lies in the camera's plane: in view space its local z axis is
// the view axis and its x and y axes have no depth.
void ExpectFacesCamera(const Matrix& world, const Matrix& view, const char* camera, const char* effect)
{
    const Matrix m = world * view;
    const Vector3 x(m._11, m._12, m._13);
    const Vector3 y(m._21, m._22, m._23);
    const Vector3 z(m._31, m._32, m._33);
    EXPECT_NEAR(x.z, 0.0f, 1e-4f * x.Length()) << camera << " " << effect;
    EXPECT_NEAR(y.z, 0.0f, 1e-4f * y.Length()) << camera << " " << effect;
    EXPECT_NEAR(z.x, 0.0f, 1e-4f) << camera << " " << effect;
    EXPECT_NEAR(z.y, 0.0f, 1e-4f) << camera << " " << effect;
    EXPECT_GT(z.z, 0.0f) << camera << " " << effect;
    EXPECT_GT(x.Length(), 0.0f) << camera << " " << effect;
}

}  // namespace

TEST_F(EffectPasses, EveryBillboardFacesTheCamera)
{
    struct Camera { const char* name; Vector3 eye; Vector3 target; };
    const Camera cameras[] = {
        {"behind", Vector3(0, 35, 20), Vector3(0, 20, 60)},
        {"side_high", Vector3(80, 90, 60), Vector3(0, 20, 60)},
        {"turned_low", Vector3(-40, 21, 100), Vector3(10, 25, 40)},
    };
    player->isCharging = true;
    for (const Camera& c : cameras)
    {
        SetCamera(c.eye, c.target);
        const Matrix view = MzShaderManager::GetInstance().CameraCB.CpuData.g_mV;
        BodyAttackAura aura(scene.get());
        BodyAttackParticle particle(scene.get());
        ItemCatchEffect sparkle(Matrix::CreateTranslation(5, 20, 70), 7, 2);
        SmokeEffect smoke(scene.get(), 50, 13);
        MzShaderManager::GetInstance().CameraCB.Write();
        ASSERT_TRUE(aura.Update());
        // Reading the view marks the camera block dirty, so its next Write uploads it again.
        EXPECT_TRUE(MzShaderManager::GetInstance().CameraCB.IsDirty);
        ASSERT_TRUE(particle.Update());
        ASSERT_TRUE(sparkle.Update());
        ASSERT_TRUE(smoke.Update());
        ExpectFacesCamera(aura.world, view, c.name, "aura");
        ExpectFacesCamera(particle.world, view, c.name, "particle");
        ExpectFacesCamera(sparkle.world, view, c.name, "sparkle");
        ExpectFacesCamera(smoke.world, view, c.name, "smoke");
        // The aura sits on the bat's drawn body; the smoke at its place plus the sway along x.
        EXPECT_NEAR(aura.world._41, player->drawMatrix._41, 1e-4f);
        EXPECT_NEAR(aura.world._43, player->drawMatrix._43, 1e-4f);
        EXPECT_NEAR(smoke.world._41, smoke.position._41 + smoke.jitter._41, 1e-3f);
        EXPECT_NEAR(smoke.world._43, smoke.position._43, 1e-3f);
        // Seen from the camera, the spark sits its height from the bat's body in its rolled direction
        // and one unit nearer; the sparkle sits its offset from the candy in its own direction.
        struct Placed { const char* what; Matrix world; Vector3 centre; Vector3 local; Matrix roll; };
        const Placed placed[] = {
            {"particle", particle.world, player->drawMatrix.Translation(), Vector3(0.0f, particle.height, -1.0f),
             particle.roll},
            {"sparkle", sparkle.world, Vector3(5, 20, 70), Vector3(0.0f, sparkle.offset, 0.0f), sparkle.roll},
        };
        for (const Placed& p : placed)
        {
            const Vector3 seen = Vector3::TransformCoord(p.world.Translation(), view) -
                                 Vector3::TransformCoord(p.centre, view);
            const Vector3 want = Vector3::TransformNormal(p.local, p.roll);
            EXPECT_NEAR(seen.x, want.x, 1e-3f) << c.name << " " << p.what;
            EXPECT_NEAR(seen.y, want.y, 1e-3f) << c.name << " " << p.what;
            EXPECT_NEAR(seen.z, want.z, 1e-3f) << c.name << " " << p.what;
        }
    }
}

TEST_F(EffectPasses, FinishedOrEmptyEffectsLeaveNoPixel)
{
    SetCamera(Vector3(0, 35, 20), Vector3(0, 20, 60));
    player->position = Vector3(0, 20, 60);
    player->world = player->drawMatrix = Matrix::CreateTranslation(player->position);
    // A spark and a glow pushed while the bat does not charge die on their first update.
    effects->bodyAttackParticles.push_back(new BodyAttackParticle(scene.get()));
    effects->bodyAttackAuras.push_back(new BodyAttackAura(scene.get()));
    // A trail drawn before its first update holds the zero ribbon.
    effects->itemTrails.push_back(new ItemTrail(Matrix::CreateTranslation(0, 20, 60)));
    // A new sparkle and new smoke drawn before their first update hold a zero quad.
    auto* sparkle = new ItemCatchEffect(Matrix::CreateTranslation(0, 20, 60), 5, 0);
    effects->itemCatchEffects.push_back(sparkle);
    effects->smokeEffects.push_back(new SmokeEffect(scene.get(), 50, 0));

    BindAndClear();
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    ID3D11DeviceContext* ctx = d3d.GetDevContext();
    const float factor[4] = {0, 0, 0, 0};
    ctx->OMSetBlendState(scene->addBlendState, factor, 0xFFFFFFFFu);
    effects->Draw();   // before any update: zero quads and a zero ribbon
    effects->DrawSmoke();
    TestD3D::Image image;
    ASSERT_TRUE(ReadBack(image));
    EXPECT_EQ(ChangedAround(image, POINT{640, 360}, 300), 0);

    effects->itemTrails[0]->isFinished = true;
    effects->Update();   // the spark, the glow and the shrunk trail are gone
    EXPECT_TRUE(effects->bodyAttackParticles.empty());
    EXPECT_TRUE(effects->bodyAttackAuras.empty());
    EXPECT_TRUE(effects->itemTrails.empty());
    effects->itemCatchEffects.clear();
    delete sparkle;
    BindAndClear();
    ctx->OMSetBlendState(scene->addBlendState, factor, 0xFFFFFFFFu);
    effects->Draw();
    ASSERT_TRUE(ReadBack(image));
    EXPECT_EQ(ChangedAround(image, POINT{640, 360}, 300), 0);
}

TEST_F(EffectPasses, PictureOfAChargedBatAWaveAndATrail)
{
    const Vector3 eye(0.0f, 32.0f, 38.0f);
    SetCamera(eye, Vector3(0.0f, 21.0f, 70.0f));
    {
        cbLight& light = MzShaderManager::GetInstance().LightCB.Work();
        light.g_DL_Dir = Vector3(0.0f, 1.0f, 0.0f);
        light.g_DL_Color = Vector3(3.0f, 3.0f, 3.0f);
        light.g_AmbientLight = Vector3(0.3f, 0.3f, 0.3f);
        MzShaderManager::GetInstance().LightCB.Write();
    }
    platform.randScript = [n = 0]() mutable { return (n += 97) % 1000; };

    // The candy: a curve from ahead right of the bat sweeping toward it.
    auto candy = [](int f) {
        const float a = 0.06f * f;
        return Matrix::CreateRotationY(a) *
               Matrix::CreateTranslation(14.0f - 9.0f * std::sin(a), 22.0f + 2.0f * std::sin(3.0f * a), 95.0f - 0.6f * f);
    };
    ItemTrail* trail = nullptr;
    int candyFrame = 0;

    platform.Press(VK_LBUTTON);
    for (int f = 1; f <= 64; ++f)
    {
        ++BatTest::Frame();
        player->Update();
        player->Animation();
        if (f == 54)   // a wave in flight, fired from where the bat is
            effects->ultraSoundWaves.push_back(new UltraSoundWave(scene.get()));
        effects->Update();
        if (f == 20)
        {
            trail = new ItemTrail(candy(0));
            effects->itemTrails.push_back(trail);
        }
        if (trail)
            trail->SetMatrix(candy(candyFrame++));
    }
    ASSERT_TRUE(player->isCharging);
    ASSERT_EQ(effects->bodyAttackAuras.size(), 1u);
    ASSERT_FALSE(effects->bodyAttackParticles.empty());
    ASSERT_EQ(effects->ultraSoundWaves.size(), 1u);
    ASSERT_EQ(effects->itemTrails.size(), 1u);
    EXPECT_EQ(effects->bodyAttackAuras[0]->size, 2.5f);

    BindAndClear();
    DrawPasses();
    TestD3D::Image image;
    ASSERT_TRUE(ReadBack(image));
    const std::string path = TestPicture::Save(image, "Game_ChargedBatWaveTrail");
    EXPECT_FALSE(path.empty());
    std::printf("picture: %s\n", path.c_str());

    // The glow over the bat: near its centre (the body itself covers the very middle) the additive
    // cross of the aura is near white with red and blue above green.
    const POINT bat = Project(player->drawMatrix.Translation());
    int brightest[3] = {0, 0, 0};
    for (LONG y = bat.y - 40; y <= bat.y + 40; ++y)
        for (LONG x = bat.x - 40; x <= bat.x + 40; ++x)
        {
            int c[3];
            Rgb(image, POINT{x, y}, c);
            if (c[0] + c[1] + c[2] > brightest[0] + brightest[1] + brightest[2])
                for (int k = 0; k < 3; ++k)
                    brightest[k] = c[k];
        }
    EXPECT_GT(brightest[0], 200) << bat.x << "," << bat.y;
    EXPECT_GT(brightest[2], 200);
    EXPECT_GE(brightest[0], brightest[1]);
    // The wave: its rings cover part of the square it spans on screen.
    const UltraSoundWave* wave = effects->ultraSoundWaves[0];
    const POINT waveCentre = Project(wave->world.Translation());
    const POINT waveEdge = Project(Vector3::Transform(Vector3(1.0f, 0.0f, 0.0f), wave->world));
    const int half = std::abs(waveEdge.x - waveCentre.x);
    ASSERT_GT(half, 5);
    const int area = (2 * half + 1) * (2 * half + 1);
    EXPECT_GT(ChangedAround(image, waveCentre, half), area / 10);
    // The ribbon: its middle cross-piece is drawn.
    const Vector3 mid = trail->history[25].Translation();
    EXPECT_FALSE(IsClear(image, Project(mid))) << "trail middle";
    // The sky far from everything stays clear.
    EXPECT_TRUE(IsClear(image, POINT{20, 700}));

    // After a clear or a game over the additive pass leaves out the glow and the sparks but still
    // draws the trail.
    for (const bool over : {false, true})
    {
        scene->isClear = !over;
        scene->isOver = over;
        BindAndClear();
        const float factor[4] = {0, 0, 0, 0};
        MzDirect3D::GetInstance().GetDevContext()->OMSetBlendState(scene->addBlendState, factor, 0xFFFFFFFFu);
        effects->Draw();
        ASSERT_TRUE(ReadBack(image));
        EXPECT_EQ(ChangedAround(image, bat, 60), 0) << (over ? "over" : "clear");
        EXPECT_FALSE(IsClear(image, Project(mid))) << "trail middle after the end, " << (over ? "over" : "clear");
    }
    scene->isClear = false;
    scene->isOver = false;
}
