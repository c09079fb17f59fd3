// Small float codes: the edge values of every converter as one table, and exhaustive round trips
// of every code of every form (all 65536 halves, every 11- and 10-bit float, every 7e3 and 6e4
// code, every mantissa at every shared exponent).
#include "System/Image/RowConversion.h"
#include "System/Image/SmallFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Copies the float's bits through memcpy, so the tables can compare floats bit for bit; +0 and -0
// and different NaN patterns then count as different.
uint32_t BitsOf(float v)
{
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
}

// Inverse of BitsOf: builds a float from an exact bit pattern.
float FloatOf(uint32_t b)
{
    float v;
    std::memcpy(&v, &b, 4);
    return v;
}

// Built from bit patterns so the values are exact: +infinity, a quiet NaN, and the same NaN with
// the sign bit set.
const float kInf = FloatOf(0x7F800000u);
const float kNan = FloatOf(0x7FC00000u);
const float kNegNan = FloatOf(0xFFC00000u);

// One converter call; `result` is the raw bits of what it gave (a float result as its pattern).
struct EdgeCase {
    const char* name;
    std::function<uint32_t()> result;
    uint32_t expect;
};

// The word starts with set bits, and cases expecting 0 then show the packer writes every bit of
// the word. The alpha of 123 never appears in any expected word.
uint32_t Pack111110(float r, float g, float b)
{
    uint32_t w = 0xDEADBEEF;
    PackFloat11_11_10(&w, { r, g, b, 123.0f });
    return w;
}

// As for Pack111110, a nonzero starting word shows the shared-exponent packer overwrites the whole
// word.
uint32_t PackShared(float r, float g, float b)
{
    uint32_t w = 0xDEADBEEF;
    PackSharedExponent9995(&w, { r, g, b, 123.0f });
    return w;
}

TEST(SmallFloat, EdgeTable)
{
    // Worked values: NaN goes to half 0x7FFF with its sign kept (0xFFFF). 2^-25 is half of the
    // smallest subnormal 2^-24 and ties to 0, while 3 × 2^-25 ties to even, giving 2. 6e4 1.0 is
    // exponent field 7 (0x1C0), and 0x3FF = 256 × (1 + 63/64) = 508. 7e3 1.0 is field 3 (0x180),
    // and 0x3FF = 16 × (1 + 127/128) = 31.875. 11-11-10 ones are 0x3C0 | 0x3C0 << 11 | 0x1E0 << 22
    // = 0x781E03C0. Shared (1,0,0) is exponent 16 with red mantissa 256; 1.999 rounds up to
    // exponent 17.
    const EdgeCase cases[] = {
        { "half 1", [] { return BitsOf(HalfToFloat(0x3C00)); }, 0x3F800000u },
        { "half 65504", [] { return BitsOf(HalfToFloat(0x7BFF)); }, BitsOf(65504.0f) },
        { "half +inf", [] { return BitsOf(HalfToFloat(0x7C00)); }, 0x7F800000u },
        { "half -inf", [] { return BitsOf(HalfToFloat(0xFC00)); }, 0xFF800000u },
        { "half nan", [] { return BitsOf(HalfToFloat(0x7E00)); }, 0x7FC00000u },
        { "half smallest subnormal", [] { return BitsOf(HalfToFloat(0x0001)); }, BitsOf(std::ldexp(1.0f, -24)) },
        { "half -0", [] { return BitsOf(HalfToFloat(0x8000)); }, 0x80000000u },
        { "to half 1", [] { return uint32_t(FloatToHalf(1.0f)); }, 0x3C00 },
        { "to half 65504", [] { return uint32_t(FloatToHalf(65504.0f)); }, 0x7BFF },
        { "to half 65519 is infinity", [] { return uint32_t(FloatToHalf(65519.0f)); }, 0x7C00 },
        { "to half -1e9", [] { return uint32_t(FloatToHalf(-1e9f)); }, 0xFC00 },
        { "to half nan", [] { return uint32_t(FloatToHalf(kNan)); }, 0x7FFF },
        { "to half -nan", [] { return uint32_t(FloatToHalf(kNegNan)); }, 0xFFFF },
        { "to half 2^-25 tie to 0", [] { return uint32_t(FloatToHalf(std::ldexp(1.0f, -25))); }, 0x0000 },
        { "to half 3*2^-25 tie to even", [] { return uint32_t(FloatToHalf(3 * std::ldexp(1.0f, -25))); }, 0x0002 },
        { "to half tiny", [] { return uint32_t(FloatToHalf(1e-30f)); }, 0x0000 },
        { "to half -tiny", [] { return uint32_t(FloatToHalf(-1e-30f)); }, 0x8000 },
        { "to half -2^-26", [] { return uint32_t(FloatToHalf(-std::ldexp(1.0f, -26))); }, 0x8000 },
        { "6e4 of 1", [] { return FloatToFloat6e4(1.0f); }, 0x1C0 },
        { "6e4 of 508", [] { return FloatToFloat6e4(508.0f); }, 0x3FF },
        { "6e4 of 1000", [] { return FloatToFloat6e4(1000.0f); }, 0x3FF },
        { "6e4 of +inf", [] { return FloatToFloat6e4(kInf); }, 0x3FF },
        { "6e4 of 2^-12", [] { return FloatToFloat6e4(std::ldexp(1.0f, -12)); }, 0x001 },
        { "6e4 of -0.5", [] { return FloatToFloat6e4(-0.5f); }, 0 },
        { "6e4 of -0", [] { return FloatToFloat6e4(-0.0f); }, 0 },
        { "6e4 below half of 2^-12", [] { return FloatToFloat6e4(std::ldexp(0.99f, -13)); }, 0 },
        { "7e3 of 1", [] { return FloatToFloat7e3(1.0f); }, 0x180 },
        { "7e3 of 0.25", [] { return FloatToFloat7e3(0.25f); }, 0x080 },
        { "7e3 of 31.875", [] { return FloatToFloat7e3(31.875f); }, 0x3FF },
        { "7e3 of 2^-9", [] { return FloatToFloat7e3(std::ldexp(1.0f, -9)); }, 0x001 },
        { "7e3 of -3", [] { return FloatToFloat7e3(-3.0f); }, 0 },
        { "7e3 of 1000", [] { return FloatToFloat7e3(1000.0f); }, 0x3FF },
        { "from 6e4 0x3FF", [] { return BitsOf(Float6e4ToFloat(0x3FF)); }, BitsOf(508.0f) },
        { "from 6e4 0x001", [] { return BitsOf(Float6e4ToFloat(0x001)); }, BitsOf(std::ldexp(1.0f, -12)) },
        { "from 6e4 0", [] { return BitsOf(Float6e4ToFloat(0)); }, 0 },
        { "from 7e3 0x3FF", [] { return BitsOf(Float7e3ToFloat(0x3FF)); }, BitsOf(31.875f) },
        { "from 7e3 0x001", [] { return BitsOf(Float7e3ToFloat(0x001)); }, BitsOf(std::ldexp(1.0f, -9)) },
        { "from 7e3 0", [] { return BitsOf(Float7e3ToFloat(0)); }, 0 },
        { "from 7e3 reads 10 bits", [] { return BitsOf(Float7e3ToFloat(0xFFFFFC00u)); }, 0 },
        { "11-11-10 of ones", [] { return Pack111110(1, 1, 1); }, 0x781E03C0u },
        { "11-11-10 red -1", [] { return Pack111110(-1, 0, 0); }, 0 },
        { "11-11-10 red -0", [] { return Pack111110(-0.0f, 0, 0); }, 0 },
        { "11-11-10 green 1e6", [] { return Pack111110(0, 1e6f, 0); }, 0x7BFu << 11 },
        { "11-11-10 blue 1e6", [] { return Pack111110(0, 0, 1e6f); }, 0x3DFu << 22 },
        { "11-11-10 +inf", [] { return Pack111110(kInf, kInf, kInf); }, 0x7C0u | (0x7C0u << 11) | (0x3E0u << 22) },
        { "11-11-10 -inf", [] { return Pack111110(-kInf, -kInf, -kInf); }, 0 },
        { "11-11-10 red nan", [] { return Pack111110(kNan, 0, 0) & 0x7C0u; }, 0x7C0u },
        { "11-11-10 blue nan bits 8-12 become inf", [] { return Pack111110(0, 0, FloatOf(0x7F801F00u)); }, 0x3E0u << 22 },
        { "shared (1,0,0)", [] { return PackShared(1, 0, 0); }, 0x80000100u },
        { "shared (0,0,0)", [] { return PackShared(0, 0, 0); }, 0 },
        { "shared (70000,-5,nan)", [] { return PackShared(70000, -5, kNan); }, 0xF80001FFu },
        { "shared (1.999,0,0)", [] { return PackShared(1.999f, 0, 0); }, (17u << 27) | 256u },
    };
    // Each case is checked independently, so one mismatch does not hide the others.
    for (const EdgeCase& c : cases) EXPECT_EQ(c.result(), c.expect) << c.name;

    // NaNs stay NaNs (checked as a NaN, not a pattern).
    uint32_t w = 0;
    // NaN input comes back as NaN in every colour channel, and the alpha of the unpacked pixel is
    // 0, not 1.
    PackFloat11_11_10(&w, { kNan, kNan, kNan, 0 });
    const Float4Pixel back = UnpackFloat11_11_10(&w);
    EXPECT_TRUE(std::isnan(back.R) && std::isnan(back.G) && std::isnan(back.B));
    EXPECT_EQ(back.A, 0.0f);
    w = 0x781E03C0u;
    const Float4Pixel ones = UnpackFloat11_11_10(&w);
    EXPECT_EQ(ones.R, 1.0f);
    EXPECT_EQ(ones.G, 1.0f);
    EXPECT_EQ(ones.B, 1.0f);
    EXPECT_EQ(ones.A, 0.0f);
}

// Decodes R9G9B9E5 through the row reader (it owns that formula).
Float4Pixel DecodeShared(uint32_t word)
{
    Float4Pixel p{};
    EXPECT_TRUE(LoadRowAsFloat4(&p, 1, &word, 4, DXGI_FORMAT_R9G9B9E5_SHAREDEXP));
    return p;
}

// A form has codes inputs, numbered 0..codes-1, and holds decides whether code c survives its
// round trip.
struct RoundTrip {
    const char* name;
    uint32_t codes;
    // True when code `c` survives the round trip.
    std::function<bool(uint32_t c)> holds;
};

bool IsNan(float v) { return std::isnan(v); }

TEST(SmallFloat, EveryCodeRoundTrips)
{
    const RoundTrip forms[] = {
        { "half", 65536, [](uint32_t c) {
              const float f = HalfToFloat(uint16_t(c));
              // Half NaNs (exponent 31, nonzero mantissa) come back as 0x7FFF with only their sign
              // kept, so only the sign is required to match.
              const bool nan = ((c >> 10) & 0x1F) == 31 && (c & 0x3FF) != 0;
              if (nan) return IsNan(f) && FloatToHalf(f) == ((c & 0x8000u) | 0x7FFFu);
              return FloatToHalf(f) == c;
          } },
        { "11-bit red", 2048, [](uint32_t c) {
              // The code sits in bits 0..10 with all other bits zero, so out must equal c exactly;
              // this also shows that zero G and B pack to zero.
              const uint32_t in = c;
              uint32_t out = 0;
              PackFloat11_11_10(&out, UnpackFloat11_11_10(&in));
              return out == c;
          } },
        { "11-bit green", 2048, [](uint32_t c) {
              const uint32_t in = c << 11;
              uint32_t out = 0;
              PackFloat11_11_10(&out, UnpackFloat11_11_10(&in));
              return out == in;
          } },
        { "10-bit blue", 1024, [](uint32_t c) {
              const uint32_t in = c << 22;
              uint32_t out = 0;
              const Float4Pixel f = UnpackFloat11_11_10(&in);
              PackFloat11_11_10(&out, f);
              // A 10-bit NaN has exponent field 31 and a nonzero mantissa. Red and green must
              // still pack to zero bits.
              const bool nan = (c >> 5) == 31 && (c & 0x1F) != 0;
              // A NaN keeps a nonzero mantissa, not necessarily the same one.
              if (nan) return IsNan(f.B) && (out >> 27) == 31 && ((out >> 22) & 0x1F) != 0 && (out & 0x3FFFFF) == 0;
              return out == in;
          } },
        { "7e3", 1024, [](uint32_t c) { return FloatToFloat7e3(Float7e3ToFloat(c)) == c; } },
        { "6e4", 1024, [](uint32_t c) { return FloatToFloat6e4(Float6e4ToFloat(c)) == c; } },
        // Every mantissa of every channel at every shared exponent: the value survives exactly, and the
        // code itself wherever it is the canonical one (mantissa of the largest channel >= 256, or E = 0).
        { "shared exponent", 32 * 512 * 3, [](uint32_t c) {
              // The code splits as e = c / 1536, m = (c / 3) mod 512 and channel = c mod 3. For
              // example, c = 1537 gives e 1, m 0 and channel 1.
              const uint32_t e = c / (512 * 3), m = (c / 3) % 512, channel = c % 3;
              const uint32_t word = (e << 27) | (m << (9 * channel));
              const Float4Pixel v = DecodeShared(word);
              uint32_t again = 0;
              PackSharedExponent9995(&again, v);
              const Float4Pixel w = DecodeShared(again);
              if (BitsOf(v.R) != BitsOf(w.R) || BitsOf(v.G) != BitsOf(w.G) || BitsOf(v.B) != BitsOf(w.B)) return false;
              // With E > 0 and m below 256, the same value also has a code with a smaller
              // exponent, so only the decoded value is required. A zero mantissa decodes to zeros
              // at any exponent, so those words need only pack back to zeros.
              const bool canonical = m >= 256 || e == 0;
              return !canonical || (m == 0 ? w.R == 0 && w.G == 0 && w.B == 0 : again == word);
          } },
    };
    // Failures are counted rather than asserted one by one, so each form reports once, with its
    // count and first failing code.
    for (const RoundTrip& form : forms) {
        uint32_t failures = 0, first = 0;
        for (uint32_t c = 0; c < form.codes; ++c) {
            if (!form.holds(c)) {
                if (failures++ == 0) first = c;
            }
        }
        EXPECT_EQ(failures, 0u) << form.name << ": first failing code " << first;
    }
}

} // namespace
