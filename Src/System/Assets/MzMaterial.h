// MzMaterial: colour factors and textures of one model material. The base-colour, emissive and
// metallic-roughness textures start as (and fall back to) the device object's shared white
// texture; the normal texture has no fallback.
#pragma once

#include <memory>
#include <string>

#include "System/Math/MzMath.h"

class MzTexture;

class MzMaterial
{
public:
    std::string                Name;
    std::shared_ptr<MzTexture> BaseColorTex;          // white texture by default
    Vector4                    BaseColor{ 1.0f, 1.0f, 1.0f, 1.0f };
    std::shared_ptr<MzTexture> MetallicRoughnessTex;  // white texture by default
    float                      Metallic  = 0.0f;
    float                      Roughness = 1.0f;
    std::shared_ptr<MzTexture> EmissiveTex;           // white texture by default
    Vector3                    Emissive{ 0.0f, 0.0f, 0.0f };
    std::shared_ptr<MzTexture> NormalTex;             // empty by default

    MzMaterial();
};
