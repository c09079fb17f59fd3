// MzEffectShader: the unlit shader of the effects (billboards, particles, trails, waves, fog planes).
// A vertex is placed by g_mW of cbPerObject and the view and projection of the shared camera block (b7);
// a pixel is the texel at t0 times the vertex colour, discarded when its alpha is at or below the
// block's threshold. No lighting, no fog.
//
// Use: SetToDevice; g_mW through PerObjectCB.Work() and Write(); the caller binds the vertex buffer
// (stride 36), the triangle-strip topology, the texture at t0 and the blend and depth states; Draw.
#pragma once

#include <d3d11.h>
#include <cstddef>
#include <cstdint>

#include "System/Core/MzBuffer.h"
#include "System/Math/MzMath.h"

// The vertex of every effect (36 bytes).
struct MzEffectVertex
{
    Vector3 Pos{ 0.0f, 0.0f, 0.0f };                // reaches the shader with w = 1
    Vector2 UV{ 0.0f, 0.0f };
    Vector4 Color{ 1.0f, 1.0f, 1.0f, 1.0f };        // RGBA multiplied into the texel
};
static_assert(sizeof(MzEffectVertex) == 36, "MzEffectVertex must be 36 bytes");
static_assert(offsetof(MzEffectVertex, UV) == 12 && offsetof(MzEffectVertex, Color) == 20);

// CPU mirror of cbPerObject of inc_MzEffectShader.hlsl, byte for byte.
struct cbPerObject
{
    Matrix  g_mW;
    Vector2 g_UVOffset{ 0.0f, 0.0f };
    Vector2 g_UVTiling{ 1.0f, 1.0f };
    float   g_AlphaTestThreshold = 0.0f;            // alpha at or below it is discarded
    float   pad[3] = { 0.0f, 0.0f, 0.0f };
};
static_assert(sizeof(cbPerObject) == 96, "cbPerObject must be 96 bytes");
static_assert(offsetof(cbPerObject, g_UVOffset) == 64 && offsetof(cbPerObject, g_UVTiling) == 72);
static_assert(offsetof(cbPerObject, g_AlphaTestThreshold) == 80);

class MzEffectShader
{
public:
    static constexpr uint32_t kPerObjectSlot = 0;

    ID3D11VertexShader* VS = nullptr;               // owned
    ID3D11InputLayout* InputLayout = nullptr;       // owned; MzEffectVertex, the one SetToDevice binds
    ID3D11InputLayout* InputLayoutModel = nullptr;  // owned; MzMeshVertex against the same program, never bound
    ID3D11PixelShader* PS = nullptr;                // owned
    MzConstantBuffer<cbPerObject> PerObjectCB;      // b0 of both stages

    MzEffectShader() = default;
    ~MzEffectShader();
    MzEffectShader(const MzEffectShader&) = delete;
    MzEffectShader& operator=(const MzEffectShader&) = delete;

    // Creates VS, both layouts, PS (a failure releases everything and gives false), then the block
    // from its CPU copy (its result is not looked at).
    bool Init();
    // Binds VS, InputLayout, PS, then b0 of VS and PS: five calls, nothing uploaded or tested.
    void SetToDevice();
    // Releases VS, PS, InputLayout, InputLayoutModel and the block's buffer; the CPU copy stays.
    void Release();
};
