// Radiance RGBE reader: header, resolution line and scanlines from a block of memory.
//
// Nothing in the file is trusted: every read is bounded by the data given, the resolution numbers
// are parsed with overflow detection, and data too short to hold the image they describe are
// refused before the pixel block is allocated.
#include "System/Image/HdrReader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr HRESULT kNotSupported = HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
constexpr HRESULT kInvalidData = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
constexpr HRESULT kOverflow = HRESULT_FROM_WIN32(ERROR_ARITHMETIC_OVERFLOW);

// Exposure values outside this range are ignored (the upper bound is 1e12 in single precision).
constexpr double kMinExposure = 1e-12;
constexpr double kMaxExposure = 999999995904.0;

// Longest resolution line looked at, newline included.
constexpr size_t kMaxResolutionLine = 256;

bool StartsWith(const char* text, size_t count, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return count >= n && std::memcmp(text, prefix, n) == 0;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsLineEnd(size_t index) { return index == kHdrLineHasNul || index == kHdrNoLineEnd; }

enum class NumberRead { Ok, None, TooLarge };

// Unsigned decimal number at text[pos..count) after leading spaces and tabs; values above 32 bits
// are refused rather than wrapped.
NumberRead ReadDimension(const char* text, size_t count, size_t& pos, uint64_t& value)
{
    while (pos < count && IsBlank(text[pos])) ++pos;
    value = 0;
    size_t digits = 0;
    while (pos < count && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + static_cast<uint64_t>(text[pos] - '0');
        if (value > 0xFFFFFFFFull) return NumberRead::TooLarge;
        ++pos;
        ++digits;
    }
    return digits == 0 ? NumberRead::None : NumberRead::Ok;
}

HRESULT NumberResult(NumberRead read)
{
    switch (read) {
    case NumberRead::Ok: return S_OK;
    case NumberRead::TooLarge: return kOverflow;
    default: return E_FAIL;
    }
}

// Parses "-Y h +X w" (the line without its newline) into height and width.
HRESULT ParseResolution(const char* line, size_t length, uint64_t& height, uint64_t& width)
{
    if (!StartsWith(line, length, "-Y")) return StartsWith(line, length, "+X") ? kNotSupported : kInvalidData;

    size_t pos = 2;
    HRESULT hr = NumberResult(ReadDimension(line, length, pos, height));
    if (FAILED(hr)) return hr;

    size_t sign = 2;
    while (sign < length && line[sign] != '+' && line[sign] != '-') ++sign;
    if (sign >= length) return E_FAIL;
    if (line[sign] == '-') return kNotSupported;
    if (sign + 1 >= length) return E_FAIL;
    if (line[sign + 1] == 'Y') return kNotSupported;
    if (line[sign + 1] != 'X') return E_FAIL;

    pos = sign + 2;
    hr = NumberResult(ReadDimension(line, length, pos, width));
    if (FAILED(hr)) return hr;
    if (width == 0 || height == 0) return kInvalidData;
    return S_OK;
}

// Applies one EXPOSURE= value. The running product must stay a normal float, so that its
// reciprocal is finite: a chain of tiny or huge factors is ignored from the step that would
// break it.
void ApplyExposure(const char* text, size_t length, float& exposure)
{
    char value[32] = {};
    std::memcpy(value, text, length < 31 ? length : 31);
    const float v = std::strtof(value, nullptr);
    const double dv = v;
    if (!(dv >= kMinExposure && dv <= kMaxExposure)) return;
    const float product = exposure * v;
    if (std::isnormal(product)) exposure = product;
}

// Fewest scanline bytes a row of `width` pixels can take: old-style run-length words can start a
// row with a repeat, and each following repeat word shifts its count up by 8 bits, so one word
// covers every 8 bits of the width.
uint64_t MinRowBytes(uint64_t width)
{
    uint64_t words = 0;
    do {
        ++words;
        width >>= 8;
    } while (width != 0);
    return words * 4;
}

void StorePixel(float* pixel, const uint8_t* word)
{
    pixel[0] = word[0];
    pixel[1] = word[1];
    pixel[2] = word[2];
    pixel[3] = word[3];
}

// A new-style row: four components one after the other, each as run and literal packets.
bool ReadComponentRow(const uint8_t*& p, const uint8_t* end, float* row, size_t width)
{
    for (size_t c = 0; c < 4; ++c) {
        size_t x = 0;
        while (x < width) {
            if (end - p < 2) return false;
            const size_t n = *p++;
            if (n > 128) {
                const size_t run = n - 128;
                if (run > width - x) return false;
                const float v = *p++;
                for (size_t k = 0; k < run; ++k) row[(x + k) * 4 + c] = v;
                x += run;
            } else {
                if (static_cast<size_t>(end - p) < n || n > width - x) return false;
                for (size_t k = 0; k < n; ++k) row[(x + k) * 4 + c] = p[k];
                p += n;
                x += n;
            }
        }
    }
    return true;
}

// A flat or old-style run-length row whose first word has been read into `first`.
bool ReadWordRow(const uint8_t*& p, const uint8_t* end, const uint8_t* first, float* row, size_t width)
{
    uint8_t remembered[4];
    std::memcpy(remembered, first, 4);
    const uint8_t* word = first;
    unsigned shift = 0;
    size_t x = 0;
    for (;;) {
        if (word[0] == 1 && word[1] == 1 && word[2] == 1) {
            if (shift > 24) return false;
            const uint64_t count = static_cast<uint64_t>(word[3]) << shift;
            if (count > width - x) return false;
            for (uint64_t k = 0; k < count; ++k) StorePixel(row + (x + k) * 4, remembered);
            x += static_cast<size_t>(count);
            shift += 8;
        } else {
            StorePixel(row + x * 4, word);
            std::memcpy(remembered, word, 4);
            shift = 0;
            ++x;
        }
        if (x >= width) return true;
        if (end - p < 4) return false;
        word = p;
        p += 4;
    }
}

} // namespace

size_t FindLineEnd(const char* text, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (text[i] == '\n') return i;
        if (text[i] == '\0') return kHdrLineHasNul;
    }
    return kHdrNoLineEnd;
}

HRESULT ParseHdrHeader(const uint8_t* data, size_t size, ImageInfo& info, size_t& scanlineOffset, float& exposure)
{
    if (data == nullptr) return E_INVALIDARG;
    info = {};
    exposure = 1.0f;
    if (size < 11) return kInvalidData;

    const char* text = reinterpret_cast<const char*>(data);
    if (!StartsWith(text, size, "#?RADIANCE") && !StartsWith(text, size, "#?RGBE")) return E_FAIL;

    // Header lines up to the first empty one; the signature line is skipped like any other.
    size_t pos = 0;
    bool formatSeen = false;
    for (;;) {
        if (pos >= size) return E_FAIL; // the data end before the empty line
        if (text[pos] == '\n') {
            ++pos;
            break;
        }
        const char* line = text + pos;
        const size_t left = size - pos;
        size_t next = 0; // start of the value whose line end ends this line
        if (StartsWith(line, left, "FORMAT=")) {
            size_t p = pos + 7;
            while (p < size && IsBlank(text[p])) ++p;
            if (p >= size || size - p < 15) return E_FAIL;
            if (std::memcmp(text + p, "32-bit_rle_rgbe", 15) != 0 && std::memcmp(text + p, "32-bit_rle_xyze", 15) != 0)
                return kNotSupported;
            formatSeen = true;
            next = p + 15;
        } else if (StartsWith(line, left, "EXPOSURE=")) {
            size_t p = pos + 9;
            while (p < size && IsBlank(text[p])) ++p;
            if (p >= size) return E_FAIL;
            const size_t end = FindLineEnd(text + p, size - p);
            if (IsLineEnd(end) || end == 0) return E_FAIL;
            ApplyExposure(text + p, end, exposure);
            next = p;
        } else {
            next = pos;
        }
        const size_t end = FindLineEnd(text + next, size - next);
        if (IsLineEnd(end)) return E_FAIL;
        pos = next + end + 1;
    }
    if (!formatSeen) return E_FAIL;

    // The resolution line, with at least one byte after its newline.
    if (pos >= size) return E_FAIL;
    const size_t left = size - pos;
    const size_t limit = left - 1 < kMaxResolutionLine ? left - 1 : kMaxResolutionLine;
    const size_t end = FindLineEnd(text + pos, limit);
    if (IsLineEnd(end) || end < 3) return E_FAIL;

    uint64_t height = 0;
    uint64_t width = 0;
    const HRESULT hr = ParseResolution(text + pos, end, height, width);
    if (FAILED(hr)) return hr;

    const size_t offset = pos + end + 1;
    if (offset >= size) return E_FAIL;

    info.Width = static_cast<size_t>(width);
    info.Height = static_cast<size_t>(height);
    info.Depth = 1;
    info.ArraySize = 1;
    info.MipLevels = 1;
    info.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    info.Dimension = ImageDimension2D;
    scanlineOffset = offset;
    return S_OK;
}

HRESULT LoadImageFromHdrMemory(const uint8_t* data, size_t size, ImageInfo* info, ImageSet& image,
                               const ImageSizeGate& gate)
{
    if (data == nullptr || size == 0) return E_INVALIDARG;
    image.Release();

    ImageInfo local = {};
    size_t offset = 0;
    float exposure = 1.0f;
    HRESULT hr = ParseHdrHeader(data, size, local, offset, exposure);
    if (FAILED(hr)) return hr;
    if (offset >= size) return E_FAIL;

    // Before the block exists: an image beyond 32 bits with the image set's result, scanlines too
    // short for the image they describe, then the size gate.
    hr = CheckImageLayout(local);
    if (FAILED(hr)) return hr;
    const uint64_t minBytes = MinRowBytes(local.Width) * static_cast<uint64_t>(local.Height);
    if (static_cast<uint64_t>(size - offset) < minBytes) return E_FAIL;
    if (!PassesSizeGate(gate, local)) return kNotSupported;

    hr = image.Init2D(DXGI_FORMAT_R32G32B32A32_FLOAT, local.Width, local.Height, 1, 1, PitchFlags::None);
    if (FAILED(hr)) return hr;
    const ImageSurface* surface = image.GetSurface(0, 0, 0);
    if (surface == nullptr || surface->Pixels == nullptr) {
        image.Release();
        return E_POINTER;
    }

    // Pass 1: every byte goes as a float into its place of the pixel.
    const size_t width = local.Width;
    const uint8_t* p = data + offset;
    const uint8_t* end = data + size;
    for (size_t y = 0; y < local.Height; ++y) {
        float* row = reinterpret_cast<float*>(surface->Pixels + y * surface->RowPitch);
        if (end - p < 4) {
            image.Release();
            return E_FAIL;
        }
        const uint8_t* first = p;
        p += 4;
        bool ok = false;
        if (first[0] == 2 && first[1] == 2 && first[2] < 128) {
            ok = static_cast<size_t>(first[2]) * 256 + first[3] == width && ReadComponentRow(p, end, row, width);
        } else {
            ok = ReadWordRow(p, end, first, row, width);
        }
        if (!ok) {
            image.Release();
            return E_FAIL;
        }
    }

    // Pass 2: mantissas and exponent become values. (m + 0.5) × 2^(E − 136) / exposure is formed
    // as (m + 0.5) × (2^(E − 136) × scale); scaling by a power of two is exact, so this is the same
    // double as ldexp(m + 0.5, E − 136) × scale.
    const double scale = 1.0 / static_cast<double>(exposure);
    double factor[256];
    for (int e = 0; e < 256; ++e) factor[e] = std::ldexp(1.0, e - 136) * scale;
    for (size_t y = 0; y < local.Height; ++y) {
        float* px = reinterpret_cast<float*>(surface->Pixels + y * surface->RowPitch);
        for (size_t x = 0; x < width; ++x, px += 4) {
            const double f = factor[static_cast<uint8_t>(px[3])];
            px[0] = static_cast<float>((static_cast<double>(px[0]) + 0.5) * f);
            px[1] = static_cast<float>((static_cast<double>(px[1]) + 0.5) * f);
            px[2] = static_cast<float>((static_cast<double>(px[2]) + 0.5) * f);
            px[3] = 1.0f;
        }
    }

    if (info != nullptr) *info = local;
    return S_OK;
}
