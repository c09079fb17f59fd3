/*
 * Turns a TestD3D read-back into a PNG file in a pictures folder beside the test program. Save
 * rejects any format other than 8-bit RGBA or BGRA and rejects empty images. It then enlarges each
 * pixel by plain copying into an RGBA buffer, swapping red and blue for BGRA sources, and passes
 * the buffer to WritePng. WritePng writes through stb_image_write, compiled privately into this
 * unit.
 */
#include "Support/TestPicture.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
// Internal linkage: the program's own copy (inside the glTF loader's unit) stays separate.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace TestPicture
{

namespace
{
// Builds <exe folder>\pictures from the module path, or .\pictures when the path has no separator.
// CreateDirectoryA fails harmlessly when the folder already exists, so every call returns the same
// path.
std::string PictureFolder()
{
    char exe[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string dir(exe, n);
    const size_t slash = dir.find_last_of("\\/");
    dir = (slash == std::string::npos) ? std::string(".") : dir.substr(0, slash);
    dir += "\\pictures";
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}
} // namespace

std::string Save(const TestD3D::Image& image, const std::string& name, int zoom)
{
    const bool bgra = image.format == DXGI_FORMAT_B8G8R8A8_UNORM || image.format == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB;
    const bool rgba = image.format == DXGI_FORMAT_R8G8B8A8_UNORM || image.format == DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
    if ((!bgra && !rgba) || image.width == 0 || image.height == 0 || zoom < 1)
        return std::string();
    const int w = static_cast<int>(image.width) * zoom;
    const int h = static_cast<int>(image.height) * zoom;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Integer division maps each output pixel back to its source pixel: with zoom 3,
            // output x 0, 1 and 2 all read source x 0.
            const uint8_t* p = image.Pixel(x / zoom, y / zoom);
            uint8_t* q = &out[(static_cast<size_t>(y) * w + x) * 4];
            // BGRA stores blue first, so bytes 0 and 2 change places to give the RGBA order the
            // PNG writer expects.
            q[0] = bgra ? p[2] : p[0];
            q[1] = p[1];
            q[2] = bgra ? p[0] : p[2];
            q[3] = p[3];
        }
    const std::string path = PictureFolder() + "\\" + name + ".png";
    if (!WritePng(path, w, h, out.data()))
        return std::string();
    return path;
}

bool WritePng(const std::string& path, int width, int height, const unsigned char* rgba)
{
    // Four components per pixel and a stride of width * 4 bytes. stbi_write_png returns 0 on
    // failure.
    return stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4) != 0;
}

} // namespace TestPicture
