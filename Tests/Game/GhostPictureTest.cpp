// A picture of the game world: ghosts standing inside the open doors, one ghost tumbling through the
// air after a body attack, and a candy near the ground homing in with its trail, drawn by the game
// scene's own camera and passes. The picture is saved under the build tree; the
// checks compare it with the same frame drawn without the ghosts and the candy, at the screen places
// where those were projected.
#include "GhostWorld.h"

#include "Game/Candy.h"
#include "Game/Door.h"
#include "Game/DrawStage.h"
#include "Game/EnemyState/EnemyBlowAwayState.h"
#include "Game/FogPlanes.h"
#include "Game/House.h"
#include "Game/Scene/GameUI.h"
#include "Game/Sky.h"
#include "Support/TestPicture.h"
#include "System/Core/MzDirect3D.h"
#include "System/Assets/ModelManager.h"
#include "System/Assets/MzModel.h"
#include "System/Assets/MzTexture.h"
#include "System/Shader/MzShaderManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

using GhostTest::PoseAt;

namespace {

void SetDepth(bool test, bool write)
{
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    ID3D11DepthStencilState* state = d3d.CreateDepthStencilState(test, write);
    d3d.DeviceContext->OMSetDepthStencilState(state, 0);
    if (state)
        state->Release();
}

// One frame of the scene's own passes (clear, SetCamera, Draw) from the states a frame leaves
// (alpha blending, depth test and writes), read back.
TestD3D::Image DrawFrame(GameScene& scene)
{
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    ID3D11DeviceContext* ctx = d3d.DeviceContext;
    const float factor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    ctx->OMSetBlendState(scene.alphaBlendState, factor, 0xFFFFFFFFu);
    SetDepth(true, true);
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    ctx->ClearRenderTargetView(d3d.BackBuffer->RTView, blue);
    ctx->ClearDepthStencilView(d3d.ZBuffer->DSView, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);
    scene.SetCamera();
    // The HUD as a player sees it once its opening fade has lifted the black overlay.
    if (scene.ui)
        scene.ui->fadeAlpha = 0.0f;
    scene.Draw();
    TestD3D::Image image;
    EXPECT_TRUE(TestD3D::ReadBack(*d3d.BackBuffer, image));
    return image;
}

// Where a world point lands on the 1280x720 picture under the camera the scene placed.
bool Project(const Vector3& p, int& x, int& y)
{
    const auto& cam = MzShaderManager::GetInstance().CameraCB.CpuData;
    const Vector4 clip = Vector4::Transform(Vector4(p.x, p.y, p.z, 1.0f), cam.g_mV * cam.g_mP);
    if (clip.w <= 0.0f)
        return false;
    x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * 1280.0f);
    y = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * 720.0f);
    return x >= 0 && x < 1280 && y >= 0 && y < 720;
}

// Pixels within a square of half-size r around (x, y) that differ between the two pictures.
int ChangedAround(const TestD3D::Image& a, const TestD3D::Image& b, int x, int y, int r)
{
    int changed = 0;
    for (int yy = std::max(0, y - r); yy <= std::min(719, y + r); ++yy)
    {
        for (int xx = std::max(0, x - r); xx <= std::min(1279, x + r); ++xx)
        {
            const uint8_t* pa = a.Pixel(xx, yy);
            const uint8_t* pb = b.Pixel(xx, yy);
            if (std::abs(pa[0] - pb[0]) + std::abs(pa[1] - pb[1]) + std::abs(pa[2] - pb[2]) > 24)
                ++changed;
        }
    }
    return changed;
}

} // namespace

TEST_F(GhostWorld, PictureOfGhostsAtTheDoorsOneInFlightAndACandyWithItsTrail)
{
    // The shaders for this device (the game's start-up makes them once; a test run may have none
    // yet), and the models loaded again with it: a test that built a scene before the device existed
    // leaves models without buffers in the cache.
    MzShaderManager::GetInstance().Release();
    MzShaderManager::GetInstance().Init();
    delete scene;
    for (auto& entry : ModelManager::GetInstance().models)
    {
        if (entry.second)
            entry.second->Clear();
        delete entry.second;
    }
    ModelManager::GetInstance().models.clear();
    scene = new GameScene();
    StopSpawning();
    GameScene& s = *scene;
    // Doors 0 and 1 open, their leaves fallen.
    s.door->isBroken[0] = true;
    s.door->isBroken[1] = true;
    for (int i = 0; i < 40; ++i)
        s.door->Update();

    // The bat stands on the -x -z side of the house facing between doors 0 and 1; the camera looks
    // down from behind it, both doors within its view.
    s.pitch = 30.0f;
    s.yaw = 45.0f;
    s.player->yaw = 45.0f;
    s.player->position = Vector3(-60.0f, 20.0f, -60.0f);
    s.player->prevPosition = s.player->position;
    s.player->world = Matrix::CreateRotationY(45.0f * kDegToRad) * Matrix::CreateTranslation(s.player->position);
    s.player->drawMatrix = s.player->world;
    s.player->leftWingMatrix = s.player->world;
    s.player->rightWingMatrix = s.player->world;

    // Ghosts standing just inside door 0 and one by door 1, fully visible.
    std::vector<Enemy*> standing = {
        AddGhost(0, PoseAt(Vector3(-12.0f, 15.0f, 190.0f), 180.0f)),
        AddGhost(0, PoseAt(Vector3(10.0f, 15.0f, 185.0f), 180.0f)),
        AddGhost(1, PoseAt(Vector3(185.0f, 15.0f, 25.0f), 270.0f)),
    };
    for (Enemy* e : standing)
        e->drawMatrix = e->world;

    // A ghost thrown by the body attack along the bat's facing, some frames into its tumbling flight.
    Enemy* thrown = AddGhost(0, PoseAt(Vector3(-50.0f, 15.0f, -47.0f), 45.0f), false);
    thrown->OnBodyAttackHit();
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(thrown->Update());
    ASSERT_NE(dynamic_cast<EnemyBlowAwayState*>(thrown->state), nullptr);
    ASSERT_TRUE(thrown->isFlying);

    // A candy beside the bat: it falls, lies and starts homing; a few homing steps draw the trail.
    CandyManager& candies = *CandyManager::GetInstance();
    candies.Init();
    platform.randScript = [] { return 5; };   // no drift: it lands within homing reach of the bat
    Candy* candy = new Candy(&s, Matrix::CreateTranslation(-49.0f, 15.0f, -49.0f));
    platform.randScript = nullptr;
    candies.candies.push_back(candy);
    while (!candy->landed)
        candies.Update();
    for (int i = 0; i < 9; ++i)
    {
        candies.Update();
        s.effectManager->Update();
    }
    ASSERT_TRUE(candy->homing);
    ASSERT_EQ(s.effectManager->itemTrails.size(), 1u);

    const TestD3D::Image full = DrawFrame(s);
    const std::string path = TestPicture::Save(full, "ghosts_doors_flight_candy");
    EXPECT_FALSE(path.empty());
    RecordProperty("picture", path);

    int ghostX[4], ghostY[4];
    std::vector<Enemy*> all = standing;
    all.push_back(thrown);
    for (size_t i = 0; i < all.size(); ++i)
        ASSERT_TRUE(Project(all[i]->world.Translation(), ghostX[i], ghostY[i])) << i;
    int candyX = 0, candyY = 0;
    ASSERT_TRUE(Project(candy->world.Translation(), candyX, candyY));

    // The same frame without the trail: the ribbon adds light along the candy's way.
    auto trails = s.effectManager->itemTrails;
    s.effectManager->itemTrails.clear();
    const TestD3D::Image noTrail = DrawFrame(s);
    s.effectManager->itemTrails = trails;
    int trailPixels = 0;
    for (int y = 0; y < 720; ++y)
    {
        for (int x = 0; x < 1280; ++x)
        {
            const uint8_t* a = full.Pixel(x, y);
            const uint8_t* b = noTrail.Pixel(x, y);
            // Additive: the trail only brightens.
            if (a[0] + a[1] + a[2] > b[0] + b[1] + b[2] + 24)
                ++trailPixels;
        }
    }
    EXPECT_GT(trailPixels, 30);
    RecordProperty("trail_pixels", trailPixels);

    // The same frame without the ghosts and the candy (the trail goes with the candy's effects).
    std::vector<Enemy*> keep;
    keep.swap(s.enemyManager->enemies);
    std::vector<Candy*> keepCandies;
    keepCandies.swap(candies.candies);
    s.effectManager->itemTrails.clear();
    const TestD3D::Image empty = DrawFrame(s);
    TestPicture::Save(empty, "ghosts_doors_flight_candy_without");
    keep.swap(s.enemyManager->enemies);
    keepCandies.swap(candies.candies);
    s.effectManager->itemTrails = trails;

    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_GT(ChangedAround(full, empty, ghostX[i], ghostY[i], 6), 20) << "ghost " << i;
    EXPECT_GT(ChangedAround(full, empty, candyX, candyY, 6), 5) << "candy";

    // Leave the render state as the Direct3D set-up leaves it (alpha blending, depth test and
    // writes): the scene's own states die with it.
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    ID3D11BlendState* alpha = d3d.CreateBlendState(MzBlendMode::Alpha);
    const float factor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    d3d.DeviceContext->OMSetBlendState(alpha, factor, 0xFFFFFFFFu);
    if (alpha)
        alpha->Release();
    SetDepth(true, true);
}
