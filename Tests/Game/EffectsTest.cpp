// The effects of the bat and the candy: the ultrasound wave, the four billboards, the item trail
// and the effect manager's update, draw and release rules. Vertex data is read back from the
// effects' own buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "BatSceneFixture.h"
#include "DrawRecorder.h"
#include "Game/BodyAttackAura.h"
#include "Game/BodyAttackParticle.h"
#include "Game/EffectDraw.h"
#include "Game/ItemCatchEffect.h"
#include "Game/ItemTrail.h"
#include "Game/SmokeEffect.h"
#include "Game/UltraSoundWave.h"
#include "System/Assets/MzTexture.h"

using BatTest::BatScene;

namespace
{

// Tolerance for positions and exact-step values; checks of grown scales and long float sums use
// looser bounds where they appear.
constexpr float kEps = 1e-4f;

// Reads the whole GPU buffer back and copies it into vertices; integer division drops any trailing
// bytes that do not fill a vertex, and a failed read records a test failure. The trail test
// expects its 3600-byte buffer to yield 100 vertices, 36 bytes each.
std::vector<MzEffectVertex> Vertices(const MzBuffer& buffer)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(TestD3D::ReadBack(buffer.Buffer, bytes));
    std::vector<MzEffectVertex> out(bytes.size() / sizeof(MzEffectVertex));
    // With no whole vertex, data() may be null, so the copy is skipped.
    if (!out.empty())
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(MzEffectVertex));
    return out;
}

// Half-size and alpha of the quad in a buffer; checks its shape and texture coordinates.
void ExpectQuad(const MzBuffer& buffer, float s, float a, const char* what)
{
    // ASSERT inside a void helper returns from the helper only; the calling test keeps running.
    // Corner order is top-left, top-right, bottom-left, bottom-right, with v growing downward: a
    // quad of half-size 0.3 spans -0.3..0.3 on x and y.
    const std::vector<MzEffectVertex> v = Vertices(buffer);
    ASSERT_EQ(v.size(), 4u) << what;
    const float corner[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(v[k].Pos.x, corner[k][0] * s, 1e-6f) << what << " vertex " << k;
        EXPECT_NEAR(v[k].Pos.y, corner[k][1] * s, 1e-6f) << what << " vertex " << k;
        EXPECT_EQ(v[k].Pos.z, 0.0f) << what;
        EXPECT_EQ(v[k].UV.x, uv[k][0]) << what;
        EXPECT_EQ(v[k].UV.y, uv[k][1]) << what;
        // Only the red channel is pinned to 1; w is the alpha under test.
        EXPECT_EQ(v[k].Color.x, 1.0f) << what;
        EXPECT_NEAR(v[k].Color.w, a, 1e-6f) << what << " vertex " << k;
    }
}

// A failed or empty read back counts as not zero, so a buffer that was never created cannot pass
// as a zero quad.
bool AllZero(const MzBuffer& buffer)
{
    std::vector<uint8_t> bytes;
    if (!TestD3D::ReadBack(buffer.Buffer, bytes) || bytes.empty())
        return false;
    for (uint8_t b : bytes)
        if (b != 0)
            return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Ultrasound wave
// ---------------------------------------------------------------------------------------------

TEST_F(BatScene, WaveFliesEighteenFramesKeepsNineteenAboveGroundAndFades)
{
    player->position = player->prevPosition = Vector3(5.0f, 20.0f, 60.0f);
    // Under the left-handed rotation a 90 degree turn about y points the bat's forward axis along
    // +x, which is why one unit ahead shows as x = 6 while z stays 60.
    player->world = Matrix::CreateRotationY(90.0f * kDegToRad) * Matrix::CreateTranslation(player->position);
    UltraSoundWave wave(scene.get());
    // Created one unit ahead of the bat, at its height, turned like it.
    EXPECT_NEAR(wave.world._41, 6.0f, kEps);
    EXPECT_NEAR(wave.world._42, 20.0f, kEps);
    EXPECT_NEAR(wave.world._43, 60.0f, kEps);
    EXPECT_EQ(wave.hitRadius, 1.0f);

    // Alpha of the first vertex after each update that kept the wave alive.
    std::vector<float> drawnAlpha;
    int updates = 0;
    bool alive = true;
    // The cap of 30 ends the loop if the wave never reports its end.
    while (alive && updates < 30)
    {
        alive = wave.Update();
        ++updates;
        if (!alive)
            break;
        drawnAlpha.push_back(Vertices(wave.vertexBuffer)[0].Color.w);
        // The wave settles one unit below the bat's height of 20 and is held there on every living
        // update.
        EXPECT_NEAR(wave.world._42, 19.0f, kEps) << "update " << updates;
        EXPECT_NEAR(wave.world._43, 60.0f, kEps) << "stays on its line";
    }
    EXPECT_EQ(updates, 19);   // alive 18 updates, gone on the 19th
    // Ten updates at full alpha, then a drop of 0.1 per update, ending at 0.2 on the eighteenth.
    const std::vector<float> expected = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f};
    ASSERT_EQ(drawnAlpha.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(drawnAlpha[i], expected[i], 1e-5f) << "drawn update " << i + 1;
    // About 41 units ahead of where the bat was, and 1.1^19 times its first size.
    EXPECT_NEAR(wave.world._41 - 5.0f, 1.0f + 0.88f * (std::pow(1.1f, 19.0f) - 1.0f) / 0.1f, 0.05f);
    // The scale grows by 1.1 on every update including the last, so after 19 updates it is 1.1^19,
    // about 6.12.
    const float scale = Vector3(wave.world._11, wave.world._12, wave.world._13).Length();
    EXPECT_NEAR(scale, std::pow(1.1f, 19.0f), 1e-3f);
}

TEST_F(BatScene, WaveTravelAfterEighteenDrawnFramesIsAboutFortyOneUnits)
{
    player->position = Vector3(0.0f, 20.0f, 60.0f);
    player->world = Matrix::CreateTranslation(player->position);
    UltraSoundWave wave(scene.get());
    for (int n = 0; n < 18; ++n)
        ASSERT_TRUE(wave.Update());
    // The first step is 0.88 (as the buffer-less test shows) and the steps here follow 0.88 *
    // 1.1^(n-1), so 18 updates give 1 + 0.88 * (1.1^18 - 1) / 0.1, about 41.1 units.
    EXPECT_NEAR(wave.world._43 - 60.0f, 41.0f, 0.5f);
    // 1.1^18 is about 5.56.
    EXPECT_NEAR(Vector3(wave.world._11, wave.world._12, wave.world._13).Length(), 5.56f, 0.01f);
}

TEST_F(BatScene, WaveBeyondTheGroundSinksOneAFrame)
{
    // With the collision ground's model set to noWall the wave is not held at 19: it keeps
    // dropping one unit per update, 20 then 19 then 18.
    scene->collisionGround->model = noWall.get();
    player->world = Matrix::CreateTranslation(0.0f, 20.0f, 60.0f);
    UltraSoundWave wave(scene.get());
    wave.Update();
    EXPECT_NEAR(wave.world._42, 19.0f, kEps);
    wave.Update();
    EXPECT_NEAR(wave.world._42, 18.0f, kEps);
}

TEST_F(BatScene, EffectsWithoutAVertexBufferRunOnButDrawNothing)
{
    UltraSoundWave wave(scene.get());
    wave.Release();
    BodyAttackAura aura(scene.get());
    aura.vertexBuffer.Release();
    ItemTrail trail(Matrix::Identity);
    trail.vertexBuffer.Release();
    player->isCharging = true;
    // Their updates run on: the wave flies ahead and counts its life, the glow grows, the trail lives.
    const float z = wave.world._43;
    EXPECT_TRUE(wave.Update());
    // The life count drops by one per update; the manager test sees the same 9 after one update.
    EXPECT_EQ(wave.life, 9);
    EXPECT_NEAR(wave.world._43 - z, 0.88f, kEps);
    EXPECT_TRUE(aura.Update());
    // The glow starts at 0.01 and grows 0.05 per update, so one update gives 0.06.
    EXPECT_NEAR(aura.size, 0.06f, 1e-6f);
    EXPECT_TRUE(trail.Update());
    // Nothing reaches the device.
    DrawRecorder recorder;
    wave.Draw();
    aura.Draw();
    trail.Draw();
    EXPECT_TRUE(recorder.draws.empty()) << recorder.draws.size() << " draws reached the device";
}

TEST_F(BatScene, NewEffectBuffersHoldADegenerateZeroQuad)
{
    UltraSoundWave wave(scene.get());
    BodyAttackAura aura(scene.get());
    BodyAttackParticle particle(scene.get());
    ItemCatchEffect sparkle(Matrix::Identity, 5, 0);
    SmokeEffect smoke(scene.get(), 50, 0);
    ItemTrail trail(Matrix::Identity);
    EXPECT_TRUE(AllZero(wave.vertexBuffer));
    EXPECT_TRUE(AllZero(aura.vertexBuffer));
    EXPECT_TRUE(AllZero(particle.vertexBuffer));
    EXPECT_TRUE(AllZero(sparkle.vertexBuffer));
    EXPECT_TRUE(AllZero(smoke.vertexBuffer));
    EXPECT_TRUE(AllZero(trail.vertexBuffer));
    // 3600 bytes hold the trail's 100 vertices and 144 bytes the sparkle's 4, at 36 bytes a
    // vertex.
    EXPECT_EQ(trail.vertexBuffer.BufSize, 3600u);
    EXPECT_EQ(sparkle.vertexBuffer.BufSize, 144u);
}

// ---------------------------------------------------------------------------------------------
// Billboards
// ---------------------------------------------------------------------------------------------

TEST_F(BatScene, AuraGrowsToTwoAndAHalfAtItsFiftiethUpdateAndEndsWithTheCharge)
{
    player->isCharging = true;
    BodyAttackAura aura(scene.get());
    // The glow starts on the bat's drawn pose, not its logical world matrix.
    EXPECT_EQ(aura.world, player->drawMatrix);
    // The quad written in an update uses the size from before that update's growth: 0.01, 0.06,
    // 0.11 for the first three.
    float drawn = 0.01f;
    for (int n = 1; n <= 60; ++n)
    {
        ASSERT_TRUE(aura.Update());
        if (n <= 3)
            ExpectQuad(aura.vertexBuffer, drawn, 1.0f, "aura");
        drawn += 0.05f;
        // Growth by 0.05 gives 0.01 + 0.05 * 49 = 2.46 after the 49th update; the 50th would reach
        // 2.51 and is held at 2.5.
        if (n == 49)
        {
            EXPECT_LT(aura.size, 2.5f);
        }
        if (n == 50)
        {
            EXPECT_EQ(aura.size, 2.5f);
        }
    }
    EXPECT_EQ(aura.size, 2.5f);
    // Ending the charge ends the glow on its next update, whatever its size.
    player->isCharging = false;
    EXPECT_FALSE(aura.Update());
}

TEST_F(BatScene, ParticleLivesTenUpdatesWhileChargingAndEndsOnRelease)
{
    player->isCharging = true;
    platform.randScript = [] { return 725; };   // 725 % 360 = 5 degrees
    BodyAttackParticle particle(scene.get());
    // The roll is a z rotation by the drawn angle, so its _11 is the cosine.
    EXPECT_NEAR(particle.roll._11, std::cos(5.0f * kDegToRad), 1e-6f);
    int alive = 0;
    // The cap of 20 stops the loop should the spark outlive the charge.
    while (particle.Update() && alive < 20)
    {
        ++alive;
        if (alive == 1)
        {
            ExpectQuad(particle.vertexBuffer, 0.1f, 1.0f, "particle");
        }
        if (alive == 8)
        {
            EXPECT_EQ(particle.size, 0.5f);
        }
    }
    EXPECT_EQ(alive, 10);
    EXPECT_EQ(particle.height, -0.5f);

    // A second spark shows the charge ending cuts a spark short after one living update.
    BodyAttackParticle second(scene.get());
    EXPECT_TRUE(second.Update());
    player->isCharging = false;
    EXPECT_FALSE(second.Update());
}

TEST_F(BatScene, SparkleLivesTenUpdatesAndEndsJustBelowZeroAlpha)
{
    const Matrix at = Matrix::CreateRotationY(0.5f) * Matrix::CreateTranslation(3.0f, 4.0f, 5.0f);
    ItemCatchEffect sparkle(at, 7, 3);
    // Only the candy's translation is kept; the 0.5 rotation about y is dropped.
    EXPECT_EQ(sparkle.position, Matrix::CreateTranslation(3.0f, 4.0f, 5.0f));
    // The third of seven sparkles sits 3/7 of the way round, about 154.3 degrees.
    const float angle = 360.0f / 7.0f * 3.0f;
    EXPECT_EQ(sparkle.roll, Matrix::CreateRotationZ(angle * kDegToRad));
    // Alpha stays 1 for two updates, then drops 0.1 per update.
    const float drawnAlpha[10] = {1, 1, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f};
    int alive = 0;
    while (alive < 20)
    {
        const bool more = sparkle.Update();
        if (!more)
            break;
        ExpectQuad(sparkle.vertexBuffer, 0.3f, drawnAlpha[alive], "sparkle");
        ++alive;
    }
    EXPECT_EQ(alive, 10);
    // Ten float subtractions leave alpha a hair below zero rather than exactly zero; the test pins
    // it within 1e-6.
    EXPECT_LT(sparkle.alpha, 0.0f);
    EXPECT_GT(sparkle.alpha, -1e-6f);
    // The offset grows 0.3 per update; eleven updates, the last one ending the sparkle, give 3.3.
    EXPECT_NEAR(sparkle.offset, 3.3f, 1e-5f);
}

TEST_F(BatScene, SmokeSwaysOnAnEightFrameCycleAlongXAndNeverEnds)
{
    // Height, distance, first target; every later target draws 4.
    const std::vector<int> draws = {3, 7, 15};
    size_t next = 0;
    platform.randScript = [&] { return next < draws.size() ? draws[next++] : 4; };
    // Index 10 on a ring of 50 is 10/50 of 360 degrees, 72 degrees; with the draws 3 and 7 the
    // smoke sits at height 33 and radius 47.
    SmokeEffect smoke(scene.get(), 50, 10);   // 72 degrees round the ring
    const float angle = 72.0f * kDegToRad;
    EXPECT_NEAR(smoke.position._41, 47.0f * std::sin(angle), 1e-3f);
    EXPECT_NEAR(smoke.position._42, 33.0f, kEps);
    EXPECT_NEAR(smoke.position._43, 47.0f * std::cos(angle), 1e-3f);
    EXPECT_NEAR(smoke.jitterTo._41, 1.5f, 1e-6f);

    // The sway parameter rises by 0.3 to 0.9, is held at 1, falls by 0.3 to 0.1, then 0: eight
    // updates a cycle.
    const float cycle[8] = {0.3f, 0.6f, 0.9f, 1.0f, 0.7f, 0.4f, 0.1f, 0.0f};
    for (int n = 0; n < 80; ++n)
    {
        const float target = n < 8 ? 1.5f : 0.4f;   // after the turn at frame 8, 4 % 10 = 4 tenths
        ASSERT_TRUE(smoke.Update());
        const float t = cycle[n % 8];
        EXPECT_NEAR(smoke.t, t, 1e-5f) << n;
        // The cycle's last update, where the sway turns and the new target is drawn, is left
        // unchecked on x.
        if (n % 8 != 7)
        {
            EXPECT_NEAR(smoke.jitter._41, t * target, 1e-5f) << n;
        }
        EXPECT_EQ(smoke.jitter._42, 0.0f);
        EXPECT_EQ(smoke.jitter._43, 0.0f);
        if (n == 0)
        {
            // Smoke is a 5-unit half-size quad at full alpha.
            ExpectQuad(smoke.vertexBuffer, 5.0f, 1.0f, "smoke");
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Item trail
// ---------------------------------------------------------------------------------------------

TEST(ItemTrailTest, StartsWithoutAreaLagsOneFrameAndEndsWithVAtOne)
{
    // A plain test without the fixture, so the device is made here.
    ASSERT_TRUE(TestD3D::Ensure());
    // The candy flies along +x, two units a frame, turned a little about y.
    auto pose = [](int frame) {
        return Matrix::CreateRotationY(0.3f) * Matrix::CreateTranslation(2.0f * frame, 10.0f, 0.0f);
    };
    ItemTrail trail(pose(0));
    trail.SetMatrix(pose(0));   // created and set in the frame the candy starts homing

    // Frame 1: the manager's update comes first, then the candy moves on.
    ASSERT_TRUE(trail.Update());
    std::vector<MzEffectVertex> v = Vertices(trail.vertexBuffer);
    // 50 cross-pieces of two vertices each, left then right.
    ASSERT_EQ(v.size(), 100u);
    for (int n = 1; n < 50; ++n)
    {
        // Every cross-piece equals the first, so the ribbon has no area on its first update.
        EXPECT_EQ(v[2 * n].Pos, v[0].Pos) << "no area at the start";
        EXPECT_EQ(v[2 * n + 1].Pos, v[1].Pos);
    }
    trail.SetMatrix(pose(1));

    for (int frame = 2; frame <= 60; ++frame)
    {
        ASSERT_TRUE(trail.Update());
        v = Vertices(trail.vertexBuffer);
        // The newest cross-piece is the candy's pose of the frame before.
        const Vector3 left = Vector3::TransformCoord(Vector3(-1, 0, 0), pose(frame - 1));
        const Vector3 right = Vector3::TransformCoord(Vector3(1, 0, 0), pose(frame - 1));
        EXPECT_NEAR(v[0].Pos.x, left.x, kEps) << frame;
        EXPECT_NEAR(v[0].Pos.z, left.z, kEps) << frame;
        EXPECT_NEAR(v[1].Pos.x, right.x, kEps) << frame;
        // Setting the pose after the update, as the candy moves after the manager, gives the
        // one-frame lag checked above.
        trail.SetMatrix(pose(frame));
    }
    for (int n = 0; n < 50; ++n)
    {
        EXPECT_EQ(v[2 * n].UV.x, 0.0f);
        EXPECT_EQ(v[2 * n + 1].UV.x, 1.0f);
        // v runs from 0 at the newest cross-piece to 1 at the oldest in steps of 1/49.
        EXPECT_EQ(v[2 * n].UV.y, static_cast<float>(n) / 49.0f);
        EXPECT_EQ(v[2 * n].Color.w, 1.0f);
    }
    EXPECT_EQ(v[98].UV.y, 1.0f);
    EXPECT_EQ(v[99].UV.y, 1.0f);

    // Picked: no more SetMatrix; the ribbon shrinks and is finished within 49 updates.
    trail.isFinished = true;
    int updates = 0;
    while (trail.Update())
    {
        ++updates;
        ASSERT_LT(updates, 100);
    }
    // Counts the final update that returned false, so 48 living updates plus the ending one make
    // 49.
    ++updates;
    EXPECT_EQ(updates, 49);
}

TEST(ItemTrailTest, AFinishedTrailAlreadyShrunkEndsOnItsNextUpdate)
{
    ASSERT_TRUE(TestD3D::Ensure());
    ItemTrail trail(Matrix::CreateTranslation(1, 2, 3));
    // Half a unit of travel is all the ribbon has when it is marked finished.
    trail.SetMatrix(Matrix::CreateTranslation(1.5f, 2, 3));
    trail.isFinished = true;
    EXPECT_FALSE(trail.Update());
}

// ---------------------------------------------------------------------------------------------
// Effect manager
// ---------------------------------------------------------------------------------------------

namespace
{
// A sparkle whose next update returns false.
ItemCatchEffect* DyingSparkle()
{
    auto* e = new ItemCatchEffect(Matrix::Identity, 5, 0);
    // Alpha 0.05 is less than the 0.1 a sparkle loses per fading update in the sparkle test.
    e->offset = 2.0f;
    e->alpha = 0.05f;
    return e;
}
}  // namespace

TEST_F(BatScene, ManagerRemovesAdjacentFinishedEffectsAndUpdatesEverySurvivorOnce)
{
    auto* first = new ItemCatchEffect(Matrix::Identity, 5, 0);
    auto* last = new ItemCatchEffect(Matrix::Identity, 5, 1);
    // Three adjacent dying effects check that removal neither skips nor repeats the element
    // shifted into a freed place.
    effects->itemCatchEffects = {first, DyingSparkle(), DyingSparkle(), DyingSparkle(), last};
    effects->Update();
    ASSERT_EQ(effects->itemCatchEffects.size(), 2u);
    EXPECT_EQ(effects->itemCatchEffects[0], first);
    EXPECT_EQ(effects->itemCatchEffects[1], last);
    EXPECT_NEAR(first->offset, 0.3f, 1e-6f);
    // A sparkle starts at offset 0 and gains 0.3 per update, so 0.6 here would mean a second
    // update.
    EXPECT_NEAR(last->offset, 0.3f, 1e-6f);   // moved into a freed place and still updated once

    // Waves keep their order when one before them ends.
    player->world = Matrix::CreateTranslation(0, 20, 60);
    auto* spent = new UltraSoundWave(scene.get());
    spent->life = 0;
    // Life 0 with alpha under one fading step makes this wave end on this update.
    spent->alpha = 0.05f;
    auto* a = new UltraSoundWave(scene.get());
    auto* b = new UltraSoundWave(scene.get());
    effects->ultraSoundWaves = {spent, a, b};
    effects->Update();
    EXPECT_EQ(effects->ultraSoundWaves, (std::vector<UltraSoundWave*>{a, b}));
    EXPECT_EQ(a->life, 9);
    EXPECT_EQ(b->life, 9);
}

TEST_F(BatScene, ManagerDeletesAnEffectThatDiesOnItsFirstUpdateBeforeAnyDraw)
{
    // Without a charge a new spark and glow end on their first update.
    player->isCharging = false;
    auto* living = new ItemCatchEffect(Matrix::Identity, 5, 1);
    // Pushed before the manager's update, as the bat pushes; then the frame's update and draw.
    effects->bodyAttackParticles.push_back(new BodyAttackParticle(scene.get()));
    effects->bodyAttackAuras.push_back(new BodyAttackAura(scene.get()));
    effects->itemCatchEffects.push_back(DyingSparkle());
    effects->itemCatchEffects.push_back(living);
    // The recorder lives in the inner scope; its draws are copied out before it goes.
    std::vector<RecordedDraw> draws;
    {
        DrawRecorder recorder;
        effects->Update();
        effects->Draw();
        draws = recorder.draws;
    }
    EXPECT_TRUE(effects->bodyAttackParticles.empty());
    EXPECT_TRUE(effects->bodyAttackAuras.empty());
    EXPECT_EQ(effects->itemCatchEffects, std::vector<ItemCatchEffect*>{living});
    // Only the survivor reached the device.
    ASSERT_EQ(draws.size(), 1u);
    // The one draw uses the surviving sparkle's texture view, so the dying sparkle drew nothing.
    EXPECT_EQ(draws[0].picture, living->texture->SRView);
}

TEST_F(BatScene, ManagerReleaseTwiceIsHarmlessAndFreesTheLists)
{
    // Release on empty lists must not fail.
    effects->Release();   // empty lists
    effects->ultraSoundWaves.push_back(new UltraSoundWave(scene.get()));
    effects->bodyAttackAuras.push_back(new BodyAttackAura(scene.get()));
    effects->bodyAttackParticles.push_back(new BodyAttackParticle(scene.get()));
    effects->itemTrails.push_back(new ItemTrail(Matrix::Identity));
    effects->itemCatchEffects.push_back(new ItemCatchEffect(Matrix::Identity, 5, 0));
    effects->smokeEffects.push_back(new SmokeEffect(scene.get(), 50, 0));
    effects->Release();
    effects->Release();
    // Capacity 0 means the vectors were freed, not just cleared, which would keep their capacity.
    EXPECT_EQ(effects->ultraSoundWaves.capacity(), 0u);
    EXPECT_EQ(effects->bodyAttackAuras.capacity(), 0u);
    EXPECT_EQ(effects->bodyAttackParticles.capacity(), 0u);
    EXPECT_EQ(effects->itemTrails.capacity(), 0u);
    EXPECT_EQ(effects->itemCatchEffects.capacity(), 0u);
    EXPECT_EQ(effects->smokeEffects.capacity(), 0u);
}

TEST_F(BatScene, SmokeNeverEndsUnderTheManager)
{
    // Fifty smokes at every index of a ring of 50.
    for (int i = 0; i < 50; ++i)
        effects->smokeEffects.push_back(new SmokeEffect(scene.get(), 50, i));
    for (int n = 0; n < 100; ++n)
        effects->Update();
    // A hundred updates, over twelve sway cycles, remove no smoke.
    EXPECT_EQ(effects->smokeEffects.size(), 50u);
}
