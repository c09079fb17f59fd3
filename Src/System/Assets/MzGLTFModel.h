// glTF 2.0 model loader: reads a .gltf (JSON with side files) or .glb file through tinygltf and
// converts it into node records with local matrices, the first scene's roots and, per mesh node,
// the merged triangle data of its triangle primitives (one subset per primitive, sorted by
// material). Everything is mirrored on Z into the renderer's left-handed frame.
//
// Also defines the three mesh records that meshes upload and the standard shader reads; their
// byte layout is binding (tightly packed, little-endian).
//
// Not handled on purpose: node hierarchy (each node keeps only its local matrix), skins, morph
// targets, animations, cameras, sparse accessors and non-triangle primitives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "System/Math/MzMath.h"

// One vertex as the GPU reads it (36 bytes).
struct MzMeshVertex
{
    float    Pos[3]    = { 0.0f, 0.0f, 0.0f };  // left-handed position
    float    UV[2]     = { 0.0f, 0.0f };        // texture coordinate as the file gives it
    float    Normal[3] = { 0.0f, 0.0f, 0.0f };  // left-handed normal, not renormalised
    uint32_t Color     = 0xFFFFFFFFu;           // R in bits 0-7 ... A in bits 24-31
};
static_assert(sizeof(MzMeshVertex) == 36, "MzMeshVertex must be 36 bytes");

// Three vertex indices of one triangle (12 bytes).
struct MzMeshFace
{
    uint32_t Idx[3] = { 0, 0, 0 };
};
static_assert(sizeof(MzMeshFace) == 12, "MzMeshFace must be 12 bytes");

// A draw range of faces sharing one material (12 bytes).
struct MzMeshSubset
{
    uint32_t MaterialNo = 0;
    uint32_t FaceStart  = 0;
    uint32_t FaceCount  = 0;
};
static_assert(sizeof(MzMeshSubset) == 12, "MzMeshSubset must be 12 bytes");

// One glTF material with the file names (image uris) of its textures.
struct MzGLTFMaterial
{
    std::string Name;
    std::string AlphaMode   = "OPAQUE";
    float       AlphaCutoff = 0.5f;
    bool        DoubleSided = false;
    std::string BaseColorTexture;
    float       BaseColor[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
    std::string MetallicRoughnessTexture;
    float       Metallic  = 1.0f;
    float       Roughness = 1.0f;
    std::string EmissiveTexture;
    float       Emissive[3] = { 0.0f, 0.0f, 0.0f };
    std::string NormalTexture;
    std::string OcclusionTexture;
};

// One glTF node: its own local matrix (no parent applied) and, for a mesh node, merged geometry.
struct MzGLTFNode
{
    std::string               Name;
    int                       NodeIndex = 0;
    Matrix                    LocalTransform;  // identity by default
    bool                      IsMesh = false;
    std::vector<MzMeshVertex> Vertices;
    std::vector<MzMeshFace>   Faces;
    std::vector<MzMeshSubset> Subsets;
};

struct MzGLTFModel
{
    std::vector<std::shared_ptr<MzGLTFNode>> Nodes;      // Nodes[i] is glTF node i
    std::vector<std::shared_ptr<MzGLTFNode>> RootNodes;  // scene 0's roots, same objects as in Nodes
    std::vector<MzGLTFMaterial>              Materials;  // at least one record
};

// Loads a glTF file; an empty pointer when it cannot be read or parsed. Progress, warning and
// error lines go to standard output.
std::shared_ptr<MzGLTFModel> MzLoadGLTFModel(const std::string& fileName);
