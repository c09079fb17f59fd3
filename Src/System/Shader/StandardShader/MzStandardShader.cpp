// MzStandardShader: creation from the embedded programs, binding, model drawing and release.
#include "System/Shader/StandardShader/MzStandardShader.h"

#include "System/Assets/MzModel.h"
#include "System/Assets/MzTexture.h"
#include "System/Core/MzDirect3D.h"
#include "System/Core/MzSafeRelease.h"
#include "System/Shader/MzShaderObjects.h"

#include "MzStandardShader_PS.h"
#include "MzStandardShader_VS.h"

namespace
{
// MzMeshVertex: 36 bytes, one buffer at slot 0.
const D3D11_INPUT_ELEMENT_DESC kMeshLayout[] = {
    { "POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0 },
    { "TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0 },
    { "NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 20, D3D11_INPUT_PER_VERTEX_DATA, 0 },
    { "COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 32, D3D11_INPUT_PER_VERTEX_DATA, 0 },
};

ID3D11ShaderResourceView* ViewOf(const std::shared_ptr<MzTexture>& tex)
{
    return tex ? tex->SRView : nullptr;
}
} // namespace

MzStandardShader::~MzStandardShader()
{
    Release();
}

bool MzStandardShader::Init()
{
    ID3D11Device* dev = MzDirect3D::GetInstance().GetDev();
    if (!dev)
        return false;
    // A failed creation leaves its pointer null, so Release frees exactly what was made.
    const bool ok = MzShaderObjects::VertexShader(dev, g_MzStandardShader_VS, VS) &&
                    MzShaderObjects::InputLayout(dev, kMeshLayout, g_MzStandardShader_VS, InputLayout) &&
                    MzShaderObjects::PixelShader(dev, g_MzStandardShader_PS, PS);
    if (!ok)
    {
        Release();
        return false;
    }
    // The GPU copies start with the construction values of the blocks.
    ObjectCB.Create();
    MaterialCB.Create();
    return true;
}

void MzStandardShader::SetToDevice()
{
    ID3D11DeviceContext* ctx = MzDirect3D::GetInstance().GetDevContext();
    if (!ctx)
        return;
    MzShaderObjects::BindStages(ctx, VS, InputLayout, PS);
    MzShaderObjects::BindBlock(ctx, kObjectSlot, ObjectCB.Buffer.Buffer);
    MzShaderObjects::BindBlock(ctx, kMaterialSlot, MaterialCB.Buffer.Buffer);
}

void MzStandardShader::DrawModel(const MzModel* model, float alpha, const std::vector<Matrix>* nodeTransforms)
{
    if (!model)
        return;
    ID3D11DeviceContext* ctx = MzDirect3D::GetInstance().GetDevContext();
    if (!ctx)
        return;

    const size_t materialCount = model->Materials.size();
    for (size_t i = 0; i < model->Nodes.size(); ++i)
    {
        const MzModel::Node& node = model->Nodes[i];
        if (!node.Mesh)
            continue;
        const MzMesh& mesh = *node.Mesh;
        mesh.SetToDevice();

        // The node's own local matrix: parents are not applied.
        const Matrix& local = (nodeTransforms && i < nodeTransforms->size()) ? (*nodeTransforms)[i] : node.Transform;
        ObjectCB.Work().g_mW = local * Transform;
        ObjectCB.Write();

        for (size_t j = 0; j < mesh.Subsets.size(); ++j)
        {
            const MzMeshSubset& subset = mesh.Subsets[j];
            if (subset.FaceCount == 0)
                continue;
            // A subset without a valid material keeps the block and textures of the previous draw.
            // (-1 in the file is 0xFFFFFFFF here, never below the count.)
            if (static_cast<size_t>(subset.MaterialNo) < materialCount)
            {
                const MzMaterial& m = model->Materials[static_cast<size_t>(subset.MaterialNo)];
                Material& g = MaterialCB.Work().g_Material;
                g.BaseColor = m.BaseColor;
                g.BaseColor.w *= alpha;
                g.Emissive = m.Emissive;
                g.Metallic = m.Metallic;
                g.Roughness = m.Roughness;
                MaterialCB.Write();
                ID3D11ShaderResourceView* views[3] = { ViewOf(m.BaseColorTex), ViewOf(m.EmissiveTex),
                                                       ViewOf(m.MetallicRoughnessTex) };
                ctx->PSSetShaderResources(0, 3, views);
            }
            mesh.DrawSubset(static_cast<int>(j));
        }
    }
}

void MzStandardShader::Release()
{
    MzSafeRelease(VS);
    MzSafeRelease(PS);
    MzSafeRelease(InputLayout);
    ObjectCB.Release();
    MaterialCB.Release();
}
