// Benchmark (a program, not a test): a full mip chain of a 4096×4096 R8G8B8A8 image with the own
// engine's box and linear filters, each as a ratio to memcpy of the image's 64 MiB in the same run.
// Each figure is the best of several runs.
#include "System/Image/MipChain.h"

#include "BenchTiming.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

using bench::Best;

int main()
{
    const size_t w = 4096, h = 4096;
    ImageSet image;
    if (FAILED(image.Init2D(DXGI_FORMAT_R8G8B8A8_UNORM, w, h, 1, 1, PitchFlags::None))) {
        std::printf("could not allocate the image\n");
        return 1;
    }
    uint8_t* p = image.GetPixels();
    for (size_t i = 0; i < image.GetPixelBytes(); ++i) p[i] = static_cast<uint8_t>(i * 131 + (i >> 14));

    const size_t bytes = image.GetPixelBytes();
    std::vector<uint8_t> from(bytes, 1), to(bytes, 2);
    const double copy = Best(5, [&] { std::memcpy(to.data(), from.data(), bytes); });

    std::printf("4096x4096 R8G8B8A8 mip chain (13 levels) as a ratio to memcpy of the 64 MiB image (best of 3)\n");
    struct Case { const char* name; MipFlags flags; };
    const Case cases[] = { { "box filter", MipFlags::NeverWic | MipFlags::FilterBox },
                           { "linear filter", MipFlags::NeverWic | MipFlags::FilterLinear } };
    bool ok = true;
    for (const Case& c : cases) {
        HRESULT hr = S_OK;
        const double chain = Best(3, [&] {
            ImageSet out;
            hr = GenerateMipChain(image.GetSurfaces(), image.GetSurfaceCount(), image.GetInfo(), c.flags, 0, out);
        });
        if (FAILED(hr)) {
            std::printf("%s: failed 0x%08lX\n", c.name, static_cast<unsigned long>(hr));
            ok = false;
            continue;
        }
        std::printf("%-14s chain %8.2f ms  memcpy %7.2f ms  ratio %6.2f\n", c.name, chain * 1e3, copy * 1e3, chain / copy);
    }
    return ok ? 0 : 1;
}
