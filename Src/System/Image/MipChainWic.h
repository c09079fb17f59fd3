// The WIC engine of mip generation: level 0 of one item scaled to every level's size by the
// platform's bitmap scaler, optionally with colour and alpha scaled apart. COM must be initialised
// on the calling thread.
#pragma once

#include "System/Image/MipChain.h"

#include <windows.h>
#include <wincodec.h>

WICBitmapInterpolationMode WicInterpolationOf(MipFlags flags);

// Fills levels 0 to levels-1 of `item` of `chain` from `base`, whose pixels are of `wicFormat`.
HRESULT GenerateMipsWithWic(const ImageSurface& base, MipFlags flags, size_t levels, const GUID& wicFormat,
                            ImageSet& chain, size_t item);

// Scales `source` to width × height into `target` with the colour channels and alpha scaled apart.
HRESULT ResizeWithWic(IWICImagingFactory* factory, bool isWic2, IWICBitmap* source, UINT width, UINT height,
                      MipFlags flags, const ImageSurface& target);

// `source` in `targetFormat`: itself with one more reference when already so, else a converted copy.
HRESULT ConvertWicBitmapFormat(IWICImagingFactory* factory, IWICBitmap* source, MipFlags flags,
                               const GUID& targetFormat, IWICBitmap** out);
