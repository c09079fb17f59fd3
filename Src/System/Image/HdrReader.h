// Reader of Radiance RGBE (.hdr) files into an ImageSet.
//
// Not implemented yet: LoadImageFromHdrFile fails with HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED),
// so the texture loader gives up on the file.
#pragma once

#include "System/Image/ImageSet.h"

// `info` is written only on success.
HRESULT LoadImageFromHdrFile(const wchar_t* file, ImageInfo* info, ImageSet& image);
