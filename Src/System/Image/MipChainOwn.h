// The common frame of the own mip filters (point, box, linear, cubic, triangle): row buffers of
// four-float pixels, the walk over the levels of one item, and the row load and store.
#pragma once

#include "System/Image/MipChain.h"
#include "System/Image/RowConversion.h"

#include <new>

// 16-byte aligned rows of four-float pixels, freed with the object.
class MipRowBuffers {
public:
    MipRowBuffers() = default;
    MipRowBuffers(const MipRowBuffers&) = delete;
    MipRowBuffers& operator=(const MipRowBuffers&) = delete;
    ~MipRowBuffers() { ::operator delete[](Base, std::align_val_t(16), std::nothrow); }

    // False when the size overflows or the allocation fails.
    bool Allocate(size_t rows, size_t width)
    {
        size_t pixels = 0;
        size_t bytes = 0;
        if (__builtin_mul_overflow(rows, width, &pixels) || __builtin_mul_overflow(pixels, sizeof(Float4Pixel), &bytes))
            return false;
        Base = static_cast<Float4Pixel*>(::operator new[](bytes, std::align_val_t(16), std::nothrow));
        Width = width;
        return Base != nullptr;
    }

    Float4Pixel* Row(size_t index) const { return Base + index * Width; }

private:
    Float4Pixel* Base = nullptr;
    size_t Width = 0;
};

// One level step of one item: the source (level above) and the target surface with their sizes.
struct MipLevelStep {
    const ImageSurface* Source;
    const ImageSurface* Target;
    size_t SourceWidth;
    size_t SourceHeight;
    size_t TargetWidth;
    size_t TargetHeight;

    const uint8_t* SourceRow(size_t y) const { return Source->Pixels + y * Source->RowPitch; }
    uint8_t* TargetRow(size_t y) const { return Target->Pixels + y * Target->RowPitch; }

    // Row load and store of every filter except point: sRGB-aware as the format and flags say.
    bool Load(Float4Pixel* buffer, size_t y, MipFlags flags) const
    {
        return LoadRowLinear(buffer, SourceWidth, SourceRow(y), Source->RowPitch, Source->Format, flags);
    }
    bool Store(size_t y, Float4Pixel* buffer, MipFlags flags) const
    {
        return StoreRowSrgb(TargetRow(y), Target->RowPitch, Target->Format, buffer, TargetWidth, flags, 0.0f);
    }
};

// Calls step(MipLevelStep) for levels 1 to levels-1 of `item`, each computed from the one above;
// sizes halve from the chain's level 0, rounding down and never below 1.
template <class Step>
HRESULT ForEachMipLevel(size_t levels, ImageSet& chain, size_t item, Step step)
{
    size_t w = chain.GetInfo().Width;
    size_t h = chain.GetInfo().Height;
    for (size_t level = 1; level < levels; ++level) {
        const ImageSurface* source = chain.GetSurface(level - 1, item, 0);
        const ImageSurface* target = chain.GetSurface(level, item, 0);
        if (source == nullptr || target == nullptr || source->Pixels == nullptr || target->Pixels == nullptr)
            return E_POINTER;
        const MipLevelStep s = { source, target, w, h, w > 1 ? w / 2 : 1, h > 1 ? h / 2 : 1 };
        const HRESULT hr = step(s);
        if (FAILED(hr)) return hr;
        w = s.TargetWidth;
        h = s.TargetHeight;
    }
    return S_OK;
}
