// Linear, cubic and triangle mip filters. Tap and weight tables are built once per level and axis;
// source rows are loaded only when no buffer holds them already.
#include "System/Image/MipFilters.h"

#include "System/Image/MipChainOwn.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Tag of a row buffer that holds no source row yet. It is compared with the row indices taken from
// the taps.
constexpr size_t kNoRow = SIZE_MAX;

bool NoSurfaces(const ImageSet& chain) { return chain.GetSurfaceCount() == 0 || chain.GetSurfaces() == nullptr; }

// Tap blocks of (width + height of level 0) entries: horizontal taps first, vertical taps at the
// offset of level 0's width.
template <class Tap>
struct TapBlock {
    // Comes from malloc and is freed by the destructor. Allocate returns false, and allocates
    // nothing, if the entry count or the byte size would overflow.
    Tap* Taps = nullptr;
    size_t VerticalOffset = 0;
    ~TapBlock() { std::free(Taps); }
    bool Allocate(size_t width, size_t height)
    {
        size_t count = 0;
        size_t bytes = 0;
        if (__builtin_add_overflow(width, height, &count) || __builtin_mul_overflow(count, sizeof(Tap), &bytes))
            return false;
        Taps = static_cast<Tap*>(std::malloc(bytes));
        VerticalOffset = width;
        return Taps != nullptr;
    }
    Tap* Horizontal() const { return Taps; }
    Tap* Vertical() const { return Taps + VerticalOffset; }
};

// Runs CubicInterpolate on each of the four channels separately, all with the same fraction.
Float4Pixel CubicPixel(const Float4Pixel& p0, const Float4Pixel& p1, const Float4Pixel& p2, const Float4Pixel& p3, float t)
{
    return { CubicInterpolate(p0.R, p1.R, p2.R, p3.R, t), CubicInterpolate(p0.G, p1.G, p2.G, p3.G, t),
             CubicInterpolate(p0.B, p1.B, p2.B, p3.B, t), CubicInterpolate(p0.A, p1.A, p2.A, p3.A, t) };
}

// Entries of a triangle weight table, read in order.
struct TriangleEntry {
    // Number of 8-byte pairs at Pairs. Pairs points into the table block, so the entry is only
    // valid while that table is alive and unchanged.
    uint32_t Count;
    const uint8_t* Pairs;
    // The k-th pair holds a 4-byte target index and then a 4-byte float weight. It is read with
    // memcpy because the block gives no alignment.
    uint32_t Target(uint32_t k) const
    {
        uint32_t v;
        std::memcpy(&v, Pairs + k * 8, 4);
        return v;
    }
    float Weight(uint32_t k) const
    {
        float v;
        std::memcpy(&v, Pairs + k * 8 + 4, 4);
        return v;
    }
};

// Walks a table's entries in order, starting past the 8-byte header and stopping at the table's
// used size. An entry whose size is under 8 or runs past Used ends the walk as if the table had
// ended.
class TriangleReader {
public:
    explicit TriangleReader(const FilterTablePtr& table) : Block(table.Get()), Used(table.Used()) {}
    // False when no entry is left.
    bool Next(TriangleEntry& entry)
    {
        if (Offset + 8 > Used) return false;
        uint32_t size = 0;
        std::memcpy(&entry.Count, Block + Offset, 4);
        std::memcpy(&size, Block + Offset + 4, 4);
        // Checking `size` before advancing keeps Pairs and the next Offset inside the used bytes.
        if (size < 8 || Offset + size > Used) return false;
        entry.Pairs = Block + Offset + 8;
        Offset += size;
        return true;
    }

private:
    const uint8_t* Block;
    uint32_t Used;
    uint32_t Offset = 8;
};

// Writes (index, weight) pairs and entry headers into a table, refusing to pass its capacity.
class TriangleWriter {
public:
    // Writes entries one after another from offset 8. Each entry's header is reserved by
    // BeginEntry and filled by EndEntry once its pair count is known. BeginEntry and Pair return
    // false rather than pass `capacity`.
    explicit TriangleWriter(uint8_t* block, uint32_t capacity) : Block(block), Capacity(capacity) {}

    bool BeginEntry()
    {
        // The sum is taken in 64 bits so Offset + 8 cannot wrap past the capacity check.
        if (static_cast<uint64_t>(Offset) + 8 > Capacity) return false;
        EntryStart = Offset;
        Offset += 8;
        Count = 0;
        return true;
    }
    bool Pair(uint32_t index, float weight)
    {
        if (static_cast<uint64_t>(Offset) + 8 > Capacity) return false;
        std::memcpy(Block + Offset, &index, 4);
        std::memcpy(Block + Offset + 4, &weight, 4);
        Offset += 8;
        ++Count;
        return true;
    }
    void EndEntry()
    {
        // Example: an entry with 3 pairs gets the header {3, 32}, and 32 is also how far its start
        // lies from the next entry.
        const uint32_t size = 8 + 8 * Count;
        std::memcpy(Block + EntryStart, &Count, 4);
        std::memcpy(Block + EntryStart + 4, &size, 4);
    }
    // Records the bytes in use in the first header word. The capacity word is left as the
    // allocation set it.
    void Finish() { std::memcpy(Block, &Offset, 4); }

private:
    uint8_t* Block;
    uint32_t Capacity;
    uint32_t Offset = 8;
    uint32_t EntryStart = 8;
    uint32_t Count = 0;
};

} // namespace

// Frees the held block before taking the new one. Reset(nullptr) just empties the holder.
void FilterTablePtr::Reset(uint8_t* block)
{
    std::free(Block);
    Block = block;
}

// The used size and capacity are the block's first two 32-bit words, or 0 when there is no block.
uint32_t FilterTablePtr::Used() const
{
    uint32_t v = 0;
    if (Block != nullptr) std::memcpy(&v, Block, 4);
    return v;
}

uint32_t FilterTablePtr::Capacity() const
{
    uint32_t v = 0;
    if (Block != nullptr) std::memcpy(&v, Block + 4, 4);
    return v;
}

// x is the source position of the target pixel's centre plus 1. Its integer part u is one past the
// left tap, and w0 = u1 + 1 - x. Example: source 3, target 2, i = 1 gives x = 1.5 * 1.5 + 0.5 =
// 2.75, taps 1 and 2, weights 0.25 and 0.75.
void BuildLinearTaps(size_t source, size_t target, bool wrap, LinearTap* out)
{
    const float scale = static_cast<float>(source) / static_cast<float>(target);
    const int64_t last = static_cast<int64_t>(source) - 1;
    for (size_t i = 0; i < target; ++i) {
        // The sample position plus 1, so that it is never negative.
        const float x = (static_cast<float>(i) + 0.5f) * scale + 0.5f;
        const auto u = static_cast<int64_t>(x);
        int64_t u0 = u - 1;
        // At an edge a tap either wraps to the opposite side or repeats the edge pixel.
        if (u0 < 0) u0 = wrap ? last : 0;
        int64_t u1 = u;
        if (u1 > last) u1 = wrap ? 0 : last;
        const float w0 = static_cast<float>(u1 + 1) - x;
        out[i] = { static_cast<uint32_t>(u0), w0, static_cast<uint32_t>(u1), 1.0f - w0 };
    }
}

// Taps sit at u1 - 1, u1, u1 + 1 and u1 + 2 around the sample position. Each is brought back into
// 0..source-1 by wrapping, mirroring or clamping.
void BuildCubicTaps(size_t source, size_t target, bool wrap, bool mirror, CubicTap* out)
{
    const float scale = static_cast<float>(source) / static_cast<float>(target);
    const int64_t size = static_cast<int64_t>(source);
    // Wrap moves an index by one full size. Mirror reflects it, so -1 becomes 0, -2 becomes 1 and
    // `size` becomes size-1. The final clamp catches anything still outside, such as wrapped
    // indices when the size is 1.
    auto bring = [&](int64_t k) {
        if (wrap) {
            if (k < 0) k += size;
            else if (k > size - 1) k -= size;
        } else if (mirror) {
            if (k < 0) k = -k - 1;
            else if (k > size - 1) k = 2 * size - 1 - k;
        }
        if (k < 0) k = 0;
        if (k > size - 1) k = size - 1;
        return k;
    };
    for (size_t i = 0; i < target; ++i) {
        const float x = (static_cast<float>(i) + 0.5f) * scale - 0.5f;
        // Truncation toward zero: when upsizing, i = 0 can give x = -0.25, so c = 0 and t = -0.25.
        const auto c = static_cast<int64_t>(x); // towards zero
        const int64_t u1 = bring(c);
        out[i] = { static_cast<uint32_t>(bring(u1 - 1)), static_cast<uint32_t>(u1), static_cast<uint32_t>(bring(u1 + 1)),
                   static_cast<uint32_t>(bring(u1 + 2)), x - static_cast<float>(u1) };
    }
}

// A cubic in t through p0..p3 with p1 at t = 0 and p2 at t = 1. At t = 1 the a1, a2, a3 terms sum
// to d2 exactly, so the result is p1 + d2 = p2.
float CubicInterpolate(float p0, float p1, float p2, float p3, float t)
{
    const float third = 0.33333334f;
    const float sixth = 0.16666667f;
    const float d0 = p0 - p1;
    const float d2 = p2 - p1;
    const float d3 = p3 - p1;
    const float a1 = d2 - d0 * third - d3 * sixth;
    const float a2 = d0 * 0.5f + d2 * 0.5f;
    const float a3 = d3 * sixth - d0 * sixth - d2 * 0.5f;
    const float t2 = t * t;
    const float t3 = t2 * t;
    return p1 + a1 * t + a2 * t2 + a3 * t3;
}

HRESULT BuildTriangleWeights(size_t source, size_t target, bool wrap, FilterTablePtr& table)
{
    // Builds, for each source pixel, the target pixels it feeds and with what weight. Each source
    // pixel is spread over the target range [g*scale, g*scale + scale] for its two half-pixel
    // steps, j = 0 and j = 1.
    if (source == 0 || target == 0) return E_INVALIDARG;
    const float perSource = static_cast<float>(target) / static_cast<float>(source);
    // Bounds the pairs one source pixel can produce. Example: source 4, target 2, no wrap gives
    // perSource 0.5, reach 1 and capacity 24 + 4 * 32 = 152 bytes.
    const auto reach = static_cast<uint64_t>((wrap ? 2.0f : 1.0f) + perSource);
    const uint64_t capacity = 24 + static_cast<uint64_t>(source) * (16 + 16 * reach);
    if (capacity > 0xFFFFFFFFull) return E_OUTOFMEMORY;
    // A table that is already large enough is reused as it is. Otherwise a new block is allocated
    // and its capacity is written into the second header word before the writer reads it.
    if (table.Get() == nullptr || table.Capacity() < capacity) {
        table.Reset(nullptr);
        auto* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(capacity)));
        if (block == nullptr) return E_OUTOFMEMORY;
        const auto cap32 = static_cast<uint32_t>(capacity);
        std::memcpy(block + 4, &cap32, 4);
        table.Reset(block);
    }

    const float scale = perSource;
    const float d = static_cast<float>(target);
    const auto targets = static_cast<int64_t>(target);
    TriangleWriter writer(table.Get(), table.Capacity());
    // Weight for the same target is summed across the steps below and is written as one pair only
    // when the target index changes. This carried value lets a run of weight for one target
    // continue into the next source pixel's entry.
    int64_t f = 0; // current target, carried from one source pixel to the next
    for (size_t i = 0; i < source; ++i) {
        if (!writer.BeginEntry()) return E_FAIL;
        float sum = 0.0f;
        // The two steps are the rising (j = 0) and falling (j = 1) halves of the source pixel's
        // tent. On the falling half the weight is 1 - w.
        for (int j = 0; j < 2; ++j) {
            const float g = static_cast<float>(i) + static_cast<float>(j) - 0.5f;
            float h = g * scale;
            float l = h + scale;
            if (!wrap) {
                if (h < 0.0f) h = 0.0f;
                if (l > d) l = d;
            }
            // Visits each whole target pixel k that the interval [h, l) touches. With wrap, k may
            // fall outside 0..target-1 and is mapped back by one full size.
            for (auto k = static_cast<int64_t>(std::floor(h)); l > static_cast<float>(k); ++k) {
                int64_t index = k;
                if (wrap) {
                    if (k < 0) index = k + targets;
                    else if (k >= targets) index = k - targets;
                }
                // Weights of 1e-5 or less are dropped instead of being written as a pair.
                if (index != f) {
                    if (sum > 1e-5f && !writer.Pair(static_cast<uint32_t>(f), sum)) return E_FAIL;
                    sum = 0.0f;
                    f = index;
                }
                const float lo = std::fmax(static_cast<float>(k), h);
                const float hi = std::fmin(static_cast<float>(k + 1), l);
                // w is the tent's height at the middle of the overlap [lo, hi]. Example: source 4,
                // target 2, i = 0: the rising half adds 0.25 with w forced to 1, and the falling
                // half adds 0.5 * 0.5 = 0.25. Source pixel 0 thus gives target 0 a weight of 0.5.
                float w = (hi + lo) * (0.5f / scale) - g;
                if (!wrap) {
                    // The tent's half outside the image is a flat weight: the edge acts clamped.
                    if (g < 0.0f) w = 1.0f;
                    else if (g + 1.0f >= static_cast<float>(source)) w = 0.0f;
                }
                sum += (hi - lo) * (j == 0 ? w : 1.0f - w);
            }
        }
        // Flushes the last target of this source pixel so every entry holds its own pairs.
        if (sum > 1e-5f && !writer.Pair(static_cast<uint32_t>(f), sum)) return E_FAIL;
        writer.EndEntry();
    }
    writer.Finish();
    return S_OK;
}

// Bilinear filtering with two cached source rows. A row is loaded only when neither buffer holds
// it already.
HRESULT GenerateMipsLinear(size_t levels, MipFlags flags, ImageSet& chain, size_t item)
{
    if (NoSurfaces(chain)) return E_INVALIDARG;
    const ImageInfo& info = chain.GetInfo();
    MipRowBuffers rows;
    TapBlock<LinearTap> taps;
    if (!rows.Allocate(3, info.Width) || !taps.Allocate(info.Width, info.Height)) return E_OUTOFMEMORY;
    Float4Pixel* target = rows.Row(0);
    Float4Pixel* first = rows.Row(1);
    Float4Pixel* second = rows.Row(2);
    const bool wrapX = HasFlag(flags, MipFlags::WrapX);
    const bool wrapY = HasFlag(flags, MipFlags::WrapY);

    // The tap tables are rebuilt for each level's source and target sizes inside the one block
    // allocated for level 0's sizes.
    return ForEachMipLevel(levels, chain, item, [&](const MipLevelStep& s) -> HRESULT {
        const LinearTap* hx = taps.Horizontal();
        const LinearTap* vy = taps.Vertical();
        BuildLinearTaps(s.SourceWidth, s.TargetWidth, wrapX, taps.Horizontal());
        BuildLinearTaps(s.SourceHeight, s.TargetHeight, wrapY, taps.Vertical());
        size_t firstRow = kNoRow;
        size_t secondRow = kNoRow;
        for (size_t y = 0; y < s.TargetHeight; ++y) {
            const LinearTap& v = vy[y];
            // If the row wanted as `first` is the row in `second`, the buffers swap instead of
            // reloading. Example: source 3, target 2 wants rows 0,1 for y = 0 and rows 1,2 for y =
            // 1, so row 1 moves to `first` and only row 2 is loaded.
            if (firstRow != v.u0) {
                if (secondRow == v.u0) {
                    std::swap(first, second);
                    secondRow = kNoRow;
                } else if (!s.Load(first, v.u0, flags)) {
                    return E_FAIL;
                }
                firstRow = v.u0;
            }
            if (secondRow != v.u1) {
                if (!s.Load(second, v.u1, flags)) return E_FAIL;
                secondRow = v.u1;
            }
            for (size_t x = 0; x < s.TargetWidth; ++x) {
                const LinearTap& t = hx[x];
                const Float4Pixel& a0 = first[t.u0];
                const Float4Pixel& a1 = first[t.u1];
                const Float4Pixel& b0 = second[t.u0];
                const Float4Pixel& b1 = second[t.u1];
                // Each channel is the horizontal blend of the upper row weighted by v.w0 plus that
                // of the lower row weighted by v.w1.
                target[x].R = (a0.R * t.w0 + a1.R * t.w1) * v.w0 + (b0.R * t.w0 + b1.R * t.w1) * v.w1;
                target[x].G = (a0.G * t.w0 + a1.G * t.w1) * v.w0 + (b0.G * t.w0 + b1.G * t.w1) * v.w1;
                target[x].B = (a0.B * t.w0 + a1.B * t.w1) * v.w0 + (b0.B * t.w0 + b1.B * t.w1) * v.w1;
                target[x].A = (a0.A * t.w0 + a1.A * t.w1) * v.w0 + (b0.A * t.w0 + b1.A * t.w1) * v.w1;
            }
            if (!s.Store(y, target, flags)) return E_FAIL;
        }
        return S_OK;
    });
}

// Bicubic filtering with four cached source rows and a separable pass: four horizontal cubics, one
// per row, then one vertical cubic across their results.
HRESULT GenerateMipsCubic(size_t levels, MipFlags flags, ImageSet& chain, size_t item)
{
    if (NoSurfaces(chain)) return E_INVALIDARG;
    const ImageInfo& info = chain.GetInfo();
    MipRowBuffers rows;
    TapBlock<CubicTap> taps;
    if (!rows.Allocate(5, info.Width) || !taps.Allocate(info.Width, info.Height)) return E_OUTOFMEMORY;
    Float4Pixel* target = rows.Row(0);
    Float4Pixel* buffer[4] = { rows.Row(1), rows.Row(2), rows.Row(3), rows.Row(4) };
    const bool wrapX = HasFlag(flags, MipFlags::WrapX);
    const bool wrapY = HasFlag(flags, MipFlags::WrapY);
    const bool mirrorX = HasFlag(flags, MipFlags::MirrorX);
    const bool mirrorY = HasFlag(flags, MipFlags::MirrorY);

    return ForEachMipLevel(levels, chain, item, [&](const MipLevelStep& s) -> HRESULT {
        const CubicTap* hx = taps.Horizontal();
        const CubicTap* vy = taps.Vertical();
        BuildCubicTaps(s.SourceWidth, s.TargetWidth, wrapX, mirrorX, taps.Horizontal());
        BuildCubicTaps(s.SourceHeight, s.TargetHeight, wrapY, mirrorY, taps.Vertical());
        size_t tag[4] = { kNoRow, kNoRow, kNoRow, kNoRow };
        for (size_t y = 0; y < s.TargetHeight; ++y) {
            const CubicTap& v = vy[y];
            const size_t want[4] = { v.u0, v.u1, v.u2, v.u3 };
            // For slot j only slots j..3 are searched, so rows already placed in earlier slots are
            // never moved. A row wanted twice, as clamped taps at an edge give {0, 0, 1, 2}, is
            // therefore loaded into both slots.
            for (size_t j = 0; j < 4; ++j) {
                size_t k = j;
                while (k < 4 && tag[k] != want[j]) ++k;
                if (k == 4) {
                    if (!s.Load(buffer[j], want[j], flags)) return E_FAIL;
                    tag[j] = want[j];
                } else if (k != j) {
                    std::swap(buffer[j], buffer[k]);
                    std::swap(tag[j], tag[k]);
                }
            }
            for (size_t x = 0; x < s.TargetWidth; ++x) {
                const CubicTap& t = hx[x];
                Float4Pixel c[4];
                for (size_t j = 0; j < 4; ++j) {
                    const Float4Pixel* r = buffer[j];
                    c[j] = CubicPixel(r[t.u0], r[t.u1], r[t.u2], r[t.u3], t.t);
                }
                target[x] = CubicPixel(c[0], c[1], c[2], c[3], v.t);
            }
            if (!s.Store(y, target, flags)) return E_FAIL;
        }
        return S_OK;
    });
}

namespace {

// Row buffers of the triangle filter: one per target row still awaiting contributions, plus a
// free list (last freed first taken). Every buffer is freed with the object.
class TriangleRows {
public:
    // Buffers come from aligned nothrow new and are returned here with the matching aligned
    // delete. Only All owns them; Buffer and Free just point into it.
    ~TriangleRows()
    {
        for (Float4Pixel* b : All) ::operator delete[](b, std::align_val_t(16), std::nothrow);
    }
    bool Init(size_t height)
    {
        // Remaining counts, per target row, the source rows still to be added into it. Buffer
        // holds that row's accumulator, or null when the row has none.
        Remaining.assign(height, 0);
        Buffer.assign(height, nullptr);
        return true;
    }
    // A zeroed buffer of at least `width` pixels for target row `row`.
    bool Acquire(size_t row, size_t width)
    {
        // A freed buffer is taken back first, most recently freed first, and new memory is
        // allocated only when none is free. The buffer is zeroed over `width` pixels because
        // contributions are added into it.
        Float4Pixel* b = nullptr;
        if (!Free.empty()) {
            b = Free.back();
            Free.pop_back();
        } else {
            b = static_cast<Float4Pixel*>(::operator new[](width * sizeof(Float4Pixel), std::align_val_t(16), std::nothrow));
            if (b == nullptr) return false;
            All.push_back(b);
        }
        std::memset(b, 0, width * sizeof(Float4Pixel));
        Buffer[row] = b;
        return true;
    }
    // The buffer goes to the free list and the row slot becomes null, so the next Acquire for that
    // row starts from zero.
    void Release(size_t row)
    {
        Free.push_back(Buffer[row]);
        Buffer[row] = nullptr;
    }

    std::vector<uint32_t> Remaining;
    std::vector<Float4Pixel*> Buffer;

private:
    std::vector<Float4Pixel*> Free;
    std::vector<Float4Pixel*> All;
};

} // namespace

// Splats each source row into every target row its vertical entry names, weighted by both tables.
// Each target row is stored as soon as its last contributing source row has been added.
HRESULT GenerateMipsTriangle(size_t levels, MipFlags flags, ImageSet& chain, size_t item)
try {
    if (NoSurfaces(chain)) return E_INVALIDARG;
    const ImageInfo& info = chain.GetInfo();
    MipRowBuffers rows;
    if (!rows.Allocate(1, info.Width)) return E_OUTOFMEMORY;
    Float4Pixel* source = rows.Row(0);
    TriangleRows targets;
    targets.Init(info.Height);
    FilterTablePtr horizontal;
    FilterTablePtr vertical;
    const bool wrapX = HasFlag(flags, MipFlags::WrapX);
    const bool wrapY = HasFlag(flags, MipFlags::WrapY);

    return ForEachMipLevel(levels, chain, item, [&](const MipLevelStep& s) -> HRESULT {
        HRESULT hr = BuildTriangleWeights(s.SourceWidth, s.TargetWidth, wrapX, horizontal);
        if (FAILED(hr)) return hr;
        hr = BuildTriangleWeights(s.SourceHeight, s.TargetHeight, wrapY, vertical);
        if (FAILED(hr)) return hr;

        // Counting pass: how many source rows each target row waits for.
        TriangleEntry entry = {};
        // The counting pass counts one per (source row, target row) pair. Each count drops back to
        // 0 when the row is stored below.
        TriangleReader counter(vertical);
        while (counter.Next(entry)) {
            for (uint32_t k = 0; k < entry.Count; ++k) {
                const uint32_t ty = entry.Target(k);
                // Every target index is checked here, so the loops below can index Remaining and
                // Buffer by these values.
                if (ty >= s.TargetHeight) return E_FAIL;
                ++targets.Remaining[ty];
            }
        }

        // The 10:10:10:2 formats get a bias on alpha before the store (their two alpha bits
        // truncate).
        const bool alphaBias = s.Target->Format == DXGI_FORMAT_R10G10B10A2_UNORM ||
                               s.Target->Format == DXGI_FORMAT_R10G10B10A2_UINT;
        // One entry is read per source row, in order. This relies on the table holding exactly
        // SourceHeight entries and gives E_FAIL if it runs short.
        TriangleReader rowEntries(vertical);
        for (size_t r = 0; r < s.SourceHeight; ++r) {
            TriangleEntry v = {};
            if (!rowEntries.Next(v)) return E_FAIL;
            for (uint32_t k = 0; k < v.Count; ++k) {
                const uint32_t ty = v.Target(k);
                // Accumulators are acquired only when a target row first receives weight, so at
                // most the rows in flight hold memory.
                if (targets.Buffer[ty] == nullptr && !targets.Acquire(ty, s.TargetWidth)) return E_OUTOFMEMORY;
            }
            // Guards the load against a row that would run past the source surface.
            if ((r + 1) * s.Source->RowPitch > s.Source->SlicePitch) return E_FAIL;
            if (!s.Load(source, r, flags)) return E_FAIL;

            // The horizontal table is walked afresh for each source row, one entry per source
            // column.
            TriangleReader columns(horizontal);
            for (size_t x = 0; x < s.SourceWidth; ++x) {
                TriangleEntry h = {};
                if (!columns.Next(h)) return E_FAIL;
                const Float4Pixel& p = source[x];
                for (uint32_t a = 0; a < v.Count; ++a) {
                    Float4Pixel* out = targets.Buffer[v.Target(a)];
                    if (out == nullptr) return E_POINTER;
                    const float wy = v.Weight(a);
                    for (uint32_t b = 0; b < h.Count; ++b) {
                        const uint32_t tx = h.Target(b);
                        if (tx >= s.TargetWidth) return E_FAIL;
                        // Each source pixel adds to every (target row, target column) pair it
                        // feeds, with the product of the two axis weights.
                        const float w = h.Weight(b) * wy;
                        out[tx].R += p.R * w;
                        out[tx].G += p.G * w;
                        out[tx].B += p.B * w;
                        out[tx].A += p.A * w;
                    }
                }
            }

            for (uint32_t k = 0; k < v.Count; ++k) {
                const uint32_t ty = v.Target(k);
                // The row stays open while other source rows still feed it. Example from the bias
                // below: alpha 0.65 stores as 0.65 * 3 = 1.95, which truncates to 1; with the +0.1
                // it becomes 2.25, which truncates to 2.
                if (--targets.Remaining[ty] != 0) continue;
                Float4Pixel* out = targets.Buffer[ty];
                if (alphaBias)
                    for (size_t x = 0; x < s.TargetWidth; ++x) out[x].A += 0.1f;
                if (!s.Store(ty, out, flags)) return E_FAIL;
                targets.Release(ty);
            }
        }
        return S_OK;
    });
} catch (const std::bad_alloc&) {
    // The row list and the free list grow with the level's rows.
    return E_OUTOFMEMORY;
}
