// Benchmark (a program, not a test): reading a large run-length Radiance file (4096×2048, every
// row new-style run-length encoded), as a ratio to memcpy of the decoded image's bytes (128 MiB)
// and of the file's bytes, in the same run. Each figure is the best of several runs.
#include "System/Image/HdrReader.h"

#include "BenchTiming.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bench::Best;

// One component of a row: runs of 16 equal values alternating with literal packets of 16.
void Component(std::vector<uint8_t>& out, size_t width, size_t y, size_t c)
{
    size_t x = 0;
    while (x < width) {
        const size_t n = width - x < 16 ? width - x : 16;
        if ((x / 16) % 2 == 0) {
            out.push_back(static_cast<uint8_t>(128 + n));
            out.push_back(static_cast<uint8_t>(x + y + c * 50));
        } else {
            out.push_back(static_cast<uint8_t>(n));
            for (size_t k = 0; k < n; ++k) out.push_back(static_cast<uint8_t>((x + k) * 3 + y + c));
        }
        x += n;
    }
}

} // namespace

int main()
{
    const size_t w = 4096, h = 2048;
    const std::string header = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\nEXPOSURE=1.5\n\n-Y " + std::to_string(h) + " +X " +
                               std::to_string(w) + "\n";
    std::vector<uint8_t> file(header.begin(), header.end());
    for (size_t y = 0; y < h; ++y) {
        file.insert(file.end(), { 2, 2, static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w & 0xFF) });
        for (size_t c = 0; c < 3; ++c) Component(file, w, y, c);
        for (size_t x = 0; x < w; x += 127) {
            const size_t n = w - x < 127 ? w - x : 127;
            file.push_back(static_cast<uint8_t>(128 + n));
            file.push_back(static_cast<uint8_t>(120 + (y % 16)));
        }
    }

    HRESULT hr = S_OK;
    size_t imageBytes = 0;
    const double read = Best(5, [&] {
        ImageSet image;
        hr = LoadImageFromHdrMemory(file.data(), file.size(), nullptr, image);
        imageBytes = image.GetPixelBytes();
    });
    if (FAILED(hr)) {
        std::printf("HDR read failed 0x%08lX\n", static_cast<unsigned long>(hr));
        return 1;
    }
    std::vector<uint8_t> from(imageBytes, 1), to(imageBytes, 2);
    const double copyImage = Best(5, [&] { std::memcpy(to.data(), from.data(), imageBytes); });
    const double copyFile = Best(5, [&] { std::memcpy(to.data(), file.data(), file.size()); });

    std::printf("4096x2048 run-length Radiance read (%.1f MiB file, %.0f MiB image), best of 5\n",
                static_cast<double>(file.size()) / (1 << 20), static_cast<double>(imageBytes) / (1 << 20));
    std::printf("read %8.2f ms  memcpy image %7.2f ms  ratio %6.2f\n", read * 1e3, copyImage * 1e3, read / copyImage);
    std::printf("read %8.2f ms  memcpy file  %7.2f ms  ratio %6.2f\n", read * 1e3, copyFile * 1e3, read / copyFile);
    return 0;
}
