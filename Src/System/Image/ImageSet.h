// The decoded-image container shared by every reader, the mip generator and texture creation.
//
// An ImageSet owns one 16-byte aligned pixel block holding every surface back to back and one
// array describing the surfaces. 1D/2D (and cube) surfaces run item by item, level by level
// (Direct3D's subresource order); 3D surfaces run level by level, slice by slice, each level
// half as deep as the one before. The set is movable, not copyable.
#pragma once

#include "System/Image/ImageFormat.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

// Values of ImageInfo::Dimension (those of D3D11_RESOURCE_DIMENSION).
enum ImageDimension : uint32_t {
    ImageDimension1D = 2,
    ImageDimension2D = 3,
    ImageDimension3D = 4,
};

// Bit of ImageInfo::MiscFlags that marks the 2D array as cube faces.
constexpr uint32_t kImageMiscTextureCube = 0x4;
// ImageInfo::MiscFlags2: the low 3 bits hold the alpha mode; 2 is premultiplied alpha.
constexpr uint32_t kImageAlphaModeMask = 0x7;
constexpr uint32_t kImageAlphaModePremultiplied = 2;

struct ImageInfo {
    size_t Width;
    size_t Height;
    size_t Depth;
    size_t ArraySize;
    size_t MipLevels;
    uint32_t MiscFlags;
    uint32_t MiscFlags2;
    DXGI_FORMAT Format;
    uint32_t Dimension;
};

// One 2D surface inside an ImageSet's block; it does not own its pixels.
struct ImageSurface {
    size_t Width;
    size_t Height;
    DXGI_FORMAT Format;
    size_t RowPitch;
    size_t SlicePitch;
    uint8_t* Pixels;
};

class ImageSet {
public:
    ImageSet() = default;
    ~ImageSet() { Release(); }
    ImageSet(const ImageSet&) = delete;
    ImageSet& operator=(const ImageSet&) = delete;
    ImageSet(ImageSet&& other) noexcept { *this = std::move(other); }
    ImageSet& operator=(ImageSet&& other) noexcept;

    void Release();

    HRESULT Init(const ImageInfo& info, PitchFlags flags);
    HRESULT Init2D(DXGI_FORMAT format, size_t width, size_t height, size_t arraySize, size_t mipLevels,
                   PitchFlags flags);

    // Null when mip, item or slice is out of range.
    const ImageSurface* GetSurface(size_t mip, size_t item, size_t slice) const;

    const ImageInfo& GetInfo() const { return Info; }
    const ImageSurface* GetSurfaces() const { return Surfaces; }
    size_t GetSurfaceCount() const { return SurfaceCount; }
    uint8_t* GetPixels() const { return Pixels; }
    size_t GetPixelBytes() const { return PixelBytes; }

private:
    HRESULT InitCommon(PitchFlags flags);

    size_t SurfaceCount = 0;
    size_t PixelBytes = 0;
    ImageInfo Info = {};
    ImageSurface* Surfaces = nullptr;
    uint8_t* Pixels = nullptr;
};

// Number of levels of the full chain: 1 + floor(log2(largest dimension)).
size_t CountMipLevels(size_t width, size_t height);
size_t CountMipLevels3D(size_t width, size_t height, size_t depth);
// levels 0 becomes the full count and 1 stays 1; a larger value is accepted when it does not
// exceed the full count (left unchanged either way).
bool CheckMipLevels(size_t width, size_t height, size_t& levels);
bool CheckMipLevels3D(size_t width, size_t height, size_t depth, size_t& levels);

// Surface count and pixel-block size of the layout of `info`; false (both 0) on a bad dimension,
// a refused pitch or a total above 0xFFFFFFFF.
bool CountSurfacesAndBytes(const ImageInfo& info, PitchFlags flags, size_t& surfaceCount, size_t& pixelBytes);

// Fills `surfaces` with the layout of `info` inside `pixels`; false when it does not fit.
bool LayoutSurfaces(uint8_t* pixels, size_t bytes, const ImageInfo& info, PitchFlags flags,
                    ImageSurface* surfaces, size_t count);

// Asked by a reader once the file's header has given the image's description and passed the
// reader's own checks, before any image memory is allocated; false refuses the file with
// HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED). A reader given no gate asks FitsOneTexture instead, so
// a small file that claims a giant image costs nothing whoever calls the reader.
using ImageSizeGate = std::function<bool(const ImageInfo&)>;

// What one Direct3D 11 texture can hold: every side within the limit of its kind (1D, 2D, cube,
// 3D), the array within the array limit, and the whole image, every level and item, within the
// largest resource (2048 MiB).
bool FitsOneTexture(const ImageInfo& info);

// The caller's `gate` when one is given, else FitsOneTexture.
bool PassesSizeGate(const ImageSizeGate& gate, const ImageInfo& info);

// The argument checks of ImageSet::Init, without allocating: S_OK, or the result Init would give.
// `mipLevels` (optional) receives the level count Init would use (0 becomes the full chain).
HRESULT ValidateImageInfo(const ImageInfo& info, size_t* mipLevels);
// Every refusal of ImageSet::Init before it allocates, the layout's 32-bit size limit included:
// S_OK, or the result Init would give. Readers ask it first, so that a file claiming an image
// beyond 32 bits is refused with Init's own result whatever else is wrong with it.
HRESULT CheckImageLayout(const ImageInfo& info);

// Test seam on the pixel-block allocation: with a hook set, ImageSet shows it the size of every
// pixel block before allocating, and a false answer fails the allocation as if memory had run out
// (E_OUTOFMEMORY). Tests watch through it that a refused file allocates no image, and keep a slip
// from allocating gigabytes; the program never sets one.
using ImagePixelBlockHook = bool (*)(size_t bytes);
void SetImagePixelBlockHook(ImagePixelBlockHook hook);

// Index into the surface array of (mip, item, slice), or SIZE_MAX when out of range.
size_t SurfaceIndex(const ImageInfo& info, size_t mip, size_t item, size_t slice);
