// DDS reader: header decoding, the legacy pixel-format table and the two reading paths (straight
// into the image's block, or through a buffer and CopyDdsPixels).
//
// The file is read with three reads at most: header and extension, palette, pixels. Before the
// image is allocated the file must be long enough for every surface its header describes, so a
// small file that lies about its size costs no memory.
#include "System/Image/DdsReader.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

// Packs four characters with the first in the lowest byte, the same order in which the header's
// 32-bit fields are stored, so a packed code compares equal to the file's dwFourCC word.
constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

constexpr uint32_t kDdsMagic = 0x20534444; // "DDS "
constexpr uint32_t kNvttMarker = 0x5454564E; // "NVTT"
// The magic word plus the 124-byte header is 128 bytes; the extended header adds its 20 bytes, for
// 148.
constexpr size_t kHeaderBytes = 4 + sizeof(DDS_HEADER);
constexpr size_t kHeaderDx10Bytes = kHeaderBytes + sizeof(DDS_HEADER_DXT10);
// 256 palette entries of 4 bytes each; after reading they are copied into a uint32_t[256] and
// handed to CopyDdsPixels.
constexpr size_t kPaletteBytes = 256 * 4;
// The converting read may make at most this many image bytes per file byte, plus the slack.
constexpr uint64_t kMaxConversionGrowth = 16;
// Lets small files pass the growth test below; it is divided by the growth factor there, adding
// 4096 to the file's byte count.
constexpr uint64_t kConversionSlack = 65536;

constexpr uint32_t DDSD_HEIGHT = 0x2;
constexpr uint32_t DDSD_DEPTH = 0x800000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200;
constexpr uint32_t DDSCAPS2_CUBEMAP_ALLFACES = 0xFE00; // the cube bit and all six faces
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_ALPHA = 0x2;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_PALETTEINDEXED8 = 0x20;
constexpr uint32_t DDPF_RGB = 0x40;
constexpr uint32_t DDPF_LUMINANCE = 0x20000;
constexpr uint32_t DDPF_BUMPDUDV = 0x80000;
// Honoured only when the header carries the NVTT marker; DdsPixelFormatToDxgi clears this bit and
// bit 31 before matching, then uses this bit to pick the sRGB format.
constexpr uint32_t kNvttSrgbFlag = 0x40000000;
constexpr uint32_t kResourceMiscTextureCube = 0x4;

// One table entry: the description a file's pixel format must match (see RowMatches), the DXGI
// format it loads as, and the conversion flags it sets.
struct LegacyRow {
    DXGI_FORMAT format;
    DdsConvFlags conv;
    DDS_PIXELFORMAT pf;
};

using C = DdsConvFlags;
// Lets table rows write combined flags as C::Expand + C::NoAlpha; the result is the same as with
// |.
constexpr DdsConvFlags operator+(DdsConvFlags a, DdsConvFlags b) { return a | b; }

// Rows built here carry only the FOURCC flag and a code, so RowMatches accepts them only for files
// whose flags include DDPF_FOURCC, and compares nothing but the code.
constexpr DDS_PIXELFORMAT FourCCFormat(uint32_t code) { return { 32, DDPF_FOURCC, code, 0, 0, 0, 0, 0 }; }
// Mask rows have a zero code and are matched on their flags, bit count and whichever masks
// RowMatches checks for their kind.
constexpr DDS_PIXELFORMAT Masks(uint32_t flags, uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return { 32, flags, 0, bits, r, g, b, a };
}

// Searched in order; the first matching row wins.
const LegacyRow kDdsLegacyFormatTable[] = {
    { DXGI_FORMAT_BC1_UNORM, C::None, FourCCFormat(FourCC('D', 'X', 'T', '1')) },
    { DXGI_FORMAT_BC2_UNORM, C::None, FourCCFormat(FourCC('D', 'X', 'T', '3')) },
    { DXGI_FORMAT_BC3_UNORM, C::None, FourCCFormat(FourCC('D', 'X', 'T', '5')) },
    { DXGI_FORMAT_BC2_UNORM, C::PremultipliedAlpha, FourCCFormat(FourCC('D', 'X', 'T', '2')) },
    { DXGI_FORMAT_BC3_UNORM, C::PremultipliedAlpha, FourCCFormat(FourCC('D', 'X', 'T', '4')) },
    { DXGI_FORMAT_BC4_UNORM, C::None, FourCCFormat(FourCC('B', 'C', '4', 'U')) },
    { DXGI_FORMAT_BC4_SNORM, C::None, FourCCFormat(FourCC('B', 'C', '4', 'S')) },
    { DXGI_FORMAT_BC5_UNORM, C::None, FourCCFormat(FourCC('B', 'C', '5', 'U')) },
    { DXGI_FORMAT_BC5_SNORM, C::None, FourCCFormat(FourCC('B', 'C', '5', 'S')) },
    { DXGI_FORMAT_BC4_UNORM, C::None, FourCCFormat(FourCC('A', 'T', 'I', '1')) },
    { DXGI_FORMAT_BC5_UNORM, C::None, FourCCFormat(FourCC('A', 'T', 'I', '2')) },
    { DXGI_FORMAT_R8G8_B8G8_UNORM, C::None, FourCCFormat(FourCC('R', 'G', 'B', 'G')) },
    { DXGI_FORMAT_G8R8_G8B8_UNORM, C::None, FourCCFormat(FourCC('G', 'R', 'G', 'B')) },
    { DXGI_FORMAT_B8G8R8A8_UNORM, C::None, Masks(DDPF_ALPHAPIXELS | DDPF_RGB, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000) },
    { DXGI_FORMAT_B8G8R8X8_UNORM, C::None, Masks(DDPF_RGB, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0) },
    { DXGI_FORMAT_R8G8B8A8_UNORM, C::None, Masks(DDPF_ALPHAPIXELS | DDPF_RGB, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000) },
    { DXGI_FORMAT_R8G8B8A8_UNORM, C::NoAlpha, Masks(DDPF_RGB, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0) },
    { DXGI_FORMAT_R16G16_UNORM, C::None, Masks(DDPF_RGB, 32, 0x0000FFFF, 0xFFFF0000, 0, 0) },
    { DXGI_FORMAT_R10G10B10A2_UNORM, C::Swizzle, Masks(DDPF_ALPHAPIXELS | DDPF_RGB, 32, 0x000003FF, 0x000FFC00, 0x3FF00000, 0xC0000000) },
    { DXGI_FORMAT_R10G10B10A2_UNORM, C::None, Masks(DDPF_ALPHAPIXELS | DDPF_RGB, 32, 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000) },
    { DXGI_FORMAT_R8G8B8A8_UNORM, C::Expand + C::NoAlpha + C::Rgb888, Masks(DDPF_RGB, 24, 0x00FF0000, 0x0000FF00, 0x000000FF, 0) },
    { DXGI_FORMAT_B5G6R5_UNORM, C::Rgb565, Masks(DDPF_RGB, 16, 0x0000F800, 0x000007E0, 0x0000001F, 0) },
    { DXGI_FORMAT_B5G5R5A1_UNORM, C::Rgb5551, Masks(DDPF_ALPHAPIXELS | DDPF_RGB, 16, 0x00007C00, 0x000003E0, 0x0000001F, 0x00008000) },
    { DXGI_FORMAT_B5G5R5A1_UNORM, C::NoAlpha + C::Rgb5551, Masks(DDPF_RGB, 16, 0x00007C00, 0x000003E0, 0x0000001F, 0) },
    { DXGI_FORMAT_R8G8B8A8_UNORM, C::Expand + C::Argb8332, Masks(DDPF_ALPHAPIXELS | DDPF_RGB, 16, 0x000000E0, 0x0000001C, 0x00000003, 0x0000FF00) },
    { DXGI_FORMAT_B5G6R5_UNORM, C::Expand + C::Rgb332, Masks(DDPF_RGB, 8, 0x000000E0, 0x0000001C, 0x00000003, 0) },
    { DXGI_FORMAT_R8_UNORM, C::None, Masks(DDPF_LUMINANCE, 8, 0x000000FF, 0, 0, 0) },
    { DXGI_FORMAT_R16_UNORM, C::None, Masks(DDPF_LUMINANCE, 16, 0x0000FFFF, 0, 0, 0) },
    { DXGI_FORMAT_R8G8_UNORM, C::None, Masks(DDPF_ALPHAPIXELS | DDPF_LUMINANCE, 16, 0x000000FF, 0, 0, 0x0000FF00) },
    { DXGI_FORMAT_R8G8_UNORM, C::None, Masks(DDPF_ALPHAPIXELS | DDPF_LUMINANCE, 8, 0x000000FF, 0, 0, 0x0000FF00) },
    { DXGI_FORMAT_A8_UNORM, C::None, Masks(DDPF_ALPHA, 8, 0, 0, 0, 0x000000FF) },
    { DXGI_FORMAT_R16G16B16A16_UNORM, C::None, FourCCFormat(36) },
    { DXGI_FORMAT_R16G16B16A16_SNORM, C::None, FourCCFormat(110) },
    { DXGI_FORMAT_R16_FLOAT, C::None, FourCCFormat(111) },
    { DXGI_FORMAT_R16G16_FLOAT, C::None, FourCCFormat(112) },
    { DXGI_FORMAT_R16G16B16A16_FLOAT, C::None, FourCCFormat(113) },
    { DXGI_FORMAT_R32_FLOAT, C::None, FourCCFormat(114) },
    { DXGI_FORMAT_R32G32_FLOAT, C::None, FourCCFormat(115) },
    { DXGI_FORMAT_R32G32B32A32_FLOAT, C::None, FourCCFormat(116) },
    { DXGI_FORMAT_R32_FLOAT, C::None, Masks(DDPF_RGB, 32, 0xFFFFFFFF, 0, 0, 0) },
    { DXGI_FORMAT_R8G8B8A8_UNORM, C::Expand + C::Palette + C::PaletteAlpha, Masks(DDPF_ALPHAPIXELS | DDPF_PALETTEINDEXED8, 16, 0, 0, 0, 0) },
    { DXGI_FORMAT_R8G8B8A8_UNORM, C::Expand + C::Palette, Masks(DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0) },
    { DXGI_FORMAT_B4G4R4A4_UNORM, C::Rgb4444, Masks(DDPF_ALPHAPIXELS | DDPF_RGB, 16, 0x00000F00, 0x000000F0, 0x0000000F, 0x0000F000) },
    { DXGI_FORMAT_B4G4R4A4_UNORM, C::NoAlpha + C::Rgb4444, Masks(DDPF_RGB, 16, 0x00000F00, 0x000000F0, 0x0000000F, 0) },
    { DXGI_FORMAT_B4G4R4A4_UNORM, C::Expand + C::Al44, Masks(DDPF_ALPHAPIXELS | DDPF_LUMINANCE, 8, 0x0000000F, 0, 0, 0x000000F0) },
    { DXGI_FORMAT_YUY2, C::None, FourCCFormat(FourCC('Y', 'U', 'Y', '2')) },
    { DXGI_FORMAT_YUY2, C::Swizzle, FourCCFormat(FourCC('U', 'Y', 'V', 'Y')) },
    { DXGI_FORMAT_R8G8_SNORM, C::None, Masks(DDPF_BUMPDUDV, 16, 0x000000FF, 0x0000FF00, 0, 0) },
    { DXGI_FORMAT_R8G8B8A8_SNORM, C::None, Masks(DDPF_BUMPDUDV, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000) },
    { DXGI_FORMAT_R16G16_SNORM, C::None, Masks(DDPF_BUMPDUDV, 32, 0x0000FFFF, 0xFFFF0000, 0, 0) },
};
// Adding or removing a row fails to compile until this count is changed.
static_assert(sizeof(kDdsLegacyFormatTable) / sizeof(kDdsLegacyFormatTable[0]) == 50, "the legacy table has 50 rows");

// A FOURCC file against a FOURCC row compares only the code, and the file's other flag bits are
// ignored. Every other pair needs identical flag words before the per-kind checks. Example: a file
// with ALPHAPIXELS|PALETTEINDEXED8 and 8 bits has the first palette row's flags, but the bit
// counts (16 against 8) differ. It also fails the second palette row, whose flags lack
// ALPHAPIXELS.
bool RowMatches(const LegacyRow& row, uint32_t f, const DDS_PIXELFORMAT& pf)
{
    const DDS_PIXELFORMAT& r = row.pf;
    if ((f & DDPF_FOURCC) && (r.dwFlags & DDPF_FOURCC)) return pf.dwFourCC == r.dwFourCC;
    // A FOURCC file against a mask row, or the reverse, stops here, because the flag words differ.
    if (f != r.dwFlags) return false;
    const bool alpha = (r.dwFlags & DDPF_ALPHAPIXELS) != 0;
    if (r.dwFlags & DDPF_PALETTEINDEXED8) return pf.dwRGBBitCount == r.dwRGBBitCount;
    // Rows with DDPF_ALPHA compare only the bit count and the alpha mask.
    if (r.dwFlags & DDPF_ALPHA) return pf.dwRGBBitCount == r.dwRGBBitCount && pf.dwABitMask == r.dwABitMask;
    if (r.dwFlags & DDPF_LUMINANCE) {
        return pf.dwRGBBitCount == r.dwRGBBitCount && pf.dwRBitMask == r.dwRBitMask &&
               (!alpha || pf.dwABitMask == r.dwABitMask);
    }
    // Bump rows compare all four masks, alpha included, whatever ALPHAPIXELS says.
    if (r.dwFlags & DDPF_BUMPDUDV) {
        return pf.dwRGBBitCount == r.dwRGBBitCount && pf.dwRBitMask == r.dwRBitMask && pf.dwGBitMask == r.dwGBitMask &&
               pf.dwBBitMask == r.dwBBitMask && pf.dwABitMask == r.dwABitMask;
    }
    // Plain RGB rows compare the alpha mask only when the row has ALPHAPIXELS. The flags are
    // equal, so the file has it too. A file without it matches the X8 row whatever its alpha mask
    // holds.
    return pf.dwRGBBitCount == r.dwRGBBitCount && pf.dwRBitMask == r.dwRBitMask && pf.dwGBitMask == r.dwGBitMask &&
           pf.dwBBitMask == r.dwBBitMask && (!alpha || pf.dwABitMask == r.dwABitMask);
}

// A failing call that left no error code maps to E_FAIL. HRESULT_FROM_WIN32(0) would be S_OK and
// turn the failure into success.
HRESULT LastError()
{
    const DWORD error = GetLastError();
    return error == 0 ? E_FAIL : HRESULT_FROM_WIN32(error);
}

// Owns the file handle and closes it when the load returns, on every path.
class ScopedHandle {
public:
    // Takes ownership of the handle. Both INVALID_HANDLE_VALUE and null mean there is nothing to
    // close. Copying is deleted, so the handle is closed exactly once.
    explicit ScopedHandle(HANDLE handle) : Handle(handle) {}
    ~ScopedHandle()
    {
        if (Handle != INVALID_HANDLE_VALUE && Handle != nullptr) CloseHandle(Handle);
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    HANDLE Get() const { return Handle; }
    bool Valid() const { return Handle != INVALID_HANDLE_VALUE && Handle != nullptr; }

private:
    HANDLE Handle;
};

// A malloc'ed buffer freed on every path.
struct ScopedBuffer {
    // May stay null when nothing was allocated; freeing a null pointer does nothing.
    uint8_t* Bytes = nullptr;
    ~ScopedBuffer() { std::free(Bytes); }
};

// Reads exactly `size` bytes; a short read is E_FAIL (or `shortResult`), a failed call the
// system's error.
HRESULT ReadExactly(HANDLE file, void* buffer, DWORD size, HRESULT shortResult)
{
    DWORD read = 0;
    if (!ReadFile(file, buffer, size, &read, nullptr)) return LastError();
    // ReadFile reports success with fewer bytes at the end of the file, so the count must be
    // checked separately.
    return read == size ? S_OK : shortResult;
}

// Header fields into the image description and conversion flags (steps of the header decoding).
HRESULT DecodeHeader(const uint8_t* bytes, DWORD bytesRead, DdsLoadFlags flags, ImageInfo& info, DdsConvFlags& conv,
                     bool& dx10)
{
    // Copied rather than cast, because the byte buffer gives no alignment for the header's 32-bit
    // fields.
    uint32_t magic = 0;
    DDS_HEADER header;
    std::memcpy(&magic, bytes, 4);
    std::memcpy(&header, bytes + 4, sizeof(header));
    // Both embedded size fields must hold their published sizes, as well as the magic word.
    if (magic != kDdsMagic || header.dwSize != sizeof(DDS_HEADER) || header.ddspf.dwSize != sizeof(DDS_PIXELFORMAT))
        return E_FAIL;

    info = {};
    // A zero mip count is read as a single level.
    info.MipLevels = header.dwMipMapCount == 0 ? 1 : header.dwMipMapCount;
    conv = DdsConvFlags::None;

    // The extended header is present only when the FOURCC flag is set and the code is DX10.
    dx10 = (header.ddspf.dwFlags & DDPF_FOURCC) && header.ddspf.dwFourCC == FourCC('D', 'X', '1', '0');
    if (dx10) {
        // The caller read up to 148 bytes; fewer means the file ends inside the extension.
        if (bytesRead < kHeaderDx10Bytes) return E_FAIL;
        DDS_HEADER_DXT10 ext;
        std::memcpy(&ext, bytes + kHeaderBytes, sizeof(ext));
        conv = DdsConvFlags::Dx10;
        if (ext.arraySize == 0) return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
        info.ArraySize = ext.arraySize;
        if (ext.dxgiFormat == 0 || ext.dxgiFormat > 190 || (ext.dxgiFormat >= 111 && ext.dxgiFormat <= 114))
            return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
        info.Format = static_cast<DXGI_FORMAT>(ext.dxgiFormat);
        // The cube bit is cleared here and set again only for 2D resources, so a 1D or 3D file
        // claiming to be a cube loses it.
        info.MiscFlags = ext.miscFlag & ~kResourceMiscTextureCube;
        info.MiscFlags2 = ext.miscFlags2;
        switch (ext.resourceDimension) {
        case ImageDimension1D:
            // The stored height is checked only when DDSD_HEIGHT is set; otherwise it is ignored
            // and forced to 1.
            if ((header.dwFlags & DDSD_HEIGHT) && header.dwHeight != 1) return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
            info.Width = header.dwWidth;
            info.Height = 1;
            info.Depth = 1;
            info.Dimension = ImageDimension1D;
            break;
        case ImageDimension2D:
            if (ext.miscFlag & kResourceMiscTextureCube) {
                info.MiscFlags |= kResourceMiscTextureCube;
                // Each cube contributes six faces as array items: arraySize 2 gives 12.
                info.ArraySize = static_cast<size_t>(ext.arraySize) * 6; // 64-bit: never wraps
            }
            info.Width = header.dwWidth;
            info.Height = header.dwHeight;
            info.Depth = 1;
            info.Dimension = ImageDimension2D;
            break;
        case ImageDimension3D:
            // A volume needs the depth flag, and arrays of volumes are refused.
            if (!(header.dwFlags & DDSD_DEPTH)) return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
            if (ext.arraySize > 1) return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
            info.Width = header.dwWidth;
            info.Height = header.dwHeight;
            info.Depth = header.dwDepth;
            info.Dimension = ImageDimension3D;
            break;
        default:
            return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
        }
    } else {
        // Legacy files hold one array item, or six faces for a complete cube.
        info.ArraySize = 1;
        // The depth flag is tested first, so a file that sets it along with cube caps loads as a
        // volume and its cube bits are ignored.
        if (header.dwFlags & DDSD_DEPTH) {
            info.Width = header.dwWidth;
            info.Height = header.dwHeight;
            info.Depth = header.dwDepth;
            info.Dimension = ImageDimension3D;
        } else {
            if (header.dwCaps2 & DDSCAPS2_CUBEMAP) {
                // The mask includes the cube bit itself, so the cube bit and all six face bits
                // must all be set.
                if ((header.dwCaps2 & DDSCAPS2_CUBEMAP_ALLFACES) != DDSCAPS2_CUBEMAP_ALLFACES)
                    return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED); // a partial cube map
                info.MiscFlags |= kResourceMiscTextureCube;
                info.ArraySize = 6;
            }
            info.Width = header.dwWidth;
            info.Height = header.dwHeight;
            info.Depth = 1;
            info.Dimension = ImageDimension2D;
        }
        // Only legacy headers consult the table; conv comes from the row that matched.
        info.Format = DdsPixelFormatToDxgi(header, header.ddspf, flags, conv);
        if (info.Format == DXGI_FORMAT_UNKNOWN) return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
        // The DXT2 and DXT4 rows carry PremultipliedAlpha, and it is recorded in the image's
        // MiscFlags2.
        if (HasFlag(conv, DdsConvFlags::PremultipliedAlpha)) info.MiscFlags2 |= kImageAlphaModePremultiplied;

        // Only luminance rows of the table yield R8G8, R16 and R8 UNORM, so these three tests pick
        // exactly the luminance files. The added L8, L16 or A8L8 flag tells the converting read
        // which expansion to use.
        if (HasFlag(flags, DdsLoadFlags::ExpandLuminance)) {
            if (info.Format == DXGI_FORMAT_R8G8_UNORM) {
                info.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
                conv |= DdsConvFlags::A8L8 | DdsConvFlags::Expand;
            } else if (info.Format == DXGI_FORMAT_R16_UNORM) {
                info.Format = DXGI_FORMAT_R16G16B16A16_UNORM;
                conv |= DdsConvFlags::L16 | DdsConvFlags::Expand;
            } else if (info.Format == DXGI_FORMAT_R8_UNORM) {
                info.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
                conv |= DdsConvFlags::L8 | DdsConvFlags::Expand;
            }
        }
    }

    // Applies to both header kinds. For the X8 formats, NoAlpha is added as well, so the swapped
    // rows also get opaque alpha.
    if (HasFlag(flags, DdsLoadFlags::ForceRgb)) {
        switch (info.Format) {
        case DXGI_FORMAT_B8G8R8A8_UNORM: info.Format = DXGI_FORMAT_R8G8B8A8_UNORM; conv |= DdsConvFlags::Swizzle; break;
        case DXGI_FORMAT_B8G8R8A8_TYPELESS: info.Format = DXGI_FORMAT_R8G8B8A8_TYPELESS; conv |= DdsConvFlags::Swizzle; break;
        case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB: info.Format = DXGI_FORMAT_R8G8B8A8_UNORM_SRGB; conv |= DdsConvFlags::Swizzle; break;
        case DXGI_FORMAT_B8G8R8X8_UNORM:
            info.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
            conv |= DdsConvFlags::Swizzle | DdsConvFlags::NoAlpha;
            break;
        case DXGI_FORMAT_B8G8R8X8_TYPELESS:
            info.Format = DXGI_FORMAT_R8G8B8A8_TYPELESS;
            conv |= DdsConvFlags::Swizzle | DdsConvFlags::NoAlpha;
            break;
        case DXGI_FORMAT_B8G8R8X8_UNORM_SRGB:
            info.Format = DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
            conv |= DdsConvFlags::Swizzle | DdsConvFlags::NoAlpha;
            break;
        default:
            break;
        }
    }
    // Runs after the table, so a row that already set Expand (3:3:2 loads as B5G6R5) simply keeps
    // it.
    if (HasFlag(flags, DdsLoadFlags::Widen16Bit)) {
        if (info.Format == DXGI_FORMAT_B5G6R5_UNORM || info.Format == DXGI_FORMAT_B5G5R5A1_UNORM ||
            info.Format == DXGI_FORMAT_B4G4R4A4_UNORM) {
            info.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
            conv |= DdsConvFlags::Expand;
        }
    }
    return S_OK;
}

} // namespace

// The writer's marker sits in dwReserved1[9]; when it is present, the top two flag bits are
// cleared so the table matches the flags without them. The first matching row decides. If that row
// needs widening and NoLegacyExpansion is set, the result is unknown rather than a later row.
DXGI_FORMAT DdsPixelFormatToDxgi(const DDS_HEADER& header, const DDS_PIXELFORMAT& pixelFormat, DdsLoadFlags flags,
                                 DdsConvFlags& conv)
{
    const bool nvtt = header.dwReserved1[9] == kNvttMarker;
    const uint32_t f = nvtt ? (pixelFormat.dwFlags & 0x3FFFFFFFu) : pixelFormat.dwFlags;
    for (const LegacyRow& row : kDdsLegacyFormatTable) {
        if (!RowMatches(row, f, pixelFormat)) continue;
        DdsConvFlags rowConv = row.conv;
        if (HasFlag(rowConv, DdsConvFlags::Expand) && HasFlag(flags, DdsLoadFlags::NoLegacyExpansion))
            return DXGI_FORMAT_UNKNOWN;
        // Flips Swizzle on both 10:10:10:2 rows: the row with swapped masks loses its swap, and
        // the other gains one.
        if (row.format == DXGI_FORMAT_R10G10B10A2_UNORM && HasFlag(flags, DdsLoadFlags::Swap1010102))
            rowConv = static_cast<DdsConvFlags>(FlagBits(rowConv) ^ FlagBits(DdsConvFlags::Swizzle));
        DXGI_FORMAT format = row.format;
        // The writer's sRGB bit maps the table's format through ToSrgbFormat.
        if (nvtt && (pixelFormat.dwFlags & kNvttSrgbFlag)) format = ToSrgbFormat(format);
        conv = rowConv;
        return format;
    }
    return DXGI_FORMAT_UNKNOWN;
}

HRESULT LoadImageFromDdsFile(const wchar_t* file, DdsLoadFlags flags, ImageInfo* info, ImageSet& image)
{
    // Forwards with a default-constructed gate.
    return LoadImageFromDdsFile(file, flags, info, image, ImageSizeGate());
}

HRESULT LoadImageFromDdsFile(const wchar_t* file, DdsLoadFlags flags, ImageInfo* info, ImageSet& image,
                             const ImageSizeGate& gate)
{
    if (file == nullptr) return E_INVALIDARG;
    // Released before any check, so every later failure returns with an empty image.
    image.Release();

    // Opened for reading only, while other readers may share the file.
    ScopedHandle handle(CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!handle.Valid()) return LastError();

    FILE_STANDARD_INFO standard = {};
    if (!GetFileInformationByHandleEx(handle.Get(), FileStandardInfo, &standard, sizeof(standard))) return LastError();
    const uint64_t fileSize = static_cast<uint64_t>(standard.EndOfFile.QuadPart);
    // Files of 4 GiB or more are refused, so every later read length and offset fits in a DWORD.
    if ((fileSize >> 32) != 0) return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
    // Fewer than 128 bytes cannot hold the magic word and the header.
    if (fileSize < kHeaderBytes) return E_FAIL;

    // Reads up to 148 bytes in one call, the extension included. For a legacy file the bytes past
    // 128 belong to the palette or the pixels, which is why the pointer is moved back to 128
    // below.
    uint8_t headerBytes[kHeaderDx10Bytes] = {};
    DWORD bytesRead = 0;
    if (!ReadFile(handle.Get(), headerBytes, sizeof(headerBytes), &bytesRead, nullptr)) return LastError();
    // A read that stops short of 128 bytes means the header is incomplete.
    if (bytesRead < kHeaderBytes) return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);

    ImageInfo description = {};
    DdsConvFlags conv = DdsConvFlags::None;
    bool dx10 = false;
    HRESULT hr = DecodeHeader(headerBytes, bytesRead, flags, description, conv, dx10);
    if (FAILED(hr)) return hr;

    // Tracks the file offset of the next unread byte; `remaining` below is measured from it.
    uint64_t offset = kHeaderDx10Bytes;
    if (!dx10) {
        offset = kHeaderBytes;
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(kHeaderBytes);
        if (!SetFilePointerEx(handle.Get(), position, nullptr, FILE_BEGIN)) return LastError();
    }

    ScopedBuffer palette;
    // The palette directly follows the header and exists only when the matched row carried
    // Palette.
    if (HasFlag(conv, DdsConvFlags::Palette)) {
        palette.Bytes = static_cast<uint8_t*>(std::malloc(kPaletteBytes));
        if (palette.Bytes == nullptr) return E_OUTOFMEMORY;
        hr = ReadExactly(handle.Get(), palette.Bytes, kPaletteBytes, E_FAIL);
        if (FAILED(hr)) return hr;
        offset += kPaletteBytes;
    }

    // At least one pixel byte must follow; an offset equal to the file size leaves none.
    if (offset >= fileSize) return E_FAIL;
    const uint64_t remaining = fileSize - offset;

    // In each of these cases the file's layout differs from the image's, so the pixels go through
    // a buffer and CopyDdsPixels instead of one read into the image.
    const bool converting = HasFlag(conv, DdsConvFlags::Expand) || HasFlag(flags, DdsLoadFlags::LegacyDword) ||
                            HasFlag(flags, DdsLoadFlags::TruncatedBlocks);
    PitchFlags sourceFlags = PitchFlags::None;
    if (HasFlag(flags, DdsLoadFlags::LegacyDword)) sourceFlags |= PitchFlags::Align4;
    if (HasFlag(flags, DdsLoadFlags::TruncatedBlocks)) sourceFlags |= PitchFlags::TruncatedBlocks;

    // Before the image is allocated: what ImageSet::Init refuses, with its result; a file whose
    // own layout cannot even be measured in 32 bits (padded or narrow source rows can overflow
    // where the image's rows do not); a file too short for the surfaces its header describes; then
    // the size gate.
    hr = CheckImageLayout(description);
    if (FAILED(hr)) return hr;
    size_t surfaces = 0;
    size_t needed = 0;
    // A direct read measures the file with the image's own pitches. A converting read uses the
    // legacy bit depth and the Align4 or TruncatedBlocks rules.
    const PitchFlags fileFlags = converting ? DdsSourcePitchFlags(conv, sourceFlags) : PitchFlags::None;
    if (!CountSurfacesAndBytes(description, fileFlags, surfaces, needed))
        return HRESULT_FROM_WIN32(ERROR_ARITHMETIC_OVERFLOW);
    // A file shorter than its header's surfaces fails here, before Init allocates anything.
    if (needed > remaining) return HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
    // Truncated block pitches measure a level less than 4 pixels high as one byte however wide it
    // is, so the file's size alone does not bound the image. The widest honest conversion
    // (truncated 16-byte block tails) is 16 bytes per file byte; anything beyond it is a lie.
    size_t imageBytes = 0;
    // Dividing instead of multiplying keeps the test from overflowing. With 1000 remaining bytes
    // the limit is 1000 + 4096 = 5096, so an image of 81,536 bytes passes (81,536 / 16 = 5096) and
    // one of 81,552 is refused (5097 > 5096).
    if (converting && CountSurfacesAndBytes(description, PitchFlags::None, surfaces, imageBytes) &&
        imageBytes / kMaxConversionGrowth > remaining + kConversionSlack / kMaxConversionGrowth)
        return HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
    // The gate is asked only after every check that needs the file alone.
    if (!PassesSizeGate(gate, description)) return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);

    // The image always gets default pitches; the padded or truncated rules describe only the
    // source.
    hr = image.Init(description, PitchFlags::None);
    if (FAILED(hr)) return hr;

    if (converting) {
        ScopedBuffer buffer;
        // The whole tail is buffered, trailing bytes included. It is below 4 GiB, so the DWORD
        // cast in the read keeps its value.
        buffer.Bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(remaining)));
        if (buffer.Bytes == nullptr) {
            image.Release();
            return E_OUTOFMEMORY;
        }
        hr = ReadExactly(handle.Get(), buffer.Bytes, static_cast<DWORD>(remaining), E_FAIL);
        if (SUCCEEDED(hr)) {
            // Truncated block tails do not always cover a whole surface; what they leave is zero,
            // never whatever the allocator handed out. Every other converting read fills each row.
            if (HasFlag(flags, DdsLoadFlags::TruncatedBlocks)) std::memset(image.GetPixels(), 0, image.GetPixelBytes());
            // Copied into a uint32_t array so CopyDdsPixels gets aligned 32-bit words in their
            // stored byte order; it stays unused and null is passed when no palette was read.
            uint32_t paletteWords[256];
            if (palette.Bytes != nullptr) std::memcpy(paletteWords, palette.Bytes, kPaletteBytes);
            hr = CopyDdsPixels(buffer.Bytes, static_cast<size_t>(remaining), description, sourceFlags, conv,
                               palette.Bytes != nullptr ? paletteWords : nullptr, image);
        }
        if (FAILED(hr)) {
            image.Release();
            return hr;
        }
    } else {
        // With no conversion the file's layout equals the image's, so the whole block is filled by
        // one read.
        if (remaining < image.GetPixelBytes()) {
            image.Release();
            return HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
        }
        // The cast keeps its value, because the block is no larger than the remaining bytes, which
        // are below 4 GiB.
        hr = ReadExactly(handle.Get(), image.GetPixels(), static_cast<DWORD>(image.GetPixelBytes()), E_FAIL);
        if (FAILED(hr)) {
            image.Release();
            return hr;
        }
        // Swaps and opaque alpha that need no widening are done in place over the block just read.
        if (HasFlag(conv, DdsConvFlags::NoAlpha) || HasFlag(conv, DdsConvFlags::Swizzle)) {
            hr = S_OK;
            const ImageSurface* surfaces = image.GetSurfaces();
            // Planar formats have no per-row swap here and are refused.
            if (image.GetPixels() == nullptr || surfaces == nullptr) hr = E_FAIL;
            else if (IsPlanarFormat(description.Format)) hr = HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
            for (size_t i = 0; SUCCEEDED(hr) && i < image.GetSurfaceCount(); ++i) {
                const ImageSurface& s = surfaces[i];
                if (s.Pixels == nullptr) {
                    hr = E_POINTER;
                    break;
                }
                uint8_t* row = s.Pixels;
                for (size_t y = 0; y < s.Height; ++y, row += s.RowPitch) {
                    if (HasFlag(conv, DdsConvFlags::Swizzle)) {
                        // Source and destination are the same row, so the swap runs in place;
                        // NoAlpha adds opaque alpha in the same pass.
                        RowFlags rowFlags = RowFlags::SwapAllLayouts;
                        if (HasFlag(conv, DdsConvFlags::NoAlpha)) rowFlags |= RowFlags::OpaqueAlpha;
                        SwizzleRow(row, s.RowPitch, row, s.RowPitch, description.Format, rowFlags);
                    } else {
                        // NoAlpha alone: the row is copied onto itself with its alpha set opaque,
                        // as for the R8G8B8A8 row whose file has no alpha mask.
                        CopyRow(row, s.RowPitch, row, s.RowPitch, description.Format, RowFlags::OpaqueAlpha);
                    }
                }
            }
            if (FAILED(hr)) {
                image.Release();
                return hr;
            }
        }
    }

    // The description is written out only after every step has succeeded.
    if (info != nullptr) *info = description;
    return S_OK;
}
