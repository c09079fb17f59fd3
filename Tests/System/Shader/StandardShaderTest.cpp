// The lit model shader through its own class: creation under Wine, what SetToDevice binds, release
// counts, and read-backs of the lighting, fog, alpha test, point lights and node matrices.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenTarget.h"
#include "ShaderClassTestSupport.h"
#include "StandardShaderReference.h"
#include "Support/TestD3D.h"
#include "System/Assets/MzModel.h"
#include "System/Assets/MzTexture.h"
#include "System/Core/MzDirect3D.h"
#include "System/Shader/MzShaderManager.h"

namespace
{
constexpr float kPi = 3.1415926535f;

// A manager of its own per test (the blocks at b7/b8 are bound by its Init), a 8x8 target, and a
// camera that maps the world square +-0.001 around the origin onto the whole target at depth 0.5, so
// that every pixel's world position is the origin within 0.001.
class StandardShaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(target.Init(8, 8));
        manager = std::make_unique<MzShaderManager>();
        manager->Init();
        ASSERT_NE(manager->StandardShader.VS, nullptr);
        ASSERT_NE(manager->StandardShader.PS, nullptr);
        ASSERT_NE(manager->StandardShader.InputLayout, nullptr);
        cbCamera& cam = manager->CameraCB.Work();
        cam.g_mV = Matrix::Identity;
        cam.g_mP = Matrix::CreateScale(1000.0f, 1000.0f, 1.0f);
        cam.g_CamPos = Vector3(0.0f, 0.0f, -10.0f);
        manager->CameraCB.Write();
        model.Materials.resize(1);
        model.Materials[0].BaseColor = Vector4(1.0f, 1.0f, 1.0f, 1.0f);
        model.Materials[0].Metallic = 0.0f;
        model.Materials[0].Roughness = 1.0f;
        AddQuadNodes(model, { { -0.001f, -0.001f, 0.001f, 0.001f, 0.5f, normal, Matrix::Identity, 0 } });
    }

    // Draws the model over the whole target (cleared to -1) and reads every pixel back.
    std::vector<TargetPixel> DrawAll(float alpha = 1.0f)
    {
        target.BindAndClear({ -1.0f, -1.0f, -1.0f, -1.0f });
        manager->CameraCB.Write();
        manager->LightCB.Write();
        MzStandardShader& s = manager->StandardShader;
        s.SetToDevice();
        s.Transform = Matrix::Identity;
        s.DrawModel(&model, alpha);
        std::vector<TargetPixel> px;
        if (!target.ReadColor(px))
            px.assign(64, TargetPixel{ -1.0f, -1.0f, -1.0f, -1.0f });
        return px;
    }

    // The pixel in the middle.
    TargetPixel DrawCentre(float alpha = 1.0f)
    {
        return DrawAll(alpha)[4 * 8 + 4];
    }

    void SetNormal(const Vector3& n)
    {
        model.Nodes.clear();
        AddQuadNodes(model, { { -0.001f, -0.001f, 0.001f, 0.001f, 0.5f, n, Matrix::Identity, 0 } });
    }

    OffscreenTarget target;
    std::unique_ptr<MzShaderManager> manager;
    MzModel model;
    Vector3 normal{ 0.0f, 0.0f, -1.0f };
};

void ExpectRgba(const TargetPixel& got, float r, float g, float b, float a, float tol, const std::string& what)
{
    EXPECT_NEAR(got.r, r, tol) << what;
    EXPECT_NEAR(got.g, g, tol) << what;
    EXPECT_NEAR(got.b, b, tol) << what;
    EXPECT_NEAR(got.a, a, tol) << what;
}
} // namespace

TEST_F(StandardShaderTest, UnlitDrawAlphaHalvesColourAndAlpha)
{
    manager->StandardShader.ObjectCB.Work().g_LightEnable = 0;
    ExpectRgba(DrawCentre(0.5f), 0.5f, 0.5f, 0.5f, 0.5f, 1e-5f, "unlit, draw alpha 0.5");
    ExpectRgba(DrawCentre(1.0f), 1.0f, 1.0f, 1.0f, 1.0f, 1e-5f, "unlit, draw alpha 1");
}

// An upward normal under the default directional light (0, -1, 0), seen from straight above: the
// diffuse term is 1/pi; the specular term is 0.04 * (p + 2) / (2 pi) with p = 2^(13 (1 - roughness)).
TEST_F(StandardShaderTest, UpwardNormalUnderDirectionalLight)
{
    SetNormal(Vector3(0.0f, 1.0f, 0.0f));
    manager->CameraCB.Work().g_CamPos = Vector3(0.0f, 10.0f, 0.5f);
    struct Case
    {
        float roughness;
        float power;
    };
    const Case cases[] = { { 1.0f, 1.0f }, { 0.5f, 90.50967f }, { 0.0f, 8192.0f } };
    for (const Case& c : cases)
    {
        model.Materials[0].Roughness = c.roughness;
        const float want = 1.0f / kPi + 0.04f * (c.power + 2.0f) / (2.0f * kPi);
        const TargetPixel got = DrawCentre();
        ExpectRgba(got, want, want, want, 1.0f, want * 2e-4f, "roughness " + std::to_string(c.roughness));
    }
    // Metallic 1 with a white base: no diffuse, the specular colour is the base colour.
    model.Materials[0].Metallic = 1.0f;
    model.Materials[0].Roughness = 1.0f;
    const float specular = 3.0f / (2.0f * kPi);
    ExpectRgba(DrawCentre(), specular, specular, specular, 1.0f, 1e-4f, "metallic 1");

    // A normal along +x, turned upwards by the world matrix (rotation and scale, renormalised per vertex).
    model.Materials[0].Metallic = 0.0f;
    SetNormal(Vector3(1.0f, 0.0f, 0.0f));
    model.Nodes[0].Transform = Matrix::CreateScale(2.0f) * Matrix::CreateRotationZ(90.0f * 0.017453292f);
    const float lit = 1.0f / kPi + 0.04f * 3.0f / (2.0f * kPi);
    ExpectRgba(DrawCentre(), lit, lit, lit, 1.0f, 1e-4f, "normal turned up by the node matrix");
}

// Every term of the lit pixel at once, each fed by inputs whose channels differ, so that a channel, slot,
// field or term taken for another shows: a 2x2 base texture under UV tiling and offset (point sampling,
// wrapping), metallic-roughness and emissive textures and factors of different values, a vertex colour,
// a normal tilted away from every half vector (N.H 0.85 to 0.94 with specular power 12.5), ambient, two
// point lights of their own colours and distances, and the node moved by its matrix (the view moves it
// back, the projection halves its depth). Every pixel is compared with the formula evaluated on the CPU from the same values, then again
// with fog and draw alpha 0.5.
TEST_F(StandardShaderTest, TexturedLitPixelsMatchTheFormulaEverywhere)
{
    const float base[2][2][4] = { { { 0.9f, 0.3f, 0.2f, 1.0f }, { 0.2f, 0.8f, 0.4f, 0.9f } },
                                  { { 0.3f, 0.4f, 0.9f, 1.0f }, { 0.7f, 0.6f, 0.1f, 0.8f } } };
    const Vector4 mrTexel(0.1f, 0.8f, 0.3f, 1.0f);   // roughness in green, metallic in blue
    const Vector4 emissiveTexel(0.2f, 0.5f, 0.9f, 1.0f);
    MzMaterial& mat = model.Materials[0];
    mat.BaseColorTex = MakeTexture(2, 2, &base[0][0][0]);
    mat.MetallicRoughnessTex = MakeSolidTexture(mrTexel.x, mrTexel.y, mrTexel.z, mrTexel.w);
    mat.EmissiveTex = MakeSolidTexture(emissiveTexel.x, emissiveTexel.y, emissiveTexel.z, emissiveTexel.w);
    mat.BaseColor = Vector4(0.9f, 0.8f, 1.0f, 0.9f);
    mat.Metallic = 0.8f;
    mat.Roughness = 0.9f;
    mat.Emissive = Vector3(0.5f, 0.4f, 0.3f);
    const uint32_t vertexColor = 0xCC4080FFu;         // R 255, G 128, B 64, A 204
    const Vector4 vcol(1.0f, 128.0f / 255.0f, 64.0f / 255.0f, 204.0f / 255.0f);
    const float z = 3.5f;
    model.Nodes.clear();
    AddQuadNodes(model, { { -0.001f, -0.001f, 0.001f, 0.001f, 0.5f, Vector3(0.3f, 0.5f, -0.8f),
                            Matrix::CreateTranslation(0.0f, 0.0f, z - 0.5f), 0, vertexColor } });

    cbObject& object = manager->StandardShader.ObjectCB.Work();
    object.g_UVTiling = Vector2(2.0f, 1.0f);
    object.g_UVOffset = Vector2(0.25f, 0.5f);
    cbCamera& cam = manager->CameraCB.Work();
    cam.g_mV = Matrix::CreateTranslation(0.0f, 0.0f, 0.5f - z);
    cam.g_mP = Matrix::CreateScale(1000.0f, 1000.0f, 0.5f);   // after the view: depth 0.25
    cam.g_CamPos = Vector3(0.4f, 0.9f, 1.0f);
    cbLight& light = manager->LightCB.Work();
    light.g_DL_Dir = Normalize(Vector3(0.2f, -0.6f, 0.7f));
    light.g_DL_Color = Vector3(0.9f, 0.7f, 0.5f);
    light.g_AmbientLight = Vector3(0.2f, 0.3f, 0.4f);
    light.g_PL[0].pos = Vector3(-0.5f, 0.4f, z - 0.6f);
    light.g_PL[0].radius = 2.0f;
    light.g_PL[0].color = Vector3(1.5f, 1.0f, 0.5f);
    light.g_PL[1].pos = Vector3(0.6f, -0.2f, z - 0.8f);
    light.g_PL[1].radius = 1.5f;
    light.g_PL[1].color = Vector3(0.3f, 0.9f, 1.2f);
    light.g_PL_Num = 2;

    MzDirect3D& d3d = MzDirect3D::GetInstance();
    auto point = TestD3D::Own(d3d.CreateSamplerState(MzSamplerFilter::Point, 0, MzSamplerAddress::Wrap, false));
    ASSERT_NE(point, nullptr);

    struct Pass
    {
        const char* name;
        bool fog;
        float drawAlpha;
    };
    const Pass passes[] = { { "lit", false, 1.0f }, { "lit, fogged, draw alpha 0.5", true, 0.5f } };
    for (const Pass& pass : passes)
    {
        cbCamera& c = manager->CameraCB.Work();
        c.g_DistanceFogEnable = pass.fog ? 1 : 0;
        c.g_DistanceFogColor = Vector3(0.1f, 0.2f, 0.6f);
        c.g_DistanceFogDensity = 0.3f;
        ID3D11SamplerState* sampler = point.Get();
        d3d.GetDevContext()->PSSetSamplers(0, 1, &sampler);
        const std::vector<TargetPixel> px = DrawAll(pass.drawAlpha);
        target.SavePng(std::string("StandardShader_Textured_") + (pass.fog ? "Fog" : "Lit"));
        int wrong = 0;
        for (UINT y = 0; y < 8; ++y)
            for (UINT x = 0; x < 8; ++x)
            {
                // Pixel centres: the quad maps x and y linearly, u = (x + 0.5) / 8 from the left and
                // v = (y + 0.5) / 8 from the top.
                const float u = (x + 0.5f) / 8.0f, v = (y + 0.5f) / 8.0f;
                StandardSurface s;
                s.wPos = Vector3((2.0f * u - 1.0f) * 0.001f, (1.0f - 2.0f * v) * 0.001f, z);
                s.normal = Vector3(0.3f, 0.5f, -0.8f);
                s.baseColor = PointSampleWrap(2, 2, &base[0][0][0], u * 2.0f + 0.25f, v * 1.0f + 0.5f) * mat.BaseColor * vcol;
                s.baseColor.w = s.baseColor.w * pass.drawAlpha;
                s.alpha = mat.BaseColor.w * pass.drawAlpha;
                s.metallic = mrTexel.z * mat.Metallic;
                s.roughness = mrTexel.y * mat.Roughness;
                s.emissive = Vector3(emissiveTexel.x, emissiveTexel.y, emissiveTexel.z) * mat.Emissive;
                const Vector4 want = StandardShaderPixel(manager->CameraCB.CpuData, manager->LightCB.CpuData, s);
                const TargetPixel& got = px[y * 8 + x];
                const float tol = 5e-4f;
                if (std::fabs(got.r - want.x) > tol || std::fabs(got.g - want.y) > tol ||
                    std::fabs(got.b - want.z) > tol || std::fabs(got.a - want.w) > tol)
                {
                    if (wrong++ < 3)
                        ADD_FAILURE() << pass.name << ", pixel " << x << "," << y << ": got " << got.r << " "
                                      << got.g << " " << got.b << " " << got.a << ", want " << want.x << " "
                                      << want.y << " " << want.z << " " << want.w;
                }
            }
        EXPECT_EQ(wrong, 0) << pass.name << ": pixels off the formula";
    }
}

TEST_F(StandardShaderTest, DistanceFogAtDensityTimesDistanceOne)
{
    manager->StandardShader.ObjectCB.Work().g_LightEnable = 0;
    cbCamera& cam = manager->CameraCB.Work();
    cam.g_CamPos = Vector3(0.0f, 0.0f, 0.5f - 1000.0f);
    cam.g_DistanceFogEnable = 1;
    cam.g_DistanceFogColor = Vector3(0.0f, 0.0f, 1.0f);
    cam.g_DistanceFogDensity = 0.001f;
    const float f = std::exp(-1.0f);
    // White scaled by f, plus the blue fog colour by 1 - f; alpha is not fogged.
    ExpectRgba(DrawCentre(), f, f, 1.0f, 1.0f, 1e-4f, "fog at distance 1000");
    manager->CameraCB.Work().g_DistanceFogEnable = 0;
    ExpectRgba(DrawCentre(), 1.0f, 1.0f, 1.0f, 1.0f, 1e-5f, "fog off");
}

TEST_F(StandardShaderTest, TexelAlphaZeroIsDiscardedAndLeavesDepth)
{
    manager->StandardShader.ObjectCB.Work().g_LightEnable = 0;
    struct Case
    {
        float texelAlpha;
        float threshold;
        bool drawn;
    };
    const Case cases[] = { { 0.0f, 0.0f, false }, { 0.01f, 0.0f, true }, { 1.0f, 0.0f, true },
                           { 0.5f, 0.5f, false }, { 0.52f, 0.5f, true } };
    for (const Case& c : cases)
    {
        model.Materials[0].BaseColorTex = MakeSolidTexture(1.0f, 1.0f, 1.0f, c.texelAlpha);
        manager->StandardShader.ObjectCB.Work().g_AlphaTestThreshold = c.threshold;
        const TargetPixel px = DrawCentre();
        std::vector<float> depth;
        ASSERT_TRUE(target.ReadDepth(depth));
        const std::string what = "texel alpha " + std::to_string(c.texelAlpha) + ", threshold " +
                                 std::to_string(c.threshold);
        if (c.drawn)
        {
            ExpectRgba(px, 1.0f, 1.0f, 1.0f, c.texelAlpha, 1e-5f, what);
            EXPECT_NEAR(depth[4 * 8 + 4], 0.5f, 1e-6f) << what;
        }
        else
        {
            ExpectRgba(px, -1.0f, -1.0f, -1.0f, -1.0f, 0.0f, what);
            EXPECT_EQ(depth[4 * 8 + 4], 1.0f) << what;
        }
    }
}

// Point lights only (directional light black); the surface faces -z, towards the camera and the lights.
// A light 1 unit in front with radius 2 gives attenuation 0.5: diffuse 0.5/pi and specular
// 0.5 * 0.04 * 3/(2 pi) with roughness 1.
TEST_F(StandardShaderTest, PointLightRadiusAndCount)
{
    cbLight& light = manager->LightCB.Work();
    light.g_DL_Color = Vector3(0.0f, 0.0f, 0.0f);
    manager->CameraCB.Work().g_CamPos = Vector3(0.0f, 0.0f, 0.5f - 1000.0f);
    const float one = 0.5f / kPi + 0.5f * 0.04f * 3.0f / (2.0f * kPi);

    struct Place
    {
        const char* name;
        float distance;
        float radius;
        float want;
    };
    const Place places[] = {
        { "inside", 1.0f, 2.0f, one },
        { "at the radius", 2.0f, 2.0f, 0.0f },
        { "beyond", 3.0f, 2.0f, 0.0f },
        { "radius 0 on the pixel", 0.0f, 0.0f, 0.0f },
        { "radius 0 in front", 1.0f, 0.0f, 0.0f },
    };
    for (const Place& p : places)
    {
        cbLight& l = manager->LightCB.Work();
        l.g_PL[0].pos = Vector3(0.0f, 0.0f, 0.5f - p.distance);
        l.g_PL[0].radius = p.radius;
        l.g_PL[0].color = Vector3(1.0f, 1.0f, 1.0f);
        l.g_PL_Num = 1;
        ExpectRgba(DrawCentre(), p.want, p.want, p.want, 1.0f, 1e-4f, p.name);
    }

    // Every entry lights the pixel; the count is clamped to the table, negative counts light nothing.
    for (PointLight& pl : manager->LightCB.Work().g_PL)
    {
        pl.pos = Vector3(0.0f, 0.0f, -0.5f);
        pl.radius = 2.0f;
        pl.color = Vector3(1.0f, 1.0f, 1.0f);
    }
    struct Count
    {
        int num;
        float want;
    };
    const Count counts[] = { { 0, 0.0f }, { 1, one }, { 100, 100 * one }, { 1000, 100 * one },
                             { INT_MAX, 100 * one }, { -5, 0.0f }, { INT_MIN, 0.0f } };
    for (const Count& c : counts)
    {
        manager->LightCB.Work().g_PL_Num = c.num;
        ExpectRgba(DrawCentre(), c.want, c.want, c.want, 1.0f, 1e-3f, "g_PL_Num " + std::to_string(c.num));
    }
}

// Three nodes, coloured by their materials, drawn unlit on a 16x16 target with identity camera. Each
// node is a quad of half-size 0.25 around the origin placed by its matrix; Transform scales by 0.5
// after the node matrix, so a node translated to (+-0.5, +-0.5) lands at (+-0.25, +-0.25), pixels
// 5..6 or 9..10.
TEST_F(StandardShaderTest, NodeMatricesApplyBeforeTransformWithoutParents)
{
    OffscreenTarget big;
    ASSERT_TRUE(big.Init(16, 16));
    cbCamera& cam = manager->CameraCB.Work();
    cam.g_mP = Matrix::Identity;
    manager->CameraCB.Write();
    manager->StandardShader.ObjectCB.Work().g_LightEnable = 0;

    MzModel m;
    m.Materials.resize(3);
    m.Materials[0].BaseColor = Vector4(1.0f, 0.0f, 0.0f, 1.0f);
    m.Materials[1].BaseColor = Vector4(0.0f, 1.0f, 0.0f, 1.0f);
    m.Materials[2].BaseColor = Vector4(0.0f, 0.0f, 1.0f, 1.0f);
    const Vector3 n(0.0f, 0.0f, -1.0f);
    // Node 2 stands for a child of node 1: its own local matrix is all that applies.
    AddQuadNodes(m, { { -0.25f, -0.25f, 0.25f, 0.25f, 0.5f, n, Matrix::CreateTranslation(-0.5f, 0.5f, 0.0f), 0 },
                      { -0.25f, -0.25f, 0.25f, 0.25f, 0.5f, n, Matrix::CreateTranslation(0.5f, 0.5f, 0.0f), 1 },
                      { -0.25f, -0.25f, 0.25f, 0.25f, 0.5f, n, Matrix::CreateTranslation(0.5f, -0.5f, 0.0f), 2 } });

    struct Corner
    {
        const char* name;
        UINT x, y;
    };
    const Corner tl{ "top left", 6, 6 }, tr{ "top right", 9, 6 }, bl{ "bottom left", 6, 9 }, br{ "bottom right", 9, 9 };
    auto draw = [&](const std::vector<Matrix>* given) {
        big.BindAndClear();
        MzStandardShader& s = manager->StandardShader;
        s.SetToDevice();
        s.Transform = Matrix::CreateScale(0.5f);
        s.DrawModel(&m, 1.0f, given);
    };
    auto expect = [&](const Corner& c, float r, float g, float b, float a, const std::string& what) {
        ExpectRgba(big.Pixel(c.x, c.y), r, g, b, a, 1e-5f, what + ", " + c.name);
    };

    draw(nullptr);
    big.SavePng("StandardShader_Nodes_Own");
    expect(tl, 1, 0, 0, 1, "own matrices");
    expect(tr, 0, 1, 0, 1, "own matrices");
    expect(br, 0, 0, 1, 1, "own matrices");
    expect(bl, 0, 0, 0, 0, "own matrices");
    // The quads are 4 pixels wide: nothing outside them.
    ExpectRgba(big.Pixel(0, 0), 0, 0, 0, 0, 0.0f, "corner pixel");
    ExpectRgba(big.Pixel(11, 11), 0, 0, 0, 0, 0.0f, "outside bottom right");

    // Given matrices for the first two nodes only; node 2 keeps its own.
    const std::vector<Matrix> given = { Matrix::CreateTranslation(-0.5f, -0.5f, 0.0f),
                                        Matrix::CreateTranslation(-0.5f, 0.5f, 0.0f) };
    draw(&given);
    big.SavePng("StandardShader_Nodes_Given");
    expect(bl, 1, 0, 0, 1, "given matrices");
    expect(tl, 0, 1, 0, 1, "given matrices");
    expect(br, 0, 0, 1, 1, "given matrices");
    expect(tr, 0, 0, 0, 0, "given matrices");

    // A null model draws nothing and binds nothing.
    big.BindAndClear();
    manager->StandardShader.DrawModel(nullptr);
    expect(tl, 0, 0, 0, 0, "null model");
}

// One mesh, three subsets: the left half with material 0 (red), a subset without faces naming material 1
// (green), and the right half without a valid material. The empty subset uploads nothing, and the last
// one is drawn with the block and textures of the previous draw.
TEST_F(StandardShaderTest, EmptySubsetIsSkippedAndInvalidMaterialKeepsThePrevious)
{
    cbCamera& cam = manager->CameraCB.Work();
    cam.g_mP = Matrix::Identity;
    manager->CameraCB.Write();
    manager->StandardShader.ObjectCB.Work().g_LightEnable = 0;

    MzModel m;
    m.Materials.resize(2);
    m.Materials[0].BaseColor = Vector4(1.0f, 0.0f, 0.0f, 1.0f);
    m.Materials[1].BaseColor = Vector4(0.0f, 1.0f, 0.0f, 1.0f);
    // Three different views, so that their slots show in what the draw leaves bound.
    m.Materials[0].EmissiveTex = MakeSolidTexture(0.0f, 0.0f, 0.0f, 1.0f);
    m.Materials[0].MetallicRoughnessTex = MakeSolidTexture(0.5f, 0.5f, 0.5f, 1.0f);
    AddQuadNodes(m, { { -1.0f, -1.0f, 0.0f, 1.0f, 0.5f, normal, Matrix::Identity, 0 },
                      { 0.0f, -1.0f, 1.0f, 1.0f, 0.5f, normal, Matrix::Identity, 0 } });
    // Merge the two quads into one mesh with the three subsets.
    std::vector<MzMeshVertex> v;
    std::vector<MzMeshFace> faces;
    for (const MzModel::Node& n : m.Nodes)
    {
        const uint32_t base = static_cast<uint32_t>(v.size());
        for (size_t k = 0; k < n.Mesh->Positions.size(); ++k)
        {
            MzMeshVertex vert;
            vert.Pos[0] = n.Mesh->Positions[k].x;
            vert.Pos[1] = n.Mesh->Positions[k].y;
            vert.Pos[2] = n.Mesh->Positions[k].z;
            vert.Normal[2] = -1.0f;
            v.push_back(vert);
        }
        for (MzMeshFace f : n.Mesh->Faces)
        {
            for (uint32_t& i : f.Idx)
                i += base;
            faces.push_back(f);
        }
    }
    std::vector<MzMeshSubset> subsets(3);
    subsets[0] = { 0, 0, 2 };
    subsets[1] = { 1, 2, 0 };
    subsets[2] = { 0xFFFFFFFFu, 2, 2 };
    m.Nodes.resize(1);
    m.Nodes[0].Mesh = std::make_shared<MzMesh>();
    m.Nodes[0].Mesh->Create(v, faces, subsets);

    target.BindAndClear();
    MzStandardShader& s = manager->StandardShader;
    s.SetToDevice();
    ID3D11DeviceContext* ctx = MzDirect3D::GetInstance().GetDevContext();
    const BoundState before = BoundState::Read(ctx);
    s.Transform = Matrix::Identity;
    s.DrawModel(&m);
    ExpectRgba(target.Pixel(1, 4), 1.0f, 0.0f, 0.0f, 1.0f, 1e-6f, "left half, material 0");
    ExpectRgba(target.Pixel(6, 4), 1.0f, 0.0f, 0.0f, 1.0f, 1e-6f, "right half, no valid material");
    EXPECT_EQ(s.MaterialCB.CpuData.g_Material.BaseColor.y, 0.0f) << "the empty subset wrote material 1";

    // The last material's textures stay bound at t0..t2 (base colour, emissive, metallic-roughness); the
    // stages, the sampler, the render states and the shared blocks are left as the caller had them.
    const BoundState after = BoundState::Read(ctx);
    EXPECT_EQ(after.psSrv[0], m.Materials[0].BaseColorTex->SRView);
    EXPECT_EQ(after.psSrv[1], m.Materials[0].EmissiveTex->SRView);
    EXPECT_EQ(after.psSrv[2], m.Materials[0].MetallicRoughnessTex->SRView);
    ExpectCallerStatesKept(before, after);
    EXPECT_EQ(after.vs, s.VS);
    EXPECT_EQ(after.ps, s.PS);
    for (UINT slot : { 0u, 1u, 7u, 8u })
    {
        EXPECT_EQ(after.vsCb[slot], before.vsCb[slot]) << "VS b" << slot;
        EXPECT_EQ(after.psCb[slot], before.psCb[slot]) << "PS b" << slot;
    }
}

TEST_F(StandardShaderTest, SetToDeviceBindsExactlyItsStagesLayoutAndBlocks)
{
    ID3D11DeviceContext* ctx = MzDirect3D::GetInstance().GetDevContext();
    SentinelBindings sentinel;
    ASSERT_TRUE(sentinel.Bind(MzDirect3D::GetInstance().GetDev(), ctx));
    const BoundState before = BoundState::Read(ctx);

    MzStandardShader& s = manager->StandardShader;
    // A change not yet written: SetToDevice uploads neither block, so the GPU copy keeps the construction
    // values that Init gave it and the block stays dirty.
    s.ObjectCB.Work().g_LightEnable = 0;
    s.SetToDevice();
    EXPECT_TRUE(s.ObjectCB.IsDirty);
    const cbObject constructed;
    ExpectBufferHolds(s.ObjectCB.Buffer.Buffer, &constructed, sizeof(constructed));
    const BoundState after = BoundState::Read(ctx);
    EXPECT_EQ(after.vs, s.VS);
    EXPECT_EQ(after.ps, s.PS);
    EXPECT_EQ(after.layout, s.InputLayout);
    ExpectOnlyBlocksBoundBeside(before, after,
                                { { 0u, s.ObjectCB.Buffer.Buffer }, { 1u, s.MaterialCB.Buffer.Buffer } });
    ASSERT_NE(s.ObjectCB.Buffer.Buffer, nullptr);
    ASSERT_NE(s.MaterialCB.Buffer.Buffer, nullptr);

    // After Release it still runs and binds nulls in the same places.
    s.Release();
    s.SetToDevice();
    const BoundState released = BoundState::Read(ctx);
    EXPECT_EQ(released.vs, nullptr);
    EXPECT_EQ(released.ps, nullptr);
    EXPECT_EQ(released.layout, nullptr);
    EXPECT_EQ(released.vsCb[0], nullptr);
    EXPECT_EQ(released.psCb[1], nullptr);
    EXPECT_EQ(released.vsCb[7], before.vsCb[7]);
}

// Each object holds one reference of ours besides the shader's: after Release, a second Release and
// the destructor, exactly ours is left.
TEST(StandardShaderLifetime, ReleaseTwiceThenDestructorReleasesEachObjectOnce)
{
    ASSERT_TRUE(TestD3D::Ensure());
    auto shader = std::make_unique<MzStandardShader>();
    ASSERT_TRUE(shader->Init());
    std::vector<IUnknown*> objects = { shader->VS, shader->PS, shader->InputLayout, shader->ObjectCB.Buffer.Buffer,
                                       shader->MaterialCB.Buffer.Buffer };
    for (IUnknown* o : objects)
    {
        ASSERT_NE(o, nullptr);
        o->AddRef();
    }
    shader->ObjectCB.Work().g_mW = Matrix::CreateTranslation(1.0f, 2.0f, 3.0f);
    shader->Transform = Matrix::CreateScale(2.0f);
    shader->Release();
    for (IUnknown* o : objects)
        EXPECT_EQ(RefCount(o), 1u);
    EXPECT_EQ(shader->VS, nullptr);
    EXPECT_EQ(shader->PS, nullptr);
    EXPECT_EQ(shader->InputLayout, nullptr);
    EXPECT_EQ(shader->ObjectCB.Buffer.Buffer, nullptr);
    EXPECT_EQ(shader->ObjectCB.Buffer.BufSize, 0u);
    EXPECT_TRUE(shader->ObjectCB.IsDirty);
    EXPECT_TRUE(shader->MaterialCB.IsDirty);
    // The CPU copies and Transform stay.
    EXPECT_EQ(shader->ObjectCB.CpuData.g_mW._42, 2.0f);
    EXPECT_EQ(shader->Transform._11, 2.0f);
    shader->Release();
    shader.reset();
    for (IUnknown* o : objects)
        EXPECT_EQ(o->Release(), 0u);
}
