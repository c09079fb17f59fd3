// The own engine's point and box filters. Each level is computed from the level above it, one row
// of four-float pixels at a time; the buffers are sized for level 0 and reused for every level.
#include "System/Image/MipChainOwn.h"

HRESULT GenerateMipsPoint(size_t levels, ImageSet& chain, size_t item)
{
    if (chain.GetSurfaceCount() == 0 || chain.GetSurfaces() == nullptr) return E_INVALIDARG;
    MipRowBuffers rows;
    if (!rows.Allocate(2, chain.GetInfo().Width)) return E_OUTOFMEMORY;
    Float4Pixel* target = rows.Row(0);
    Float4Pixel* source = rows.Row(1);

    // Plain loads and stores: values are copied without any colour-space change. Positions are
    // 16.16 fixed point, held in 64 bits so that sizes from 65536 up step exactly as well.
    return ForEachMipLevel(levels, chain, item, [&](const MipLevelStep& s) -> HRESULT {
        const uint64_t stepX = (static_cast<uint64_t>(s.SourceWidth) << 16) / s.TargetWidth;
        const uint64_t stepY = (static_cast<uint64_t>(s.SourceHeight) << 16) / s.TargetHeight;
        uint64_t posY = 0;
        uint64_t loaded = UINT64_MAX;
        for (size_t y = 0; y < s.TargetHeight; ++y, posY += stepY) {
            const uint64_t sy = posY >> 16;
            if (sy != loaded) {
                if (!LoadRowAsFloat4(source, s.SourceWidth, s.SourceRow(sy), s.Source->RowPitch, s.Source->Format))
                    return E_FAIL;
                loaded = sy;
            }
            uint64_t posX = 0;
            for (size_t x = 0; x < s.TargetWidth; ++x, posX += stepX) target[x] = source[posX >> 16];
            if (!StoreRowFromFloat4(s.TargetRow(y), s.Target->RowPitch, s.Target->Format, target, s.TargetWidth, 0.0f))
                return E_FAIL;
        }
        return S_OK;
    });
}

HRESULT GenerateMipsBox(size_t levels, MipFlags flags, ImageSet& chain, size_t item)
{
    if (chain.GetSurfaceCount() == 0 || chain.GetSurfaces() == nullptr) return E_INVALIDARG;
    const ImageInfo& info = chain.GetInfo();
    if (!IsPowerOfTwo(info.Width) || !IsPowerOfTwo(info.Height)) return E_FAIL;
    MipRowBuffers rows;
    if (!rows.Allocate(3, info.Width)) return E_OUTOFMEMORY;
    Float4Pixel* target = rows.Row(0);
    Float4Pixel* first = rows.Row(1);
    Float4Pixel* second = rows.Row(2);

    return ForEachMipLevel(levels, chain, item, [&](const MipLevelStep& s) -> HRESULT {
        const bool twoRows = s.SourceHeight > 1;
        const size_t pairStep = s.SourceWidth > 1 ? 1 : 0; // a 1-wide level pairs each pixel with itself
        for (size_t y = 0; y < s.TargetHeight; ++y) {
            if (!s.Load(first, 2 * y, flags)) return E_FAIL;
            const Float4Pixel* lower = first;
            if (twoRows) {
                if (!s.Load(second, 2 * y + 1, flags)) return E_FAIL;
                lower = second;
            }
            for (size_t x = 0; x < s.TargetWidth; ++x) {
                const size_t a = 2 * x;
                const size_t b = a + pairStep;
                target[x].R = (((lower[a].R + first[a].R) + first[b].R) + lower[b].R) * 0.25f;
                target[x].G = (((lower[a].G + first[a].G) + first[b].G) + lower[b].G) * 0.25f;
                target[x].B = (((lower[a].B + first[a].B) + first[b].B) + lower[b].B) * 0.25f;
                target[x].A = (((lower[a].A + first[a].A) + first[b].A) + lower[b].A) * 0.25f;
            }
            if (!s.Store(y, target, flags)) return E_FAIL;
        }
        return S_OK;
    });
}
