// The standard shader's pixel program evaluated on the CPU, so that read-backs compare the drawn colour
// with what the camera and light blocks make of a surface point, term by term.
#pragma once

#include "System/Math/MzMath.h"
#include "System/Shader/MzShaderManager.h"

// What the pixel program knows of one point before lighting, as the stage interface and the material
// textures and block give it.
struct StandardSurface
{
    Vector3 wPos;               // world position
    Vector3 normal;             // world normal (normalised here)
    Vector4 baseColor;          // base texel x BaseColor x vertex colour
    float alpha = 1.0f;         // BaseColor.a of the block: material alpha times draw alpha
    float metallic = 0.0f;      // metallic-roughness texel's blue x Metallic
    float roughness = 1.0f;     // metallic-roughness texel's green x Roughness
    Vector3 emissive;           // emissive texel x Emissive
    bool lit = true;            // g_LightEnable non-zero
};

// The pixel's output colour: lit or unlit colour, distance fog, and baseColor's alpha.
Vector4 StandardShaderPixel(const cbCamera& cam, const cbLight& light, const StandardSurface& s);
