// Benchmark (a program, not a test): reading large DDS files, as a ratio to copying the same bytes
// with memcpy in the same run. Two files are written to the temporary folder first: a 4096×4096
// R8G8B8A8 file (read straight into the image) and a 4096×4096 legacy 24-bit file (read through
// a buffer and widened to R8G8B8A8). Each figure is the best of several runs.
#include "System/Image/DdsReader.h"

#include "BenchTiming.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bench::Best;

std::wstring WriteDds(const char* name, uint32_t width, uint32_t height, const DDS_PIXELFORMAT& pf, size_t pixelBytes)
{
    DDS_HEADER h = {};
    h.dwSize = 124;
    h.dwFlags = 0x1 | 0x2 | 0x4 | 0x1000;
    h.dwWidth = width;
    h.dwHeight = height;
    h.dwMipMapCount = 1;
    h.ddspf = pf;
    std::vector<uint8_t> bytes(4 + sizeof(h) + pixelBytes);
    std::memcpy(bytes.data(), "DDS ", 4);
    std::memcpy(bytes.data() + 4, &h, sizeof(h));
    for (size_t i = 0; i < pixelBytes; ++i) bytes[4 + sizeof(h) + i] = static_cast<uint8_t>(i * 131 + (i >> 12));

    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    std::wstring path = std::wstring(folder) + std::wstring(name, name + std::strlen(name));
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (f == nullptr) return L"";
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

bool Bench(const char* label, const std::wstring& path, size_t fileBytes)
{
    // memcpy of the same bytes, between buffers touched beforehand.
    std::vector<uint8_t> from(fileBytes, 1), to(fileBytes, 2);
    const double copy = Best(7, [&] { std::memcpy(to.data(), from.data(), fileBytes); });

    HRESULT hr = S_OK;
    const double read = Best(7, [&] {
        ImageSet image;
        hr = LoadImageFromDdsFile(path.c_str(), DdsLoadFlags::None, nullptr, image);
    });
    if (FAILED(hr)) {
        std::printf("%s: load failed 0x%08lX\n", label, static_cast<unsigned long>(hr));
        return false;
    }
    std::printf("%-34s %7.1f MiB  read %8.2f ms  memcpy %7.2f ms  ratio %6.2f\n", label,
                static_cast<double>(fileBytes) / (1 << 20), read * 1e3, copy * 1e3, read / copy);
    return true;
}

} // namespace

int main()
{
    const uint32_t w = 4096, h = 4096;
    const DDS_PIXELFORMAT rgba = { 32, 0x41, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000 };
    const DDS_PIXELFORMAT rgb24 = { 32, 0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0 };
    const std::wstring a = WriteDds("mzbench_rgba.dds", w, h, rgba, size_t(w) * h * 4);
    const std::wstring b = WriteDds("mzbench_rgb24.dds", w, h, rgb24, size_t(w) * h * 3);
    if (a.empty() || b.empty()) {
        std::printf("could not write the benchmark files\n");
        return 1;
    }
    std::printf("DDS read time as a ratio to memcpy of the file's pixel bytes (best of 7)\n");
    bool ok = Bench("4096x4096 R8G8B8A8 (direct read)", a, size_t(w) * h * 4);
    ok = Bench("4096x4096 24-bit (converted)", b, size_t(w) * h * 3) && ok;
    DeleteFileW(a.c_str());
    DeleteFileW(b.c_str());
    return ok ? 0 : 1;
}
