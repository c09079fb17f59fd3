// CollisionManager: ray queries against the triangles of a placed MzModel, and the push-outs
// that keep a sphere out of a wall. Every query walks every mesh node (its local matrix times the
// world matrix, no parent chain) and every face; it allocates nothing and keeps no state.
// Directions are expected to be of unit length, so distances are in world units.
#pragma once

#include "System/Math/MzMath.h"

class MzModel;

class CollisionManager
{
public:
    static CollisionManager& GetInstance();

    // Nearest hit distance.
    bool RayToMesh(const MzModel& model, const Matrix& world, const Vector3& origin, const Vector3& dir,
                   float& distance) const;
    // Nearest hit distance and the unit world-space normal of the triangle hit (the side from
    // which its corners run clockwise). Among equal distances the first face visited wins.
    bool RayToMeshWithNormal(const MzModel& model, const Matrix& world, const Vector3& origin, const Vector3& dir,
                             float& distance, Vector3& normal) const;
    // Largest hit distance strictly between 0 and maxLength.
    bool RayToMeshFarthest(const MzModel& model, const Matrix& world, const Vector3& origin, const Vector3& dir,
                           float& distance, float maxLength) const;
    // Sphere of the radius around the origin against the nearest wall along the ray: true when it
    // touches the wall's plane; push then moves it straight back along the ray until it just
    // touches. distance is written whenever the ray hits anything.
    bool HitWallAlongRay(const MzModel& model, const Matrix& world, const Vector3& origin, const Vector3& dir,
                         float radius, float& distance, Vector3& push) const;
    // As HitWallAlongRay, but push moves the sphere out along the wall normal, so it slides.
    bool HitWall(const MzModel& model, const Matrix& world, const Vector3& origin, const Vector3& dir,
                 float radius, float& distance, Vector3& push) const;

    CollisionManager() = default;
    CollisionManager(const CollisionManager&) = delete;
    CollisionManager& operator=(const CollisionManager&) = delete;
};
