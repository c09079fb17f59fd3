// Coverage-guided fuzzing of the TGA reader: header checks, the direct read, the uncompressed and
// run-length decoders and the alpha rules. Each input is read through the file entry (over the
// shim's in-memory file) and the memory entry, which must agree; a failed load must leave the
// image empty.
#include "System/Image/TgaReader.h"

#include "fuzz_checks.h"

#include <cstring>

namespace {

void CheckLoaded(HRESULT hr, const ImageSet& image, const ImageInfo& info)
{
    if (!CheckLoadedShape(hr, image, info)) return;
    const ImageSurface& s = image.GetSurfaces()[0];
    volatile uint8_t sink = 0;
    for (size_t b = 0; b < s.SlicePitch; b += 29) sink = sink + s.Pixels[b];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WinShimSetFile(data, size);
    ImageSet fromFile;
    ImageInfo fileInfo = {};
    const HRESULT fileResult = LoadImageFromTgaFile(L"fuzz.tga", &fileInfo, fromFile);
    CheckLoaded(fileResult, fromFile, fileInfo);

    ImageSet fromMemory;
    ImageInfo memoryInfo = {};
    const HRESULT memoryResult = LoadImageFromTgaMemory(data, size, &memoryInfo, fromMemory);
    CheckLoaded(memoryResult, fromMemory, memoryInfo);

    Check(fileResult == memoryResult, "file and memory entries agree on the result");
    if (SUCCEEDED(fileResult))
        Check(fromFile.GetPixelBytes() == fromMemory.GetPixelBytes() &&
                  std::memcmp(fromFile.GetPixels(), fromMemory.GetPixels(), fromFile.GetPixelBytes()) == 0,
              "file and memory entries agree on the pixels");
    return 0;
}
