// Mip-chain generation entry point. Not implemented yet: every call is refused and `chain` is
// left empty.
#include "System/Image/MipChain.h"

HRESULT GenerateMipChain(const ImageSurface* baseImages, size_t count, const ImageInfo&, MipFlags, size_t,
                         ImageSet& chain)
{
    if (baseImages == nullptr || count == 0) return E_INVALIDARG;
    chain.Release();
    return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
}
