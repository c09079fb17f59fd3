/*
 * Converts the loader's glTF record into materials with loaded textures, nodes with GPU meshes,
 * and root-node copies. Load clears the model, asks MzLoadGLTFModel for the parsed file, then
 * fills Materials, Nodes and RootNodes in that order. Root copies are taken only after Nodes is
 * complete, so each copy shares its node's mesh object. Texture names from the materials are
 * joined to the directory of the model path before loading.
 */
#include "System/Assets/MzModel.h"

#include <algorithm>

#include "System/Assets/MzGLTFModel.h"
#include "System/Assets/MzTexture.h"
#include "System/Core/MzDirect3D.h"

std::string DirectoryOfPath(const std::string& path)
{
    const size_t back  = path.rfind('\\');
    const size_t slash = path.rfind('/');
    // Whichever separator comes last wins, e.g. "models\car/a.gltf" has '\' at 6 and '/' at 10, so
    // last is 10; with neither present last stays npos.
    size_t last = std::string::npos;
    if (back != std::string::npos && slash != std::string::npos) {
        last = std::max(back, slash);
    } else if (back != std::string::npos) {
        last = back;
    } else {
        last = slash;
    }
    // The substring runs to last + 1, so the separator is kept: the example above gives
    // "models\car/".
    return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

namespace
{

// A texture from the model's directory; null when the file is not there or cannot be decoded.
std::shared_ptr<MzTexture> LoadTexture(const std::string& directory, const std::string& fileName)
{
    // An empty name returns null without trying the file, so a material with no texture takes the
    // same path as a missing file.
    auto tex = std::make_shared<MzTexture>();
    if (fileName.empty() || !tex->Load(directory + fileName, false, false, false)) {
        return nullptr;
    }
    return tex;
}

std::shared_ptr<MzTexture> LoadTextureOrWhite(const std::string& directory, const std::string& fileName)
{
    std::shared_ptr<MzTexture> tex = LoadTexture(directory, fileName);
    // Every fallback hands out the one shared white texture object rather than a copy.
    return tex ? tex : MzDirect3D::GetInstance().WhiteTex;
}

}  // namespace

void MzModel::Clear()
{
    Materials.clear();
    Nodes.clear();
    RootNodes.clear();
}

bool MzModel::Load(std::string fileName)
{
    // Emptying first means a second Load on the same model never mixes in records from the
    // previous file.
    Clear();

    // Textures are named relative to the model file. The directory prefix already ends with its
    // separator; a bare file name has its textures beside it, in the working directory.
    std::string directory = DirectoryOfPath(fileName);
    if (!directory.empty()) {
        directory += "/";
    }

    std::shared_ptr<MzGLTFModel> gltf = MzLoadGLTFModel(fileName);
    if (!gltf) {
        return false;
    }

    // Materials keeps the loader's order, so index i here is the MaterialNo a subset refers to.
    Materials.resize(gltf->Materials.size());
    for (size_t i = 0; i < gltf->Materials.size(); ++i) {
        const MzGLTFMaterial& src = gltf->Materials[i];
        MzMaterial& dst = Materials[i];
        dst.Name      = src.Name;
        dst.BaseColor = Vector4(src.BaseColor[0], src.BaseColor[1], src.BaseColor[2], src.BaseColor[3]);
        dst.BaseColorTex = LoadTextureOrWhite(directory, src.BaseColorTexture);
        dst.Metallic  = src.Metallic;
        dst.Roughness = src.Roughness;
        dst.MetallicRoughnessTex = LoadTextureOrWhite(directory, src.MetallicRoughnessTexture);
        dst.Emissive    = Vector3(src.Emissive[0], src.Emissive[1], src.Emissive[2]);
        dst.EmissiveTex = LoadTextureOrWhite(directory, src.EmissiveTexture);
        // The normal texture has no fallback: a failed load leaves an empty texture object.
        dst.NormalTex = LoadTexture(directory, src.NormalTexture);
        if (!dst.NormalTex) {
            dst.NormalTex = std::make_shared<MzTexture>();
        }
    }

    // A node without geometry keeps a null Mesh from its default record.
    Nodes.resize(gltf->Nodes.size());
    for (size_t i = 0; i < gltf->Nodes.size(); ++i) {
        const MzGLTFNode& src = *gltf->Nodes[i];
        Node& dst = Nodes[i];
        dst.Name      = src.Name;
        dst.Transform = src.LocalTransform;
        // NodeIndex comes from the position in the list, which keeps Nodes[i].NodeIndex equal to
        // i.
        dst.NodeIndex = static_cast<int32_t>(i);
        if (src.IsMesh) {
            dst.Mesh = std::make_shared<MzMesh>();
            // The result is not checked because Create always returns true; a mesh whose GPU
            // buffers failed still has its CPU copies for collision.
            dst.Mesh->Create(src.Vertices, src.Faces, src.Subsets);
        }
    }

    RootNodes.resize(gltf->RootNodes.size());
    for (size_t j = 0; j < gltf->RootNodes.size(); ++j) {
        // A root whose index is out of range leaves RootNodes[j] as a default record: NodeIndex -1
        // and a null Mesh.
        const int k = gltf->RootNodes[j]->NodeIndex;
        if (k >= 0 && static_cast<size_t>(k) < Nodes.size()) {
            // This copies the Node: Name and Transform are separate afterwards, but the Mesh
            // pointer is shared with Nodes[k].
            RootNodes[j] = Nodes[k];
        }
    }
    return true;
}
