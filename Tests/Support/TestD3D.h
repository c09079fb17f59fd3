// Direct3D for tests: one window per process with the Direct3D object brought up on it, and a
// read-back of 2D textures through a staging copy.
#pragma once

#include <d3d11.h>
#include <wrl/client.h>

#include <cstdint>
#include <vector>

class MzTexture;

namespace TestD3D
{

// Brings MzDirect3D up (1280x720, no debug layer) on a test window created once per process.
// Brings it up again when something released it since. False when Direct3D cannot start.
bool Ensure();

// Takes over the one reference a Create function handed out, without adding another.
// ComPtr::Attach is not the way: MinGW-w64's Attach adds a reference, so an object attached with
// it was never freed and kept the device alive to the end of the program.
template <class T>
Microsoft::WRL::ComPtr<T> Own(T* created)
{
    Microsoft::WRL::ComPtr<T> owner;
    *owner.GetAddressOf() = created;
    return owner;
}

// The test window (null before the first Ensure).
HWND Window();

// One subresource read back to the CPU: rows packed without padding, top row first.
// For block-compressed formats a "row" is one row of 4x4 blocks.
struct Image
{
    UINT width = 0;
    UINT height = 0;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    UINT rowBytes = 0;             // bytes of one packed row
    UINT rows = 0;                 // rows stored (height, or block rows)
    std::vector<uint8_t> data;     // rowBytes * rows bytes

    const uint8_t* Row(UINT y) const { return data.data() + static_cast<size_t>(y) * rowBytes; }
    // Pixel (x, y) of a format of whole bytes per pixel.
    const uint8_t* Pixel(UINT x, UINT y) const { return Row(y) + static_cast<size_t>(x) * (rowBytes / width); }
};

// Bits per pixel of a format (block formats: bits per texel, 4 or 8); 0 when unknown.
UINT BitsPerPixel(DXGI_FORMAT format);

// Copies mip level `mip` of array slice `slice` of a 2D texture (any usage and bind flags,
// single-sampled) into `out`. False on failure.
bool ReadBack(ID3D11Texture2D* texture, Image& out, UINT mip = 0, UINT slice = 0);

// The same for the texture behind an MzTexture's views (shader resource, render target or depth
// stencil, whichever exists first).
bool ReadBack(const MzTexture& texture, Image& out, UINT mip = 0, UINT slice = 0);

// Copies the whole contents of a buffer (any usage) into `out`. False on failure.
bool ReadBack(ID3D11Buffer* buffer, std::vector<uint8_t>& out);

// The texture behind a view, with one reference for the caller; null when none.
ID3D11Texture2D* TextureOf(const MzTexture& texture);

} // namespace TestD3D
