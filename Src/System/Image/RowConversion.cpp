// Row conversion between packed pixel formats and four-float pixels, the sRGB transfer function,
// whole-surface conversions and the byte-level row copies of the file readers.
//
// Each format reads and writes whole units from the start of the packed row; bytes after the last
// whole unit are ignored when reading and left untouched when writing. Multi-byte fields are
// read and written with memcpy, so rows need no alignment.
#include "System/Image/RowConversion.h"

#include <cmath>
#include <cstring>

namespace {

// Read scales: each the float nearest to the fraction.
constexpr float k1_255 = 1.0f / 255.0f;
// 1/127 for the 8-bit signed normalized reads. A value of -128 scales past -1.0 and is limited
// back by SnormLimit where that is applied.
constexpr float k1_127 = 1.0f / 127.0f;
constexpr float k1_65535 = 1.0f / 65535.0f;
constexpr float k1_32767 = 1.0f / 32767.0f;
constexpr float k1_1023 = 1.0f / 1023.0f;
constexpr float k1_511 = 1.0f / 511.0f;
// Pairs with the -384 bias of the XR reader: a field of 894 gives (894 - 384) / 510 = 1.0, and 384
// gives 0.
constexpr float k1_510 = 1.0f / 510.0f;
constexpr float k1_63 = 1.0f / 63.0f;
constexpr float k1_31 = 1.0f / 31.0f;
constexpr float k1_15 = 1.0f / 15.0f;
// Scale of the 2-bit alpha fields: 0..3 maps to 0, 1/3, 2/3 and 1.
constexpr float k1_3 = 1.0f / 3.0f;
// Scale of the 24-bit depth fields: 16777215, the largest 24-bit value, maps to 1.0.
constexpr float k1_16777215 = 1.0f / 16777215.0f;
// Added before the ×255 truncation of the 8:8:8:8 writers: 0.5/255.
constexpr float kBias8 = 0.5f / 255.0f;

// Get and Put copy through memcpy, so any byte offset in a row can be read or written.
template <class T>
T Get(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

template <class T>
void Put(uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof(T));
}

// Clamp to [lo, hi]; a NaN becomes lo.
float Sat(float x, float lo, float hi) { return x > lo ? (x < hi ? x : hi) : lo; }

// Conversions of an already clamped value: toward zero, to nearest (ties to even), or +0.5 then
// toward zero.
int32_t Trunc(float x) { return static_cast<int32_t>(x); }
// Example: Trunc(2.7) = 2, Near(2.5) = 2 and Near(3.5) = 4, Half(2.5) = 3.
int32_t Near(float x) { return static_cast<int32_t>(std::nearbyint(x)); }
uint32_t Half(float x) { return static_cast<uint32_t>(x + 0.5f); }

// Multiplies each channel by its own scale, which turns raw field values into normalized ones.
Float4Pixel Scaled(Float4Pixel p, float r, float g, float b, float a)
{
    return { p.R * r, p.G * g, p.B * b, p.A * a };
}

// Only the lower end is limited, because the most negative field scales slightly below -1.0: -128
// / 127 is about -1.0079.
float SnormLimit(float v) { return v < -1.0f ? -1.0f : v; }

// Adds half a step before truncating, so x * 255 is rounded half up. Example: 0.5 gives 127.5 +
// 0.5 = 128.
uint8_t Unorm8Biased(float x) { return static_cast<uint8_t>(Trunc(Sat(x + kBias8, 0.0f, 1.0f) * 255.0f)); }

// Walks whole units of a packed row for a reader; `one(p, out, room)` converts the unit at p into
// up to `room` pixels at out and returns how many it wrote.
template <size_t Unit, class One>
bool ReadUnits(Float4Pixel* dest, size_t count, const uint8_t* src, size_t size, One one)
{
    // Returns false only when the row cannot hold even one unit. Otherwise it returns true, even
    // when fewer than `count` pixels were filled; the rest of `dest` is left as it was. Example:
    // size 10, unit 4, count 5 reads units at 0 and 4, giving 2 pixels.
    if (size < Unit) return false;
    size_t n = 0;
    for (size_t offset = 0; size - offset >= Unit && n < count; offset += Unit) n += one(src + offset, dest + n, count - n);
    return true;
}

// Walks whole units for a writer; `one(p, in, left)` fills the unit at p from up to `left`
// pixels at in and returns how many it consumed.
template <size_t Unit, class One>
bool WriteUnits(uint8_t* dest, size_t size, const Float4Pixel* src, size_t count, One one)
{
    // Same rule for writing: false only for a row shorter than one unit, and bytes past the last
    // whole unit are never touched.
    if (size < Unit) return false;
    size_t n = 0;
    for (size_t offset = 0; size - offset >= Unit && n < count; offset += Unit) n += one(dest + offset, src + n, count - n);
    return true;
}

// Single-pixel units.
template <size_t Unit, class F>
bool ReadPixels(Float4Pixel* dest, size_t count, const uint8_t* src, size_t size, F f)
{
    return ReadUnits<Unit>(dest, count, src, size, [&](const uint8_t* p, Float4Pixel* out, size_t) {
        *out = f(p);
        return size_t(1);
    });
}

template <size_t Unit, class F>
bool WritePixels(uint8_t* dest, size_t size, const Float4Pixel* src, size_t count, F f)
{
    return WriteUnits<Unit>(dest, size, src, count, [&](uint8_t* p, const Float4Pixel* in, size_t) {
        f(p, *in);
        return size_t(1);
    });
}

// Two-pixel units: f(p, first, second) reads both; the second is stored only when there is room.
template <size_t Unit, class F>
bool ReadPairs(Float4Pixel* dest, size_t count, const uint8_t* src, size_t size, F f)
{
    // With one slot left (an odd `count`), only the first pixel of the pair is stored.
    return ReadUnits<Unit>(dest, count, src, size, [&](const uint8_t* p, Float4Pixel* out, size_t room) {
        Float4Pixel first{};
        Float4Pixel second{};
        f(p, first, second);
        out[0] = first;
        if (room < 2) return size_t(1);
        out[1] = second;
        return size_t(2);
    });
}

template <size_t Unit, class F>
bool WritePairs(uint8_t* dest, size_t size, const Float4Pixel* src, size_t count, F f)
{
    // For an odd last pixel, the second of the pair is written as all zeros.
    return WriteUnits<Unit>(dest, size, src, count, [&](uint8_t* p, const Float4Pixel* in, size_t left) {
        const Float4Pixel zero = { 0.0f, 0.0f, 0.0f, 0.0f };
        f(p, in[0], left >= 2 ? in[1] : zero);
        return left >= 2 ? size_t(2) : size_t(1);
    });
}

// --- video formats -----------------------------------------------------------------------------

struct Yuv {
    // Raw Y, U and V sample values at the bit depth in use.
    int64_t y, u, v;
};

// Clamps to 0..hi.
int64_t Limit(int64_t v, int64_t hi) { return v < 0 ? 0 : (v > hi ? hi : v); }

// YUV (limited range, BT.601) to R, G, B in 0..max for 8, 10 or 16 bits.
void YuvToRgb(int depth, int64_t y, int64_t u, int64_t v, float out[3])
{
    // Fixed-point conversion of limited-range samples: Y loses its black offset and U, V their
    // midpoint. The products are shifted down with rounding and the results clamped to 0..max
    // before scaling to 0..1. Example at 8 bits: Y 16, U = V = 128 gives black; Y 235 gives c =
    // 219 and (298 * 219 + 128) >> 8 = 255 on all three channels.
    int64_t r, g, b, hi;
    float scale;
    if (depth == 8) {
        const int64_t c = y - 16, d = u - 128, e = v - 128;
        r = (298 * c + 409 * e + 128) >> 8;
        g = (298 * c - 100 * d - 208 * e + 128) >> 8;
        b = (298 * c + 516 * d + 128) >> 8;
        hi = 255;
        scale = k1_255;
    } else if (depth == 10) {
        const int64_t c = y - 64, d = u - 512, e = v - 512;
        r = (76533 * c + 104905 * e + 32768) >> 16;
        g = (76533 * c - 25747 * d - 53425 * e + 32768) >> 16;
        b = (76533 * c + 132590 * d + 32768) >> 16;
        hi = 1023;
        scale = k1_1023;
    } else {
        const int64_t c = y - 4096, d = u - 32768, e = v - 32768;
        r = (76607 * c + 105006 * e + 32768) >> 16;
        g = (76607 * c - 25772 * d - 53477 * e + 32768) >> 16;
        b = (76607 * c + 132718 * d + 32768) >> 16;
        hi = 65535;
        scale = k1_65535;
    }
    out[0] = static_cast<float>(Limit(r, hi)) * scale;
    out[1] = static_cast<float>(Limit(g, hi)) * scale;
    out[2] = static_cast<float>(Limit(b, hi)) * scale;
}

// The integer channels a video writer starts from.
struct Rgba {
    int64_t r, g, b, a;
};

// Channels start at the writer's depth. 8 and 10 bits truncate, and at 10 bits alpha gets only 2
// bits (times 3). 16 bits round half up.
Rgba VideoChannels(int depth, const Float4Pixel& p)
{
    if (depth == 8) {
        return { Trunc(Sat(p.R, 0, 1) * 255.0f), Trunc(Sat(p.G, 0, 1) * 255.0f), Trunc(Sat(p.B, 0, 1) * 255.0f),
                 Trunc(Sat(p.A, 0, 1) * 255.0f) };
    }
    if (depth == 10) {
        return { Trunc(Sat(p.R, 0, 1) * 1023.0f), Trunc(Sat(p.G, 0, 1) * 1023.0f), Trunc(Sat(p.B, 0, 1) * 1023.0f),
                 Trunc(Sat(p.A, 0, 1) * 3.0f) };
    }
    return { Half(Sat(p.R, 0, 1) * 65535.0f), Half(Sat(p.G, 0, 1) * 65535.0f), Half(Sat(p.B, 0, 1) * 65535.0f),
             Half(Sat(p.A, 0, 1) * 65535.0f) };
}

// Y with its offset, and U' and V' without theirs (the pair writers average them first).
struct YuvParts {
    int64_t y, u, v;
};

// Y comes back with its offset already added; U and V come back centred on zero so two of them can
// be averaged first. Example at 8 bits: white (255, 255, 255) gives Y = ((220 * 255 + 128) >> 8) +
// 16 = 235 and U = V = 0.
YuvParts RgbToYuvParts(int depth, const Rgba& c)
{
    if (depth == 8) {
        return { ((66 * c.r + 129 * c.g + 25 * c.b + 128) >> 8) + 16, (-38 * c.r - 74 * c.g + 112 * c.b + 128) >> 8,
                 (112 * c.r - 94 * c.g - 18 * c.b + 128) >> 8 };
    }
    if (depth == 10) {
        return { ((16780 * c.r + 32942 * c.g + 6544 * c.b + 32768) >> 16) + 64,
                 (-9683 * c.r - 19017 * c.g + 28700 * c.b + 32768) >> 16,
                 (28700 * c.r - 24033 * c.g - 4667 * c.b + 32768) >> 16 };
    }
    return { ((16763 * c.r + 32910 * c.g + 6537 * c.b + 32768) >> 16) + 4096,
             (-9674 * c.r - 18998 * c.g + 28672 * c.b + 32768) >> 16,
             (28672 * c.r - 24010 * c.g - 4662 * c.b + 32768) >> 16 };
}

// The largest sample value and the U/V midpoint at each depth; any depth other than 8 and 10 is
// treated as 16.
int64_t DepthMax(int depth) { return depth == 8 ? 255 : (depth == 10 ? 1023 : 65535); }
int64_t DepthOffset(int depth) { return depth == 8 ? 128 : (depth == 10 ? 512 : 32768); }

// Y is only capped from above. U and V get their midpoint back and are clamped to 0..max. Alpha is
// returned through `alpha`.
Yuv SingleYuv(int depth, const Float4Pixel& p, int64_t& alpha)
{
    const Rgba c = VideoChannels(depth, p);
    alpha = c.a;
    const YuvParts parts = RgbToYuvParts(depth, c);
    const int64_t hi = DepthMax(depth);
    const int64_t offset = DepthOffset(depth);
    return { parts.y > hi ? hi : parts.y, Limit(parts.u + offset, hi), Limit(parts.v + offset, hi) };
}

// Y of both pixels and the shared U and V (the floor of the mean of the two pixels' values).
void PairYuv(int depth, const Float4Pixel& p0, const Float4Pixel& p1, int64_t& y0, int64_t& y1, int64_t& u, int64_t& v)
{
    // Both pixels go through the same channel and Y steps. The shared U and V are the two centred
    // values plus twice the midpoint, halved by a shift. Example at 8 bits: U parts -3 and 0 give
    // (253) >> 1 = 126.
    const YuvParts a = RgbToYuvParts(depth, VideoChannels(depth, p0));
    const YuvParts b = RgbToYuvParts(depth, VideoChannels(depth, p1));
    const int64_t hi = DepthMax(depth);
    const int64_t offset = DepthOffset(depth);
    y0 = a.y > hi ? hi : a.y;
    y1 = b.y > hi ? hi : b.y;
    u = Limit((a.u + b.u + 2 * offset) >> 1, hi);
    v = Limit((a.v + b.v + 2 * offset) >> 1, hi);
}

// --- format families ---------------------------------------------------------------------------

Float4Pixel Read8888(const uint8_t* p) { return Scaled({ float(p[0]), float(p[1]), float(p[2]), float(p[3]) }, k1_255, k1_255, k1_255, k1_255); }

// Extracts `count` bits starting at bit `shift`. Bits(w, 10, 10) is the second 10-bit field.
uint32_t Bits(uint32_t word, int shift, int count) { return (word >> shift) & ((1u << count) - 1); }

// Treats a 10-bit field as two's complement: 0x3FF gives -1 and 0x200 gives -512.
int32_t SignExtend10(uint32_t v) { return (v & 0x200u) ? static_cast<int32_t>(v) - 1024 : static_cast<int32_t>(v); }

// Each field is masked to its width, so a negative value cast to uint32_t lands as its low bits.
// For example -511 becomes 0x201, which SignExtend10 reads back as -511.
uint32_t Word1010102(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return (r & 0x3FFu) | ((g & 0x3FFu) << 10) | ((b & 0x3FFu) << 20) | ((a & 0x3u) << 30);
}

uint32_t ToUint32(float x)
{
    // NaN and values at or below zero give 0. Anything past the largest float under 2^32
    // saturates, so the cast below stays in range.
    if (!(x > 0.0f)) return 0;
    if (x > 4294967040.0f) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(x);
}

int32_t ToInt32(float x)
{
    // The range tests come first. NaN passes them and only then becomes 0.
    if (x > 2147483520.0f) return 0x7FFFFFFF;
    if (x < -2147483648.0f) return INT32_MIN;
    if (x != x) return 0;
    return static_cast<int32_t>(x);
}

// NaN is handed to FloatToHalf unchanged. Finite values are clamped to plus or minus 65504, the
// largest finite half.
uint16_t ToHalfClamped(float x) { return FloatToHalf(x != x ? x : Sat(x, -65504.0f, 65504.0f)); }

} // namespace

bool LoadRowAsFloat4(Float4Pixel* dest, size_t count, const void* source, size_t size, DXGI_FORMAT format)
{
    // Converts the first `count` pixels of a packed row to four floats. Channels the format lacks
    // read as 0, and a missing alpha reads as 1. The result is false for a null pointer, an
    // unknown format, or a row shorter than one unit.
    if (dest == nullptr || source == nullptr) return false;
    const auto* s = static_cast<const uint8_t*>(source);

    switch (static_cast<int>(format)) {
    case DXGI_FORMAT_R32G32B32A32_FLOAT: {
        if (size < 16) return false;
        // If the row holds fewer than `count` whole pixels, all `size` bytes are copied, including
        // a trailing partial pixel. That is still within `count` pixels of `dest`.
        const size_t bytes = count > size / 16 ? size : 16 * count; // min(size, 16 × count)
        std::memcpy(dest, s, bytes);
        return true;
    }
    case DXGI_FORMAT_R32G32B32_FLOAT:
        return ReadPixels<12>(dest, count, s, size, [](const uint8_t* p) {
            return Float4Pixel{ Get<float>(p), Get<float>(p + 4), Get<float>(p + 8), 1.0f };
        });
    case DXGI_FORMAT_R32G32_FLOAT:
        return ReadPixels<8>(dest, count, s, size,
                             [](const uint8_t* p) { return Float4Pixel{ Get<float>(p), Get<float>(p + 4), 0, 1 }; });
    case DXGI_FORMAT_D32_FLOAT:
    case DXGI_FORMAT_R32_FLOAT:
        return ReadPixels<4>(dest, count, s, size, [](const uint8_t* p) { return Float4Pixel{ Get<float>(p), 0, 0, 1 }; });
    case DXGI_FORMAT_R32G32B32A32_UINT:
        return ReadPixels<16>(dest, count, s, size, [](const uint8_t* p) {
            return Float4Pixel{ float(Get<uint32_t>(p)), float(Get<uint32_t>(p + 4)), float(Get<uint32_t>(p + 8)),
                                float(Get<uint32_t>(p + 12)) };
        });
    case DXGI_FORMAT_R32G32B32_UINT:
        return ReadPixels<12>(dest, count, s, size, [](const uint8_t* p) {
            return Float4Pixel{ float(Get<uint32_t>(p)), float(Get<uint32_t>(p + 4)), float(Get<uint32_t>(p + 8)), 1 };
        });
    case DXGI_FORMAT_R32G32_UINT:
        return ReadPixels<8>(dest, count, s, size, [](const uint8_t* p) {
            return Float4Pixel{ float(Get<uint32_t>(p)), float(Get<uint32_t>(p + 4)), 0, 1 };
        });
    case DXGI_FORMAT_R32_UINT:
        return ReadPixels<4>(dest, count, s, size,
                             [](const uint8_t* p) { return Float4Pixel{ float(Get<uint32_t>(p)), 0, 0, 1 }; });
    case DXGI_FORMAT_R32G32B32A32_SINT:
        return ReadPixels<16>(dest, count, s, size, [](const uint8_t* p) {
            return Float4Pixel{ float(Get<int32_t>(p)), float(Get<int32_t>(p + 4)), float(Get<int32_t>(p + 8)),
                                float(Get<int32_t>(p + 12)) };
        });
    case DXGI_FORMAT_R32G32B32_SINT:
        return ReadPixels<12>(dest, count, s, size, [](const uint8_t* p) {
            return Float4Pixel{ float(Get<int32_t>(p)), float(Get<int32_t>(p + 4)), float(Get<int32_t>(p + 8)), 1 };
        });
    case DXGI_FORMAT_R32G32_SINT:
        return ReadPixels<8>(dest, count, s, size, [](const uint8_t* p) {
            return Float4Pixel{ float(Get<int32_t>(p)), float(Get<int32_t>(p + 4)), 0, 1 };
        });
    case DXGI_FORMAT_R32_SINT:
        return ReadPixels<4>(dest, count, s, size,
                             [](const uint8_t* p) { return Float4Pixel{ float(Get<int32_t>(p)), 0, 0, 1 }; });
    // Depth float in R; the stencil byte at offset 4 goes into G unscaled, as 0..255.
    case DXGI_FORMAT_D32_FLOAT_S8X24_UINT:
        return ReadPixels<8>(dest, count, s, size,
                             [](const uint8_t* p) { return Float4Pixel{ Get<float>(p), float(p[4]), 0, 1 }; });
    case DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS:
        return ReadPixels<8>(dest, count, s, size, [](const uint8_t* p) { return Float4Pixel{ Get<float>(p), 0, 0, 1 }; });
    case DXGI_FORMAT_X32_TYPELESS_G8X24_UINT:
        return ReadPixels<8>(dest, count, s, size, [](const uint8_t* p) { return Float4Pixel{ 0, float(p[4]), 0, 1 }; });
    // The low 24 bits are depth, normalized to 0..1; the top byte is the stencil, placed in G as
    // 0..255.
    case DXGI_FORMAT_D24_UNORM_S8_UINT:
        return ReadPixels<4>(dest, count, s, size, [](const uint8_t* p) {
            const uint32_t w = Get<uint32_t>(p);
            return Float4Pixel{ float(w & 0xFFFFFFu) * k1_16777215, float(w >> 24), 0, 1 };
        });
    case DXGI_FORMAT_R24_UNORM_X8_TYPELESS:
        return ReadPixels<4>(dest, count, s, size, [](const uint8_t* p) {
            return Float4Pixel{ float(Get<uint32_t>(p) & 0xFFFFFFu) * k1_16777215, 0, 0, 1 };
        });
    case DXGI_FORMAT_X24_TYPELESS_G8_UINT:
        return ReadPixels<4>(dest, count, s, size,
                             [](const uint8_t* p) { return Float4Pixel{ 0, float(Get<uint32_t>(p) >> 24), 0, 1 }; });
    case DXGI_FORMAT_R16G16B16A16_FLOAT:
        return ReadPixels<8>(dest, count, s, size, [](const uint8_t* p) {
            return Float4Pixel{ HalfToFloat(Get<uint16_t>(p)), HalfToFloat(Get<uint16_t>(p + 2)),
                                HalfToFloat(Get<uint16_t>(p + 4)), HalfToFloat(Get<uint16_t>(p + 6)) };
        });
    case DXGI_FORMAT_R16G16_FLOAT:
        return ReadPixels<4>(dest, count, s, size, [](const uint8_t* p) {
            return Float4Pixel{ HalfToFloat(Get<uint16_t>(p)), HalfToFloat(Get<uint16_t>(p + 2)), 0, 1 };
        });
    case DXGI_FORMAT_R16_FLOAT:
        return ReadPixels<2>(dest, count, s, size,
                             [](const uint8_t* p) { return Float4Pixel{ HalfToFloat(Get<uint16_t>(p)), 0, 0, 1 }; });
    case DXGI_FORMAT_R16G16B16A16_UNORM:
        return ReadPixels<8>(dest, count, s, size, [](const uint8_t* p) {
            return Scaled({ float(Get<uint16_t>(p)), float(Get<uint16_t>(p + 2)), float(Get<uint16_t>(p + 4)),
                            float(Get<uint16_t>(p + 6)) },
                          k1_65535, k1_65535, k1_65535, k1_65535);
        });
    case DXGI_FORMAT_R16G16_UNORM:
        return ReadPixels<4>(dest, count, s, size, [](const uint8_t* p) {
            return Float4Pixel{ float(Get<uint16_t>(p)) * k1_65535, float(Get<uint16_t>(p + 2)) * k1_65535, 0, 1 };
        });
    case DXGI_FORMAT_D16_UNORM:
    case DXGI_FORMAT_R16_UNORM:
        return ReadPixels<2>(dest, count, s, size,
                             [](const uint8_t* p) { return Float4Pixel{ float(Get<uint16_t>(p)) * k1_65535, 0, 0, 1 }; });
    case DXGI_FORMAT_R16G16B16A16_UINT:
        return ReadPixels<8>(dest, count, s, size, [](const uint8_t* p) {
            return Float4Pixel{ float(Get<uint16_t>(p)), float(Get<uint16_t>(p + 2)), float(Get<uint16_t>(p + 4)),
                                float(Get<uint16_t>(p + 6)) };
        });
    case DXGI_FORMAT_R16G16_UINT:
        return ReadPixels<4>(dest, count, s, size, [](const uint8_t* p) {
            return Float4Pixel{ float(Get<uint16_t>(p)), float(Get<uint16_t>(p + 2)), 0, 1 };
        });
    case DXGI_FORMAT_R16_UINT:
        return ReadPixels<2>(dest, count, s, size,
                             [](const uint8_t* p) { return Float4Pixel{ float(Get<uint16_t>(p)), 0, 0, 1 }; });
    case DXGI_FORMAT_R16G16B16A16_SNORM:
        return ReadPixels<8>(dest, count, s, size, [](const uint8_t* p) {
            return Float4Pixel{ SnormLimit(float(Get<int16_t>(p)) * k1_32767), SnormLimit(float(Get<int16_t>(p + 2)) * k1_32767),
                                SnormLimit(float(Get<int16_t>(p + 4)) * k1_32767), SnormLimit(float(Get<int16_t>(p + 6)) * k1_32767) };
        });
    case DXGI_FORMAT_R16G16_SNORM:
        return ReadPixels<4>(dest, count, s, size, [](const uint8_t* p) {
            return Float4Pixel{ SnormLimit(float(Get<int16_t>(p)) * k1_32767), SnormLimit(float(Get<int16_t>(p + 2)) * k1_32767), 0, 1 };
        });
    case DXGI_FORMAT_R16_SNORM:
        return ReadPixels<2>(dest, count, s, size,
                             [](const uint8_t* p) { return Float4Pixel{ float(Get<int16_t>(p)) * k1_32767, 0, 0, 1 }; });
    case DXGI_FORMAT_R16G16B16A16_SINT:
        return ReadPixels<8>(dest, count, s, size, [](const uint8_t* p) {
            return Float4Pixel{ float(Get<int16_t>(p)), float(Get<int16_t>(p + 2)), float(Get<int16_t>(p + 4)),
                                float(Get<int16_t>(p + 6)) };
        });
    case DXGI_FORMAT_R16G16_SINT:
        return ReadPixels<4>(dest, count, s, size, [](const uint8_t* p) {
            return Float4Pixel{ float(Get<int16_t>(p)), float(Get<int16_t>(p + 2)), 0, 1 };
        });
    case DXGI_FORMAT_R16_SINT:
        return ReadPixels<2>(dest, count, s, size,
                             [](const uint8_t* p) { return Float4Pixel{ float(Get<int16_t>(p)), 0, 0, 1 }; });
    case DXGI_FORMAT_R8G8B8A8_UNORM:
    case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
        return ReadPixels<4>(dest, count, s, size, Read8888);
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB:
        return ReadPixels<4>(dest, count, s, size, [](const uint8_t* p) {
            const Float4Pixel q = Read8888(p);
            return Float4Pixel{ q.B, q.G, q.R, q.A };
        });
    case DXGI_FORMAT_B8G8R8X8_UNORM:
    case DXGI_FORMAT_B8G8R8X8_UNORM_SRGB:
        return ReadPixels<4>(dest, count, s, size, [](const uint8_t* p) {
            const Float4Pixel q = Read8888(p);
            return Float4Pixel{ q.B, q.G, q.R, 1.0f };
        });
    case DXGI_FORMAT_R8G8_UNORM:
        return ReadPixels<2>(dest, count, s, size,
                             [](const uint8_t* p) { return Float4Pixel{ p[0] * k1_255, p[1] * k1_255, 0, 1 }; });
    case DXGI_FORMAT_R8_UNORM:
        return ReadPixels<1>(dest, count, s, size, [](const uint8_t* p) { return Float4Pixel{ p[0] * k1_255, 0, 0, 1 }; });
    case DXGI_FORMAT_A8_UNORM:
        return ReadPixels<1>(dest, count, s, size, [](const uint8_t* p) { return Float4Pixel{ 0, 0, 0, p[0] * k1_255 }; });
    case DXGI_FORMAT_R8G8B8A8_UINT:
        return ReadPixels<4>(dest, count, s, size,
                             [](const uint8_t* p) { return Float4Pixel{ float(p[0]), float(p[1]), float(p[2]), float(p[3]) }; });
    case DXGI_FORMAT_R8G8_UINT:
        return ReadPixels<2>(dest, count, s, size, [](const uint8_t* p) { return Float4Pixel{ float(p[0]), float(p[1]), 0, 1 }; });
    case DXGI_FORMAT_R8_UINT:
        return ReadPixels<1>(dest, count, s, size, [](const uint8_t* p) { return Float4Pixel{ float(p[0]), 0, 0, 1 }; });
    case DXGI_FORMAT_R8G8B8A8_SNORM:
        return ReadPixels<4>(dest, count, s, size, [](const uint8_t* p) {
            const auto* q = reinterpret_cast<const int8_t*>(p);
            return Float4Pixel{ SnormLimit(q[0] * k1_127), SnormLimit(q[1] * k1_127), SnormLimit(q[2] * k1_127),
                                SnormLimit(q[3] * k1_127) };
        });
    case DXGI_FORMAT_R8G8_SNORM:
        return ReadPixels<2>(dest, count, s, size, [](const uint8_t* p) {
            const auto* q = reinterpret_cast<const int8_t*>(p);
            return Float4Pixel{ SnormLimit(q[0] * k1_127), SnormLimit(q[1] * k1_127), 0, 1 };
        });
    case DXGI_FORMAT_R8_SNORM:
        return ReadPixels<1>(dest, count, s, size, [](const uint8_t* p) {
            return Float4Pixel{ static_cast<int8_t>(p[0]) * k1_127, 0, 0, 1 };
        });
    case DXGI_FORMAT_R8G8B8A8_SINT:
        return ReadPixels<4>(dest, count, s, size, [](const uint8_t* p) {
            const auto* q = reinterpret_cast<const int8_t*>(p);
            return Float4Pixel{ float(q[0]), float(q[1]), float(q[2]), float(q[3]) };
        });
    case DXGI_FORMAT_R8G8_SINT:
        return ReadPixels<2>(dest, count, s, size, [](const uint8_t* p) {
            return Float4Pixel{ float(static_cast<int8_t>(p[0])), float(static_cast<int8_t>(p[1])), 0, 1 };
        });
    case DXGI_FORMAT_R8_SINT:
        return ReadPixels<1>(dest, count, s, size,
                             [](const uint8_t* p) { return Float4Pixel{ float(static_cast<int8_t>(p[0])), 0, 0, 1 }; });
    // Three 10-bit fields from bit 0 upward, plus 2 alpha bits at the top.
    case DXGI_FORMAT_R10G10B10A2_UNORM:
        return ReadPixels<4>(dest, count, s, size, [](const uint8_t* p) {
            const uint32_t w = Get<uint32_t>(p);
            return Scaled({ float(Bits(w, 0, 10)), float(Bits(w, 10, 10)), float(Bits(w, 20, 10)), float(w >> 30) },
                          k1_1023, k1_1023, k1_1023, k1_3);
        });
    case DXGI_FORMAT_R10G10B10A2_UINT:
        return ReadPixels<4>(dest, count, s, size, [](const uint8_t* p) {
            const uint32_t w = Get<uint32_t>(p);
            return Float4Pixel{ float(Bits(w, 0, 10)), float(Bits(w, 10, 10)), float(Bits(w, 20, 10)), float(w >> 30) };
        });
    // Each 10-bit field minus 384, divided by 510, so fields below 384 read as negative.
    case DXGI_FORMAT_R10G10B10_XR_BIAS_A2_UNORM:
        return ReadPixels<4>(dest, count, s, size, [](const uint8_t* p) {
            const uint32_t w = Get<uint32_t>(p);
            return Scaled({ float(int32_t(Bits(w, 0, 10)) - 384), float(int32_t(Bits(w, 10, 10)) - 384),
                            float(int32_t(Bits(w, 20, 10)) - 384), float(w >> 30) },
                          k1_510, k1_510, k1_510, k1_3);
        });
    // Three signed 10-bit fields scaled by 1/511 and limited to -1, plus 2 unsigned alpha bits.
    case 189:
        return ReadPixels<4>(dest, count, s, size, [](const uint8_t* p) {
            const uint32_t w = Get<uint32_t>(p);
            return Float4Pixel{ SnormLimit(float(SignExtend10(Bits(w, 0, 10))) * k1_511),
                                SnormLimit(float(SignExtend10(Bits(w, 10, 10))) * k1_511),
                                SnormLimit(float(SignExtend10(Bits(w, 20, 10))) * k1_511), float(w >> 30) * k1_3 };
        });
    // Three 10-bit fields decoded by Float7e3ToFloat, with 2 alpha bits scaled by 1/3.
    case 116:
        return ReadPixels<4>(dest, count, s, size, [](const uint8_t* p) {
            const uint32_t w = Get<uint32_t>(p);
            return Float4Pixel{ Float7e3ToFloat(Bits(w, 0, 10)), Float7e3ToFloat(Bits(w, 10, 10)),
                                Float7e3ToFloat(Bits(w, 20, 10)), float(w >> 30) * k1_3 };
        });
    // Same layout as above, with the fields decoded by Float6e4ToFloat.
    case 117:
        return ReadPixels<4>(dest, count, s, size, [](const uint8_t* p) {
            const uint32_t w = Get<uint32_t>(p);
            return Float4Pixel{ Float6e4ToFloat(Bits(w, 0, 10)), Float6e4ToFloat(Bits(w, 10, 10)),
                                Float6e4ToFloat(Bits(w, 20, 10)), float(w >> 30) * k1_3 };
        });
    case DXGI_FORMAT_R11G11B10_FLOAT:
        return ReadPixels<4>(dest, count, s, size, [](const uint8_t* p) {
            const uint32_t w = Get<uint32_t>(p);
            Float4Pixel q = UnpackFloat11_11_10(&w);
            q.A = 1.0f;
            return q;
        });
    case DXGI_FORMAT_R9G9B9E5_SHAREDEXP:
        return ReadPixels<4>(dest, count, s, size, [](const uint8_t* p) {
            const uint32_t w = Get<uint32_t>(p);
            float scale = 0.0f;
            // Example: exponent field 15 gives (15 + 103) << 23 as the float bits, that is 2^(118
            // - 127) = 2^-9, so a 9-bit field of 256 reads as 0.5.
            const uint32_t scaleBits = ((w >> 27) + 103) << 23; // 2^(E - 24)
            std::memcpy(&scale, &scaleBits, sizeof(scale));
            return Float4Pixel{ float(Bits(w, 0, 9)) * scale, float(Bits(w, 9, 9)) * scale, float(Bits(w, 18, 9)) * scale,
                                1.0f };
        });
    // Red sits in the top 5 bits, green in the middle 6 and blue in the low 5.
    case DXGI_FORMAT_B5G6R5_UNORM:
        return ReadPixels<2>(dest, count, s, size, [](const uint8_t* p) {
            const uint32_t w = Get<uint16_t>(p);
            return Scaled({ float(Bits(w, 11, 5)), float(Bits(w, 5, 6)), float(Bits(w, 0, 5)), 1.0f }, k1_31, k1_63, k1_31, 1.0f);
        });
    case DXGI_FORMAT_B5G5R5A1_UNORM:
        return ReadPixels<2>(dest, count, s, size, [](const uint8_t* p) {
            const uint32_t w = Get<uint16_t>(p);
            // The top bit is alpha, 0 or 1; the colour fields are 5 bits from bit 10 downward.
            return Scaled({ float(Bits(w, 10, 5)), float(Bits(w, 5, 5)), float(Bits(w, 0, 5)), float(w >> 15) }, k1_31, k1_31,
                          k1_31, 1.0f);
        });
    case DXGI_FORMAT_B4G4R4A4_UNORM:
        return ReadPixels<2>(dest, count, s, size, [](const uint8_t* p) {
            const uint32_t w = Get<uint16_t>(p);
            return Scaled({ float(Bits(w, 8, 4)), float(Bits(w, 4, 4)), float(Bits(w, 0, 4)), float(Bits(w, 12, 4)) }, k1_15,
                          k1_15, k1_15, k1_15);
        });
    // One byte per pixel: the low nibble is R and the high nibble is G, each scaled by 1/15.
    case 190:
        return ReadPixels<1>(dest, count, s, size,
                             [](const uint8_t* p) { return Float4Pixel{ (p[0] & 0xF) * k1_15, (p[0] >> 4) * k1_15, 0, 1 }; });
    case DXGI_FORMAT_R1_UNORM:
        // Each byte gives up to 8 pixels, most significant bit first. A byte is cut short when
        // `count` is reached.
        return ReadUnits<1>(dest, count, s, size, [](const uint8_t* p, Float4Pixel* out, size_t room) {
            size_t n = 0;
            for (int bit = 7; bit >= 0 && n < room; --bit) out[n++] = { float((p[0] >> bit) & 1), 0, 0, 1 };
            return n;
        });
    case DXGI_FORMAT_R8G8_B8G8_UNORM:
        // A pair shares R (byte 0) and B (byte 2); the first pixel's G is byte 1 and the second's
        // is byte 3.
        return ReadPairs<4>(dest, count, s, size, [](const uint8_t* p, Float4Pixel& a, Float4Pixel& b) {
            a = { p[0] * k1_255, p[1] * k1_255, p[2] * k1_255, 1 };
            b = { p[0] * k1_255, p[3] * k1_255, p[2] * k1_255, 1 };
        });
    case DXGI_FORMAT_G8R8_G8B8_UNORM:
        // A pair shares R (byte 1) and B (byte 3); the first pixel's G is byte 0 and the second's
        // is byte 2.
        return ReadPairs<4>(dest, count, s, size, [](const uint8_t* p, Float4Pixel& a, Float4Pixel& b) {
            a = { p[1] * k1_255, p[0] * k1_255, p[3] * k1_255, 1 };
            b = { p[1] * k1_255, p[2] * k1_255, p[3] * k1_255, 1 };
        });
    case DXGI_FORMAT_AYUV:
        return ReadPixels<4>(dest, count, s, size, [](const uint8_t* p) {
            float c[3];
            // Byte order in memory is V, U, Y, A.
            YuvToRgb(8, p[2], p[1], p[0], c);
            return Float4Pixel{ c[0], c[1], c[2], p[3] * k1_255 };
        });
    case DXGI_FORMAT_Y410:
        return ReadPixels<4>(dest, count, s, size, [](const uint8_t* p) {
            const uint32_t w = Get<uint32_t>(p);
            float c[3];
            // U is in bits 0-9, Y in bits 10-19, V in bits 20-29 and alpha in the top 2 bits.
            YuvToRgb(10, Bits(w, 10, 10), Bits(w, 0, 10), Bits(w, 20, 10), c);
            return Float4Pixel{ c[0], c[1], c[2], float(w >> 30) * k1_3 };
        });
    case DXGI_FORMAT_Y416:
        return ReadPixels<8>(dest, count, s, size, [](const uint8_t* p) {
            float c[3];
            // Four 16-bit words in the order U, Y, V, A.
            YuvToRgb(16, Get<uint16_t>(p + 2), Get<uint16_t>(p), Get<uint16_t>(p + 4), c);
            return Float4Pixel{ c[0], c[1], c[2], float(Get<uint16_t>(p + 6)) * k1_65535 };
        });
    case DXGI_FORMAT_YUY2:
        return ReadPairs<4>(dest, count, s, size, [](const uint8_t* p, Float4Pixel& a, Float4Pixel& b) {
            float c[3];
            // Bytes Y0, U, Y1, V: both pixels share the one U and V.
            YuvToRgb(8, p[0], p[1], p[3], c);
            a = { c[0], c[1], c[2], 1 };
            YuvToRgb(8, p[2], p[1], p[3], c);
            b = { c[0], c[1], c[2], 1 };
        });
    case DXGI_FORMAT_Y210:
    case DXGI_FORMAT_Y216: {
        const int depth = format == DXGI_FORMAT_Y210 ? 10 : 16;
        // Y210 keeps its 10-bit samples in the top of each 16-bit word, so the shift of 6 brings
        // them down. Y216 uses all 16 bits.
        const int shift = format == DXGI_FORMAT_Y210 ? 6 : 0;
        return ReadPairs<8>(dest, count, s, size, [depth, shift](const uint8_t* p, Float4Pixel& a, Float4Pixel& b) {
            const int64_t y0 = Get<uint16_t>(p) >> shift, u = Get<uint16_t>(p + 2) >> shift;
            const int64_t y1 = Get<uint16_t>(p + 4) >> shift, v = Get<uint16_t>(p + 6) >> shift;
            float c[3];
            YuvToRgb(depth, y0, u, v, c);
            a = { c[0], c[1], c[2], 1 };
            YuvToRgb(depth, y1, u, v, c);
            b = { c[0], c[1], c[2], 1 };
        });
    }
    default:
        return false;
    }
}

bool StoreRowFromFloat4(void* dest, size_t size, DXGI_FORMAT format, const Float4Pixel* source, size_t count,
                        float alphaThreshold)
{
    // Writes `count` pixels into a packed row, clamping each channel to what its field can hold.
    // `alphaThreshold` matters only for the 1-bit alpha format. The result is false on a null
    // pointer, an unknown format, or a row shorter than one unit.
    if (dest == nullptr || source == nullptr) return false;
    auto* d = static_cast<uint8_t*>(dest);

    switch (static_cast<int>(format)) {
    case DXGI_FORMAT_R32G32B32A32_FLOAT:
        // The float formats copy the leading 16, 12, 8 or 4 bytes straight from the pixel. This
        // relies on R, G, B, A being laid out in that order.
        return WritePixels<16>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) { std::memcpy(p, &c, 16); });
    case DXGI_FORMAT_R32G32B32_FLOAT:
        return WritePixels<12>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) { std::memcpy(p, &c, 12); });
    case DXGI_FORMAT_R32G32_FLOAT:
        return WritePixels<8>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) { std::memcpy(p, &c, 8); });
    case DXGI_FORMAT_D32_FLOAT:
    case DXGI_FORMAT_R32_FLOAT:
        return WritePixels<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) { std::memcpy(p, &c, 4); });
    case DXGI_FORMAT_R32G32B32A32_UINT:
    case DXGI_FORMAT_R32G32B32_UINT:
    case DXGI_FORMAT_R32G32_UINT:
    case DXGI_FORMAT_R32_UINT: {
        // One writer serves all four widths; `channels` decides how many fields it fills, and the
        // unit size is picked to match.
        const int channels = format == DXGI_FORMAT_R32G32B32A32_UINT ? 4
                           : format == DXGI_FORMAT_R32G32B32_UINT    ? 3
                           : format == DXGI_FORMAT_R32G32_UINT       ? 2
                                                                     : 1;
        auto one = [channels](uint8_t* p, const Float4Pixel& c) {
            const float v[4] = { c.R, c.G, c.B, c.A };
            for (int i = 0; i < channels; ++i) Put<uint32_t>(p + 4 * i, ToUint32(v[i]));
        };
        switch (channels) {
        case 4: return WritePixels<16>(d, size, source, count, one);
        case 3: return WritePixels<12>(d, size, source, count, one);
        case 2: return WritePixels<8>(d, size, source, count, one);
        default: return WritePixels<4>(d, size, source, count, one);
        }
    }
    case DXGI_FORMAT_R32G32B32A32_SINT:
    case DXGI_FORMAT_R32G32B32_SINT:
    case DXGI_FORMAT_R32G32_SINT:
    case DXGI_FORMAT_R32_SINT: {
        const int channels = format == DXGI_FORMAT_R32G32B32A32_SINT ? 4
                           : format == DXGI_FORMAT_R32G32B32_SINT    ? 3
                           : format == DXGI_FORMAT_R32G32_SINT       ? 2
                                                                     : 1;
        auto one = [channels](uint8_t* p, const Float4Pixel& c) {
            const float v[4] = { c.R, c.G, c.B, c.A };
            for (int i = 0; i < channels; ++i) Put<int32_t>(p + 4 * i, ToInt32(v[i]));
        };
        switch (channels) {
        case 4: return WritePixels<16>(d, size, source, count, one);
        case 3: return WritePixels<12>(d, size, source, count, one);
        case 2: return WritePixels<8>(d, size, source, count, one);
        default: return WritePixels<4>(d, size, source, count, one);
        }
    }
    case DXGI_FORMAT_D32_FLOAT_S8X24_UINT:
        // The stencil is clamped to 0..255 and written as a whole 32-bit word at offset 4, so the
        // bits above it are zero.
        return WritePixels<8>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            Put<float>(p, c.R);
            Put<uint32_t>(p + 4, static_cast<uint32_t>(Trunc(Sat(c.G, 0, 255))));
        });
    case DXGI_FORMAT_D24_UNORM_S8_UINT:
        return WritePixels<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            // Depth fills the low 24 bits from a 0..1 value, and the stencil byte goes into the
            // top 8.
            const uint32_t depth = static_cast<uint32_t>(Trunc(Sat(c.R, 0, 1) * 16777215.0f));
            const uint32_t stencil = static_cast<uint32_t>(Trunc(Sat(c.G, 0, 255)));
            Put<uint32_t>(p, depth | (stencil << 24));
        });
    case DXGI_FORMAT_R16G16B16A16_FLOAT:
        return WritePixels<8>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            Put<uint16_t>(p, ToHalfClamped(c.R));
            Put<uint16_t>(p + 2, ToHalfClamped(c.G));
            Put<uint16_t>(p + 4, ToHalfClamped(c.B));
            Put<uint16_t>(p + 6, ToHalfClamped(c.A));
        });
    case DXGI_FORMAT_R16G16_FLOAT:
        return WritePixels<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            Put<uint16_t>(p, ToHalfClamped(c.R));
            Put<uint16_t>(p + 2, ToHalfClamped(c.G));
        });
    case DXGI_FORMAT_R16_FLOAT:
        return WritePixels<2>(d, size, source, count,
                              [](uint8_t* p, const Float4Pixel& c) { Put<uint16_t>(p, ToHalfClamped(c.R)); });
    case DXGI_FORMAT_R16G16B16A16_UNORM:
        return WritePixels<8>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            Put<uint16_t>(p, uint16_t(Half(Sat(c.R, 0, 1) * 65535.0f)));
            Put<uint16_t>(p + 2, uint16_t(Half(Sat(c.G, 0, 1) * 65535.0f)));
            Put<uint16_t>(p + 4, uint16_t(Half(Sat(c.B, 0, 1) * 65535.0f)));
            Put<uint16_t>(p + 6, uint16_t(Half(Sat(c.A, 0, 1) * 65535.0f)));
        });
    case DXGI_FORMAT_R16G16_UNORM:
        return WritePixels<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            Put<uint16_t>(p, uint16_t(Half(Sat(c.R, 0, 1) * 65535.0f)));
            Put<uint16_t>(p + 2, uint16_t(Half(Sat(c.G, 0, 1) * 65535.0f)));
        });
    case DXGI_FORMAT_D16_UNORM:
    case DXGI_FORMAT_R16_UNORM:
        return WritePixels<2>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            Put<uint16_t>(p, uint16_t(Half(Sat(c.R, 0, 1) * 65535.0f)));
        });
    case DXGI_FORMAT_R16G16B16A16_UINT:
        return WritePixels<8>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            Put<uint16_t>(p, uint16_t(Near(Sat(c.R, 0, 65535))));
            Put<uint16_t>(p + 2, uint16_t(Near(Sat(c.G, 0, 65535))));
            Put<uint16_t>(p + 4, uint16_t(Near(Sat(c.B, 0, 65535))));
            Put<uint16_t>(p + 6, uint16_t(Near(Sat(c.A, 0, 65535))));
        });
    case DXGI_FORMAT_R16G16_UINT:
        return WritePixels<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            Put<uint16_t>(p, uint16_t(Near(Sat(c.R, 0, 65535))));
            Put<uint16_t>(p + 2, uint16_t(Near(Sat(c.G, 0, 65535))));
        });
    case DXGI_FORMAT_R16_UINT:
        return WritePixels<2>(d, size, source, count,
                              [](uint8_t* p, const Float4Pixel& c) { Put<uint16_t>(p, uint16_t(Trunc(Sat(c.R, 0, 65535)))); });
    case DXGI_FORMAT_R16G16B16A16_SNORM:
        return WritePixels<8>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            Put<int16_t>(p, int16_t(Near(Sat(c.R, -1, 1) * 32767.0f)));
            Put<int16_t>(p + 2, int16_t(Near(Sat(c.G, -1, 1) * 32767.0f)));
            Put<int16_t>(p + 4, int16_t(Near(Sat(c.B, -1, 1) * 32767.0f)));
            Put<int16_t>(p + 6, int16_t(Near(Sat(c.A, -1, 1) * 32767.0f)));
        });
    case DXGI_FORMAT_R16G16_SNORM:
        return WritePixels<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            Put<int16_t>(p, int16_t(Near(Sat(c.R, -1, 1) * 32767.0f)));
            Put<int16_t>(p + 2, int16_t(Near(Sat(c.G, -1, 1) * 32767.0f)));
        });
    case DXGI_FORMAT_R16_SNORM:
        return WritePixels<2>(d, size, source, count,
                              [](uint8_t* p, const Float4Pixel& c) { Put<int16_t>(p, int16_t(Trunc(Sat(c.R, -1, 1) * 32767.0f))); });
    case DXGI_FORMAT_R16G16B16A16_SINT:
        return WritePixels<8>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            // The signed 16-bit formats clamp to plus or minus 32767, so -32768 is never written.
            Put<int16_t>(p, int16_t(Near(Sat(c.R, -32767, 32767))));
            Put<int16_t>(p + 2, int16_t(Near(Sat(c.G, -32767, 32767))));
            Put<int16_t>(p + 4, int16_t(Near(Sat(c.B, -32767, 32767))));
            Put<int16_t>(p + 6, int16_t(Near(Sat(c.A, -32767, 32767))));
        });
    case DXGI_FORMAT_R16G16_SINT:
        return WritePixels<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            Put<int16_t>(p, int16_t(Near(Sat(c.R, -32767, 32767))));
            Put<int16_t>(p + 2, int16_t(Near(Sat(c.G, -32767, 32767))));
        });
    case DXGI_FORMAT_R16_SINT:
        return WritePixels<2>(d, size, source, count,
                              [](uint8_t* p, const Float4Pixel& c) { Put<int16_t>(p, int16_t(Trunc(Sat(c.R, -32767, 32767)))); });
    case DXGI_FORMAT_R8G8B8A8_UNORM:
    case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
        return WritePixels<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            // The 8:8:8:8 formats round half up through Unorm8Biased.
            p[0] = Unorm8Biased(c.R);
            p[1] = Unorm8Biased(c.G);
            p[2] = Unorm8Biased(c.B);
            p[3] = Unorm8Biased(c.A);
        });
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB:
        return WritePixels<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            p[0] = Unorm8Biased(c.B);
            p[1] = Unorm8Biased(c.G);
            p[2] = Unorm8Biased(c.R);
            p[3] = Unorm8Biased(c.A);
        });
    case DXGI_FORMAT_B8G8R8X8_UNORM:
    case DXGI_FORMAT_B8G8R8X8_UNORM_SRGB:
        return WritePixels<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            p[0] = Unorm8Biased(c.B);
            p[1] = Unorm8Biased(c.G);
            p[2] = Unorm8Biased(c.R);
            // The X byte is always written as 255.
            p[3] = 255;
        });
    case DXGI_FORMAT_R8G8_UNORM:
        return WritePixels<2>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            p[0] = uint8_t(Half(Sat(c.R, 0, 1) * 255.0f));
            p[1] = uint8_t(Half(Sat(c.G, 0, 1) * 255.0f));
        });
    case DXGI_FORMAT_R8_UNORM:
        return WritePixels<1>(d, size, source, count,
                              [](uint8_t* p, const Float4Pixel& c) { p[0] = uint8_t(Trunc(Sat(c.R, 0, 1) * 255.0f)); });
    case DXGI_FORMAT_A8_UNORM:
        return WritePixels<1>(d, size, source, count,
                              [](uint8_t* p, const Float4Pixel& c) { p[0] = uint8_t(Trunc(Sat(c.A, 0, 1) * 255.0f)); });
    case DXGI_FORMAT_R8G8B8A8_UINT:
        return WritePixels<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            p[0] = uint8_t(Near(Sat(c.R, 0, 255)));
            p[1] = uint8_t(Near(Sat(c.G, 0, 255)));
            p[2] = uint8_t(Near(Sat(c.B, 0, 255)));
            p[3] = uint8_t(Near(Sat(c.A, 0, 255)));
        });
    case DXGI_FORMAT_R8G8_UINT:
        return WritePixels<2>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            p[0] = uint8_t(Near(Sat(c.R, 0, 255)));
            p[1] = uint8_t(Near(Sat(c.G, 0, 255)));
        });
    case DXGI_FORMAT_R8_UINT:
        return WritePixels<1>(d, size, source, count,
                              [](uint8_t* p, const Float4Pixel& c) { p[0] = uint8_t(Trunc(Sat(c.R, 0, 255))); });
    case DXGI_FORMAT_R8G8B8A8_SNORM:
        return WritePixels<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            p[0] = uint8_t(int8_t(Trunc(Sat(c.R, -1, 1) * 127.0f)));
            p[1] = uint8_t(int8_t(Trunc(Sat(c.G, -1, 1) * 127.0f)));
            p[2] = uint8_t(int8_t(Trunc(Sat(c.B, -1, 1) * 127.0f)));
            p[3] = uint8_t(int8_t(Trunc(Sat(c.A, -1, 1) * 127.0f)));
        });
    case DXGI_FORMAT_R8G8_SNORM:
        return WritePixels<2>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            p[0] = uint8_t(int8_t(Near(Sat(c.R, -1, 1) * 127.0f)));
            p[1] = uint8_t(int8_t(Near(Sat(c.G, -1, 1) * 127.0f)));
        });
    case DXGI_FORMAT_R8_SNORM:
        return WritePixels<1>(d, size, source, count,
                              [](uint8_t* p, const Float4Pixel& c) { p[0] = uint8_t(int8_t(Trunc(Sat(c.R, -1, 1) * 127.0f))); });
    case DXGI_FORMAT_R8G8B8A8_SINT:
        return WritePixels<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            p[0] = uint8_t(int8_t(Near(Sat(c.R, -127, 127))));
            p[1] = uint8_t(int8_t(Near(Sat(c.G, -127, 127))));
            p[2] = uint8_t(int8_t(Near(Sat(c.B, -127, 127))));
            p[3] = uint8_t(int8_t(Near(Sat(c.A, -127, 127))));
        });
    case DXGI_FORMAT_R8G8_SINT:
        return WritePixels<2>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            p[0] = uint8_t(int8_t(Near(Sat(c.R, -127, 127))));
            p[1] = uint8_t(int8_t(Near(Sat(c.G, -127, 127))));
        });
    case DXGI_FORMAT_R8_SINT:
        return WritePixels<1>(d, size, source, count,
                              [](uint8_t* p, const Float4Pixel& c) { p[0] = uint8_t(int8_t(Trunc(Sat(c.R, -127, 127)))); });
    case DXGI_FORMAT_R10G10B10A2_UNORM:
        return WritePixels<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            // Colour is truncated to 10 bits and alpha to 2 (times 3). For example alpha 0.9 gives
            // 2.7, which becomes 2.
            Put<uint32_t>(p, Word1010102(Trunc(Sat(c.R, 0, 1) * 1023.0f), Trunc(Sat(c.G, 0, 1) * 1023.0f),
                                         Trunc(Sat(c.B, 0, 1) * 1023.0f), Trunc(Sat(c.A, 0, 1) * 3.0f)));
        });
    case DXGI_FORMAT_R10G10B10A2_UINT:
        return WritePixels<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            Put<uint32_t>(p, Word1010102(Trunc(Sat(c.R, 0, 1023)), Trunc(Sat(c.G, 0, 1023)), Trunc(Sat(c.B, 0, 1023)),
                                         Trunc(Sat(c.A, 0, 3))));
        });
    case DXGI_FORMAT_R10G10B10_XR_BIAS_A2_UNORM:
        return WritePixels<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            // Inverse of the XR reader: 1.0 gives 510 + 384 = 894 and 0 gives 384, clamped to
            // 0..1023.
            Put<uint32_t>(p, Word1010102(Trunc(Sat(c.R * 510.0f + 384.0f, 0, 1023)), Trunc(Sat(c.G * 510.0f + 384.0f, 0, 1023)),
                                         Trunc(Sat(c.B * 510.0f + 384.0f, 0, 1023)), Trunc(Sat(c.A * 3.0f, 0, 3))));
        });
    case 189:
        return WritePixels<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            // Negative values are rounded and then encoded as 10-bit two's complement by the masks
            // in Word1010102. Alpha is clamped to 0..1 before its 2 bits.
            Put<uint32_t>(p, Word1010102(uint32_t(Near(Sat(c.R, -1, 1) * 511.0f)), uint32_t(Near(Sat(c.G, -1, 1) * 511.0f)),
                                         uint32_t(Near(Sat(c.B, -1, 1) * 511.0f)), uint32_t(Near(Sat(c.A, 0, 1) * 3.0f))));
        });
    case 116:
        return WritePixels<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            // Colour is clamped to 0..31.875 before FloatToFloat7e3; alpha takes 2 bits.
            Put<uint32_t>(p, Word1010102(FloatToFloat7e3(Sat(c.R, 0, 31.875f)), FloatToFloat7e3(Sat(c.G, 0, 31.875f)),
                                         FloatToFloat7e3(Sat(c.B, 0, 31.875f)), Trunc(Sat(c.A * 3.0f, 0, 3))));
        });
    case 117:
        return WritePixels<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            // Colour is clamped to 0..508 before FloatToFloat6e4; alpha takes 2 bits.
            Put<uint32_t>(p, Word1010102(FloatToFloat6e4(Sat(c.R, 0, 508.0f)), FloatToFloat6e4(Sat(c.G, 0, 508.0f)),
                                         FloatToFloat6e4(Sat(c.B, 0, 508.0f)), Trunc(Sat(c.A * 3.0f, 0, 3))));
        });
    case DXGI_FORMAT_R11G11B10_FLOAT:
        return WritePixels<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            uint32_t w = 0;
            PackFloat11_11_10(&w, c);
            Put<uint32_t>(p, w);
        });
    case DXGI_FORMAT_R9G9B9E5_SHAREDEXP:
        return WritePixels<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            uint32_t w = 0;
            PackSharedExponent9995(&w, c);
            Put<uint32_t>(p, w);
        });
    case DXGI_FORMAT_B5G6R5_UNORM:
        return WritePixels<2>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            const uint32_t r = Near(Sat(c.R * 31.0f, 0, 31)), g = Near(Sat(c.G * 63.0f, 0, 63)), b = Near(Sat(c.B * 31.0f, 0, 31));
            Put<uint16_t>(p, uint16_t(b | (g << 5) | (r << 11)));
        });
    case DXGI_FORMAT_B5G5R5A1_UNORM:
        return WritePixels<2>(d, size, source, count, [alphaThreshold](uint8_t* p, const Float4Pixel& c) {
            const uint32_t r = Near(Sat(c.R * 31.0f, 0, 31)), g = Near(Sat(c.G * 31.0f, 0, 31)), b = Near(Sat(c.B * 31.0f, 0, 31));
            // The alpha bit is set only when alpha is strictly above the threshold. With threshold
            // 0.5, an alpha of exactly 0.5 writes 0.
            const uint32_t a = c.A > alphaThreshold ? 1u : 0u;
            Put<uint16_t>(p, uint16_t(b | (g << 5) | (r << 10) | (a << 15)));
        });
    case DXGI_FORMAT_B4G4R4A4_UNORM:
        return WritePixels<2>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            const uint32_t r = Near(Sat(c.R * 15.0f, 0, 15)), g = Near(Sat(c.G * 15.0f, 0, 15));
            const uint32_t b = Near(Sat(c.B * 15.0f, 0, 15)), a = Near(Sat(c.A * 15.0f, 0, 15));
            Put<uint16_t>(p, uint16_t(b | (g << 4) | (r << 8) | (a << 12)));
        });
    case 190:
        return WritePixels<1>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            // The inverse of the nibble reader: R goes in the low nibble and G in the high nibble,
            // each rounded to 0..15.
            p[0] = uint8_t(Near(Sat(c.R * 15.0f, 0, 15)) | (Near(Sat(c.G * 15.0f, 0, 15)) << 4));
        });
    case DXGI_FORMAT_R1_UNORM: {
        // Every byte of the row is written; pixels missing at the end give 0 bits.
        if (size < 1) return false;
        // Pixel n goes to bit 7 - (n % 8) of byte n / 8, and an R above 0.25 sets the bit.
        // Example: size 2, count 10 sets only the bits for pixels 0-9; bits 10-15 are 0.
        size_t n = 0;
        for (size_t i = 0; i < size; ++i) {
            uint8_t byte = 0;
            for (int bit = 7; bit >= 0; --bit, ++n)
                if (n < count && source[n].R > 0.25f) byte |= uint8_t(1u << bit);
            d[i] = byte;
        }
        return true;
    }
    case DXGI_FORMAT_R8G8_B8G8_UNORM:
        // Only the first pixel's R and B are kept; the second pixel contributes its G.
        return WritePairs<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& a, const Float4Pixel& b) {
            p[0] = Unorm8Biased(a.R);
            p[1] = Unorm8Biased(a.G);
            p[2] = Unorm8Biased(a.B);
            p[3] = Unorm8Biased(b.G);
        });
    case DXGI_FORMAT_G8R8_G8B8_UNORM:
        // Bytes G0, R, G1, B; R and B come from the first pixel.
        return WritePairs<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& a, const Float4Pixel& b) {
            p[0] = Unorm8Biased(a.G);
            p[1] = Unorm8Biased(a.R);
            p[2] = Unorm8Biased(b.G);
            p[3] = Unorm8Biased(a.B);
        });
    case DXGI_FORMAT_AYUV:
        return WritePixels<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            int64_t a = 0;
            // Bytes V, U, Y, A, as in the reader.
            const Yuv yuv = SingleYuv(8, c, a);
            p[0] = uint8_t(yuv.v);
            p[1] = uint8_t(yuv.u);
            p[2] = uint8_t(yuv.y);
            p[3] = uint8_t(a);
        });
    case DXGI_FORMAT_Y410:
        return WritePixels<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            int64_t a = 0;
            const Yuv yuv = SingleYuv(10, c, a);
            Put<uint32_t>(p, uint32_t(yuv.u) | (uint32_t(yuv.y) << 10) | (uint32_t(yuv.v) << 20) | (uint32_t(a) << 30));
        });
    case DXGI_FORMAT_Y416:
        return WritePixels<8>(d, size, source, count, [](uint8_t* p, const Float4Pixel& c) {
            int64_t a = 0;
            const Yuv yuv = SingleYuv(16, c, a);
            Put<uint16_t>(p, uint16_t(yuv.u));
            Put<uint16_t>(p + 2, uint16_t(yuv.y));
            Put<uint16_t>(p + 4, uint16_t(yuv.v));
            Put<uint16_t>(p + 6, uint16_t(a));
        });
    case DXGI_FORMAT_YUY2:
        return WritePairs<4>(d, size, source, count, [](uint8_t* p, const Float4Pixel& a, const Float4Pixel& b) {
            int64_t y0, y1, u, v;
            // Both Y values are kept; U and V are the rounded-down mean of the pair.
            PairYuv(8, a, b, y0, y1, u, v);
            p[0] = uint8_t(y0);
            p[1] = uint8_t(u);
            p[2] = uint8_t(y1);
            p[3] = uint8_t(v);
        });
    case DXGI_FORMAT_Y210:
    case DXGI_FORMAT_Y216: {
        const int depth = format == DXGI_FORMAT_Y210 ? 10 : 16;
        const int shift = format == DXGI_FORMAT_Y210 ? 6 : 0;
        return WritePairs<8>(d, size, source, count, [depth, shift](uint8_t* p, const Float4Pixel& a, const Float4Pixel& b) {
            int64_t y0, y1, u, v;
            PairYuv(depth, a, b, y0, y1, u, v);
            // Samples are moved into the top of each 16-bit word for Y210, by 6 bits. Y216 needs
            // no shift.
            Put<uint16_t>(p, uint16_t(y0 << shift));
            Put<uint16_t>(p + 2, uint16_t(u << shift));
            Put<uint16_t>(p + 4, uint16_t(y1 << shift));
            Put<uint16_t>(p + 6, uint16_t(v << shift));
        });
    }
    default:
        return false;
    }
}

namespace {

enum class SrgbUse { Never, Always, OnFlag };

// The first group is converted on every load and store. The second is converted only when the
// matching flag is set: SrgbSource on load, SrgbResult on store. Every other format is never
// converted.
SrgbUse SrgbUseOf(DXGI_FORMAT format)
{
    switch (static_cast<int>(format)) {
    case 29: case 91: case 93:
        return SrgbUse::Always;
    case 2: case 6: case 10: case 11: case 16: case 24: case 26: case 28: case 34: case 35: case 41: case 49:
    case 54: case 56: case 61: case 67: case 68: case 69: case 85: case 86: case 87: case 88: case 115:
        return SrgbUse::OnFlag;
    default:
        return SrgbUse::Never;
    }
}

float Unit01(float c) { return c > 0.0f ? (c < 1.0f ? c : 1.0f) : 0.0f; } // NaN becomes 0

float SrgbToLinear(float c)
{
    c = Unit01(c);
    if (c > 0.04045f) return std::pow((c + 0.055f) * 0.947867334f, 2.4f);
    return c * 0.0773993805f;
}

// The inverse of SrgbToLinear on 0..1: 0.214 gives back about 0.5, and values below 0.0031308 only
// scale by 12.92.
float LinearToSrgb(float c)
{
    c = Unit01(c);
    if (c < 0.0031308f) return c * 12.92f;
    return std::pow(c, 0.416666657f) * 1.055f - 0.055f;
}

} // namespace

bool LoadRowLinear(Float4Pixel* dest, size_t count, const void* source, size_t size, DXGI_FORMAT format, MipFlags flags)
{
    if (!LoadRowAsFloat4(dest, count, source, size, format)) return false;
    const SrgbUse use = SrgbUseOf(format);
    // Only R, G and B pass through the transfer curve; alpha stays linear.
    if (use == SrgbUse::Never || (use == SrgbUse::OnFlag && !HasFlag(flags, MipFlags::SrgbSource))) return true;
    for (size_t i = 0; i < count; ++i) {
        dest[i].R = SrgbToLinear(dest[i].R);
        dest[i].G = SrgbToLinear(dest[i].G);
        dest[i].B = SrgbToLinear(dest[i].B);
    }
    return true;
}

// The sRGB encoding is written back into `source` itself, so the caller's buffer holds encoded
// values after the call.
bool StoreRowSrgb(void* dest, size_t size, DXGI_FORMAT format, Float4Pixel* source, size_t count, MipFlags flags,
                  float alphaThreshold)
{
    const SrgbUse use = SrgbUseOf(format);
    if (source != nullptr &&
        (use == SrgbUse::Always || (use == SrgbUse::OnFlag && HasFlag(flags, MipFlags::SrgbResult)))) {
        for (size_t i = 0; i < count; ++i) {
            source[i].R = LinearToSrgb(source[i].R);
            source[i].G = LinearToSrgb(source[i].G);
            source[i].B = LinearToSrgb(source[i].B);
        }
    }
    return StoreRowFromFloat4(dest, size, format, source, count, alphaThreshold);
}

HRESULT ConvertImageToFloat4(const ImageSurface& surface, ImageSet& result)
{
    if (surface.Pixels == nullptr) return E_POINTER;
    // The result is one 2D surface of 16-byte float pixels at the input's size.
    HRESULT hr = result.Init2D(DXGI_FORMAT_R32G32B32A32_FLOAT, surface.Width, surface.Height, 1, 1, PitchFlags::None);
    if (FAILED(hr)) return hr;

    const ImageSurface* target = result.GetSurface(0, 0, 0);
    // On every failure after Init2D the result is released, so a half-filled image is never left
    // behind.
    if (target == nullptr || target->Pixels == nullptr) {
        result.Release();
        return E_POINTER;
    }
    const uint8_t* src = surface.Pixels;
    uint8_t* dst = target->Pixels;
    for (size_t y = 0; y < surface.Height; ++y) {
        // Each row is read at the source's own pitch and written at the target's pitch.
        if (!LoadRowAsFloat4(reinterpret_cast<Float4Pixel*>(dst), surface.Width, src, surface.RowPitch, surface.Format)) {
            result.Release();
            return E_FAIL;
        }
        src += surface.RowPitch;
        dst += target->RowPitch;
    }
    return S_OK;
}

HRESULT ConvertImagesFromFloat4(const ImageSurface* surfaces, size_t count, const ImageInfo& info, DXGI_FORMAT format,
                                ImageSet& result)
{
    if (surfaces == nullptr) return E_POINTER;
    // The result takes its shape from `info` with only the format swapped. Its surface count must
    // equal `count`, and each surface's size must match the source surface at the same index.
    result.Release();
    ImageInfo description = info;
    description.Format = format;
    HRESULT hr = result.Init(description, PitchFlags::None);
    if (FAILED(hr)) return hr;

    if (count != result.GetSurfaceCount()) {
        result.Release();
        return E_FAIL;
    }
    const ImageSurface* targets = result.GetSurfaces();
    if (targets == nullptr) {
        result.Release();
        return E_POINTER;
    }
    for (size_t i = 0; i < count; ++i) {
        const ImageSurface& src = surfaces[i];
        const ImageSurface& dst = targets[i];
        if (src.Width != dst.Width || src.Height != dst.Height) {
            result.Release();
            return E_FAIL;
        }
        if (src.Pixels == nullptr || dst.Pixels == nullptr) {
            result.Release();
            return E_POINTER;
        }
        const uint8_t* s = src.Pixels;
        uint8_t* d = dst.Pixels;
        for (size_t y = 0; y < src.Height; ++y) {
            // A threshold of 0 means any alpha above zero sets the 1-bit alpha field.
            if (!StoreRowFromFloat4(d, dst.RowPitch, format, reinterpret_cast<const Float4Pixel*>(s), src.Width, 0.0f)) {
                result.Release();
                return E_FAIL;
            }
            s += src.RowPitch;
            d += dst.RowPitch;
        }
    }
    return S_OK;
}

namespace {

// How CopyRow sets a format's alpha: the pixel size, and for pixels of 4 bytes and more the
// value ORed or written into the alpha field.
struct AlphaRule {
    size_t pixel;     // 0: the format has no alpha rule
    size_t offset;    // byte offset of the alpha field
    size_t fieldSize; // bytes of the field written
    uint32_t value;   // value written into the field
    uint32_t mask;    // bits of a 16/32-bit word that are ORed in (when fieldSize is 0)
};

// Formats with a whole alpha field get that field written with `value`. Formats whose alpha shares
// a 32- or 16-bit word with colour get `mask` ORed in, setting all of its alpha bits. Unknown
// formats get pixel 0, which makes CopyRow fall back to a plain copy.
AlphaRule AlphaRuleOf(DXGI_FORMAT format)
{
    switch (static_cast<int>(format)) {
    case 1: case 3: return { 16, 12, 4, 0xFFFFFFFFu, 0 };
    case 2: return { 16, 12, 4, 0x3F800000u, 0 };
    case 4: return { 16, 12, 4, 0x7FFFFFFFu, 0 };
    case 10: return { 8, 6, 2, 0x3C00u, 0 };
    case 13: case 14: return { 8, 6, 2, 0x7FFFu, 0 };
    case 9: case 11: case 12: case 102: return { 8, 6, 2, 0xFFFFu, 0 };
    case 23: case 24: case 25: case 89: case 101: case 116: case 117: case 189: return { 4, 0, 0, 0, 0xC0000000u };
    case 31: case 32: return { 4, 3, 1, 0x7Fu, 0 };
    case 27: case 28: case 29: case 30: case 87: case 90: case 91: case 100: return { 4, 3, 1, 0xFFu, 0 };
    case 86: return { 2, 0, 0, 0, 0x8000u };
    case 115: return { 2, 0, 0, 0, 0xF000u };
    case 65: return { 1, 0, 1, 0xFFu, 0 };
    default: return { 0, 0, 0, 0, 0 };
    }
}

// The first matching case wins: a field size of 4, 2 or 1 writes `value`. With no field size, the
// mask is ORed into a 32-bit word when the pixel is 4 bytes and into a 16-bit word otherwise.
void SetAlpha(uint8_t* p, const AlphaRule& rule)
{
    if (rule.fieldSize == 4) Put<uint32_t>(p + rule.offset, rule.value);
    else if (rule.fieldSize == 2) Put<uint16_t>(p + rule.offset, static_cast<uint16_t>(rule.value));
    else if (rule.fieldSize == 1) p[rule.offset] = static_cast<uint8_t>(rule.value);
    else if (rule.pixel == 4) Put<uint32_t>(p, Get<uint32_t>(p) | rule.mask);
    else Put<uint16_t>(p, static_cast<uint16_t>(Get<uint16_t>(p) | rule.mask));
}

void PlainCopy(void* dest, size_t destSize, const void* source, size_t sourceSize)
{
    // memmove allows overlapping rows. It copies the shorter of the two sizes, and does nothing
    // when both pointers are the same.
    if (dest == source || dest == nullptr || source == nullptr) return;
    std::memmove(dest, source, destSize < sourceSize ? destSize : sourceSize);
}

} // namespace

void CopyRow(void* dest, size_t destSize, const void* source, size_t sourceSize, DXGI_FORMAT format, RowFlags flags)
{
    const AlphaRule rule = AlphaRuleOf(format);
    // Alpha is forced only when OpaqueAlpha is set and the format has a rule; otherwise the row is
    // copied byte for byte.
    if (!HasFlag(flags, RowFlags::OpaqueAlpha) || rule.pixel == 0) {
        PlainCopy(dest, destSize, source, sourceSize);
        return;
    }
    if (dest == nullptr || source == nullptr || destSize < rule.pixel || sourceSize < rule.pixel) return;

    auto* d = static_cast<uint8_t*>(dest);
    // The single-channel alpha format is simply filled with 0xFF over the whole destination.
    if (format == DXGI_FORMAT_A8_UNORM) { // the source is not read
        std::memset(d, 0xFF, destSize);
        return;
    }
    size_t pixels = 0;
    // In place, every whole pixel of the destination is fixed. Otherwise the copy covers only
    // whole pixels of the shorter row. Example: 10 bytes with 4-byte pixels moves 8 bytes and sets
    // 2 alphas.
    if (dest == source) {
        pixels = destSize / rule.pixel;
    } else {
        pixels = (destSize < sourceSize ? destSize : sourceSize) / rule.pixel;
        std::memmove(d, source, pixels * rule.pixel);
    }
    for (size_t i = 0; i < pixels; ++i) SetAlpha(d + i * rule.pixel, rule);
}

void SwizzleRow(void* dest, size_t destSize, const void* source, size_t sourceSize, DXGI_FORMAT format, RowFlags flags)
{
    enum class Kind { None, Swap1010102, Swap8888, SwapYuy2 } kind = Kind::None;
    // 8:8:8:8 layouts are always swapped. 10:10:10:2 and YUY2 layouts are swapped only with
    // SwapAllLayouts; anything else is a plain copy.
    const bool all = HasFlag(flags, RowFlags::SwapAllLayouts);
    switch (static_cast<int>(format)) {
    case 23: case 24: case 25: case 89: case 189:
        if (all) kind = Kind::Swap1010102;
        break;
    case 27: case 28: case 29: case 87: case 88: case 90: case 91: case 92: case 93:
        kind = Kind::Swap8888;
        break;
    case 107:
        if (all) kind = Kind::SwapYuy2;
        break;
    default:
        break;
    }
    if (kind == Kind::None || dest == nullptr || source == nullptr || destSize < 4 || sourceSize < 4) {
        PlainCopy(dest, destSize, source, sourceSize);
        return;
    }

    const bool opaque = HasFlag(flags, RowFlags::OpaqueAlpha);
    // In place the whole destination is swapped; otherwise the shorter row, in whole 4-byte
    // pixels.
    const size_t pixels = (dest == source ? destSize : (destSize < sourceSize ? destSize : sourceSize)) / 4;
    auto* d = static_cast<uint8_t*>(dest);
    const auto* s = static_cast<const uint8_t*>(source);
    for (size_t i = 0; i < pixels; ++i) {
        const uint32_t w = Get<uint32_t>(s + 4 * i); // read whole before writing: in place is allowed
        uint32_t out = 0;
        switch (kind) {
        case Kind::Swap1010102:
            out = ((w & 0x3FFu) << 20) | (w & 0xFFC00u) | ((w >> 20) & 0x3FFu) | (opaque ? 0xC0000000u : (w & 0xC0000000u));
            break;
        case Kind::Swap8888:
            // Swaps bytes 0 and 2 and keeps byte 1. Example: 0x11223344 becomes 0x11443322. With
            // OpaqueAlpha the top byte is forced to 0xFF instead of kept.
            out = ((w & 0xFFu) << 16) | (w & 0xFF00u) | ((w >> 16) & 0xFFu) | (opaque ? 0xFF000000u : (w & 0xFF000000u));
            break;
        default: // YUY2: (b0, b1, b2, b3) -> (b1, b0, b3, b2)
            out = ((w & 0x00FF00FFu) << 8) | ((w >> 8) & 0x00FF00FFu);
            break;
        }
        Put<uint32_t>(d + 4 * i, out);
    }
}

bool ExpandRowTo8888(void* dest, size_t destSize, DXGI_FORMAT destFormat, const void* source, size_t sourceSize,
                     DXGI_FORMAT sourceFormat, RowFlags flags)
{
    // Only 16-bit sources expanding into R8G8B8A8_UNORM are handled. Any other pair, or a row too
    // short for one pixel, returns false with nothing written.
    if (destFormat != DXGI_FORMAT_R8G8B8A8_UNORM) return false;
    if (sourceFormat != DXGI_FORMAT_B5G6R5_UNORM && sourceFormat != DXGI_FORMAT_B5G5R5A1_UNORM &&
        sourceFormat != DXGI_FORMAT_B4G4R4A4_UNORM)
        return false;
    if (dest == nullptr || source == nullptr || sourceSize < 2 || destSize < 4) return false;

    const bool opaque = HasFlag(flags, RowFlags::OpaqueAlpha);
    auto* d = static_cast<uint8_t*>(dest);
    const auto* s = static_cast<const uint8_t*>(source);
    // The pixel count is the smaller of 2-byte source pixels and 4-byte destination pixels.
    const size_t pixels = (sourceSize / 2 < destSize / 4) ? sourceSize / 2 : destSize / 4;
    for (size_t i = 0; i < pixels; ++i) {
        const uint32_t w = Get<uint16_t>(s + 2 * i);
        uint8_t r, g, b, a;
        if (sourceFormat == DXGI_FORMAT_B5G6R5_UNORM) {
            const uint32_t r5 = Bits(w, 11, 5), g6 = Bits(w, 5, 6), b5 = Bits(w, 0, 5);
            // Bit replication widens each field so that full scale maps to 255: a 5-bit 31 becomes
            // 255 and 16 becomes 132.
            r = uint8_t((r5 << 3) | (r5 >> 2));
            g = uint8_t((g6 << 2) | (g6 >> 4));
            b = uint8_t((b5 << 3) | (b5 >> 2));
            a = 255;
        } else if (sourceFormat == DXGI_FORMAT_B5G5R5A1_UNORM) {
            const uint32_t r5 = Bits(w, 10, 5), g5 = Bits(w, 5, 5), b5 = Bits(w, 0, 5);
            r = uint8_t((r5 << 3) | (r5 >> 2));
            g = uint8_t((g5 << 3) | (g5 >> 2));
            b = uint8_t((b5 << 3) | (b5 >> 2));
            // The alpha bit gives 255 or 0, and OpaqueAlpha forces 255.
            a = (opaque || (w & 0x8000u)) ? 255 : 0;
        } else {
            // A 4-bit field times 17 spreads 0..15 exactly over 0..255, so 15 gives 255.
            r = uint8_t(Bits(w, 8, 4) * 17);
            g = uint8_t(Bits(w, 4, 4) * 17);
            b = uint8_t(Bits(w, 0, 4) * 17);
            a = opaque ? 255 : uint8_t(Bits(w, 12, 4) * 17);
        }
        d[4 * i] = r;
        d[4 * i + 1] = g;
        d[4 * i + 2] = b;
        d[4 * i + 3] = a;
    }
    return true;
}
