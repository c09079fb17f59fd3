// MzStandardShader: the lit model shader. Draws an MzModel node by node and subset by subset with the
// model's materials, under the camera, fog and lights of the shared blocks (b7, b8). Lighting: normalised
// Lambert diffuse and normalised Blinn-Phong specular for one directional light and up to 100 point
// lights, metallic/roughness from a texture, ambient, emissive, an alpha test and exponential distance fog.
//
// Use: SetToDevice, then per model Transform = world matrix and DrawModel. SetToDevice binds the two
// stages, the input layout and the blocks at b0/b1; textures, sampler s0 and render states are the
// caller's (DrawModel binds the material textures at t0..t2).
#pragma once

#include <d3d11.h>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "System/Core/MzBuffer.h"
#include "System/Math/MzMath.h"

class MzModel;

// CPU mirrors of the blocks of inc_MzStandardShader.hlsl, byte for byte.
struct cbObject
{
    Matrix  g_mW;                                   // world matrix of the node being drawn
    Vector2 g_UVOffset{ 0.0f, 0.0f };
    Vector2 g_UVTiling{ 1.0f, 1.0f };
    int32_t g_LightEnable = 1;                      // 0: base colour only
    float   g_AlphaTestThreshold = 0.0f;            // alpha at or below it is discarded
    float   pad[2] = { 0.0f, 0.0f };
};
static_assert(sizeof(cbObject) == 96, "cbObject must be 96 bytes");
static_assert(offsetof(cbObject, g_UVOffset) == 64 && offsetof(cbObject, g_UVTiling) == 72);
static_assert(offsetof(cbObject, g_LightEnable) == 80 && offsetof(cbObject, g_AlphaTestThreshold) == 84);

struct Material
{
    Vector4 BaseColor{ 0.0f, 0.0f, 0.0f, 0.0f };    // its alpha also scales every lit term
    Vector3 Emissive{ 0.0f, 0.0f, 0.0f };
    float   Metallic = 0.0f;
    float   Roughness = 0.0f;
};
static_assert(sizeof(Material) == 36, "Material must be 36 bytes");
static_assert(offsetof(Material, Emissive) == 16 && offsetof(Material, Metallic) == 28 && offsetof(Material, Roughness) == 32);

struct cbMaterial
{
    Material g_Material;
    float    pad[3] = { 0.0f, 0.0f, 0.0f };
};
static_assert(sizeof(cbMaterial) == 48, "cbMaterial must be 48 bytes");

class MzStandardShader
{
public:
    static constexpr uint32_t kObjectSlot = 0;
    static constexpr uint32_t kMaterialSlot = 1;

    ID3D11VertexShader* VS = nullptr;               // owned
    ID3D11InputLayout* InputLayout = nullptr;       // owned; MzMeshVertex
    ID3D11PixelShader* PS = nullptr;                // owned
    Matrix Transform;                               // world matrix of the next model drawn
    MzConstantBuffer<cbObject> ObjectCB;            // b0 of both stages
    MzConstantBuffer<cbMaterial> MaterialCB;        // b1 of both stages

    MzStandardShader() = default;
    ~MzStandardShader();
    MzStandardShader(const MzStandardShader&) = delete;
    MzStandardShader& operator=(const MzStandardShader&) = delete;

    // Creates the stages, the input layout and both blocks (from their CPU copies). A failed stage or
    // layout releases everything and gives false; a failed block is not looked at.
    bool Init();
    // Binds VS, the input layout, PS, then b0 of VS and PS, then b1 of VS and PS. Nothing else.
    void SetToDevice();
    // Draws every node with a mesh (its local matrix, or nodeTransforms[i] when given, times
    // Transform) and every subset with faces; alpha scales the material's base-colour alpha.
    // Relies on SetToDevice in the same pass. A null model draws nothing.
    void DrawModel(const MzModel* model, float alpha = 1.0f, const std::vector<Matrix>* nodeTransforms = nullptr);
    // Releases VS, PS, the layout and both blocks' buffers; the CPU copies and Transform stay.
    void Release();
};
