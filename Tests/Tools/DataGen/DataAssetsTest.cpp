// The committed asset tree read through the game's own loaders: every model loads with its
// side textures, the collision meshes answer the ray and push-out queries the game makes, the
// pictures decode at their sizes and every sound parses as PCM. Run from the repository root.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Support/TestD3D.h"
#include "System/Assets/CollisionManager.h"
#include "System/Assets/MzModel.h"
#include "System/Assets/MzTexture.h"
#include "System/Assets/TextureManager.h"
#include "System/Audio/Kit/WavFile.h"
#include "System/Core/MzDirect3D.h"

namespace
{

// Degrees-to-radians factor (pi / 180), used by every angle below.
constexpr float kDeg = 0.017453292f;

// Fixture for the tests that need a Direct3D device; models and textures are only loaded after
// SetUp has passed.
class DataAssets : public testing::Test
{
protected:
    void SetUp() override
    {
        // When Ensure returns false, the test is reported as skipped and its body never runs.
        if (!TestD3D::Ensure()) {
            GTEST_SKIP() << "Direct3D is not available";
        }
    }

    // The load result is only an expectation, so a failed load still returns the model. The
    // caller's own assertions, such as a non-empty node list, then stop the test, with the path in
    // the message.
    static MzModel Load(const std::string& path)
    {
        MzModel m;
        EXPECT_TRUE(m.Load(path)) << path;
        return m;
    }
};

// Point on a horizontal circle of radius r at height y, with the angle measured in the x-z plane
// from +Z toward +X. With r = 1 and y = 0 it is a unit direction pointing outward from the centre;
// a negative r gives the inward direction, as OnRing(45, -1, 0) does below.
Vector3 OnRing(float angleDeg, float r, float y)
{
    return Vector3(r * std::sin(angleDeg * kDeg), y, r * std::cos(angleDeg * kDeg));
}

// World matrix of closed door k: the door sits 212 units from the centre and k picks one of four
// quarter-turn positions. The door test pairs each k with OnRing(90k, 1, 0) as that door's outward
// direction.
Matrix DoorClosed(int k)
{
    return Matrix::CreateTranslation(0, 0, 212) * Matrix::CreateRotationY(90.0f * k * kDeg);
}

TEST_F(DataAssets, EveryModelLoadsWithItsTextures)
{
    // The draw models, the sky, and each collision mesh the later tests query.
    const char* paths[] = {
        "Data/Model/Player/Bat_main/Bat_main.gltf", "Data/Model/Player/Bat_left/Bat_left.gltf",
        "Data/Model/Player/Bat_right/Bat_right.gltf", "Data/Model/Enemy/Ghost/Ghost.gltf",
        "Data/Model/Item/Candy/Candy.gltf", "Data/Model/Stage/House/House.gltf",
        "Data/Model/Stage/Door/Door.gltf", "Data/Model/Stage/DrawStage/DrawStage.gltf",
        "Data/Model/Sky/Sky.gltf", "Data/Model/Stage/CollisionGround/CollisionGround.gltf",
        "Data/Model/Stage/CollisionWall/CollisionWall.gltf",
        "Data/Model/Stage/CollisionWall/EnemyCollisionWall.gltf",
        "Data/Model/Stage/CollisionWall/CollisionDoor.gltf",
        "Data/Model/Stage/CollisionWall/CollisionHouse.gltf",
    };
    // Compared by pointer: a material fails when its emissive texture is still this device
    // texture.
    auto white = MzDirect3D::GetInstance().WhiteTex;
    for (const char* p : paths) {
        MzModel m = Load(p);
        ASSERT_FALSE(m.Nodes.empty()) << p;
        size_t faces = 0;
        for (const auto& n : m.Nodes) {
            ASSERT_TRUE(n.Mesh) << p;
            faces += n.Mesh->Faces.size();
            // A node whose mesh has faces but no subsets fails here on its own, even when the
            // model's total face count passes.
            EXPECT_FALSE(n.Mesh->Subsets.empty()) << p;
        }
        EXPECT_GT(faces, 0u) << p;
        for (const auto& mat : m.Materials) {
            // Materials named Sky and unnamed ones are exempt from both the texture and the
            // metallic checks.
            if (mat.Name == "Sky" || mat.Name.empty()) {
                continue;
            }
            // every lit material takes its shading from a texture beside the model
            EXPECT_NE(mat.EmissiveTex, white) << p << " " << mat.Name;
            EXPECT_EQ(mat.Metallic, 0.0f) << p << " " << mat.Name;
        }
    }
}

// Rays are cast straight down from height 35 at nine angles (5, 45, ... 325 degrees) and five
// radii up to 500. A hit distance of 35 puts the surface at y = 0.
TEST_F(DataAssets, GroundLiesAtHeightZeroFarBeyondTheSpawnRing)
{
    MzModel ground = Load("Data/Model/Stage/CollisionGround/CollisionGround.gltf");
    for (float r : { 0.0f, 60.0f, 300.0f, 330.0f, 500.0f }) {
        for (int a = 0; a < 360; a += 40) {
            // Starts negative, so a hit that leaves the distance unwritten fails EXPECT_NEAR.
            float d = -1;
            ASSERT_TRUE(CollisionManager::GetInstance().RayToMesh(ground, Matrix::Identity, OnRing(a + 5.0f, r, 35.0f),
                                                                  Vector3(0, -1, 0), d)) << r << " " << a;
            EXPECT_NEAR(d, 35.0f, 1e-3f);
        }
    }
}

TEST_F(DataAssets, WallKeepsTheBatInsideExceptAtTheDoors)
{
    MzModel wall = Load("Data/Model/Stage/CollisionWall/CollisionWall.gltf");
    const CollisionManager& cm = CollisionManager::GetInstance();
    float dist = 0;
    Vector3 push;
    // None of these angles is a multiple of 90, so each probe lies on solid wall rather than in a
    // door gap.
    for (float a : { 30.0f, 60.0f, 135.0f, 225.0f, 300.0f }) {
        Vector3 out = OnRing(a, 1, 0);
        ASSERT_TRUE(cm.HitWall(wall, Matrix::Identity, OnRing(a, 208, 20), out, 3, dist, push)) << a;
        // A push with a negative dot against the outward direction moves the bat back toward the
        // centre.
        EXPECT_LT(push.Dot(out), 0.0f);
        // At radius 195 the same probe is clear, so the wall's inner face lies between 195 and
        // 208.
        EXPECT_FALSE(cm.HitWall(wall, Matrix::Identity, OnRing(a, 195, 20), out, 3, dist, push)) << a;
    }
    // At multiples of 90 degrees the door gaps let the same radius-208 probe pass.
    for (int k = 0; k < 4; ++k) {
        Vector3 out = OnRing(90.0f * k, 1, 0);
        EXPECT_FALSE(cm.HitWall(wall, Matrix::Identity, OnRing(90.0f * k, 208, 20), out, 3, dist, push)) << k;
    }
    // the camera ray from behind the wall toward a bat inside finds the wall
    float hit = 0;
    // The ray starts at radius 216 and points inward. The expected distance of 6 puts the farthest
    // hit about 210 from the centre (216 − 6).
    ASSERT_TRUE(cm.RayToMeshFarthest(wall, Matrix::Identity, OnRing(45, 216, 25), OnRing(45, -1, 0), hit, 10));
    EXPECT_NEAR(hit, 6.0f, 0.1f);
}

TEST_F(DataAssets, ClosedDoorsBlockFromBothSides)
{
    MzModel door = Load("Data/Model/Stage/CollisionWall/CollisionDoor.gltf");
    const CollisionManager& cm = CollisionManager::GetInstance();
    for (int k = 0; k < 4; ++k) {
        Matrix w = DoorClosed(k);
        Vector3 out = OnRing(90.0f * k, 1, 0);
        float dist = 0;
        Vector3 push;
        // The probe points are built in the door's own space and moved by w. The point at z = -3,
        // pushed against out, checks one face; the point at z = +3, probed with -out, must be
        // pushed along out, which checks the other face.
        ASSERT_TRUE(cm.HitWall(door, w, Vector3::Transform(Vector3(10, 20, -3), w), out, 3, dist, push)) << k;
        EXPECT_LT(push.Dot(out), 0.0f);
        ASSERT_TRUE(cm.HitWall(door, w, Vector3::Transform(Vector3(-10, 20, 3), w), -out, 3, dist, push)) << k;
        EXPECT_GT(push.Dot(out), 0.0f);
    }
}

TEST_F(DataAssets, ThrownGhostsStopAtTheEnemyWallButLeaveThroughDoors)
{
    MzModel wall = Load("Data/Model/Stage/CollisionWall/EnemyCollisionWall.gltf");
    const CollisionManager& cm = CollisionManager::GetInstance();
    float dist = 0;
    Vector3 push;
    // A ghost at radius 209 moving outward at 70 degrees is caught by the enemy wall.
    EXPECT_TRUE(cm.HitWallAlongRay(wall, Matrix::Identity, OnRing(70, 209, 15), OnRing(70, 1, 0), 2, dist, push));
    for (int k = 0; k < 4; ++k) {
        float d = 0;
        // Rays from radius 190 going outward through each door angle hit nothing, so ghosts can
        // leave there.
        EXPECT_FALSE(cm.RayToMesh(wall, Matrix::Identity, OnRing(90.0f * k, 190, 15), OnRing(90.0f * k, 1, 0), d)) << k;
    }
}

TEST_F(DataAssets, PicturesDecodeAtTheirSizes)
{
    TextureManager& tm = TextureManager::GetInstance();
    // numberTex is loaded by the manager itself, not through GetTexture; 420 by 70 is its expected
    // decoded size.
    ASSERT_NE(tm.numberTex, nullptr);
    EXPECT_EQ(tm.numberTex->Desc.Width, 420u);
    EXPECT_EQ(tm.numberTex->Desc.Height, 70u);
    MzTexture* black = tm.GetTexture("Data/Texture/Black.png");
    // Black only needs to cover a 1280 by 720 screen, so this is a lower bound rather than an
    // exact size.
    EXPECT_GE(black->Desc.Width, 1280u);
    EXPECT_GE(black->Desc.Height, 720u);
    MzTexture* result = tm.GetTexture("Data/Texture/ResultScene/ResultScene.png");
    EXPECT_EQ(result->Desc.Width, 1280u);
    EXPECT_EQ(result->Desc.Height, 720u);
    const char* others[] = {
        "Data/Texture/Title/Title Ilust.png", "Data/Texture/Title/ClicktoStart.png",
        "Data/Texture/ResultScene/ClicktoTitle.png", "Data/Texture/ResultScene/GameClear.png",
        "Data/Texture/ResultScene/GameOver.png", "Data/Texture/GameScene/houseIcon.png",
        "Data/Texture/GameScene/HPGageFrame.png", "Data/Texture/GameScene/HPGage.png",
        "Data/Texture/GameScene/candyIcon.png", "Data/Texture/GameScene/clock.png",
        "Data/Texture/GameScene/secondHand.png", "Data/Texture/GameScene/Arrow.png",
        "Data/Texture/GameScene/Attack.png", "Data/Texture/GameScene/BodyAttackParticle.png",
        "Data/Texture/GameScene/ItemCatch.png", "Data/Texture/GameScene/Smoke.png",
    };
    for (const char* p : others) {
        MzTexture* t = tm.GetTexture(p);
        EXPECT_NE(t->SRView, nullptr) << p;
        EXPECT_GT(t->Desc.Width, 0u) << p;
    }
    EXPECT_EQ(tm.GetTexture("Data/Texture/GameScene/HPGage.png")->Desc.Width, 260u);
}

// A plain test outside the fixture: parsing sounds needs no Direct3D device, so it is never
// skipped.
TEST(DataSounds, EverySoundParsesAsPcm)
{
    const wchar_t* paths[] = {
        L"Data/Sound/titleBGM.wav", L"Data/Sound/gameBGM.wav", L"Data/Sound/resultBGM.wav",
        L"Data/Sound/sceneChange.wav", L"Data/Sound/clockSecond.wav", L"Data/Sound/gameClear.wav",
        L"Data/Sound/gameOver.wav", L"Data/Sound/doorBreak.wav", L"Data/Sound/enemyWalk.wav",
        L"Data/Sound/enemyJump.wav", L"Data/Sound/enemyAttack.wav", L"Data/Sound/bodyAttackHit.wav",
        L"Data/Sound/itemDrop.wav", L"Data/Sound/itemPick.wav", L"Data/Sound/ultraSound.wav",
        L"Data/Sound/bodyAttackChage.wav", L"Data/Sound/bodyAttackChageFull.wav", L"Data/Sound/bodyAttack.wav",
    };
    for (const wchar_t* p : paths) {
        AudioKit::WaveData w;
        std::string error;
        // The reader's error text goes into the failure message, naming what broke in which file.
        ASSERT_TRUE(AudioKit::ReadWavFile(p, w, &error)) << error;
        EXPECT_EQ(w.format.formatTag, AudioKit::kWaveFormatPcm);
        EXPECT_EQ(w.format.channels, 1);
        EXPECT_FALSE(w.samples.empty());
    }
    AudioKit::WaveData clock;
    ASSERT_TRUE(AudioKit::ReadWavFile(L"Data/Sound/clockSecond.wav", clock));
    // The sample buffer must hold exactly one second of audio. For example, a 44100 Hz mono file
    // with 2-byte blocks has 88200 entries.
    EXPECT_EQ(clock.samples.size(), size_t(clock.format.sampleRate) * clock.format.blockAlign);
}

} // namespace
