// The texture-making half of MzLoadTexture2D, for an image that is already decoded: optional mip
// chain, then one 2D texture with every level as initial data.
#pragma once

#include "System/Image/ImageSet.h"

#include <d3d11.h>

// `info` is the reader's description of `image`. Images that are not 2D (1D and 3D DDS files) are
// refused, since a texture object holds 2D textures only. May replace `image` by its mip chain.
// Returns a new texture with one reference for the caller, or null.
ID3D11Texture2D* MzCreateTexture2DFromImageSet(ImageSet& image, ImageInfo info, UINT bindFlags, bool generateMipChain,
                                               D3D11_USAGE usage, UINT cpuAccessFlags, UINT miscFlags);
