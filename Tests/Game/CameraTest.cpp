// The third-person camera: orbit from pitch and yaw, and the wall pull-in.
#include "GameSceneFixture.h"

#include <cmath>

#include "Game/CollisionWall.h"
#include "Game/Player.h"
#include "System/Assets/MzModel.h"

namespace
{
// A model holding one large two-triangle wall in the plane z = wallZ.
void MakeWall(MzModel& model, float wallZ)
{
    MzModel::Node node;
    node.NodeIndex = 0;
    node.Mesh = std::make_shared<MzMesh>();
    // The four corners of a 1000 by 1000 square in the plane z = wallZ; the two faces (0,1,2) and
    // (2,1,3) share the diagonal from (-500, 500) to (500, -500) and together cover the whole
    // square.
    node.Mesh->Positions = {Vector3(-500, -500, wallZ), Vector3(-500, 500, wallZ), Vector3(500, -500, wallZ),
                            Vector3(500, 500, wallZ)};
    MzMeshFace a, b;
    a.Idx[0] = 0; a.Idx[1] = 1; a.Idx[2] = 2;
    b.Idx[0] = 2; b.Idx[1] = 1; b.Idx[2] = 3;
    node.Mesh->Faces = {a, b};
    // Each call appends one more node, so calling it twice on the same model gives two parallel
    // walls, as the two-wall case does.
    model.Nodes.push_back(node);
}

void ExpectVecNear(const Vector3& got, const Vector3& want, float tol, const char* what)
{
    // Each axis is checked on its own, and the case name is added to any failure so the failing
    // case can be seen.
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}
}  // namespace

TEST_F(GameSceneFixture, CameraOrbitsTenUnitsBehindTheTarget)
{
    GameScene& s = NewScene();
    MzModel noWall;
    // An empty wall model leaves nothing to pull the eye in, so only the orbit shapes the result;
    // noWall lives on this stack frame, which is why the pointer is cleared at the end of the
    // test.
    s.collisionWall->wallModel = &noWall;
    s.player->world = Matrix::CreateTranslation(5, 30, 7);

    struct Case { const char* name; float pitch, yaw; Vector3 offset; };
    // The eye sits 10 from the target: pitch raises it by 10·sin and pulls it back by 10·cos, so
    // pitch 50 gives y ≈ 7.66 and z ≈ -6.43. Yaw 90 puts it at -x and yaw 180 at +z.
    const float c50 = std::cos(50.0f * kDegToRad), s50 = std::sin(50.0f * kDegToRad);
    const Case cases[] = {
        {"level", 0, 0, Vector3(0, 0, -10)},
        {"pitch 50", 50, 0, Vector3(0, 10 * s50, -10 * c50)},
        {"pitch -30", -30, 0, Vector3(0, -5, -10 * std::cos(30.0f * kDegToRad))},
        {"yaw 90", 0, 90, Vector3(-10, 0, 0)},
        {"yaw 180", 0, 180, Vector3(0, 0, 10)},
    };
    for (const Case& c : cases)
    {
        s.pitch = c.pitch;
        s.yaw = c.yaw;
        s.SetCamera();
        // The target is 3 above the bat along the bat's up axis, so a bat at (5, 30, 7) gives (5,
        // 33, 7).
        ExpectVecNear(s.camTarget, Vector3(5, 33, 7), 1e-5f, c.name);
        ExpectVecNear(s.camPos - s.camTarget, c.offset, 1e-4f, c.name);
        EXPECT_EQ(s.camUp, Vector3(0, 2, 0)) << c.name;
    }
    // At the top of the pitch range the eye is about 7.66 above the target.
    s.pitch = 50;
    s.yaw = 0;
    s.SetCamera();
    EXPECT_NEAR(s.camPos.y - s.camTarget.y, 7.66f, 0.005f);

    // The target follows the bat's own up axis.
    s.pitch = s.yaw = 0;
    // A 90° turn about z carries the bat's up axis from +y to -x, so the 3-unit lift moves the
    // target to (-3, 30, 0).
    s.player->world = Matrix::CreateRotationZ(90.0f * kDegToRad) * Matrix::CreateTranslation(0, 30, 0);
    s.SetCamera();
    ExpectVecNear(s.camTarget, Vector3(-3, 30, 0), 1e-5f, "tilted bat");
    s.collisionWall->wallModel = nullptr;
}

TEST_F(GameSceneFixture, WallBetweenEyeAndTargetPullsTheEyeIn)
{
    GameScene& s = NewScene();
    // Kept so it can be put back at the end, because every wall model below is a local that goes
    // out of scope.
    MzModel* stageWall = s.collisionWall->wallModel;
    s.player->world = Matrix::CreateTranslation(0, 30, 0);   // target (0, 33, 0), free eye at z = -10
    s.pitch = 0;
    s.yaw = 0;

    struct Case { const char* name; std::vector<float> walls; float eyeZ; };
    // The eye stops at the wall nearest the target. A wall outside the segment from the target (z
    // = 0) to the free eye (z = -10) leaves the eye at -10.
    const Case cases[] = {
        {"one wall at -4", {-4}, -4},
        {"two walls: the one nearest the target", {-7, -3}, -3},
        {"wall behind the eye", {-12}, -10},
        {"wall beyond the target", {2}, -10},
    };
    for (const Case& c : cases)
    {
        MzModel wall;
        for (float z : c.walls)
            MakeWall(wall, z);
        s.collisionWall->wallModel = &wall;
        s.SetCamera();
        ExpectVecNear(s.camPos, Vector3(0, 33, c.eyeZ), 1e-4f, c.name);
    }

    // Pitched: the eye moves back along the view toward the target.
    MzModel wall;
    MakeWall(wall, -4);
    s.collisionWall->wallModel = &wall;
    s.pitch = 30;
    s.SetCamera();
    EXPECT_NEAR(s.camPos.z, -4.0f, 1e-4f);
    // With a pitch of 30 the line of sight climbs tan 30° for each unit of z, so stopping 4 units
    // behind the target gives y = 33 + 4·tan 30° ≈ 35.31.
    EXPECT_NEAR(s.camPos.y, 33.0f + 4.0f * std::tan(30.0f * kDegToRad), 1e-4f);
    s.collisionWall->wallModel = stageWall;
}
