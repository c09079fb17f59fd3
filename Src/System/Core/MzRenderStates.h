// Argument types of the Direct3D object's state factories.
#pragma once

#include <cstdint>

// Blend mode of MzDirect3D::CreateBlendState.
enum class MzBlendMode : int32_t
{
    Opaque = 0,
    Alpha = 1,
    Add = 2,
};

// Filter of MzDirect3D::CreateSamplerState.
enum class MzSamplerFilter : int32_t
{
    Point = 0,
    Linear = 1,
    Anisotropic = 2,
};

// Address mode (on U, V and W alike) of MzDirect3D::CreateSamplerState.
enum class MzSamplerAddress : int32_t
{
    Wrap = 0,
    Clamp = 1,
};
