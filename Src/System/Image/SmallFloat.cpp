// Small float codes: decoders assemble the 32-bit float's bit pattern directly; encoders round
// the kept bits of the float's pattern to nearest, ties to even.
#include "System/Image/SmallFloat.h"

#include <cmath>
#include <cstring>

namespace {

uint32_t BitsOf(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float FloatOf(uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The 24-bit significand of a float pattern (hidden bit set) shifted right by `shift`; shifts of
// 24 or more leave nothing (a plain shift by 32 or more would be undefined).
uint32_t ShiftedSignificand(uint32_t bits, uint32_t shift)
{
    if (shift >= 24) return 0;
    return ((bits & 0x7FFFFFu) | 0x800000u) >> shift;
}

// `t` holds the result's exponent and mantissa above `dropped` extra low bits: round them off.
uint32_t RoundDropped(uint32_t t, uint32_t dropped)
{
    const uint32_t half = (1u << (dropped - 1)) - 1;
    return (t + half + ((t >> dropped) & 1u)) >> dropped;
}

// Decodes an unsigned small float of `mantissaBits` (exponent bias 15, the field above the
// mantissa has 5 bits) as R11G11B10_FLOAT stores it.
float DecodeUnsignedSmall(uint32_t code, uint32_t mantissaBits)
{
    const uint32_t mantissaMask = (1u << mantissaBits) - 1;
    const uint32_t exponent = (code >> mantissaBits) & 0x1Fu;
    uint32_t mantissa = code & mantissaMask;
    const uint32_t toFloat = 23 - mantissaBits;
    if (exponent == 31) {
        if (mantissa == 0) return FloatOf(0x7F800000u);
        return FloatOf(0x7F800000u | (mantissa << 17)); // a NaN; the payload moves up by 17 for every field
    }
    if (exponent != 0) return FloatOf(((exponent + 112) << 23) | (mantissa << toFloat));
    if (mantissa == 0) return 0.0f;
    uint32_t k = 0;
    while ((mantissa & (1u << mantissaBits)) == 0) {
        mantissa <<= 1;
        ++k;
    }
    return FloatOf(((113 - k) << 23) | ((mantissa & mantissaMask) << toFloat));
}

// Shared by the 11-bit and 10-bit encoders: the exponent-and-mantissa value before rounding.
uint32_t SmallFloatT(uint32_t a)
{
    if (a < 0x38800000u) return ShiftedSignificand(a, 113 - (a >> 23));
    return a - 0x38000000u;
}

uint32_t Encode11(uint32_t b)
{
    const uint32_t a = b & 0x7FFFFFFFu;
    if ((a & 0x7F800000u) == 0x7F800000u) {
        if ((a & 0x7FFFFFu) != 0) return 0x7C0u | ((a | a >> 6 | a >> 11 | a >> 17) & 0x3Fu);
        return (b & 0x80000000u) ? 0u : 0x7C0u;
    }
    if (b & 0x80000000u) return 0;
    if (a > 0x477E0000u) return 0x7BFu;
    return RoundDropped(SmallFloatT(a), 17) & 0x7FFu;
}

uint32_t Encode10(uint32_t b)
{
    const uint32_t a = b & 0x7FFFFFFFu;
    if ((a & 0x7F800000u) == 0x7F800000u) {
        if ((a & 0x7FFFFFu) != 0) return 0x3E0u | ((a | a >> 3 | a >> 13 | a >> 18) & 0x1Fu);
        return (b & 0x80000000u) ? 0u : 0x3E0u;
    }
    if (b & 0x80000000u) return 0;
    if (a > 0x477C0000u) return 0x3DFu;
    return RoundDropped(SmallFloatT(a), 18) & 0x3FFu;
}

} // namespace

float HalfToFloat(uint16_t half)
{
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    if (exponent == 31) return FloatOf(sign | 0x7F800000u | (mantissa << 13));
    if (exponent != 0) return FloatOf(sign | ((exponent + 112) << 23) | (mantissa << 13));
    if (mantissa == 0) return FloatOf(sign);
    uint32_t k = 0;
    while ((mantissa & 0x400u) == 0) {
        mantissa <<= 1;
        ++k;
    }
    return FloatOf(sign | ((113 - k) << 23) | ((mantissa & 0x3FFu) << 13));
}

uint16_t FloatToHalf(float value)
{
    const uint32_t b = BitsOf(value);
    const uint32_t s = (b >> 16) & 0x8000u;
    const uint32_t a = b & 0x7FFFFFFFu;
    if (a > 0x477FE000u) {
        const bool isNan = (a & 0x7F800000u) == 0x7F800000u && (a & 0x7FFFFFu) != 0;
        return static_cast<uint16_t>(s | (isNan ? 0x7FFFu : 0x7C00u));
    }
    if (a == 0) return static_cast<uint16_t>(s);
    const uint32_t t = a < 0x38800000u ? ShiftedSignificand(a, 113 - (a >> 23)) : a - 0x38000000u;
    return static_cast<uint16_t>(s | (RoundDropped(t, 13) & 0x7FFFu));
}

float Float6e4ToFloat(uint32_t code)
{
    const uint32_t exponent = (code >> 6) & 0xFu;
    uint32_t mantissa = code & 0x3Fu;
    if (exponent != 0) return FloatOf(((exponent + 120) << 23) | (mantissa << 17));
    if (mantissa == 0) return 0.0f;
    uint32_t k = 0;
    while ((mantissa & 0x40u) == 0) {
        mantissa <<= 1;
        ++k;
    }
    return FloatOf(((121 - k) << 23) | ((mantissa & 0x3Fu) << 17));
}

float Float7e3ToFloat(uint32_t code)
{
    const uint32_t exponent = (code >> 7) & 0x7u;
    uint32_t mantissa = code & 0x7Fu;
    if (exponent != 0) return FloatOf(((exponent + 124) << 23) | (mantissa << 16));
    if (mantissa == 0) return 0.0f;
    uint32_t k = 0;
    while ((mantissa & 0x80u) == 0) {
        mantissa <<= 1;
        ++k;
    }
    return FloatOf(((125 - k) << 23) | ((mantissa & 0x7Fu) << 16));
}

uint32_t FloatToFloat6e4(float value)
{
    const uint32_t b = BitsOf(value);
    if (b & 0x80000000u) return 0;
    if (b > 0x43FEFFFFu) return 0x3FFu;
    const uint32_t t = b < 0x3C800000u ? ShiftedSignificand(b, 121 - (b >> 23)) : b - 0x3C000000u;
    return RoundDropped(t, 17) & 0x3FFu;
}

uint32_t FloatToFloat7e3(float value)
{
    const uint32_t b = BitsOf(value);
    if (b & 0x80000000u) return 0;
    if (b > 0x41FF73FFu) return 0x3FFu;
    const uint32_t t = b < 0x3E800000u ? ShiftedSignificand(b, 125 - (b >> 23)) : b - 0x3E000000u;
    return RoundDropped(t, 16) & 0x3FFu;
}

Float4Pixel UnpackFloat11_11_10(const uint32_t* word)
{
    const uint32_t w = *word;
    return { DecodeUnsignedSmall(w & 0x7FFu, 6), DecodeUnsignedSmall((w >> 11) & 0x7FFu, 6),
             DecodeUnsignedSmall(w >> 22, 5), 0.0f };
}

void PackFloat11_11_10(uint32_t* word, const Float4Pixel& value)
{
    *word = Encode11(BitsOf(value.R)) | (Encode11(BitsOf(value.G)) << 11) | (Encode10(BitsOf(value.B)) << 22);
}

void PackSharedExponent9995(uint32_t* word, const Float4Pixel& value)
{
    constexpr float kLargest = 65408.0f; // 511 × 2^7
    auto limit = [](float x) {
        if (!(x >= 0.0f)) return 0.0f; // negative values and NaNs
        return x > kLargest ? kLargest : x;
    };
    const float r = limit(value.R);
    const float g = limit(value.G);
    const float b = limit(value.B);
    float m = 1.0f / 65536.0f;
    if (r > m) m = r;
    if (g > m) m = g;
    if (b > m) m = b;

    // Exponent of the largest channel after rounding its significand to nine bits, so that its
    // mantissa can never round up to 512.
    const uint32_t e = (BitsOf(m) + 0x4000u) >> 23;
    const float scale = FloatOf((262 - e) << 23); // 2^(135 - e)
    auto mantissa = [scale](float x) { return static_cast<uint32_t>(std::nearbyint(x * scale)) & 0x1FFu; };
    *word = ((e - 111) << 27) | mantissa(r) | (mantissa(g) << 9) | (mantissa(b) << 18);
}
