// glTF loader: transforms, the Z mirror, subset sorting and merging, attribute decoding, material
// records, standard-output lines, and malformed files that must load without stray reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "GltfFixture.h"
#include "System/Assets/MzGLTFModel.h"

using mztest::GltfBuilder;
using mztest::TempDir;
using mztest::json;

namespace
{

// Loads with standard output captured.
std::shared_ptr<MzGLTFModel> LoadCapturing(const std::string& path, std::string& out)
{
    // Everything the loader prints between these two calls ends up in out. The output is returned
    // even when loading fails, so tests can check error lines next to a null model.
    testing::internal::CaptureStdout();
    std::shared_ptr<MzGLTFModel> model = MzLoadGLTFModel(path);
    out = testing::internal::GetCapturedStdout();
    return model;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    // The size check runs first so the subtraction cannot wrap around when the text is shorter
    // than the tail. An empty tail matches any text.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::shared_ptr<MzGLTFModel> LoadQuietly(const std::string& path)
{
    // The captured output is thrown away so that loader messages stay out of the test log.
    std::string out;
    return LoadCapturing(path, out);
}

// Writes the builder's document in all three containers and loads each; the three results must
// agree, so every test below also covers the embedded and binary forms.
std::vector<std::shared_ptr<MzGLTFModel>> LoadAllForms(GltfBuilder& b, const TempDir& dir)
{
    // All three files come from the same builder document. Only the container changes: a separate
    // file, embedded data, or binary.
    b.WriteGltf(dir.File("m.gltf"));
    b.WriteGltfEmbedded(dir.File("e.gltf"));
    b.WriteGlb(dir.File("b.glb"));
    // Results come back in a fixed order: [0] is the separate .gltf, [1] the embedded .gltf, [2]
    // the .glb. A test that indexes one entry checks only that form.
    return { LoadQuietly(dir.File("m.gltf")), LoadQuietly(dir.File("e.gltf")), LoadQuietly(dir.File("b.glb")) };
}

void ExpectRows(const Matrix& m, const float (&rows)[4][4], const char* what)
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Failures report rows and columns counted from 1, together with the case name.
            EXPECT_NEAR(m.m[r][c], rows[r][c], 1e-5f) << what << " element (" << r + 1 << ", " << c + 1 << ")";
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Node transforms and the mirror into the left-handed frame

struct TransformCase
{
    // Label printed with each failing element.
    const char* name;
    // Node JSON handed as-is to the builder.
    json node;
    // Expected local matrix after the Z mirror. Translation sits in the last row, so points are
    // row vectors multiplied on the left.
    float rows[4][4];
};

TEST(GltfLoader, LocalTransformsAreMirroredOnZ)
{
    // The mirror conjugates each matrix by a Z flip. Every entry with exactly one Z index changes
    // sign. For example, rotation_x_90 would otherwise have rows (0,0,1) and (0,-1,0) in the
    // middle; mirrored they become (0,0,-1) and (0,1,0). Likewise translation (1,2,3) becomes
    // (1,2,-3).
    const TransformCase cases[] = {
        { "none", json::object(), { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } } },
        { "translation", { { "translation", { 1, 2, 3 } } },
          { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 1, 2, -3, 1 } } },
        { "scale_rotation_translation",
          { { "scale", { 2, 2, 2 } }, { "rotation", { 0, 0.7071068, 0, 0.7071068 } }, { "translation", { 1, 2, 3 } } },
          { { 0, 0, 2, 0 }, { 0, 2, 0, 0 }, { -2, 0, 0, 0 }, { 1, 2, -3, 1 } } },
        // A given matrix replaces the scale; its 16 numbers fill the rows in file order.
        { "matrix_over_scale",
          { { "matrix", { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1 } }, { "scale", { 9, 9, 9 } } },
          { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 4, 5, -6, 1 } } },
        // tinygltf reads no rotation, scale or translation beside a matrix.
        { "matrix_with_translation",
          { { "matrix", { 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1 } }, { "translation", { 1, 1, 1 } } },
          { { 2, 0, 0, 0 }, { 0, 3, 0, 0 }, { 0, 0, 4, 0 }, { 0, 0, 0, 1 } } },
        { "rotation_x_90", { { "rotation", { 0.7071068, 0, 0, 0.7071068 } } },
          { { 1, 0, 0, 0 }, { 0, 0, -1, 0 }, { 0, 1, 0, 0 }, { 0, 0, 0, 1 } } },
        // Arrays too short to mean anything are ignored.
        { "short_arrays", { { "translation", { 1, 2 } }, { "scale", { 5 } } },
          { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } } },
    };

    TempDir dir("transforms");
    GltfBuilder b;
    for (const TransformCase& c : cases) {
        // Each case becomes its own node, so node i must match case i.
        b.AddNode(c.node);
    }
    for (const auto& model : LoadAllForms(b, dir)) {
        ASSERT_TRUE(model);
        // One node per case, with no extra nodes added by the loader.
        ASSERT_EQ(model->Nodes.size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i) {
            // NodeIndex must equal the node's position in the file's node array.
            EXPECT_EQ(model->Nodes[i]->NodeIndex, static_cast<int>(i));
            // These nodes have no mesh key, so none of them may be flagged as a mesh.
            EXPECT_FALSE(model->Nodes[i]->IsMesh);
            ExpectRows(model->Nodes[i]->LocalTransform, cases[i].rows, cases[i].name);
        }
        // (1, 0, 0) under scale 2, 90 degrees about Y and translation (1, 2, 3), mirrored.
        const Vector3 p = Vector3::Transform(Vector3(1, 0, 0), model->Nodes[2]->LocalTransform);
        // Worked trace: (1,0,0) scaled by 2 gives (2,0,0). Turning 90 degrees about Y gives
        // (0,0,-2). Adding the translation gives (1,2,1). The mirror then yields (1,2,-1).
        EXPECT_NEAR(p.x, 1.0f, 1e-5f);
        EXPECT_NEAR(p.y, 2.0f, 1e-5f);
        EXPECT_NEAR(p.z, -1.0f, 1e-5f);
    }
}

TEST(GltfLoader, PositionsNormalsAndTrianglesAreMirrored)
{
    TempDir dir("mirror");
    GltfBuilder b;
    // Three corners. Vertex 0 lies on +Z so the Z mirror becomes visible in its position.
    const int pos = b.AddVec3({ 0, 0, 1, 1, 0, 0, 0, 1, 0 });
    // The second normal has length well above 1 on purpose. The check below shows the loader
    // negates Z but does not rescale it.
    const int nrm = b.AddVec3({ 0, 0, 1, 0.5f, 0, -2, 0, 1, 0 });
    const int idx = b.AddIndices({ 0, 1, 2 });
    json prim = GltfBuilder::Triangles(pos, idx);
    prim["attributes"]["NORMAL"] = nrm;
    b.AddNode({ { "mesh", b.AddMesh(json::array({ prim })) }, { "name", "tri" } });

    for (const auto& model : LoadAllForms(b, dir)) {
        ASSERT_TRUE(model);
        ASSERT_EQ(model->Nodes.size(), 1u);
        const MzGLTFNode& n = *model->Nodes[0];
        EXPECT_EQ(n.Name, "tri");
        EXPECT_TRUE(n.IsMesh);
        ASSERT_EQ(n.Vertices.size(), 3u);
        // Position (0,0,1) is stored as (0,0,-1).
        EXPECT_EQ(n.Vertices[0].Pos[2], -1.0f);
        EXPECT_EQ(n.Vertices[1].Pos[0], 1.0f);
        EXPECT_EQ(n.Vertices[0].Normal[2], -1.0f);
        EXPECT_EQ(n.Vertices[1].Normal[0], 0.5f);
        // Normal (0.5,0,-2) becomes (0.5,0,2) with its length left unchanged.
        EXPECT_EQ(n.Vertices[1].Normal[2], 2.0f);  // not renormalised
        // No texture coordinates or colours: zero and opaque white.
        EXPECT_EQ(n.Vertices[2].UV[0], 0.0f);
        EXPECT_EQ(n.Vertices[2].Color, 0xFFFFFFFFu);
        ASSERT_EQ(n.Faces.size(), 1u);
        // The mirror flips handedness, so the second and third indices of each triangle swap: file
        // order (0,1,2) becomes (0,2,1). This keeps the front faces facing the same way after the
        // flip.
        EXPECT_EQ(n.Faces[0].Idx[0], 0u);
        EXPECT_EQ(n.Faces[0].Idx[1], 2u);
        EXPECT_EQ(n.Faces[0].Idx[2], 1u);
        ASSERT_EQ(n.Subsets.size(), 1u);
        // The primitive names no material, and the expected subset uses material 0.
        EXPECT_EQ(n.Subsets[0].MaterialNo, 0u);
        EXPECT_EQ(n.Subsets[0].FaceStart, 0u);
        EXPECT_EQ(n.Subsets[0].FaceCount, 1u);
    }
}

// ---------------------------------------------------------------------------------------------
// Subsets

TEST(GltfLoader, SubsetsAreSortedByMaterialWithRunningFaceStarts)
{
    TempDir dir("subsets");
    GltfBuilder b;
    for (int m = 0; m < 3; ++m) {
        // Materials named "a", "b" and "c", so indices 0 to 2 are valid.
        b.AddMaterial({ { "name", std::string(1, static_cast<char>('a' + m)) } });
    }
    // Materials 2, 0, 1, 0 with 1, 2, 3, 4 faces; every vertex's x is the primitive's material.
    const int materials[] = { 2, 0, 1, 0 };
    // Primitive p has p+1 faces and does not share vertices, so each primitive's faces can be
    // traced back after merging.
    json prims = json::array();
    for (int p = 0; p < 4; ++p) {
        const int faces = p + 1;
        std::vector<float> pos;
        std::vector<uint32_t> idx;
        for (int f = 0; f < faces; ++f) {
            for (int k = 0; k < 3; ++k) {
                // x carries the material, y the face number and z the corner. The x value lets the
                // later loop check which primitive a merged vertex came from.
                pos.insert(pos.end(), { static_cast<float>(materials[p]), static_cast<float>(f), static_cast<float>(k) });
                idx.push_back(static_cast<uint32_t>(3 * f + k));
            }
        }
        // Each primitive gets its own position and index accessors, plus its material from the
        // list above.
        prims.push_back(GltfBuilder::Triangles(b.AddVec3(pos), b.AddIndices(idx), materials[p]));
    }
    // A line primitive among them adds nothing.
    json line = GltfBuilder::Triangles(b.AddVec3({ 9, 9, 9, 9, 9, 9 }), b.AddIndices({ 0, 1 }), 1);
    // Mode 1 is a line list; the loader must skip it instead of reading its two indices as part of
    // a triangle.
    line["mode"] = 1;
    prims.push_back(line);
    b.AddNode({ { "mesh", b.AddMesh(prims) } });

    for (const auto& model : LoadAllForms(b, dir)) {
        ASSERT_TRUE(model);
        const MzGLTFNode& n = *model->Nodes[0];
        // Five primitives go in, but the line primitive yields no subset, leaving four.
        ASSERT_EQ(n.Subsets.size(), 4u);
        // After sorting by material the order is 0, 0, 1, 2. The order of the two material-0
        // subsets is not checked, only that together they hold 2+4 = 6 faces.
        const uint32_t expectMaterial[] = { 0, 0, 1, 2 };
        uint32_t start = 0;
        for (size_t j = 0; j < 4; ++j) {
            EXPECT_EQ(n.Subsets[j].MaterialNo, expectMaterial[j]);
            // Each FaceStart must equal the sum of the FaceCounts before it, so the subsets tile
            // the face array with no gaps.
            EXPECT_EQ(n.Subsets[j].FaceStart, start);
            start += n.Subsets[j].FaceCount;
        }
        EXPECT_EQ(n.Subsets[2].FaceCount, 3u);  // material 1
        EXPECT_EQ(n.Subsets[3].FaceCount, 1u);  // material 2
        EXPECT_EQ(n.Subsets[0].FaceCount + n.Subsets[1].FaceCount, 6u);
        // Faces total 1+2+3+4 = 10 and vertices 30. The line's two vertices are not merged in.
        EXPECT_EQ(n.Faces.size(), 10u);
        EXPECT_EQ(n.Vertices.size(), 30u);
        // Faces of each subset point at vertices of their own primitive after the merge.
        for (const MzMeshSubset& s : n.Subsets) {
            for (uint32_t f = s.FaceStart; f < s.FaceStart + s.FaceCount; ++f) {
                for (int k = 0; k < 3; ++k) {
                    ASSERT_LT(n.Faces[f].Idx[k], n.Vertices.size());
                    // A face index that pointed into another primitive's block would show the
                    // wrong material in x.
                    EXPECT_EQ(n.Vertices[n.Faces[f].Idx[k]].Pos[0], static_cast<float>(s.MaterialNo));
                }
            }
        }
    }
}

TEST(GltfLoader, NoMaterialAndMaterialZeroBothGiveZero)
{
    TempDir dir("nomaterial");
    GltfBuilder b;
    b.AddMaterial({ { "name", "only" } });
    const int pos = b.AddVec3({ 0, 0, 0, 1, 0, 0, 0, 1, 0 });
    const int idx = b.AddIndices({ 0, 1, 2 });
    // The first primitive has no material key; the second names material 0 explicitly.
    b.AddNode({ { "mesh", b.AddMesh(json::array({ GltfBuilder::Triangles(pos, idx), GltfBuilder::Triangles(pos, idx, 0) })) } });
    // Only the separate .gltf form is checked here.
    const auto model = LoadAllForms(b, dir)[0];
    ASSERT_TRUE(model);
    ASSERT_EQ(model->Nodes[0]->Subsets.size(), 2u);
    EXPECT_EQ(model->Nodes[0]->Subsets[0].MaterialNo, 0u);
    EXPECT_EQ(model->Nodes[0]->Subsets[1].MaterialNo, 0u);
    // The second subset starts after the first one's single face.
    EXPECT_EQ(model->Nodes[0]->Subsets[1].FaceStart, 1u);
}

TEST(GltfLoader, MaterialThatDoesNotExistBecomesMaterialZero)
{
    TempDir dir("badmaterial");
    GltfBuilder b;
    b.AddMaterial({ { "name", "a" } });
    b.AddMaterial({ { "name", "b" } });
    const int pos = b.AddVec3({ 0, 0, 0, 1, 0, 0, 0, 1, 0 });
    const int idx = b.AddIndices({ 0, 1, 2 });
    // Only materials 0 and 1 exist. Material 1 is valid, while 2 and 7 name no material.
    b.AddNode({ { "mesh", b.AddMesh(json::array({ GltfBuilder::Triangles(pos, idx, 1), GltfBuilder::Triangles(pos, idx, 2),
                                                  GltfBuilder::Triangles(pos, idx, 7) })) } });
    for (const auto& model : LoadAllForms(b, dir)) {
        ASSERT_TRUE(model);
        const MzGLTFNode& n = *model->Nodes[0];
        ASSERT_EQ(n.Subsets.size(), 3u);
        for (const MzMeshSubset& s : n.Subsets) {
            // A subset must never name a material past the end of the list.
            EXPECT_LT(s.MaterialNo, model->Materials.size());
        }
        // Materials 2 and 7 fall back to 0, and sorting moves both ahead of the subset for
        // material 1.
        EXPECT_EQ(n.Subsets[0].MaterialNo, 0u);
        EXPECT_EQ(n.Subsets[1].MaterialNo, 0u);
        EXPECT_EQ(n.Subsets[2].MaterialNo, 1u);
    }

    // Without materials the one default record is the only one a subset may name.
    GltfBuilder plain;
    // The mesh names material 3, but the file has no materials, so only the default record exists.
    plain.AddNode({ { "mesh", mztest::AddUnitTriangleMesh(plain, 3) } });
    plain.WriteGltf(dir.File("plain.gltf"));
    std::string out;
    const auto model = LoadCapturing(dir.File("plain.gltf"), out);
    ASSERT_TRUE(model);
    ASSERT_EQ(model->Materials.size(), 1u);
    EXPECT_EQ(model->Nodes[0]->Subsets[0].MaterialNo, 0u);
    // The fallback is reported as a warning, not treated as an error.
    EXPECT_NE(out.find("Warn: "), std::string::npos) << out;
}

TEST(GltfLoader, MeshWithoutTrianglesStaysAMeshWithNoData)
{
    TempDir dir("points");
    GltfBuilder b;
    // Passing -1 as the index accessor gives a primitive without indices, as in the last test.
    json points = GltfBuilder::Triangles(b.AddVec3({ 0, 0, 0, 1, 1, 1, 2, 2, 2 }), -1);
    // Mode 0 is a point list, which yields no triangles.
    points["mode"] = 0;
    b.AddNode({ { "mesh", b.AddMesh(json::array({ points })) } });
    const auto model = LoadAllForms(b, dir)[0];
    ASSERT_TRUE(model);
    // A node with a mesh key stays marked as a mesh even when no triangle primitive adds data.
    EXPECT_TRUE(model->Nodes[0]->IsMesh);
    EXPECT_TRUE(model->Nodes[0]->Vertices.empty());
    EXPECT_TRUE(model->Nodes[0]->Faces.empty());
    EXPECT_TRUE(model->Nodes[0]->Subsets.empty());
}

TEST(GltfLoader, NodesSharingAMeshEachGetACopyAndRootsFollowTheFirstScene)
{
    TempDir dir("roots");
    GltfBuilder b;
    // Two nodes below refer to this one mesh.
    const int mesh = mztest::AddUnitTriangleMesh(b);
    b.AddNode({ { "name", "n0" } }, false);
    b.AddNode({ { "name", "n1" }, { "mesh", mesh } }, false);
    b.AddNode({ { "name", "n2" }, { "children", { 1 } } }, false);
    b.AddNode({ { "name", "n3" }, { "mesh", mesh } }, false);
    // Scene 0's node list is replaced, so the roots are exactly nodes 3 and 1, in that order.
    b.Doc["scenes"][0]["nodes"] = { 3, 1 };
    b.Doc["scenes"].push_back({ { "nodes", { 0 } } });
    // Roots still follow scenes[0] even though the default scene points at the second scene.
    b.Doc["scene"] = 1;  // not consulted: scene 0 is the one used

    for (const auto& model : LoadAllForms(b, dir)) {
        ASSERT_TRUE(model);
        ASSERT_EQ(model->Nodes.size(), 4u);
        ASSERT_EQ(model->RootNodes.size(), 2u);
        // Roots keep the scene's order and are the same objects as the matching Nodes entries, not
        // copies.
        EXPECT_EQ(model->RootNodes[0], model->Nodes[3]);
        EXPECT_EQ(model->RootNodes[1], model->Nodes[1]);
        EXPECT_EQ(model->RootNodes[0]->NodeIndex, 3);
        // Each node holds the whole merged mesh itself.
        for (int i : { 1, 3 }) {
            EXPECT_EQ(model->Nodes[i]->Vertices.size(), 3u) << i;
            EXPECT_EQ(model->Nodes[i]->Faces.size(), 1u) << i;
            EXPECT_EQ(model->Nodes[i]->Subsets.size(), 1u) << i;
        }
        // Node 2 only lists a child and node 0 has nothing, so neither gets vertex data.
        EXPECT_TRUE(model->Nodes[0]->Vertices.empty());
        EXPECT_TRUE(model->Nodes[2]->Vertices.empty());
    }
}

TEST(GltfLoader, FileWithoutScenesHasNoRoots)
{
    TempDir dir("noscene");
    GltfBuilder b;
    b.AddNode({ { "mesh", mztest::AddUnitTriangleMesh(b) } });
    // With both keys gone the file names no scene at all.
    b.Doc.erase("scenes");
    b.Doc.erase("scene");
    const auto model = LoadAllForms(b, dir)[0];
    ASSERT_TRUE(model);
    // No scene means an empty root list, not a guess such as "every node".
    EXPECT_TRUE(model->RootNodes.empty());
    ASSERT_EQ(model->Nodes.size(), 1u);
    EXPECT_EQ(model->Nodes[0]->Faces.size(), 1u);  // a node in no scene still gets its mesh
}

// ---------------------------------------------------------------------------------------------
// Attribute decoding

TEST(GltfLoader, VertexColours)
{
    // One colour accessor per case: raw bytes, component type, element type and the expected
    // packed colour.
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int componentType;
        const char* type;
        uint32_t expect;
    };
    // Turns values into raw bytes in the machine's byte order, ready for a buffer view.
    auto floats = [](std::vector<float> v) {
        std::vector<uint8_t> out(v.size() * 4);
        std::memcpy(out.data(), v.data(), out.size());
        return out;
    };
    auto shorts = [](std::vector<uint16_t> v) {
        std::vector<uint8_t> out(v.size() * 2);
        std::memcpy(out.data(), v.data(), out.size());
        return out;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The expected values pack R in the lowest byte, then G, B and A. Float channels are clamped
    // to 0..1, scaled by 255 and truncated: 0.5 gives 0x7F, 0.25 gives 0x3F and 0.999 gives 0xFE.
    // A NaN channel gives 0. VEC3 leaves alpha at 0xFF. Unsigned short 65535 maps to 0xFF. A
    // SCALAR colour is ignored, so the vertex keeps opaque white.
    const Case cases[] = {
        { "vec3_float", floats({ 1, 0.5f, 0 }), mztest::kFloat, "VEC3", 0xFF007FFFu },
        { "vec4_float_clamped", floats({ 2, -1, 0.25f, 1 }), mztest::kFloat, "VEC4", 0xFF3F00FFu },
        { "vec4_float_nan", floats({ nan, 0.999f, 1, 0 }), mztest::kFloat, "VEC4", 0x00FFFE00u },
        { "scalar_ignored", floats({ 0.5f }), mztest::kFloat, "SCALAR", 0xFFFFFFFFu },
        { "vec4_ubyte", { 255, 0, 255, 0 }, mztest::kUByte, "VEC4", 0x00FF00FFu },
        { "vec3_ushort", shorts({ 0, 65535, 0 }), mztest::kUShort, "VEC3", 0xFF00FF00u },
    };

    TempDir dir("colours");
    GltfBuilder b;
    // One vertex is enough to read one colour; no indices are used.
    const int pos = b.AddVec3({ 0, 0, 0 });
    for (const Case& c : cases) {
        const int view = b.AddView(c.bytes.data(), c.bytes.size());
        // One element per accessor. The last argument is true only for the integer component
        // types.
        const int acc = b.AddAccessor(view, c.componentType, 1, c.type, 0, c.componentType != mztest::kFloat);
        json prim = GltfBuilder::Triangles(pos, -1);
        prim["attributes"]["COLOR_0"] = acc;
        b.AddNode({ { "mesh", b.AddMesh(json::array({ prim })) } });
    }
    for (const auto& model : LoadAllForms(b, dir)) {
        ASSERT_TRUE(model);
        for (size_t i = 0; i < std::size(cases); ++i) {
            ASSERT_EQ(model->Nodes[i]->Vertices.size(), 1u) << cases[i].name;
            // On failure the message carries the case name.
            EXPECT_EQ(model->Nodes[i]->Vertices[0].Color, cases[i].expect) << cases[i].name << std::hex;
        }
    }
}

TEST(GltfLoader, TextureCoordinatesOfEveryComponentType)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;  // two components
        int componentType;
        float u, v;
    };
    // Copies n raw bytes from any array into a byte vector.
    auto pack = [](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        return std::vector<uint8_t>(b, b + n);
    };
    const int8_t sb[] = { -128, 127 };
    const int16_t ss[] = { -32768, 16384 };
    const uint16_t us[] = { 65535, 0 };
    const int32_t si[] = { 5, 7 };
    const uint32_t ui[] = { 5, 7 };
    const float fl[] = { 1.5f, -0.25f };
    // Normalised integers are divided by their largest positive value: 255 for unsigned byte, 127
    // for byte, 65535 and 32767 for the shorts. The signed result is clamped at -1, so -128 and
    // -32768 both read as -1. Short 16384 reads as 16384/32767. 32-bit integer coordinates are not
    // decoded and read as 0. Floats pass through unchanged, including values outside 0..1.
    const Case cases[] = {
        { "ubyte", { 255, 0 }, mztest::kUByte, 1.0f, 0.0f },
        { "byte", pack(sb, 2), mztest::kByte, -1.0f, 1.0f },
        { "ushort", pack(us, 4), mztest::kUShort, 1.0f, 0.0f },
        { "short", pack(ss, 4), mztest::kShort, -1.0f, 16384.0f / 32767.0f },
        { "int_reads_zero", pack(si, 8), mztest::kInt, 0.0f, 0.0f },
        { "uint_reads_zero", pack(ui, 8), mztest::kUInt, 0.0f, 0.0f },
        { "float", pack(fl, 8), mztest::kFloat, 1.5f, -0.25f },
    };

    TempDir dir("texcoords");
    GltfBuilder b;
    const int pos = b.AddVec3({ 0, 0, 0 });
    for (const Case& c : cases) {
        const int view = b.AddView(c.bytes.data(), c.bytes.size());
        // Each accessor holds one VEC2 element of the case's component type.
        const int acc = b.AddAccessor(view, c.componentType, 1, "VEC2");
        json prim = GltfBuilder::Triangles(pos, -1);
        prim["attributes"]["TEXCOORD_0"] = acc;
        b.AddNode({ { "mesh", b.AddMesh(json::array({ prim })) } });
    }
    for (const auto& model : LoadAllForms(b, dir)) {
        ASSERT_TRUE(model);
        for (size_t i = 0; i < std::size(cases); ++i) {
            ASSERT_EQ(model->Nodes[i]->Vertices.size(), 1u) << cases[i].name;
            EXPECT_FLOAT_EQ(model->Nodes[i]->Vertices[0].UV[0], cases[i].u) << cases[i].name;
            EXPECT_FLOAT_EQ(model->Nodes[i]->Vertices[0].UV[1], cases[i].v) << cases[i].name;
        }
    }
}

TEST(GltfLoader, IndicesOfEveryIntegerTypeAndTrailingIndicesDropped)
{
    TempDir dir("indices");
    GltfBuilder b;
    // Four corners, so index 3 is valid.
    const int pos = b.AddVec3({ 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0 });
    const std::vector<uint8_t> u8 = { 0, 1, 2, 2, 1, 3, 0 };                 // 7 indices: 2 faces
    const std::vector<uint16_t> u16 = { 0, 1, 2, 2, 1, 3, 0, 1 };            // 8 indices: 2 faces
    const std::vector<uint32_t> u32 = { 0, 1, 2, 2, 1, 3 };
    // Unsigned byte indices have no helper of their own, so the accessor is built by hand over a
    // view of exactly 7 bytes.
    const int a8 = b.AddAccessor(b.AddView(u8.data(), u8.size()), mztest::kUByte, u8.size(), "SCALAR");
    const int a16 = b.AddIndices16(u16);
    const int a32 = b.AddIndices(u32);
    // Each index width gets its own node over the same positions.
    for (int acc : { a8, a16, a32 }) {
        b.AddNode({ { "mesh", b.AddMesh(json::array({ GltfBuilder::Triangles(pos, acc) })) } });
    }
    for (const auto& model : LoadAllForms(b, dir)) {
        ASSERT_TRUE(model);
        for (int i = 0; i < 3; ++i) {
            const MzGLTFNode& n = *model->Nodes[i];
            // Seven or eight indices still give two faces. The one or two leftover indices, too
            // few for a triangle, are dropped.
            ASSERT_EQ(n.Faces.size(), 2u) << i;
            // The second triangle (2,1,3) is mirrored to (2,3,1) for every index width.
            EXPECT_EQ(n.Faces[1].Idx[0], 2u);
            EXPECT_EQ(n.Faces[1].Idx[1], 3u);
            EXPECT_EQ(n.Faces[1].Idx[2], 1u);
            EXPECT_EQ(n.Subsets[0].FaceCount, 2u);
        }
    }
}

TEST(GltfLoader, InterleavedAttributesHonourTheByteStride)
{
    TempDir dir("stride");
    GltfBuilder b;
    // Position (3 floats) and texture coordinate (2 floats) interleaved, 20 bytes per vertex.
    const std::vector<float> data = { 0, 0, 1, 0.25f, 0.5f, 1, 0, 2, 0.75f, 1.0f, 0, 1, 3, 0.125f, 0.0f };
    // The 20-byte stride covers 3 position floats plus 2 texture floats per vertex.
    const int view = b.AddView(data.data(), data.size() * 4, 20);
    // Positions start at byte 0 of each 20-byte record.
    const int pos = b.AddAccessor(view, mztest::kFloat, 3, "VEC3");
    // Texture coordinates start 12 bytes into each record, just after the position.
    const int uv = b.AddAccessor(view, mztest::kFloat, 3, "VEC2", 12);
    json prim = GltfBuilder::Triangles(pos, b.AddIndices({ 0, 1, 2 }));
    prim["attributes"]["TEXCOORD_0"] = uv;
    b.AddNode({ { "mesh", b.AddMesh(json::array({ prim })) } });
    // Only the binary form is checked here.
    const auto model = LoadAllForms(b, dir)[2];
    ASSERT_TRUE(model);
    const MzGLTFNode& n = *model->Nodes[0];
    ASSERT_EQ(n.Vertices.size(), 3u);
    EXPECT_EQ(n.Vertices[1].Pos[0], 1.0f);
    // Vertex 1's record is (1,0,2, 0.75,1). Its Z of 2 is mirrored to -2, and U is 0.75.
    EXPECT_EQ(n.Vertices[1].Pos[2], -2.0f);
    EXPECT_EQ(n.Vertices[1].UV[0], 0.75f);
    // Vertex 2's record is (0,1,3, 0.125,0).
    EXPECT_EQ(n.Vertices[2].UV[0], 0.125f);
    EXPECT_EQ(n.Vertices[2].Pos[2], -3.0f);
}

// ---------------------------------------------------------------------------------------------
// Materials

TEST(GltfLoader, FileWithoutMaterialsGetsOneDefaultRecord)
{
    TempDir dir("defaults");
    GltfBuilder b;
    b.AddNode({ { "mesh", mztest::AddUnitTriangleMesh(b) } });
    const auto model = LoadAllForms(b, dir)[0];
    ASSERT_TRUE(model);
    ASSERT_EQ(model->Materials.size(), 1u);
    // The single default record uses the glTF default values listed below.
    const MzGLTFMaterial& m = model->Materials[0];
    EXPECT_EQ(m.Name, "");
    EXPECT_EQ(m.AlphaMode, "OPAQUE");
    // The default alpha cutoff is 0.5.
    EXPECT_EQ(m.AlphaCutoff, 0.5f);
    EXPECT_FALSE(m.DoubleSided);
    for (float c : m.BaseColor) {
        EXPECT_EQ(c, 1.0f);
    }
    // Metallic and roughness factors both default to 1.
    EXPECT_EQ(m.Metallic, 1.0f);
    EXPECT_EQ(m.Roughness, 1.0f);
    for (float c : m.Emissive) {
        EXPECT_EQ(c, 0.0f);
    }
    EXPECT_TRUE(m.BaseColorTexture.empty());
    EXPECT_TRUE(m.MetallicRoughnessTexture.empty());
    EXPECT_TRUE(m.EmissiveTexture.empty());
    EXPECT_TRUE(m.NormalTexture.empty());
    EXPECT_TRUE(m.OcclusionTexture.empty());
}

TEST(GltfLoader, MaterialRecordsAndTextureNames)
{
    TempDir dir("materials");
    // The loader resolves image URIs relative to the .gltf file, so real files are created there,
    // one of them in a subfolder.
    mztest::WriteWhitePng(dir.File("tex/base.png"));
    mztest::WriteWhitePng(dir.File("mr.png"));
    GltfBuilder b;
    // Image 0 is in a subfolder and image 1 sits next to the model.
    b.Doc["images"] = json::array({ { { "uri", "tex/base.png" } }, { { "uri", "mr.png" } } });
    // Texture 2 has no source and texture 3 names image 7, which does not exist. Both must give an
    // empty texture name.
    b.Doc["textures"] = json::array({ { { "source", 0 } }, { { "source", 1 } }, json::object(), { { "source", 7 } } });
    b.AddMaterial({ { "name", "full" },
                    { "alphaMode", "MASK" },
                    { "alphaCutoff", 0.25 },
                    { "doubleSided", true },
                    { "pbrMetallicRoughness",
                      { { "baseColorTexture", { { "index", 0 } } },
                        { "baseColorFactor", { 0.5, 0.25, 0.125, 0.75 } },
                        { "metallicRoughnessTexture", { { "index", 1 } } },
                        { "metallicFactor", 0.5 },
                        { "roughnessFactor", 0.25 } } },
                    { "emissiveTexture", { { "index", 0 } } },
                    { "emissiveFactor", { 0.1, 0.2, 0.3 } },
                    { "normalTexture", { { "index", 1 } } },
                    { "occlusionTexture", { { "index", 0 } } } });
    // A wrong-length base colour keeps its default (tinygltf itself refuses an emissive factor
    // that is not 3 long); a texture without source, or naming no image, gives an empty name.
    b.AddMaterial({ { "pbrMetallicRoughness",
                      { { "baseColorFactor", { 0.5, 0.5, 0.5 } }, { "baseColorTexture", { { "index", 2 } } } } },
                    { "emissiveTexture", { { "index", 3 } } },
                    { "normalTexture", { { "index", 9 } } } });
    // The mesh uses material 1, the one with the malformed entries.
    b.AddNode({ { "mesh", mztest::AddUnitTriangleMesh(b, 1) } });

    b.WriteGltf(dir.File("m.gltf"));
    std::string out;
    // Only the separate form is loaded, because it refers to the image files by path.
    const auto model = LoadCapturing(dir.File("m.gltf"), out);
    ASSERT_TRUE(model) << out;
    ASSERT_EQ(model->Materials.size(), 2u);
    const MzGLTFMaterial& m = model->Materials[0];
    EXPECT_EQ(m.Name, "full");
    EXPECT_EQ(m.AlphaMode, "MASK");
    EXPECT_EQ(m.AlphaCutoff, 0.25f);
    EXPECT_TRUE(m.DoubleSided);
    // A texture name is the image URI exactly as written, subfolder included, not an absolute
    // path.
    EXPECT_EQ(m.BaseColorTexture, "tex/base.png");
    EXPECT_EQ(m.BaseColor[0], 0.5f);
    EXPECT_EQ(m.BaseColor[3], 0.75f);
    EXPECT_EQ(m.MetallicRoughnessTexture, "mr.png");
    EXPECT_EQ(m.Metallic, 0.5f);
    EXPECT_EQ(m.Roughness, 0.25f);
    EXPECT_EQ(m.EmissiveTexture, "tex/base.png");
    // FLOAT_EQ is used because 0.3 is written as a double and read back as a float.
    EXPECT_FLOAT_EQ(m.Emissive[2], 0.3f);
    EXPECT_EQ(m.NormalTexture, "mr.png");
    EXPECT_EQ(m.OcclusionTexture, "tex/base.png");

    const MzGLTFMaterial& d = model->Materials[1];
    // The three-element base colour is ignored, so red stays 1.
    EXPECT_EQ(d.BaseColor[0], 1.0f);
    EXPECT_EQ(d.Emissive[0], 0.0f);
    EXPECT_TRUE(d.BaseColorTexture.empty());
    EXPECT_TRUE(d.EmissiveTexture.empty());
    // Normal texture index 9 names no texture, so the name stays empty.
    EXPECT_TRUE(d.NormalTexture.empty());
    // The subset names the second material directly, because index 1 exists.
    EXPECT_EQ(model->Nodes[0]->Subsets[0].MaterialNo, 1u);
}

TEST(GltfLoader, EmbeddedImagesHaveNoFileName)
{
    TempDir dir("embedded_image");
    GltfBuilder b;
    const std::vector<uint8_t> png = mztest::WhitePng();
    // The picture's bytes are stored in the model's own buffer.
    const int view = b.AddView(png.data(), png.size());
    // One image comes from a buffer view and one from a data URI. Neither has a file name to
    // report.
    b.Doc["images"] = json::array({ { { "bufferView", view }, { "mimeType", "image/png" } },
                                    { { "uri", "data:image/png;base64," + GltfBuilder::Base64(png) } } });
    b.Doc["textures"] = json::array({ { { "source", 0 } }, { { "source", 1 } } });
    b.AddMaterial({ { "pbrMetallicRoughness", { { "baseColorTexture", { { "index", 0 } } } } },
                    { "emissiveTexture", { { "index", 1 } } } });
    b.AddNode({ { "mesh", mztest::AddUnitTriangleMesh(b, 0) } });
    // Both images are inside the document, so the names must be empty in all three containers.
    for (const auto& model : LoadAllForms(b, dir)) {
        ASSERT_TRUE(model);
        EXPECT_TRUE(model->Materials[0].BaseColorTexture.empty());
        EXPECT_TRUE(model->Materials[0].EmissiveTexture.empty());
    }
}

TEST(GltfLoader, EmbeddedImageOutsideItsBufferIsNotDecoded)
{
    // A valid picture at the start of the buffer, but its view claims far more bytes than the
    // buffer holds (or starts past its end): the file is refused instead of read past the buffer.
    const std::vector<uint8_t> png = mztest::WhitePng();
    // The first view claims 16 MiB from offset 0. The second starts at 16 MiB, far past the real
    // bytes.
    const json views[] = {
        { { "buffer", 0 }, { "byteOffset", 0 }, { "byteLength", 1 << 24 } },
        { { "buffer", 0 }, { "byteOffset", 1 << 24 }, { "byteLength", png.size() } },
    };
    // Each bad view gets its own directory and builder so the two cases cannot affect each other.
    for (const json& bad : views) {
        TempDir dir("image_view");
        GltfBuilder b;
        // View 0 holds the real picture, so the bad view pushed next is view 1, the one the image
        // names.
        b.AddView(png.data(), png.size());
        b.Doc["bufferViews"].push_back(bad);
        b.Doc["images"] = json::array({ { { "bufferView", 1 }, { "mimeType", "image/png" } } });
        b.Doc["textures"] = json::array({ { { "source", 0 } } });
        b.AddMaterial({ { "pbrMetallicRoughness", { { "baseColorTexture", { { "index", 0 } } } } } });
        b.AddNode({ { "mesh", mztest::AddUnitTriangleMesh(b, 0) } });
        // Only the binary and embedded forms are written; the buffer lives inside both files.
        b.WriteGlb(dir.File("b.glb"));
        b.WriteGltfEmbedded(dir.File("e.gltf"));
        for (const char* name : { "b.glb", "e.gltf" }) {
            std::string out;
            EXPECT_FALSE(LoadCapturing(dir.File(name), out)) << name << " " << bad.dump();
            EXPECT_NE(out.find("Err: "), std::string::npos) << out;
            // An error line comes first, and the failure message is the last thing printed.
            EXPECT_TRUE(EndsWith(out, "Failed to parse glTF\n")) << out;
        }
    }
}

TEST(GltfLoader, UndecodableExternalImageKeepsTheModel)
{
    TempDir dir("bad_image");
    // The file exists but is not a picture.
    mztest::WriteText(dir.File("broken.png"), "this is not a picture");
    GltfBuilder b;
    // missing.png is never written, so this image cannot be read at all.
    b.Doc["images"] = json::array({ { { "uri", "broken.png" } }, { { "uri", "missing.png" } } });
    b.Doc["textures"] = json::array({ { { "source", 0 } }, { { "source", 1 } } });
    b.AddMaterial({ { "pbrMetallicRoughness", { { "baseColorTexture", { { "index", 0 } } } } },
                    { "emissiveTexture", { { "index", 1 } } } });
    b.AddNode({ { "mesh", mztest::AddUnitTriangleMesh(b, 0) } });
    b.WriteGltf(dir.File("m.gltf"));
    std::string out;
    const auto model = LoadCapturing(dir.File("m.gltf"), out);
    ASSERT_TRUE(model) << out;
    // A texture whose image fails to decode still keeps its URI as the name.
    EXPECT_EQ(model->Materials[0].BaseColorTexture, "broken.png");
    EXPECT_EQ(model->Materials[0].EmissiveTexture, "missing.png");
    EXPECT_EQ(model->Nodes[0]->Faces.size(), 1u);
    // The parser's warnings go out as one "Warn: " line, and the load goes on.
    EXPECT_EQ(out.rfind("Reading ASCII glTF\nWarn: ", 0), 0u) << out;
    EXPECT_NE(out.find("could not be decoded"), std::string::npos) << out;
    EXPECT_EQ(out.find("Failed to parse glTF"), std::string::npos) << out;
}

// ---------------------------------------------------------------------------------------------
// File names and standard output

TEST(GltfLoader, ReaderIsChosenByTheExactExtension)
{
    TempDir dir("ext");
    GltfBuilder b;
    b.AddNode({ { "mesh", mztest::AddUnitTriangleMesh(b) } });
    // The same model is written under several names so that only the name decides which reader is
    // used.
    b.WriteGlb(dir.File("bin.glb"));
    b.WriteGlb(dir.File("upper.GLB"));
    b.WriteGltfEmbedded(dir.File("text.gltf"));
    b.WriteGltfEmbedded(dir.File("noext"));
    b.WriteGltfEmbedded(dir.File("Model.old/x"));

    std::string out;
    EXPECT_TRUE(LoadCapturing(dir.File("bin.glb"), out));
    // Loading a well-formed file prints exactly one line: the reader choice.
    EXPECT_EQ(out, "Reading binary glTF\n");

    EXPECT_TRUE(LoadCapturing(dir.File("text.gltf"), out));
    EXPECT_EQ(out, "Reading ASCII glTF\n");

    // A name with no extension goes to the JSON reader.
    EXPECT_TRUE(LoadCapturing(dir.File("noext"), out));
    EXPECT_EQ(out, "Reading ASCII glTF\n");

    // The dot in the directory name is not taken as the file's extension.
    EXPECT_TRUE(LoadCapturing(dir.File("Model.old/x"), out));
    EXPECT_EQ(out, "Reading ASCII glTF\n");

    // A binary file named in upper case goes to the JSON reader and fails.
    EXPECT_FALSE(LoadCapturing(dir.File("upper.GLB"), out));
    // The output starts with the JSON reader line; an error and the failure line then follow.
    EXPECT_EQ(out.rfind("Reading ASCII glTF\n", 0), 0u) << out;
    EXPECT_NE(out.find("Err: "), std::string::npos) << out;
    EXPECT_TRUE(EndsWith(out, "Failed to parse glTF\n")) << out;
}

TEST(GltfLoader, MissingFilePrintsErrorThenFailure)
{
    TempDir dir("missing");
    std::string out;
    EXPECT_FALSE(LoadCapturing(dir.File("nothing.gltf"), out));
    // A missing .gltf prints the reader line, then an error, then the failure as the last line.
    ASSERT_EQ(out.rfind("Reading ASCII glTF\nErr: ", 0), 0u) << out;
    EXPECT_TRUE(EndsWith(out, "Failed to parse glTF\n")) << out;

    EXPECT_FALSE(LoadCapturing(dir.File("nothing.glb"), out));
    // A missing .glb picks the binary reader before failing.
    EXPECT_EQ(out.rfind("Reading binary glTF\nErr: ", 0), 0u) << out;
}

TEST(GltfLoader, InvalidFilesFailToParse)
{
    TempDir dir("invalid");
    // An empty file, broken JSON, and a binary file that stops after its first four bytes.
    mztest::WriteText(dir.File("empty.gltf"), "");
    mztest::WriteText(dir.File("garbage.gltf"), "{ not json");
    mztest::WriteText(dir.File("short.glb"), "glTF");
    GltfBuilder b;
    b.AddNode({ { "mesh", mztest::AddUnitTriangleMesh(b) } });
    b.WriteGlb(dir.File("whole.glb"));
    // The same container cut short in its binary chunk.
    const auto whole = std::filesystem::file_size(dir.File("whole.glb"));
    std::filesystem::copy_file(dir.File("whole.glb"), dir.File("cut.glb"));
    std::filesystem::resize_file(dir.File("cut.glb"), whole - 8);

    for (const char* name : { "empty.gltf", "garbage.gltf", "short.glb", "cut.glb" }) {
        std::string out;
        EXPECT_FALSE(LoadCapturing(dir.File(name), out)) << name;
        // Every one of these must end in the parse failure message.
        EXPECT_NE(out.find("Failed to parse glTF\n"), std::string::npos) << name << ": " << out;
    }
}

// ---------------------------------------------------------------------------------------------
// Malformed data: everything loads, nothing is read outside the buffers

TEST(GltfLoader, FacesNamingMissingVerticesAreDroppedWithAWarning)
{
    TempDir dir("bad_faces");
    GltfBuilder b;
    const int pos = b.AddVec3({ 0, 0, 0, 1, 0, 0, 0, 1, 0 });
    // Fifteen indices make five triangles. (0,1,3) and (0,3,1) use vertex 3, and the 0xFFFFFFFF
    // triangle uses a huge index, but only vertices 0 to 2 exist. That drops three faces and keeps
    // (0,1,2) and (2,1,0).
    const int idx = b.AddIndices({ 0, 1, 2, 0, 1, 3, 2, 1, 0, 0xFFFFFFFFu, 0, 1, 0, 3, 1 });
    b.AddNode({ { "mesh", b.AddMesh(json::array({ GltfBuilder::Triangles(pos, idx) })) } });
    b.WriteGltf(dir.File("m.gltf"));
    std::string out;
    const auto model = LoadCapturing(dir.File("m.gltf"), out);
    ASSERT_TRUE(model);
    const MzGLTFNode& n = *model->Nodes[0];
    // Only the two valid faces remain, and the subset count shrinks to match.
    ASSERT_EQ(n.Faces.size(), 2u);
    EXPECT_EQ(n.Subsets[0].FaceCount, 2u);
    for (const MzMeshFace& f : n.Faces) {
        for (uint32_t i : f.Idx) {
            EXPECT_LT(i, 3u);
        }
    }
    EXPECT_NE(out.find("Warn: "), std::string::npos) << out;
    // The warning reports how many faces were dropped.
    EXPECT_NE(out.find("3 face(s)"), std::string::npos) << out;
}

TEST(GltfLoader, MalformedAccessorsAreNotRead)
{
    TempDir dir("malformed");
    GltfBuilder b;
    const int goodPos = b.AddVec3({ 0, 0, 0, 1, 0, 0, 0, 1, 0 });
    const int goodIdx = b.AddIndices({ 0, 1, 2 });
    const std::vector<float> six = { 0, 0, 0, 1, 1, 1 };
    // A 24-byte view shared by several bad accessors below.
    const int sixView = b.AddView(six.data(), six.size() * 4);

    // Positions claiming more elements than their view holds.
    const int longPos = b.AddAccessor(sixView, mztest::kFloat, 1000, "VEC3");
    // Positions whose view runs past the end of the buffer.
    b.Doc["bufferViews"].push_back({ { "buffer", 0 }, { "byteOffset", 0 }, { "byteLength", 1 << 20 } });
    // The view just pushed is the last one, so its index is size minus one.
    const int hugeView = static_cast<int>(b.Doc["bufferViews"].size()) - 1;
    const int outsidePos = b.AddAccessor(hugeView, mztest::kFloat, 3, "VEC3");
    // An accessor offset beyond its view.
    const int offsetPos = b.AddAccessor(sixView, mztest::kFloat, 1, "VEC3", 64);
    // Positions of the wrong component type.
    const int shortPos = b.AddAccessor(sixView, mztest::kUShort, 3, "VEC3");
    // A view naming a buffer that does not exist.
    b.Doc["bufferViews"].push_back({ { "buffer", 5 }, { "byteOffset", 0 }, { "byteLength", 12 } });
    // Buffer 5 does not exist.
    const int noBufferPos = b.AddAccessor(static_cast<int>(b.Doc["bufferViews"].size()) - 1, mztest::kFloat, 1, "VEC3");
    // Positions naming an accessor, or a buffer view, that does not exist.
    const int missing = std::numeric_limits<int>::max();
    const int noViewPos = b.AddAccessor(missing, mztest::kFloat, 1, "VEC3");
    // Positions of a component type with no size here (double).
    const int doublePos = b.AddAccessor(sixView, 5130, 1, "VEC3");
    // Positions whose elements overlap: a byte stride smaller than one element.
    const std::vector<float> nine = { 0, 0, 0, 1, 0, 0, 0, 1, 0 };
    // A stride of 4 bytes is smaller than one 12-byte VEC3, so elements would overlap.
    const int narrowPos = b.AddAccessor(b.AddView(nine.data(), nine.size() * 4, 4), mztest::kFloat, 3, "VEC3");
    // Positions in a view that starts past the end of the buffer.
    b.Doc["bufferViews"].push_back({ { "buffer", 0 }, { "byteOffset", 1 << 20 }, { "byteLength", 36 } });
    // The view begins 1 MiB in, past the end of the buffer.
    const int farPos = b.AddAccessor(static_cast<int>(b.Doc["bufferViews"].size()) - 1, mztest::kFloat, 3, "VEC3");
    // An accessor offset that leaves less than one element of its view.
    const int tailPos = b.AddAccessor(sixView, mztest::kFloat, 1, "VEC3", 16);
    // Three elements at a stride of 20 bytes need 52 bytes; the view holds 36.
    const int stridedPos = b.AddAccessor(b.AddView(nine.data(), nine.size() * 4, 20), mztest::kFloat, 3, "VEC3");
    // Indices running past their view, and indices that are floats.
    const int longIdx = b.AddAccessor(sixView, mztest::kUInt, 100, "SCALAR");
    const int floatIdx = b.AddAccessor(sixView, mztest::kFloat, 3, "SCALAR");

    json prims = json::array();
    // Every bad position accessor, including the missing index used directly, is paired with valid
    // indices. None of them may add vertices.
    for (int p : { longPos, outsidePos, offsetPos, shortPos, noBufferPos, missing, noViewPos, doublePos, narrowPos,
                   farPos, tailPos, stridedPos }) {
        prims.push_back(GltfBuilder::Triangles(p, goodIdx));
    }
    prims.push_back(GltfBuilder::Triangles(goodPos, longIdx));
    prims.push_back(GltfBuilder::Triangles(goodPos, floatIdx));
    json missingPos = GltfBuilder::Triangles(goodPos, goodIdx);
    missingPos["attributes"].erase("POSITION");
    missingPos["attributes"]["NORMAL"] = goodPos;
    prims.push_back(missingPos);
    // The only primitive here with valid positions and indices.
    prims.push_back(GltfBuilder::Triangles(goodPos, goodIdx, 0));  // the one usable primitive

    // Optional attributes that do not fit are ignored; the positions still load.
    json odd = GltfBuilder::Triangles(goodPos, goodIdx);
    odd["attributes"]["NORMAL"] = b.AddVec2({ 1, 2, 3, 4, 5, 6 });                // wrong type
    odd["attributes"]["TEXCOORD_0"] = b.AddVec2({ 0.5f, 0.5f });                   // too few elements
    odd["attributes"]["COLOR_0"] = longPos;                                         // past its view
    prims.push_back(odd);

    b.AddNode({ { "mesh", b.AddMesh(prims) } });
    // Mesh index 42 does not exist.
    b.AddNode({ { "mesh", 42 } });  // a mesh that does not exist
    // Root index 99 names no node; the load must still succeed with it in the scene list.
    b.Doc["scenes"][0]["nodes"].push_back(99);

    // The separate and binary forms are both written from the same broken document.
    for (const char* name : { "m.gltf", "b.glb" }) {
        if (std::string(name) == "m.gltf") {
            b.WriteGltf(dir.File(name));
        } else {
            b.WriteGlb(dir.File(name));
        }
        std::string out;
        const auto model = LoadCapturing(dir.File(name), out);
        ASSERT_TRUE(model) << out;
        const MzGLTFNode& n = *model->Nodes[0];
        // Only the two valid primitives remain: 2 subsets, 3+3 vertices, 1+1 faces.
        ASSERT_EQ(n.Subsets.size(), 2u) << out;
        ASSERT_EQ(n.Vertices.size(), 6u);
        ASSERT_EQ(n.Faces.size(), 2u);
        // Bad optional attributes leave the defaults: zero normal, zero coordinates, opaque white.
        for (const MzMeshVertex& v : n.Vertices) {
            EXPECT_EQ(v.Normal[0], 0.0f);
            EXPECT_EQ(v.UV[0], 0.0f);
            EXPECT_EQ(v.Color, 0xFFFFFFFFu);
        }
        // The node naming the missing mesh gets no vertex data.
        EXPECT_EQ(model->Nodes[1]->Vertices.size(), 0u);
        EXPECT_EQ(model->RootNodes.size(), 2u);
        EXPECT_NE(out.find("Warn: "), std::string::npos);
    }
}

TEST(GltfLoader, PrimitiveWithoutIndicesUsesVerticesInOrder)
{
    TempDir dir("no_indices");
    GltfBuilder b;
    const int pos = b.AddVec3({ 0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5 });
    // Without an index accessor, vertices are taken three at a time in order.
    b.AddNode({ { "mesh", b.AddMesh(json::array({ GltfBuilder::Triangles(pos, -1) })) } });
    const auto model = LoadAllForms(b, dir)[0];
    ASSERT_TRUE(model);
    const MzGLTFNode& n = *model->Nodes[0];
    // All four vertices are kept, even though the fourth is not part of any full triangle.
    EXPECT_EQ(n.Vertices.size(), 4u);
    ASSERT_EQ(n.Faces.size(), 1u);
    // The first three vertices form (0,1,2), which the mirror turns into (0,2,1).
    EXPECT_EQ(n.Faces[0].Idx[1], 2u);
    EXPECT_EQ(n.Faces[0].Idx[2], 1u);
}
