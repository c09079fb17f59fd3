/*
 * Answers ray queries against the triangles of a placed model. WalkHits carries the ray into each
 * mesh node's local space through the inverse of node transform times world, and it reports each
 * triangle hit with its distance rescaled to the parameter of the world ray. RayToMesh,
 * RayToMeshWithNormal and RayToMeshFarthest keep the nearest or the farthest of those hits.
 * WallContact builds on the nearest hit and its normal, and HitWallAlongRay and HitWall turn its
 * result into a push. Nothing is kept between calls.
 */
#include "System/Assets/CollisionManager.h"

#include <cmath>
#include <limits>

#include "System/Assets/MzModel.h"

namespace
{

// A nearest search that still holds this value has found no hit.
constexpr float kNearestStart  = std::numeric_limits<float>::max();
// Only hits beyond 0 can replace this starting value in the farthest search.
constexpr float kFarthestStart = 0.0f;

// The inverse is checked as well as the determinant, because a nearly singular matrix can invert
// to infinities or NaN.
bool IsFinite(const Matrix& m)
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (!std::isfinite(m.m[r][c])) {
                return false;
            }
        }
    }
    return true;
}

// Calls visit(distance, v0, v1, v2, placement) for every triangle the ray hits. Nodes whose
// placement cannot be inverted are skipped (their geometry has collapsed), and a face naming a
// vertex the mesh does not have is ignored.
template <typename Visit>
void WalkHits(const MzModel& model, const Matrix& world, const Vector3& origin, const Vector3& dir, Visit&& visit)
{
    for (const MzModel::Node& node : model.Nodes) {
        const MzMesh* mesh = node.Mesh.get();
        if (!mesh || mesh->Faces.empty()) {
            continue;
        }
        const Matrix placement = node.Transform * world;
        const float det = placement.Determinant();
        if (det == 0.0f || !std::isfinite(det)) {
            continue;
        }
        const Matrix inv = placement.Invert();
        if (!IsFinite(inv)) {
            continue;
        }
        const Vector3 localOrigin = Vector3::Transform(origin, inv);
        // The ray is carried into the node's local space, where the triangle test runs on raw mesh
        // positions.
        const Vector3 localDir    = Vector3::TransformNormal(dir, inv);
        const float len = localDir.Length();
        if (!(len > 0.0f) || !std::isfinite(len)) {
            continue;  // a null ray hits nothing
        }
        const Vector3 unitDir = localDir / len;

        const std::vector<Vector3>& pos = mesh->Positions;
        const size_t vertexCount = pos.size();
        for (const MzMeshFace& face : mesh->Faces) {
            if (face.Idx[0] >= vertexCount || face.Idx[1] >= vertexCount || face.Idx[2] >= vertexCount) {
                continue;
            }
            const Vector3& v0 = pos[face.Idx[0]];
            const Vector3& v1 = pos[face.Idx[1]];
            const Vector3& v2 = pos[face.Idx[2]];
            float t = 0.0f;
            if (RayTriangleIntersects(localOrigin, unitDir, v0, v1, v2, t)) {
                // t is measured along the unit local direction, and dividing by len brings it back
                // to the parameter of dir. Example: a placement that scales by 2 gives a unit
                // world dir a local length of 0.5, so a local hit at 3 is 3 / 0.5 = 6 world units
                // away.
                visit(t / len, v0, v1, v2, placement);
            }
        }
    }
}

}  // namespace

CollisionManager& CollisionManager::GetInstance()
{
    static CollisionManager instance;
    return instance;
}

bool CollisionManager::RayToMesh(const MzModel& model, const Matrix& world, const Vector3& origin, const Vector3& dir,
                                 float& distance) const
{
    float best = kNearestStart;
    WalkHits(model, world, origin, dir, [&](float h, const Vector3&, const Vector3&, const Vector3&, const Matrix&) {
        best = std::fmin(h, best);
    });
    if (best == kNearestStart) {
        return false;
    }
    distance = best;
    return true;
}

bool CollisionManager::RayToMeshWithNormal(const MzModel& model, const Matrix& world, const Vector3& origin,
                                           const Vector3& dir, float& distance, Vector3& normal) const
{
    float best = kNearestStart;
    Vector3 b0, b1, b2;
    Matrix bestPlacement;
    WalkHits(model, world, origin, dir,
             [&](float h, const Vector3& v0, const Vector3& v1, const Vector3& v2, const Matrix& placement) {
                 if (h < best) {
                     best = h;
                     b0 = v0;
                     b1 = v1;
                     b2 = v2;
                     bestPlacement = placement;
                 }
             });
    if (best == kNearestStart) {
        return false;
    }
    distance = best;
    // The face normal is taken in local space from the winding of the corners, then carried into
    // world space by the placement and normalised.
    const Vector3 local = Cross(b0 - b2, b1 - b2);
    normal = Vector3::TransformNormal(local, bestPlacement).Normalized();
    return true;
}

bool CollisionManager::RayToMeshFarthest(const MzModel& model, const Matrix& world, const Vector3& origin,
                                         const Vector3& dir, float& distance, float maxLength) const
{
    float best = kFarthestStart;
    WalkHits(model, world, origin, dir, [&](float h, const Vector3&, const Vector3&, const Vector3&, const Matrix&) {
        // Hits at or before 0, and at or beyond maxLength, are ignored.
        if (h > best && h < maxLength) {
            best = h;
        }
    });
    if (best == kFarthestStart) {
        return false;
    }
    distance = best;
    return true;
}

namespace
{

// Shared first half of the push-outs: the hit, the cosine between the reversed ray and the wall
// normal, and the largest hit distance at which the sphere still touches the wall's plane.
// False when there is no hit, no contact, or the ray runs along the wall (no finite limit).
bool WallContact(const CollisionManager& cm, const MzModel& model, const Matrix& world, const Vector3& origin,
                 const Vector3& dir, float radius, float& distance, Vector3& normal, float& cosine, float& limit)
{
    float d = 0.0f;
    Vector3 n;
    if (!cm.RayToMeshWithNormal(model, world, origin, dir, d, n)) {
        return false;
    }
    distance = d;
    // This is the cosine between the reversed ray and the wall normal; it is 1 when the ray meets
    // the wall head-on.
    const float c = Dot(-dir, n);
    if (c == 0.0f || !std::isfinite(c)) {
        return false;
    }
    // This is the hit distance at which the centre sits exactly radius from the plane. With radius
    // 2 and cosine 0.5 it is 4, so a hit at 3 means contact.
    const float l = radius / c;
    if (!std::isfinite(l) || l < d) {
        return false;
    }
    normal = n;
    cosine = c;
    limit  = l;
    return true;
}

}  // namespace

bool CollisionManager::HitWallAlongRay(const MzModel& model, const Matrix& world, const Vector3& origin,
                                       const Vector3& dir, float radius, float& distance, Vector3& push) const
{
    Vector3 n;
    float c = 0.0f;
    float limit = 0.0f;
    if (!WallContact(*this, model, world, origin, dir, radius, distance, n, c, limit)) {
        return false;
    }
    // The sphere moves back along the ray by the shortfall, which is 4 - 3 = 1 in the example
    // above.
    push = -dir * (limit - distance);
    return true;
}

bool CollisionManager::HitWall(const MzModel& model, const Matrix& world, const Vector3& origin, const Vector3& dir,
                               float radius, float& distance, Vector3& push) const
{
    Vector3 n;
    float c = 0.0f;
    float limit = 0.0f;
    if (!WallContact(*this, model, world, origin, dir, radius, distance, n, c, limit)) {
        return false;
    }
    // The shortfall is measured along the normal. A hit at 3 with cosine 0.5 leaves the centre 1.5
    // from the plane, and 0.5 more brings it to the radius of 2.
    push = n * ((limit - distance) * c);
    return true;
}
