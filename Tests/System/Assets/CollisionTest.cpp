// Collision queries: nearest, nearest with normal, farthest within a length, and the two push-outs,
// on models whose nodes are rotated, translated and scaled. Models are built in memory: the
// queries read only node matrices and the meshes' CPU positions and faces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "System/Assets/CollisionManager.h"
#include "System/Assets/MzModel.h"

namespace
{

using Tri = std::vector<Vector3>;  // three corners per triangle, in order

// Appends a node whose mesh holds the given triangles.
void AddNode(MzModel& model, const Matrix& transform, const std::vector<Tri>& tris)
{
    MzModel::Node node;
    node.NodeIndex = static_cast<int32_t>(model.Nodes.size());
    node.Transform = transform;
    node.Mesh = std::make_shared<MzMesh>();
    for (const Tri& t : tris) {
        MzMeshFace f;
        for (int k = 0; k < 3; ++k) {
            f.Idx[k] = static_cast<uint32_t>(node.Mesh->Positions.size());
            node.Mesh->Positions.push_back(t[k]);
        }
        node.Mesh->Faces.push_back(f);
    }
    model.Nodes.push_back(node);
}

// A large triangle in the plane z = 10 whose normal (corners clockwise seen from -z) is (0, 0, -1).
const Tri kWall = { Vector3(-100, -100, 10), Vector3(-100, 300, 10), Vector3(300, -100, 10) };

Tri Transformed(const Tri& t, const Matrix& m)
{
    return { Vector3::Transform(t[0], m), Vector3::Transform(t[1], m), Vector3::Transform(t[2], m) };
}

void ExpectVec(const Vector3& v, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-4f) << what;
    EXPECT_NEAR(v.y, y, 1e-4f) << what;
    EXPECT_NEAR(v.z, z, 1e-4f) << what;
}

const CollisionManager& CM()
{
    return CollisionManager::GetInstance();
}

// Placements (node matrix, world matrix) whose product is rigid; the wall's local corners are
// chosen so that it lies at kWall in world space.
struct Placement
{
    const char* name;
    Matrix node;
    Matrix world;
};

std::vector<Placement> Placements()
{
    return {
        { "identity", Matrix::Identity, Matrix::Identity },
        { "translated", Matrix::CreateTranslation(3, -2, 5), Matrix::CreateTranslation(-10, 4, 1) },
        { "rotated_and_translated", Matrix::CreateRotationY(0.7f) * Matrix::CreateTranslation(3, -2, 5),
          Matrix::CreateRotationX(0.3f) * Matrix::CreateTranslation(-10, 4, 1) },
    };
}

}  // namespace

TEST(Collision, WorkedPushOutExampleOnPlacedNodes)
{
    for (const Placement& p : Placements()) {
        MzModel model;
        AddNode(model, p.node, { Transformed(kWall, (p.node * p.world).Invert()) });

        float dist = -1.0f;
        Vector3 push(9, 9, 9);
        // Straight at the wall: D = 2, c = 1, limit = 3.
        ASSERT_TRUE(CM().HitWallAlongRay(model, p.world, Vector3(0, 0, 8), Vector3(0, 0, 1), 3.0f, dist, push)) << p.name;
        EXPECT_NEAR(dist, 2.0f, 1e-4f) << p.name;
        ExpectVec(push, 0, 0, -1, p.name);
        ASSERT_TRUE(CM().HitWall(model, p.world, Vector3(0, 0, 8), Vector3(0, 0, 1), 3.0f, dist, push)) << p.name;
        ExpectVec(push, 0, 0, -1, p.name);

        // At a slant: D = 2.5, c = 0.8, limit = 3.75.
        const Vector3 slant(0.6f, 0.0f, 0.8f);
        ASSERT_TRUE(CM().HitWallAlongRay(model, p.world, Vector3(0, 0, 8), slant, 3.0f, dist, push)) << p.name;
        EXPECT_NEAR(dist, 2.5f, 1e-4f) << p.name;
        ExpectVec(push, -0.75f, 0, -1, p.name);
        ASSERT_TRUE(CM().HitWall(model, p.world, Vector3(0, 0, 8), slant, 3.0f, dist, push)) << p.name;
        ExpectVec(push, 0, 0, -1, p.name);

        // Too far from the wall for the sphere to touch it: distance written, push untouched.
        push = Vector3(9, 9, 9);
        EXPECT_FALSE(CM().HitWall(model, p.world, Vector3(0, 0, 4), Vector3(0, 0, 1), 3.0f, dist, push)) << p.name;
        EXPECT_NEAR(dist, 6.0f, 1e-4f) << p.name;
        ExpectVec(push, 9, 9, 9, p.name);

        Vector3 normal;
        ASSERT_TRUE(CM().RayToMeshWithNormal(model, p.world, Vector3(0, 0, 8), slant, dist, normal)) << p.name;
        ExpectVec(normal, 0, 0, -1, p.name);
    }
}

TEST(Collision, TouchingSphereIsPushedByZero)
{
    MzModel model;
    AddNode(model, Matrix::Identity, { kWall });
    float dist = 0.0f;
    Vector3 push(5, 5, 5);
    ASSERT_TRUE(CM().HitWall(model, Matrix::Identity, Vector3(0, 0, 7), Vector3(0, 0, 1), 3.0f, dist, push));
    EXPECT_EQ(dist, 3.0f);
    ExpectVec(push, 0, 0, 0, "touching");
}

TEST(Collision, BackFaceIsHitButGivesNoPush)
{
    MzModel model;
    AddNode(model, Matrix::Identity, { kWall });
    float dist = -1.0f;
    ASSERT_TRUE(CM().RayToMesh(model, Matrix::Identity, Vector3(0, 0, 12), Vector3(0, 0, -1), dist));
    EXPECT_FLOAT_EQ(dist, 2.0f);

    dist = -1.0f;
    Vector3 push(7, 7, 7);
    EXPECT_FALSE(CM().HitWall(model, Matrix::Identity, Vector3(0, 0, 12), Vector3(0, 0, -1), 3.0f, dist, push));
    EXPECT_FLOAT_EQ(dist, 2.0f);  // written although the query is false
    ExpectVec(push, 7, 7, 7, "back face push");
    EXPECT_FALSE(CM().HitWallAlongRay(model, Matrix::Identity, Vector3(0, 0, 12), Vector3(0, 0, -1), 3.0f, dist, push));
    ExpectVec(push, 7, 7, 7, "back face push along ray");
}

TEST(Collision, StartOnTheSurface)
{
    MzModel model;
    AddNode(model, Matrix::Identity, { kWall });
    float dist = -1.0f;
    ASSERT_TRUE(CM().RayToMesh(model, Matrix::Identity, Vector3(1, 2, 10), Vector3(0, 0, 1), dist));
    EXPECT_EQ(dist, 0.0f);
    dist = -1.0f;
    EXPECT_FALSE(CM().RayToMeshFarthest(model, Matrix::Identity, Vector3(1, 2, 10), Vector3(0, 0, 1), dist, 10.0f));
    EXPECT_EQ(dist, -1.0f);
}

TEST(Collision, ParallelRayAndMissesLeaveOutputsUntouched)
{
    MzModel model;
    AddNode(model, Matrix::Identity, { kWall });
    float dist = -1.0f;
    Vector3 normal(4, 4, 4);
    Vector3 push(5, 5, 5);
    const Vector3 origins[] = { Vector3(0, 0, 10), Vector3(0, 0, 5), Vector3(500, 0, 0) };
    const Vector3 dirs[] = { Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) };
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(CM().RayToMesh(model, Matrix::Identity, origins[i], dirs[i], dist)) << i;
        EXPECT_FALSE(CM().RayToMeshWithNormal(model, Matrix::Identity, origins[i], dirs[i], dist, normal)) << i;
        EXPECT_FALSE(CM().RayToMeshFarthest(model, Matrix::Identity, origins[i], dirs[i], dist, 1000.0f)) << i;
        EXPECT_FALSE(CM().HitWall(model, Matrix::Identity, origins[i], dirs[i], 3.0f, dist, push)) << i;
        EXPECT_FALSE(CM().HitWallAlongRay(model, Matrix::Identity, origins[i], dirs[i], 3.0f, dist, push)) << i;
    }
    EXPECT_EQ(dist, -1.0f);
    ExpectVec(normal, 4, 4, 4, "normal");
    ExpectVec(push, 5, 5, 5, "push");
}

TEST(Collision, SharedEdgeHitsAndTheFirstFaceGivesTheNormal)
{
    // Two triangles folded along the edge x = 0 of the plane z = 10: the first faces -z, the
    // second is tilted. A ray down the shared edge hits both at the same distance.
    const Tri first = { Vector3(0, -10, 10), Vector3(0, 10, 10), Vector3(10, -10, 10) };
    const Tri second = { Vector3(0, 10, 10), Vector3(0, -10, 10), Vector3(-10, 0, 0) };
    MzModel model;
    AddNode(model, Matrix::Identity, { first, second });
    float dist = 0.0f;
    Vector3 normal;
    ASSERT_TRUE(CM().RayToMeshWithNormal(model, Matrix::Identity, Vector3(0, 0, 0), Vector3(0, 0, 1), dist, normal));
    EXPECT_EQ(dist, 10.0f);
    ExpectVec(normal, 0, 0, -1, "first face");

    MzModel swapped;
    AddNode(swapped, Matrix::Identity, { second, first });
    ASSERT_TRUE(CM().RayToMeshWithNormal(swapped, Matrix::Identity, Vector3(0, 0, 0), Vector3(0, 0, 1), dist, normal));
    EXPECT_EQ(dist, 10.0f);
    EXPECT_GT(std::fabs(normal.x), 0.1f);  // the tilted face's normal this time
}

TEST(Collision, FarthestHitWithinALength)
{
    auto plane = [](float z) {
        return Tri{ Vector3(-5, -5, z), Vector3(-5, 5, z), Vector3(5, -5, z) };
    };
    MzModel model;
    AddNode(model, Matrix::Identity, { plane(7) });
    AddNode(model, Matrix::Identity, { plane(3) });
    struct Case
    {
        float maxLength;
        bool hit;
        float expect;
    };
    const Case cases[] = { { 10, true, 7 }, { 7, true, 3 }, { 3, false, -1 } };
    for (const Case& c : cases) {
        float dist = -1.0f;
        EXPECT_EQ(CM().RayToMeshFarthest(model, Matrix::Identity, Vector3(0, 0, 0), Vector3(0, 0, 1), dist, c.maxLength), c.hit)
            << c.maxLength;
        EXPECT_EQ(dist, c.expect) << c.maxLength;
    }
    float nearest = 0.0f;
    ASSERT_TRUE(CM().RayToMesh(model, Matrix::Identity, Vector3(0, 0, 0), Vector3(0, 0, 1), nearest));
    EXPECT_EQ(nearest, 3.0f);
}

TEST(Collision, DistancesAreInWorldUnitsUnderScale)
{
    MzModel model;
    AddNode(model, Matrix::Identity, { { Vector3(-1, -1, 5), Vector3(-1, 1, 5), Vector3(1, -1, 5) } });
    float dist = 0.0f;
    ASSERT_TRUE(CM().RayToMesh(model, Matrix::CreateScale(2.0f), Vector3(0, 0, 0), Vector3(0, 0, 1), dist));
    EXPECT_FLOAT_EQ(dist, 10.0f);

    // The same through a scaled node under a translated world.
    MzModel scaledNode;
    AddNode(scaledNode, Matrix::CreateScale(2.0f), { { Vector3(-1, -1, 5), Vector3(-1, 1, 5), Vector3(1, -1, 5) } });
    ASSERT_TRUE(CM().RayToMesh(scaledNode, Matrix::CreateTranslation(0, 0, 1), Vector3(0, 0, 0), Vector3(0, 0, 1), dist));
    EXPECT_FLOAT_EQ(dist, 11.0f);
}

TEST(Collision, EmptyModelsNodesWithoutMeshesAndBadFacesHitNothing)
{
    MzModel empty;
    float dist = -1.0f;
    EXPECT_FALSE(CM().RayToMesh(empty, Matrix::Identity, Vector3(0, 0, 0), Vector3(0, 0, 1), dist));

    MzModel model;
    model.Nodes.push_back(MzModel::Node{});  // no mesh
    AddNode(model, Matrix::Identity, {});    // mesh without faces
    AddNode(model, Matrix::Identity, { kWall });
    // Faces naming positions the mesh does not have are ignored, not read.
    MzMeshFace bad;
    bad.Idx[0] = 0;
    bad.Idx[1] = 1;
    bad.Idx[2] = 1000000;
    model.Nodes.back().Mesh->Faces.insert(model.Nodes.back().Mesh->Faces.begin(), bad);
    ASSERT_TRUE(CM().RayToMesh(model, Matrix::Identity, Vector3(0, 0, 0), Vector3(0, 0, 1), dist));
    EXPECT_EQ(dist, 10.0f);

    // Indices just past the end, one corner at a time and all three: the position array once held
    // a nearer copy of the wall, still in its storage beyond the size, so a face that reads past
    // the array would report that copy's distance (5 with all three corners, under 10 with one).
    const Tri nearer = Transformed(kWall, Matrix::CreateTranslation(0, 0, -5));
    const uint32_t pastTheEnd[][3] = { { 3, 4, 5 }, { 3, 1, 2 }, { 0, 4, 2 }, { 0, 1, 5 } };
    for (const auto& idx : pastTheEnd) {
        MzModel stale;
        AddNode(stale, Matrix::Identity, { kWall, nearer });
        MzMesh& mesh = *stale.Nodes.back().Mesh;
        mesh.Positions.resize(3);  // shrinking keeps the storage and what it holds
        mesh.Faces[1].Idx[0] = idx[0];
        mesh.Faces[1].Idx[1] = idx[1];
        mesh.Faces[1].Idx[2] = idx[2];
        dist = -1.0f;
        ASSERT_TRUE(CM().RayToMesh(stale, Matrix::Identity, Vector3(0, 0, 0), Vector3(0, 0, 1), dist));
        EXPECT_EQ(dist, 10.0f) << idx[0] << " " << idx[1] << " " << idx[2];
    }
}

TEST(Collision, SingularNodeIsSkipped)
{
    MzModel model;
    AddNode(model, Matrix::CreateScale(0.0f), { kWall });
    AddNode(model, Matrix::CreateTranslation(0, 0, 5), { kWall });
    float dist = -1.0f;
    Vector3 normal;
    ASSERT_TRUE(CM().RayToMeshWithNormal(model, Matrix::Identity, Vector3(0, 0, 0), Vector3(0, 0, 1), dist, normal));
    EXPECT_EQ(dist, 15.0f);
    EXPECT_TRUE(std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z));

    MzModel collapsed;
    AddNode(collapsed, Matrix::CreateScale(1.0f, 0.0f, 1.0f), { kWall });
    Vector3 push(1, 1, 1);
    EXPECT_FALSE(CM().HitWall(collapsed, Matrix::Identity, Vector3(0, 0, 8), Vector3(0, 0, 1), 3.0f, dist, push));
    ExpectVec(push, 1, 1, 1, "collapsed");
}

TEST(Collision, NormalPerpendicularToTheRayGivesNoPush)
{
    // Under a non-uniform scale the reported normal (taken through the placement itself) can be
    // perpendicular to a ray that still hits: the push-out must not divide by that zero.
    const Tri slanted = { Vector3(11, -10, -50), Vector3(11, -10, 50), Vector3(-49, 50, 0) };
    MzModel model;
    AddNode(model, Matrix::CreateScale(1.0f, 2.0f, 1.0f), { slanted });
    const float k = 1.0f / std::sqrt(5.0f);
    const Vector3 dir(2 * k, -k, 0);
    float dist = -1.0f;
    Vector3 normal;
    ASSERT_TRUE(CM().RayToMeshWithNormal(model, Matrix::Identity, Vector3(0, 0, 0), dir, dist, normal));
    EXPECT_EQ(Dot(-dir, normal), 0.0f);

    Vector3 push(3, 3, 3);
    for (float radius : { 3.0f, 0.0f }) {
        EXPECT_FALSE(CM().HitWall(model, Matrix::Identity, Vector3(0, 0, 0), dir, radius, dist, push)) << radius;
        EXPECT_FALSE(CM().HitWallAlongRay(model, Matrix::Identity, Vector3(0, 0, 0), dir, radius, dist, push)) << radius;
        ExpectVec(push, 3, 3, 3, "perpendicular");
        EXPECT_TRUE(std::isfinite(dist));
    }
}
