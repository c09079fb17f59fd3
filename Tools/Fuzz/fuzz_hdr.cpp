// Coverage-guided fuzzing of the Radiance RGBE reader: header walk, exposure, resolution line and
// the three scanline encodings. Each input is read through the file entry (over the shim's
// in-memory file) and the memory entry, which must agree; a failed load must leave the image empty.
//
// Old-style run-length words let a few bytes per row describe rows of up to 2^32 pixels, so a
// small valid file can ask for a pixel block of gigabytes. The format allows that; the fuzz run
// does not: inputs whose header describes more than 4 Mi pixels are only parsed, not decoded.
#include "System/Image/HdrReader.h"

#include "fuzz_checks.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint64_t kMaxDecodedPixels = 4u << 20;

void CheckLoaded(HRESULT hr, const ImageSet& image, const ImageInfo& info)
{
    if (!CheckLoadedShape(hr, image, info)) return;
    const ImageSurface& s = image.GetSurfaces()[0];
    for (size_t y = 0; y < s.Height; y += 7) {
        const float* row = reinterpret_cast<const float*>(s.Pixels + y * s.RowPitch);
        for (size_t x = 0; x < s.Width; x += 13) {
            Check(!std::isnan(row[x * 4]) && row[x * 4] >= 0.0f, "decoded values are not NaN or negative");
            Check(row[x * 4 + 3] == 1.0f, "alpha is 1");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ImageInfo parsed = {};
    size_t offset = 0;
    float exposure = 0.0f;
    const HRESULT parse = ParseHdrHeader(data, size, parsed, offset, exposure);
    if (SUCCEEDED(parse)) {
        Check(offset < size, "scanlines start inside the data");
        Check(std::isnormal(exposure) && exposure > 0.0f, "the exposure is a positive normal float");
        if (static_cast<uint64_t>(parsed.Width) * parsed.Height > kMaxDecodedPixels) return 0;
    }

    WinShimSetFile(data, size);
    ImageSet fromFile;
    ImageInfo fileInfo = {};
    const HRESULT fileResult = LoadImageFromHdrFile(L"fuzz.hdr", &fileInfo, fromFile);
    CheckLoaded(fileResult, fromFile, fileInfo);

    if (size == 0) return 0;
    ImageSet fromMemory;
    ImageInfo memoryInfo = {};
    const HRESULT memoryResult = LoadImageFromHdrMemory(data, size, &memoryInfo, fromMemory);
    CheckLoaded(memoryResult, fromMemory, memoryInfo);

    // The file entry refuses files under 11 bytes before parsing (E_FAIL); otherwise both agree.
    if (size >= 11) Check(fileResult == memoryResult, "file and memory entries agree on the result");
    if (SUCCEEDED(fileResult) && SUCCEEDED(memoryResult))
        Check(std::memcmp(fromFile.GetPixels(), fromMemory.GetPixels(), fromFile.GetPixelBytes()) == 0,
              "file and memory entries agree on the pixels");
    return 0;
}
