// MzMesh: the GPU vertex and index buffers of one node's triangles, its draw ranges, and CPU
// copies of the positions and faces that the collision queries walk (they never read GPU memory).
#pragma once

#include <vector>

#include "System/Assets/MzGLTFModel.h"
#include "System/Core/MzBuffer.h"
#include "System/Math/MzMath.h"

class MzMesh
{
public:
    MzBuffer                  VertexBuf;  // MzMeshVertex, stride 36, default usage
    MzBuffer                  IndexBuf;   // faces as 32-bit indices, default usage
    std::vector<MzMeshSubset> Subsets;    // draw ranges in the loader's order
    std::vector<Vector3>      Positions;  // every vertex position, in vertex order
    std::vector<MzMeshFace>   Faces;      // every face, in face order

    MzMesh() = default;
    ~MzMesh();
    MzMesh(const MzMesh&) = delete;
    MzMesh& operator=(const MzMesh&) = delete;

    // Uploads the geometry (an existing mesh is emptied first). Always true: a buffer the device
    // refuses stays null while the CPU copies are still made.
    bool Create(const std::vector<MzMeshVertex>& vertices, const std::vector<MzMeshFace>& faces,
                const std::vector<MzMeshSubset>& subsets);
    // Binds both buffers at input slot 0 / as 32-bit indices, and triangle lists.
    void SetToDevice() const;
    // Draws one subset; a number out of range or a subset without faces draws nothing.
    void DrawSubset(int subsetNo) const;
    void Release();
};
