/*
 * Builds a material whose base-colour, metallic-roughness and emissive textures all share the
 * device's white texture.
 */
#include "System/Assets/MzMaterial.h"

#include "System/Assets/MzTexture.h"
#include "System/Core/MzDirect3D.h"

MzMaterial::MzMaterial()
{
    const std::shared_ptr<MzTexture>& white = MzDirect3D::GetInstance().WhiteTex;
    BaseColorTex         = white;
    MetallicRoughnessTex = white;
    EmissiveTex          = white;
}
