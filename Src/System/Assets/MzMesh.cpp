#include "System/Assets/MzMesh.h"

#include "System/Core/MzDirect3D.h"

MzMesh::~MzMesh()
{
    Release();
}

bool MzMesh::Create(const std::vector<MzMeshVertex>& vertices, const std::vector<MzMeshFace>& faces,
                    const std::vector<MzMeshSubset>& subsets)
{
    Release();
    Subsets = subsets;

    if (!vertices.empty()) {
        D3D11_SUBRESOURCE_DATA data = {};
        data.pSysMem = vertices.data();
        VertexBuf.Create(D3D11_BIND_VERTEX_BUFFER, static_cast<uint32_t>(vertices.size() * sizeof(MzMeshVertex)),
                         D3D11_USAGE_DEFAULT, &data);
        Positions.reserve(vertices.size());
        for (const MzMeshVertex& v : vertices) {
            Positions.emplace_back(v.Pos[0], v.Pos[1], v.Pos[2]);
        }
    }
    if (!faces.empty()) {
        D3D11_SUBRESOURCE_DATA data = {};
        data.pSysMem = faces.data();
        IndexBuf.Create(D3D11_BIND_INDEX_BUFFER, static_cast<uint32_t>(faces.size() * sizeof(MzMeshFace)),
                        D3D11_USAGE_DEFAULT, &data);
        Faces = faces;
    }
    return true;
}

void MzMesh::SetToDevice() const
{
    ID3D11DeviceContext* context = MzDirect3D::GetInstance().GetDevContext();
    if (!context) {
        return;
    }
    ID3D11Buffer* vb = VertexBuf.Buffer;
    const UINT stride = sizeof(MzMeshVertex);
    const UINT offset = 0;
    context->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
    context->IASetIndexBuffer(IndexBuf.Buffer, DXGI_FORMAT_R32_UINT, 0);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
}

void MzMesh::DrawSubset(int subsetNo) const
{
    if (subsetNo < 0 || static_cast<size_t>(subsetNo) >= Subsets.size()) {
        return;
    }
    const MzMeshSubset& s = Subsets[subsetNo];
    // A range that runs past the faces would draw indices the buffer does not hold.
    if (s.FaceCount == 0 || s.FaceStart > Faces.size() || s.FaceCount > Faces.size() - s.FaceStart) {
        return;
    }
    // A mesh whose GPU copies were never made (loaded while no device was up) has nothing to draw
    // from: an indexed draw with no buffers bound brings the runtime down.
    if (!VertexBuf.Buffer || !IndexBuf.Buffer) {
        return;
    }
    ID3D11DeviceContext* context = MzDirect3D::GetInstance().GetDevContext();
    if (!context) {
        return;
    }
    context->DrawIndexed(s.FaceCount * 3, s.FaceStart * 3, 0);
}

void MzMesh::Release()
{
    VertexBuf.Release();
    IndexBuf.Release();
    Subsets.clear();
    Positions.clear();
    Faces.clear();
}
