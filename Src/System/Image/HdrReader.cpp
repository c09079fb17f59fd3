// Radiance HDR reader entry point. Decoding is not implemented yet: every call is refused.
#include "System/Image/HdrReader.h"

HRESULT LoadImageFromHdrFile(const wchar_t* file, ImageInfo*, ImageSet& image)
{
    if (file == nullptr) return E_INVALIDARG;
    image.Release();
    return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
}
