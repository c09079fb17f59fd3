// The effect shader through its own class: creation of both layouts under Wine, what SetToDevice binds,
// release counts, a drawn quad read back, the alpha test, and a block that was never created.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "OffscreenTarget.h"
#include "ShaderClassTestSupport.h"
#include "Support/TestD3D.h"
#include "System/Assets/MzTexture.h"
#include "System/Core/MzDirect3D.h"
#include "System/Shader/MzShaderManager.h"

namespace
{
class EffectShaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(target.Init(8, 8));
        manager = std::make_unique<MzShaderManager>();
        manager->Init();
        MzEffectShader& e = manager->EffectShader;
        ASSERT_NE(e.VS, nullptr);
        ASSERT_NE(e.PS, nullptr);
        ASSERT_NE(e.InputLayout, nullptr);
        ASSERT_NE(e.InputLayoutModel, nullptr);
        ASSERT_NE(e.PerObjectCB.Buffer.Buffer, nullptr);
        cbCamera& cam = manager->CameraCB.Work();
        cam.g_mV = Matrix::Identity;
        cam.g_mP = Matrix::Identity;
        manager->CameraCB.Write();
    }

    // A strip quad from (-s, -s) to (s, s) at depth z in the effect's own space, one colour.
    static void Quad(MzEffectVertex out[4], float s, float z, const Vector4& color)
    {
        const float xy[4][2] = { { -s, -s }, { -s, s }, { s, -s }, { s, s } };
        const float uv[4][2] = { { 0, 1 }, { 0, 0 }, { 1, 1 }, { 1, 0 } };
        for (int i = 0; i < 4; ++i)
        {
            out[i].Pos = Vector3(xy[i][0], xy[i][1], z);
            out[i].UV = Vector2(uv[i][0], uv[i][1]);
            out[i].Color = color;
        }
    }

    // The effect draw sequence: SetToDevice, g_mW, Write, vertex buffer, strip, texture at t0, Draw.
    void DrawQuad(const Matrix& world, const Vector4& color, MzTexture* tex)
    {
        MzEffectVertex v[4];
        Quad(v, 1.0f, 0.5f, color);
        MzEffectShader& e = manager->EffectShader;
        e.SetToDevice();
        e.PerObjectCB.Work().g_mW = world;
        e.PerObjectCB.Write();
        ID3D11ShaderResourceView* srv = tex ? tex->SRView : MzDirect3D::GetInstance().WhiteTex->SRView;
        MzDirect3D::GetInstance().GetDevContext()->PSSetShaderResources(0, 1, &srv);
        MzDirect3D::GetInstance().DrawVertices(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, 4, v, sizeof(MzEffectVertex));
    }

    OffscreenTarget target;
    std::unique_ptr<MzShaderManager> manager;
};
} // namespace

TEST_F(EffectShaderTest, TexelTimesVertexColourPlacedByWorldViewProjection)
{
    target.BindAndClear();
    auto tex = MakeSolidTexture(0.5f, 1.0f, 0.25f, 1.0f);
    // World halves the quad, the view moves it right by 0.5, the projection halves its height: it covers
    // clip x 0..1, y -0.25..0.25, that is pixels x 4..7, y 3..4.
    cbCamera& cam = manager->CameraCB.Work();
    cam.g_mV = Matrix::CreateTranslation(0.5f, 0.0f, 0.0f);
    cam.g_mP = Matrix::CreateScale(1.0f, 0.5f, 1.0f);
    manager->CameraCB.Write();
    DrawQuad(Matrix::CreateScale(0.5f), Vector4(1.0f, 0.5f, 1.0f, 0.75f), tex.get());
    target.SavePng("EffectShader_Quad");
    std::vector<TargetPixel> px;
    ASSERT_TRUE(target.ReadColor(px));
    for (UINT y = 0; y < 8; ++y)
        for (UINT x = 0; x < 8; ++x)
        {
            const TargetPixel& p = px[y * 8 + x];
            const bool inside = x >= 4 && y >= 3 && y <= 4;
            EXPECT_NEAR(p.r, inside ? 0.5f : 0.0f, 1e-6f) << x << "," << y;
            EXPECT_NEAR(p.g, inside ? 0.5f : 0.0f, 1e-6f) << x << "," << y;
            EXPECT_NEAR(p.b, inside ? 0.25f : 0.0f, 1e-6f) << x << "," << y;
            EXPECT_NEAR(p.a, inside ? 0.75f : 0.0f, 1e-6f) << x << "," << y;
        }
}

// UV tiling then offset reach the sampler, and the vertex colour multiplies channel by channel: a 2x2
// texture of four colours under a point sampler that wraps, a colour whose four channels differ, every
// pixel of a quad over the whole target (u = (x + 0.5) / 8 from the left, v = (y + 0.5) / 8 from the top).
TEST_F(EffectShaderTest, TiledOffsetTexelTimesVertexColourAtEveryPixel)
{
    const float texels[2][2][4] = { { { 0.9f, 0.3f, 0.2f, 1.0f }, { 0.2f, 0.8f, 0.4f, 0.9f } },
                                    { { 0.3f, 0.4f, 0.9f, 0.6f }, { 0.7f, 0.6f, 0.1f, 0.8f } } };
    auto tex = MakeTexture(2, 2, &texels[0][0][0]);
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    auto point = TestD3D::Own(d3d.CreateSamplerState(MzSamplerFilter::Point, 0, MzSamplerAddress::Wrap, false));
    ASSERT_NE(point, nullptr);
    cbPerObject& block = manager->EffectShader.PerObjectCB.Work();
    block.g_UVTiling = Vector2(2.0f, 1.0f);
    block.g_UVOffset = Vector2(0.25f, 0.5f);

    target.BindAndClear({ -1.0f, -1.0f, -1.0f, -1.0f });
    ID3D11SamplerState* sampler = point.Get();
    d3d.GetDevContext()->PSSetSamplers(0, 1, &sampler);
    const Vector4 color(1.0f, 0.5f, 0.25f, 0.75f);
    DrawQuad(Matrix::Identity, color, tex.get());
    target.SavePng("EffectShader_Tiled");
    std::vector<TargetPixel> px;
    ASSERT_TRUE(target.ReadColor(px));
    for (UINT y = 0; y < 8; ++y)
        for (UINT x = 0; x < 8; ++x)
        {
            const float u = (x + 0.5f) / 8.0f, v = (y + 0.5f) / 8.0f;
            const Vector4 want = PointSampleWrap(2, 2, &texels[0][0][0], u * 2.0f + 0.25f, v + 0.5f) * color;
            const TargetPixel& p = px[y * 8 + x];
            EXPECT_NEAR(p.r, want.x, 1e-6f) << x << "," << y;
            EXPECT_NEAR(p.g, want.y, 1e-6f) << x << "," << y;
            EXPECT_NEAR(p.b, want.z, 1e-6f) << x << "," << y;
            EXPECT_NEAR(p.a, want.w, 1e-6f) << x << "," << y;
        }
}

TEST_F(EffectShaderTest, AlphaAtOrBelowThresholdIsDiscarded)
{
    struct Case
    {
        const char* name;
        float texelAlpha, vertexAlpha, threshold;
        bool drawn;
    };
    const Case cases[] = { { "texel alpha 0", 0.0f, 1.0f, 0.0f, false },
                           { "vertex alpha 0", 1.0f, 0.0f, 0.0f, false },
                           { "alpha 0.01", 0.01f, 1.0f, 0.0f, true },
                           { "opaque", 1.0f, 1.0f, 0.0f, true },
                           { "alpha 0.5 at threshold 0.5", 0.5f, 1.0f, 0.5f, false },
                           { "alpha 0.52 over threshold 0.5", 1.0f, 0.52f, 0.5f, true } };
    for (const Case& c : cases)
    {
        manager->EffectShader.PerObjectCB.Work().g_AlphaTestThreshold = c.threshold;
        target.BindAndClear({ -1.0f, -1.0f, -1.0f, -1.0f });
        auto tex = MakeSolidTexture(1.0f, 1.0f, 1.0f, c.texelAlpha);
        DrawQuad(Matrix::Identity, Vector4(1.0f, 1.0f, 1.0f, c.vertexAlpha), tex.get());
        std::vector<float> depth;
        ASSERT_TRUE(target.ReadDepth(depth));
        const TargetPixel px = target.Pixel(4, 4);
        if (c.drawn)
        {
            EXPECT_NEAR(px.a, c.texelAlpha * c.vertexAlpha, 1e-6f) << c.name;
            EXPECT_NEAR(depth[36], 0.5f, 1e-6f) << c.name;
        }
        else
        {
            EXPECT_EQ(px.a, -1.0f) << c.name;
            EXPECT_EQ(depth[36], 1.0f) << c.name;
        }
    }
}

// A block whose buffer was never created: Write maps nothing and keeps the block dirty, SetToDevice binds
// a null block, and a draw through shaders that were never created changes nothing.
TEST_F(EffectShaderTest, NeverCreatedShaderWritesAndDrawsNothing)
{
    MzEffectShader never;
    never.PerObjectCB.Work().g_mW = Matrix::CreateTranslation(1.0f, 0.0f, 0.0f);
    never.PerObjectCB.Write();
    EXPECT_TRUE(never.PerObjectCB.IsDirty);
    EXPECT_EQ(never.PerObjectCB.Buffer.Buffer, nullptr);

    target.BindAndClear({ -1.0f, -1.0f, -1.0f, -1.0f });
    never.SetToDevice();
    MzEffectVertex v[4];
    Quad(v, 1.0f, 0.5f, Vector4(1, 1, 1, 1));
    MzDirect3D::GetInstance().DrawVertices(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, 4, v, sizeof(MzEffectVertex));
    EXPECT_EQ(target.Pixel(4, 4).a, -1.0f);

    // Release before Init releases nothing and leaves the block empty and dirty; the CPU copy stays.
    never.Release();
    EXPECT_EQ(never.PerObjectCB.Buffer.BufSize, 0u);
    EXPECT_TRUE(never.PerObjectCB.IsDirty);
    EXPECT_EQ(never.PerObjectCB.CpuData.g_mW._41, 1.0f);
}

TEST_F(EffectShaderTest, SetToDeviceBindsExactlyItsStagesLayoutAndBlock)
{
    ID3D11DeviceContext* ctx = MzDirect3D::GetInstance().GetDevContext();
    SentinelBindings sentinel;
    ASSERT_TRUE(sentinel.Bind(MzDirect3D::GetInstance().GetDev(), ctx));
    const BoundState before = BoundState::Read(ctx);
    MzEffectShader& e = manager->EffectShader;
    // A world matrix not yet written does not reach the buffer: SetToDevice uploads nothing, and the GPU
    // copy keeps the start values that Init gave it.
    e.PerObjectCB.Work().g_mW = Matrix::CreateTranslation(5.0f, 0.0f, 0.0f);
    e.SetToDevice();
    EXPECT_TRUE(e.PerObjectCB.IsDirty);
    const cbPerObject start;
    ExpectBufferHolds(e.PerObjectCB.Buffer.Buffer, &start, sizeof(start));
    const BoundState after = BoundState::Read(ctx);
    EXPECT_EQ(after.vs, e.VS);
    EXPECT_EQ(after.ps, e.PS);
    EXPECT_EQ(after.layout, e.InputLayout);
    EXPECT_NE(after.layout, e.InputLayoutModel);
    ExpectOnlyBlocksBoundBeside(before, after, { { 0u, e.PerObjectCB.Buffer.Buffer } });
}

TEST(EffectShaderLifetime, ReleaseTwiceThenDestructorReleasesEachObjectOnce)
{
    ASSERT_TRUE(TestD3D::Ensure());
    auto shader = std::make_unique<MzEffectShader>();
    ASSERT_TRUE(shader->Init());
    std::vector<IUnknown*> objects = { shader->VS, shader->PS, shader->InputLayout, shader->InputLayoutModel,
                                       shader->PerObjectCB.Buffer.Buffer };
    for (IUnknown* o : objects)
    {
        ASSERT_NE(o, nullptr);
        o->AddRef();
    }
    shader->PerObjectCB.Work().g_mW = Matrix::CreateTranslation(1.0f, 2.0f, 3.0f);
    shader->Release();
    for (IUnknown* o : objects)
        EXPECT_EQ(RefCount(o), 1u);
    EXPECT_EQ(shader->InputLayoutModel, nullptr);
    EXPECT_EQ(shader->PerObjectCB.Buffer.BufSize, 0u);
    EXPECT_TRUE(shader->PerObjectCB.IsDirty);
    EXPECT_EQ(shader->PerObjectCB.CpuData.g_mW._43, 3.0f);
    shader->Release();
    shader.reset();
    for (IUnknown* o : objects)
        EXPECT_EQ(o->Release(), 0u);
}
