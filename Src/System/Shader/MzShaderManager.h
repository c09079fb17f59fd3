// MzShaderManager: owner of the program's three shaders and of the two constant blocks that every
// lit shader shares, the camera block (b7) and the light block (b8). Init creates everything and binds
// the two blocks to both stages for the whole run; nothing else binds b7 or b8. Game code reaches the
// shaders and blocks through GetInstance and uses the public members directly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "System/Core/MzBuffer.h"
#include "System/Math/MzMath.h"
#include "System/Shader/EffectShader/MzEffectShader.h"
#include "System/Shader/SpriteShader/MzSpriteShader.h"
#include "System/Shader/StandardShader/MzStandardShader.h"

// CPU mirrors of the blocks of inc_MzCommon.hlsl, byte for byte; matrices row-major on both sides.
struct cbCamera
{
    Matrix  g_mV;                                       // identity
    Matrix  g_mP;                                       // identity
    Vector3 g_CamPos{ 0.0f, 0.0f, 0.0f };
    int32_t g_DistanceFogEnable = 0;
    Vector3 g_DistanceFogColor{ 1.0f, 1.0f, 1.0f };
    float   g_DistanceFogDensity = 0.001f;
};
static_assert(sizeof(cbCamera) == 160, "cbCamera must be 160 bytes");
static_assert(offsetof(cbCamera, g_mV) == 0 && offsetof(cbCamera, g_mP) == 64);
static_assert(offsetof(cbCamera, g_CamPos) == 128 && offsetof(cbCamera, g_DistanceFogEnable) == 140);
static_assert(offsetof(cbCamera, g_DistanceFogColor) == 144 && offsetof(cbCamera, g_DistanceFogDensity) == 156);

struct PointLight
{
    Vector3 color{ 3.0f, 3.0f, 3.0f };
    float   radius = 0.0f;                              // no light at or beyond it
    Vector3 pos{ 0.0f, 0.0f, 0.0f };
    float   tmp4 = 0.0f;                                // padding, never read
};
static_assert(sizeof(PointLight) == 32, "PointLight must be 32 bytes");
static_assert(offsetof(PointLight, radius) == 12 && offsetof(PointLight, pos) == 16 && offsetof(PointLight, tmp4) == 28);

struct cbLight
{
    static constexpr int kMaxPointLights = 100;         // MZ_MAX_POINT_LIGHTS of the shaders

    Vector3    g_AmbientLight{ 0.0f, 0.0f, 0.0f };
    float      pad0 = 0.0f;
    Vector3    g_DL_Dir{ 0.0f, -1.0f, 0.0f };           // the direction the light shines in
    float      pad1 = 0.0f;
    Vector3    g_DL_Color{ 1.0f, 1.0f, 1.0f };
    float      pad2 = 0.0f;
    PointLight g_PL[kMaxPointLights];
    int32_t    g_PL_Num = 0;                            // entries in use; the shaders read at most 100
    float      pad3[3] = { 0.0f, 0.0f, 0.0f };
};
static_assert(sizeof(cbLight) == 3264, "cbLight must be 3264 bytes");
static_assert(offsetof(cbLight, g_DL_Dir) == 16 && offsetof(cbLight, g_DL_Color) == 32);
static_assert(offsetof(cbLight, g_PL) == 48 && offsetof(cbLight, g_PL_Num) == 3248);

class MzShaderManager
{
public:
    static constexpr uint32_t kCameraSlot = 7;
    static constexpr uint32_t kLightSlot = 8;

    MzStandardShader StandardShader;
    MzEffectShader EffectShader;
    MzSpriteShader SpriteShader;
    MzConstantBuffer<cbCamera> CameraCB;
    MzConstantBuffer<cbLight> LightCB;

    static MzShaderManager& GetInstance();

    // Creates the three shaders (their results are not looked at: a failed one keeps null objects),
    // creates both blocks from their CPU copies, binds them at b7 and b8 of both stages, and writes
    // the default view and projection into the CPU camera copy (left dirty, uploaded by the first Write).
    void Init();
    // Releases every GPU object of the shaders and blocks; safe to call again. Slots stay bound.
    void Release();

    // Writes the default camera into the CPU copy: a camera at (0, 0, -5) looking along +z, and a
    // 60-degree left-handed perspective (near 0.01, far 1000) for the given aspect ratio.
    void SetDefaultCamera(float aspect);

    // Built by GetInstance; public so that tests can make their own instances.
    MzShaderManager() = default;
    // Releases the light block, then the camera block, then destroys the shaders in reverse order.
    ~MzShaderManager();
    MzShaderManager(const MzShaderManager&) = delete;
    MzShaderManager& operator=(const MzShaderManager&) = delete;
};
