// The surface vertex of the shader path tests (Hlsl/Surface_vs.hlsl) and the blocks of
// Hlsl/inc_ShaderTest.hlsli, mirrored byte for byte.
#pragma once

#include <d3d11.h>

#include <cstddef>

struct SurfaceVertex
{
    float pos[3];
    float uv[2];
    float normal[3];
    float color[4];
    float wPos[3];
};
static_assert(sizeof(SurfaceVertex) == 60, "SurfaceVertex layout");

inline const D3D11_INPUT_ELEMENT_DESC kSurfaceLayout[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 20, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 32, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 1, DXGI_FORMAT_R32G32B32_FLOAT, 0, 48, D3D11_INPUT_PER_VERTEX_DATA, 0},
};

struct TestCbCamera
{
    float mV[4][4];
    float mP[4][4];
    float camPos[3];
    int fogEnable;
    float fogColor[3];
    float fogDensity;
};
static_assert(sizeof(TestCbCamera) == 160, "cbCamera layout");

struct TestPointLight
{
    float color[3];
    float radius;
    float pos[3];
    float tmp4;
};

struct TestCbLight
{
    float ambient[3];
    float pad0;
    float dlDir[3];
    float pad1;
    float dlColor[3];
    float pad2;
    TestPointLight pl[100];
    int plNum;
    float pad3[3];
};
static_assert(offsetof(TestCbLight, pl) == 48 && offsetof(TestCbLight, plNum) == 3248 && sizeof(TestCbLight) == 3264,
              "cbLight layout");

struct TestCbSelect
{
    int mode;
    float alphaTestThreshold;
    float pad[2];
};

// Clip-space x, y of two triangles covering the viewport, in drawing order.
inline constexpr float kViewportQuad[6][2] = {{-1, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}};

// Two triangles covering the viewport at depth z; the texture coordinate runs from (0, 0) at the top
// left to (1, 1) at the bottom right; the other attributes are the same at every vertex.
inline void SurfaceQuad(SurfaceVertex out[6], float z, const float normal[3], const float color[4], const float wPos[3])
{
    const auto& xy = kViewportQuad;
    for (int i = 0; i < 6; ++i)
    {
        SurfaceVertex& v = out[i];
        v.pos[0] = xy[i][0];
        v.pos[1] = xy[i][1];
        v.pos[2] = z;
        v.uv[0] = (xy[i][0] + 1.0f) * 0.5f;
        v.uv[1] = (1.0f - xy[i][1]) * 0.5f;
        for (int c = 0; c < 3; ++c)
        {
            v.normal[c] = normal[c];
            v.wPos[c] = wPos[c];
        }
        for (int c = 0; c < 4; ++c)
            v.color[c] = color[c];
    }
}
