// Radiance RGBE reader, file entry: the whole file in one sequential read, then the memory reader.
#include "System/Image/HdrReader.h"

#include "System/Image/ImageFile.h"

#include <cstdlib>

HRESULT LoadImageFromHdrFile(const wchar_t* file, ImageInfo* info, ImageSet& image, const ImageSizeGate& gate)
{
    if (file == nullptr) return E_INVALIDARG;
    image.Release();

    ImageFile f;
    DWORD size = 0;
    HRESULT hr = f.Open(file, size);
    if (FAILED(hr)) return hr;
    if (size < 11) return E_FAIL;

    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(size));
    if (buffer == nullptr) return E_OUTOFMEMORY;
    hr = ReadFileExactly(f.Handle(), buffer, size);
    if (SUCCEEDED(hr)) hr = LoadImageFromHdrMemory(buffer, size, info, image, gate);
    std::free(buffer);
    return hr;
}
