// Compact floating-point codes of the pixel formats that do not store integers: IEEE half floats,
// the unsigned 11- and 10-bit floats of R11G11B10_FLOAT, the shared-exponent R9G9B9E5 word and the
// two unsigned 10-bit codes of formats 116 (3-bit exponent, "7e3") and 117 (4-bit exponent, "6e4").
//
// Every converter works on raw bit patterns, keeps no state, uses no tables and cannot fail: each
// input, infinities, NaNs and negative values included, has a defined result. Encoders round to
// nearest, ties to even. Deliberately kept: FloatToHalf gives infinity (not 65504) for magnitudes
// between 65504 and 65520; the row writer clamps before calling it.
#pragma once

#include <cstdint>

// One pixel of the working row format of the row conversion and the mip filters: four 32-bit
// floats R, G, B, A (16 bytes).
struct Float4Pixel {
    float R;
    float G;
    float B;
    float A;
};
static_assert(sizeof(Float4Pixel) == 16, "a four-float pixel is 16 bytes");

float HalfToFloat(uint16_t half);
uint16_t FloatToHalf(float value);

// Only the low 10 bits of `code` are read.
float Float7e3ToFloat(uint32_t code);
float Float6e4ToFloat(uint32_t code);
// Results 0 to 0x3FF; negative inputs (and -0, and NaNs with the sign bit) give 0, large ones 0x3FF.
uint32_t FloatToFloat7e3(float value);
uint32_t FloatToFloat6e4(float value);

// One R11G11B10_FLOAT word: bits 0-10 red, 11-21 green (11-bit floats), 22-31 blue (10-bit float).
// Unpacking gives (R, G, B, 0); packing ignores the fourth value and writes the whole word.
Float4Pixel UnpackFloat11_11_10(const uint32_t* word);
void PackFloat11_11_10(uint32_t* word, const Float4Pixel& value);

// One R9G9B9E5_SHAREDEXP word: three 9-bit mantissas and a shared 5-bit exponent (bits 27-31);
// each channel is mantissa × 2^(E - 24). Negative values and NaNs become 0, values above 65408
// become 65408; the fourth value is ignored.
void PackSharedExponent9995(uint32_t* word, const Float4Pixel& value);
