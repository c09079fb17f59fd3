// Creation of a Direct3D 11 texture (1D, 2D or 3D by the image's dimension) from the surfaces of
// an ImageSet, every mip level, array item and depth slice filled from the set's pixels. The
// surfaces are checked against the description before anything reaches the device.
#pragma once

#include "System/Image/ImageSet.h"

#include <d3d11.h>

// On success `*texture` holds a new reference that the caller releases; on every failure after
// the argument check it is null.
HRESULT CreateTextureFromImages(ID3D11Device* device, const ImageSurface* surfaces, size_t count,
                                const ImageInfo& info, D3D11_USAGE usage, UINT bindFlags, UINT cpuAccessFlags,
                                UINT miscFlags, bool forceSrgb, ID3D11Resource** texture);
