// Meshes, materials and models: GPU buffers and CPU copies, texture fall-backs to the shared white
// texture, textures found beside the model file, root copies sharing meshes, emptying on a failed
// load, and which subsets DrawSubset actually draws.
#include <gtest/gtest.h>

#include <windows.h>
#include <d3dcompiler.h>

#include <cstring>
#include <string>
#include <vector>

#include "GltfFixture.h"
#include "Support/TestD3D.h"
#include "System/Assets/MzMesh.h"
#include "System/Assets/MzModel.h"
#include "System/Assets/MzTexture.h"
#include "System/Core/MzDirect3D.h"

using mztest::GltfBuilder;
using mztest::ScopedCurrentDirectory;
using mztest::TempDir;
using mztest::WriteWhitePng;
using mztest::json;

namespace
{

// Adds nothing to mztest::DeviceTest; the TEST_F cases below share its set-up and read the
// MzDirect3D instance's device and WhiteTex.
class ModelTest : public mztest::DeviceTest
{
};

// A model file with one material (base colour from `baseColor`, metallic-roughness from a file that
// does not exist, no emissive texture, normal texture `normal`) and two nodes sharing one mesh.
void WriteTexturedModel(const std::string& path, const std::string& baseColor, const std::string& normal)
{
    GltfBuilder b;
    // Texture i names image i, so the material's texture indices 0, 1 and 2 pick the base colour
    // file, the file that does not exist and the normal file, in that order.
    b.Doc["images"] = json::array({ { { "uri", baseColor } }, { { "uri", "no_such_file.png" } }, { { "uri", normal } } });
    b.Doc["textures"] = json::array({ { { "source", 0 } }, { { "source", 1 } }, { { "source", 2 } } });
    // No roughnessFactor and no emissive texture are given, so the loaded material keeps roughness
    // 1 and falls back to the white texture for emission; the factors 0.5 and 0.25 come back
    // unchanged.
    b.AddMaterial({ { "name", "painted" },
                    { "pbrMetallicRoughness",
                      { { "baseColorTexture", { { "index", 0 } } },
                        { "baseColorFactor", { 0.5, 0.5, 0.5, 1 } },
                        { "metallicRoughnessTexture", { { "index", 1 } } },
                        { "metallicFactor", 0.25 } } },
                    { "normalTexture", { { "index", 2 } } } });
    // One mesh index, referenced by two nodes below, so the loader sees the same mesh used twice.
    const int mesh = mztest::AddUnitTriangleMesh(b, 0);
    // Nodes a, b, c, d get indices 0 to 3 in this order; a and c carry no mesh, and b's
    // translation (1, 2, 3) comes back later as Transform._43 == -3.
    b.AddNode({ { "name", "a" } }, false);
    b.AddNode({ { "name", "b" }, { "mesh", mesh }, { "translation", { 1, 2, 3 } } }, false);
    b.AddNode({ { "name", "c" } }, false);
    b.AddNode({ { "name", "d" }, { "mesh", mesh } }, false);
    // The scene lists node 3 before node 1, so RootNodes come out as "d" then "b", in scene order
    // rather than node order.
    b.Doc["scenes"][0]["nodes"] = { 3, 1 };
    b.WriteGltf(path);
}

// Counts the samples that draws during a callback put into the depth buffer, through an occlusion
// query with a minimal vertex stage bound (no pixel stage: depth only).
class DrawCounter
{
public:
    // Loads the shader compiler at run time; if the device or D3DCompile is missing, the
    // constructor returns with all three objects null and Ready() reports false.
    DrawCounter()
    {
        ID3D11Device* dev = MzDirect3D::GetInstance().GetDev();
        HMODULE lib = LoadLibraryW(L"d3dcompiler_47.dll");
        auto compile = lib ? reinterpret_cast<pD3DCompile>(GetProcAddress(lib, "D3DCompile")) : nullptr;
        if (!dev || !compile) {
            return;
        }
        // Passes the position straight to clip space with w = 1, so vertices placed in [0, 1] land
        // on screen without any matrices.
        const char* src = "float4 main(float3 p : POSITION) : SV_Position { return float4(p, 1); }";
        ID3DBlob* code = nullptr;
        ID3DBlob* errors = nullptr;
        // On a compile failure the error blob is released and the counter stays unready.
        if (FAILED(compile(src, std::strlen(src), "vs", nullptr, nullptr, "main", "vs_4_0", 0, 0, &code, &errors))) {
            if (errors) {
                errors->Release();
            }
            return;
        }
        // One float3 POSITION at offset 0 of slot 0: only the first 12 bytes of each vertex are
        // read, whatever the vertex stride is.
        const D3D11_INPUT_ELEMENT_DESC element = { "POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0 };
        // The pointers start null and results are not checked, so a failed creation shows up only
        // through Ready().
        dev->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &VS);
        dev->CreateInputLayout(&element, 1, code->GetBufferPointer(), code->GetBufferSize(), &Layout);
        code->Release();
        // An occlusion query counts the samples that pass the depth test between Begin and End.
        D3D11_QUERY_DESC q = { D3D11_QUERY_OCCLUSION, 0 };
        dev->CreateQuery(&q, &Query);
    }
    ~DrawCounter()
    {
        if (Query) Query->Release();
        if (Layout) Layout->Release();
        if (VS) VS->Release();
    }
    // Tests call this first and skip when it is false, because Samples uses all three objects
    // without checking them.
    bool Ready() const { return VS && Layout && Query; }

    // Samples drawn by the callback; the depth buffer is cleared to the far plane first, so with
    // the default LESS_EQUAL test every covered sample counts, overlapping draws included.
    template <typename F>
    UINT64 Samples(F&& draw)
    {
        // The order matters: clear depth, bind the stages, Begin, run the draws, End, then poll
        // for the result.
        MzDirect3D& d3d = MzDirect3D::GetInstance();
        ID3D11DeviceContext* ctx = d3d.GetDevContext();
        ctx->ClearDepthStencilView(d3d.ZBuffer->DSView, D3D11_CLEAR_DEPTH, 1.0f, 0);
        ctx->VSSetShader(VS, nullptr, 0);
        // With no pixel shader only depth is written, and the occlusion query still counts the
        // samples.
        ctx->PSSetShader(nullptr, nullptr, 0);
        ctx->IASetInputLayout(Layout);
        ctx->Begin(Query);
        draw();
        ctx->End(Query);
        UINT64 samples = 0;
        // Polls up to 100000 times with 1 ms sleeps; S_FALSE means not ready yet, a failure stops
        // early, and ~0ull is returned as "no answer", which callers must rule out.
        for (int i = 0; i < 100000; ++i) {
            const HRESULT hr = ctx->GetData(Query, &samples, sizeof(samples), 0);
            if (hr == S_OK) {
                return samples;
            }
            if (FAILED(hr)) {
                break;
            }
            Sleep(1);
        }
        return ~0ull;
    }

private:
    // All three are owned by this object and released in the destructor; none is copied, so a
    // DrawCounter must not be copied either.
    ID3D11VertexShader* VS = nullptr;
    ID3D11InputLayout* Layout = nullptr;
    ID3D11Query* Query = nullptr;
};

}  // namespace

// Everything up to and including the later of the last '/' and the last '\\' is kept, e.g.
// "a/b\\c.gltf" gives "a/b\\"; a name with no separator gives "".
TEST(DirectoryOfPath, KeepsTheLastSeparator)
{
    struct Case
    {
        const char* path;
        const char* dir;
    };
    const Case cases[] = {
        { "Data/Model/Stage/House/House.gltf", "Data/Model/Stage/House/" },
        { "a\\b/c.gltf", "a\\b/" },
        { "a/b\\c.gltf", "a/b\\" },
        { "House.gltf", "" },
        { "", "" },
        { "dir/", "dir/" },
    };
    for (const Case& c : cases) {
        // Streaming the path names the failing case in the report.
        EXPECT_EQ(DirectoryOfPath(c.path), c.dir) << c.path;
    }
}

TEST_F(ModelTest, MeshUploadsBuffersAndKeepsCpuCopies)
{
    // Vertex i has x = i and z = -1, so Positions[3] is checked below as (3, ?, -1).
    std::vector<MzMeshVertex> vertices(4);
    for (int i = 0; i < 4; ++i) {
        vertices[i].Pos[0] = static_cast<float>(i);
        vertices[i].Pos[2] = -1.0f;
    }
    std::vector<MzMeshFace> faces(2);
    faces[0].Idx[1] = 2;
    faces[0].Idx[2] = 1;
    faces[1].Idx[0] = 1;
    faces[1].Idx[1] = 2;
    faces[1].Idx[2] = 3;
    // The last two fields are a first face and a face count, as the ranges in the DrawSubset test
    // show; the first field is not checked here.
    std::vector<MzMeshSubset> subsets = { { 0, 0, 1 }, { 1, 1, 1 } };

    MzMesh mesh;
    EXPECT_TRUE(mesh.Create(vertices, faces, subsets));
    ASSERT_NE(mesh.VertexBuf.Buffer, nullptr);
    ASSERT_NE(mesh.IndexBuf.Buffer, nullptr);
    // 36 bytes per vertex and 12 per face (three 32-bit indices): 4 * 36 = 144 and 2 * 12 = 24,
    // the sizes read back below.
    EXPECT_EQ(mesh.VertexBuf.BufSize, 4u * 36u);
    EXPECT_EQ(mesh.IndexBuf.BufSize, 2u * 12u);
    EXPECT_EQ(mesh.VertexBuf.BufUsage, D3D11_USAGE_DEFAULT);
    // Positions keeps only the vertex positions on the CPU, while Faces keeps the indices as
    // given.
    ASSERT_EQ(mesh.Positions.size(), 4u);
    EXPECT_EQ(mesh.Positions[3].x, 3.0f);
    EXPECT_EQ(mesh.Positions[3].z, -1.0f);
    ASSERT_EQ(mesh.Faces.size(), 2u);
    EXPECT_EQ(mesh.Faces[1].Idx[2], 3u);
    ASSERT_EQ(mesh.Subsets.size(), 2u);

    std::vector<uint8_t> bytes;
    // A byte-for-byte match with the source vectors shows the upload is the raw arrays, in order,
    // with no conversion.
    ASSERT_TRUE(TestD3D::ReadBack(mesh.IndexBuf.Buffer, bytes));
    ASSERT_EQ(bytes.size(), 24u);
    EXPECT_EQ(std::memcmp(bytes.data(), faces.data(), 24), 0);
    ASSERT_TRUE(TestD3D::ReadBack(mesh.VertexBuf.Buffer, bytes));
    ASSERT_EQ(bytes.size(), 144u);
    EXPECT_EQ(std::memcmp(bytes.data(), vertices.data(), 144), 0);

    // Creating again replaces everything; no vertices and no faces leave no buffers.
    EXPECT_TRUE(mesh.Create({}, {}, subsets));
    EXPECT_EQ(mesh.VertexBuf.Buffer, nullptr);
    EXPECT_EQ(mesh.IndexBuf.Buffer, nullptr);
    EXPECT_TRUE(mesh.Positions.empty());
    EXPECT_TRUE(mesh.Faces.empty());
    // Subsets are kept as given even when there are no faces for them to index.
    EXPECT_EQ(mesh.Subsets.size(), 2u);

    // A second Release does nothing further; Release also drops the subsets that Create kept.
    mesh.Release();
    mesh.Release();
    EXPECT_TRUE(mesh.Subsets.empty());
}

TEST_F(ModelTest, DrawSubsetDrawsOnlyRangesThatExist)
{
    DrawCounter counter;
    // The counter needs D3DCompile and an occlusion query; without them the counts below cannot be
    // measured.
    if (!counter.Ready()) {
        GTEST_SKIP() << "no pipeline statistics here";
    }
    // One triangle with corners at the origin, x = 1 and y = 1, all at depth 0, which passes
    // against the depth cleared to the far plane.
    std::vector<MzMeshVertex> vertices(3);
    vertices[1].Pos[0] = 1.0f;
    vertices[2].Pos[1] = 1.0f;
    // All three faces are the same triangle, so each face drawn adds exactly `one` samples.
    std::vector<MzMeshFace> faces(3);
    for (MzMeshFace& f : faces) {
        f.Idx[1] = 1;
        f.Idx[2] = 2;
    }
    // Two faces, one, none, and a range past the faces.
    const std::vector<MzMeshSubset> subsets = { { 0, 0, 2 }, { 0, 2, 1 }, { 0, 3, 0 }, { 0, 2, 5 } };
    MzMesh mesh;
    mesh.Create(vertices, faces, subsets);
    // Must run before DrawSubset so the counter's input layout reads this mesh's vertex data.
    mesh.SetToDevice();

    // One triangle drawn once covers `one` samples; subset 0 draws it twice.
    const UINT64 one = counter.Samples([&] { mesh.DrawSubset(1); });
    // Both checks guard the cases below: a zero `one` would make every product 0, and ~0ull means
    // the query never answered.
    ASSERT_GT(one, 0u);
    ASSERT_NE(one, ~0ull);
    struct Case
    {
        int subset;
        UINT64 triangles;
    };
    // Subset 3 starts at face 2 but asks for 5 faces and draws nothing rather than the one face
    // that exists; 4, -1 and 1000 name no subset at all.
    const Case cases[] = { { 0, 2 }, { 1, 1 }, { 2, 0 }, { 3, 0 }, { 4, 0 }, { -1, 0 }, { 1000, 0 } };
    for (const Case& c : cases) {
        EXPECT_EQ(counter.Samples([&] { mesh.DrawSubset(c.subset); }), c.triangles * one) << "subset " << c.subset;
    }

    // Without its GPU buffers (a mesh loaded while no device was up) it draws nothing at all.
    mesh.VertexBuf.Release();
    mesh.IndexBuf.Release();
    mesh.SetToDevice();
    // Expecting 0 rather than ~0ull also shows that the query still completes when nothing is
    // drawn.
    EXPECT_EQ(counter.Samples([&] { mesh.DrawSubset(0); }), 0u);
}

TEST_F(ModelTest, LoadBuildsNodesRootsAndMaterials)
{
    TempDir dir("model");
    // One texture sits in a subfolder and one beside the model; both URIs are relative to the
    // model's folder.
    WriteWhitePng(dir.File("tex/base.png"));
    WriteWhitePng(dir.File("nrm.png"));
    WriteTexturedModel(dir.File("m.gltf"), "tex/base.png", "nrm.png");

    MzModel model;
    // The URIs are joined to the model's folder, so the loaded FilePath contains "tex/base.png"
    // rather than matching it exactly.
    ASSERT_TRUE(model.Load(dir.File("m.gltf")));
    const std::shared_ptr<MzTexture>& white = MzDirect3D::GetInstance().WhiteTex;
    ASSERT_TRUE(white);

    ASSERT_EQ(model.Materials.size(), 1u);
    const MzMaterial& m = model.Materials[0];
    EXPECT_EQ(m.Name, "painted");
    EXPECT_EQ(m.BaseColor.x, 0.5f);
    EXPECT_EQ(m.BaseColor.w, 1.0f);
    EXPECT_EQ(m.Metallic, 0.25f);
    // Roughness is 1 because the file gives no roughnessFactor.
    EXPECT_EQ(m.Roughness, 1.0f);
    ASSERT_TRUE(m.BaseColorTex);
    EXPECT_NE(m.BaseColorTex, white);
    EXPECT_NE(m.BaseColorTex->SRView, nullptr);
    // The white PNG written by the test is one texel wide, so this shows the real file was read,
    // not the fall-back.
    EXPECT_EQ(m.BaseColorTex->Desc.Width, 1u);
    EXPECT_NE(m.BaseColorTex->FilePath.find("tex/base.png"), std::string::npos);
    EXPECT_EQ(m.MetallicRoughnessTex, white);  // file missing
    EXPECT_EQ(m.EmissiveTex, white);           // no texture named
    ASSERT_TRUE(m.NormalTex);
    EXPECT_NE(m.NormalTex->SRView, nullptr);

    ASSERT_EQ(model.Nodes.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        // NodeIndex is each node's position in the file's node list.
        EXPECT_EQ(model.Nodes[i].NodeIndex, static_cast<int32_t>(i));
    }
    EXPECT_EQ(model.Nodes[0].Mesh, nullptr);
    ASSERT_NE(model.Nodes[1].Mesh, nullptr);
    ASSERT_NE(model.Nodes[3].Mesh, nullptr);
    EXPECT_NE(model.Nodes[1].Mesh, model.Nodes[3].Mesh);  // each node holds its own copy
    // The translation (1, 2, 3) ends up with its z negated in the matrix, hence -3.
    EXPECT_EQ(model.Nodes[1].Transform._43, -3.0f);
    EXPECT_EQ(model.Nodes[1].Mesh->Faces.size(), 1u);
    EXPECT_NE(model.Nodes[1].Mesh->VertexBuf.Buffer, nullptr);

    // Roots follow the scene's list [3, 1], copying name, index, transform and mesh pointer from
    // Nodes.
    ASSERT_EQ(model.RootNodes.size(), 2u);
    EXPECT_EQ(model.RootNodes[0].Name, "d");
    EXPECT_EQ(model.RootNodes[0].NodeIndex, 3);
    EXPECT_EQ(model.RootNodes[0].Mesh, model.Nodes[3].Mesh);  // shared, not duplicated
    EXPECT_EQ(model.RootNodes[1].Name, "b");
    EXPECT_EQ(model.RootNodes[1].Mesh, model.Nodes[1].Mesh);
    EXPECT_EQ(model.RootNodes[1].Transform, model.Nodes[1].Transform);
}

TEST_F(ModelTest, MissingAndUndecodableTexturesFallBackToWhite)
{
    TempDir dir("fallback");
    // A file with a .png name but text content, so it exists yet cannot be decoded.
    mztest::WriteText(dir.File("broken.png"), "not a picture");
    WriteTexturedModel(dir.File("m.gltf"), "broken.png", "absent.png");
    MzModel model;
    std::string out;
    // Loader messages about bad textures are captured and shown only if loading fails.
    testing::internal::CaptureStdout();
    const bool loaded = model.Load(dir.File("m.gltf"));
    out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded) << out;
    const std::shared_ptr<MzTexture>& white = MzDirect3D::GetInstance().WhiteTex;
    const MzMaterial& m = model.Materials[0];
    EXPECT_EQ(m.BaseColorTex, white);
    EXPECT_EQ(m.MetallicRoughnessTex, white);
    EXPECT_EQ(m.EmissiveTex, white);
    // The normal texture has no fall-back: an empty texture object.
    ASSERT_TRUE(m.NormalTex);
    EXPECT_NE(m.NormalTex, white);
    EXPECT_EQ(m.NormalTex->SRView, nullptr);
}

TEST_F(ModelTest, BareFileNameFindsTexturesBesideIt)
{
    TempDir dir("bare");
    WriteWhitePng(dir.File("base.png"));
    WriteTexturedModel(dir.File("m.gltf"), "base.png", "base.png");
    // With the folder current, the directory of "m.gltf" is "", so the texture path is the URI
    // itself.
    ScopedCurrentDirectory cd(dir.Path);
    MzModel model;
    testing::internal::CaptureStdout();
    const bool loaded = model.Load("m.gltf");
    // Captured output is thrown away; only the result matters here.
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded);
    EXPECT_NE(model.Materials[0].BaseColorTex, MzDirect3D::GetInstance().WhiteTex);
    EXPECT_EQ(model.Materials[0].BaseColorTex->FilePath, "base.png");
}

TEST_F(ModelTest, FailedLoadEmptiesTheModel)
{
    TempDir dir("failed");
    WriteTexturedModel(dir.File("m.gltf"), "x.png", "y.png");
    MzModel model;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(model.Load(dir.File("m.gltf")));
    ASSERT_FALSE(model.Nodes.empty());
    // A failed load clears what the earlier success built instead of leaving the old model in
    // place.
    EXPECT_FALSE(model.Load(dir.File("missing.gltf")));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(model.Nodes.empty());
    EXPECT_TRUE(model.RootNodes.empty());
    EXPECT_TRUE(model.Materials.empty());
}

TEST_F(ModelTest, FileWithoutMaterialsGetsOneWhiteMaterial)
{
    TempDir dir("plain");
    GltfBuilder b;
    // A binary file with one node and no materials section.
    b.AddNode({ { "mesh", mztest::AddUnitTriangleMesh(b) } });
    b.WriteGlb(dir.File("m.glb"));
    MzModel model;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(model.Load(dir.File("m.glb")));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(model.Materials.size(), 1u);
    const std::shared_ptr<MzTexture>& white = MzDirect3D::GetInstance().WhiteTex;
    EXPECT_EQ(model.Materials[0].BaseColorTex, white);
    EXPECT_EQ(model.Materials[0].EmissiveTex, white);
    EXPECT_EQ(model.Materials[0].MetallicRoughnessTex, white);
    // This 1 differs from MzMaterial's own default of 0 checked in the next test, so the loader's
    // material is not a default-constructed one.
    EXPECT_EQ(model.Materials[0].Metallic, 1.0f);  // the loader's default, copied
    ASSERT_EQ(model.RootNodes.size(), 1u);
    EXPECT_EQ(model.RootNodes[0].Mesh, model.Nodes[0].Mesh);
}

TEST_F(ModelTest, DefaultMaterialSharesTheWhiteTexture)
{
    // A default-constructed material takes the shared white texture for three slots, while
    // NormalTex stays null, unlike a loaded material, which gets an empty texture object.
    const MzMaterial m;
    const std::shared_ptr<MzTexture>& white = MzDirect3D::GetInstance().WhiteTex;
    EXPECT_EQ(m.BaseColorTex, white);
    EXPECT_EQ(m.MetallicRoughnessTex, white);
    EXPECT_EQ(m.EmissiveTex, white);
    EXPECT_EQ(m.NormalTex, nullptr);
    EXPECT_EQ(m.Metallic, 0.0f);
    EXPECT_EQ(m.Roughness, 1.0f);
    // The default is white base colour and black emission.
    EXPECT_EQ(m.BaseColor, Vector4(1, 1, 1, 1));
    EXPECT_EQ(m.Emissive, Vector3(0, 0, 0));
}
