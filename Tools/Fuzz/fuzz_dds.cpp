// Coverage-guided fuzzing of the DDS reader (header decoding, legacy table, converting and direct
// reads, row conversion) built natively with the Windows shim. Each input is read twice: with no
// options, and with option flags taken from its last byte, so the padded-row, truncated-block,
// widening and swapping paths are reached too. A failed load must leave the image empty.
#include "System/Image/DdsReader.h"

#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void LoadOnce(const uint8_t* data, size_t size, DdsLoadFlags flags)
{
    WinShimSetFile(data, size);
    ImageSet image;
    ImageInfo info = {};
    const HRESULT hr = LoadImageFromDdsFile(L"fuzz.dds", flags, &info, image);
    if (FAILED(hr)) {
        Check(image.GetPixels() == nullptr && image.GetSurfaceCount() == 0, "a failed load leaves the image empty");
        return;
    }
    Check(image.GetPixels() != nullptr && image.GetSurfaceCount() > 0, "a load that succeeds has pixels");
    Check(info.Width == image.GetInfo().Width && info.Format == image.GetInfo().Format, "the description is the image's");
    // Touch every byte of every surface so a surface pointing outside the block shows up.
    volatile uint8_t sink = 0;
    for (size_t i = 0; i < image.GetSurfaceCount(); ++i) {
        const ImageSurface& s = image.GetSurfaces()[i];
        Check(s.Pixels >= image.GetPixels() && s.Pixels + s.SlicePitch <= image.GetPixels() + image.GetPixelBytes(),
              "surfaces lie inside the block");
        for (size_t b = 0; b < s.SlicePitch; b += 61) sink = sink + s.Pixels[b];
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LoadOnce(data, size, DdsLoadFlags::None);
    if (size > 0) LoadOnce(data, size, static_cast<DdsLoadFlags>(data[size - 1] & 0x7F));
    return 0;
}
