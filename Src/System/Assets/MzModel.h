// MzModel: every node of one glTF file with its local matrix and, for mesh nodes, a GPU mesh;
// copies of the first scene's root nodes (sharing their meshes); and the materials with their
// textures, loaded from files beside the model file. Owned by the model cache.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "System/Assets/MzMaterial.h"
#include "System/Assets/MzMesh.h"
#include "System/Math/MzMath.h"

class MzModel
{
public:
    struct Node
    {
        std::string             Name;
        int32_t                 NodeIndex = -1;
        Matrix                  Transform;  // local matrix, no parent applied
        std::shared_ptr<MzMesh> Mesh;       // null for a node without geometry
    };

    std::vector<Node>       Nodes;      // every node in file order; Nodes[i].NodeIndex == i
    std::vector<Node>       RootNodes;  // copies of the first scene's roots, in its order
    std::vector<MzMaterial> Materials;  // indexed by a subset's MaterialNo

    // Loads a glTF file (path in code page 932). False only when the file cannot be read or
    // parsed; the model is then empty. Textures that fail to load fall back as MzMaterial says.
    bool Load(std::string fileName);
    // Destroys materials, then nodes, then root-node copies.
    void Clear();
};

// The directory prefix of a path, up to and including its last '\' or '/'; empty for a bare name.
std::string DirectoryOfPath(const std::string& path);
