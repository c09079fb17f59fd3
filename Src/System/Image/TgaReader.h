// Reader of TGA files into an ImageSet.
//
// Not implemented yet: LoadImageFromTgaFile fails with HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED),
// so the texture loader moves on to the next reader.
#pragma once

#include "System/Image/ImageSet.h"

// `info` is written only on success.
HRESULT LoadImageFromTgaFile(const wchar_t* file, ImageInfo* info, ImageSet& image);
