// Invariant checks every image fuzz driver shares: a broken one aborts, which libFuzzer reports
// as a crash with the input that caused it.
#pragma once

#include "System/Image/ImageSet.h"

#include <cstdio>
#include <cstdlib>

inline void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// What every single-image load leaves behind: an empty image after a failure, one surface of the
// described size after a success. Returns whether the load succeeded.
inline bool CheckLoadedShape(HRESULT hr, const ImageSet& image, const ImageInfo& info)
{
    if (FAILED(hr)) {
        Check(image.GetPixels() == nullptr && image.GetSurfaceCount() == 0, "a failed load leaves the image empty");
        return false;
    }
    Check(image.GetPixels() != nullptr && image.GetSurfaceCount() == 1, "a load that succeeds has one surface");
    Check(info.Width == image.GetInfo().Width && info.Height == image.GetInfo().Height, "the description is the image's");
    return true;
}
