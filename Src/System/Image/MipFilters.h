// The linear, cubic and triangle filters of the own mip engine, with their per-axis tap and weight
// tables. Each fills levels 1 to levels-1 of one item from its level 0 already in the chain,
// each level from the level above it. Wrap bits make the taps of an axis wrap around the edge;
// the cubic filter also knows mirror bits (reflection at the edge), which the other two ignore.
#pragma once

#include "System/Image/MipChain.h"

#include <cstddef>
#include <cstdint>

// Two taps of one target pixel along one axis.
struct LinearTap {
    uint32_t u0; // left (upper) source pixel
    float w0;
    uint32_t u1; // right (lower) source pixel
    float w1;    // 1 - w0
};

// Four taps (relative positions -1, 0, +1, +2) and the fraction t of the sample position past u1.
struct CubicTap {
    uint32_t u0;
    uint32_t u1;
    uint32_t u2;
    uint32_t u3;
    float t;
};

// A triangle weight table of one axis, one byte block: a header {used bytes, capacity bytes} and,
// from offset 8, one entry per source pixel: {target count n, entry size 8 + 8n}, then n pairs
// {target index (uint32), weight (float)}. The holder frees the block.
class FilterTablePtr {
public:
    FilterTablePtr() = default;
    FilterTablePtr(const FilterTablePtr&) = delete;
    FilterTablePtr& operator=(const FilterTablePtr&) = delete;
    ~FilterTablePtr() { Reset(nullptr); }

    uint8_t* Get() const { return Block; }
    void Reset(uint8_t* block);
    uint32_t Used() const;
    uint32_t Capacity() const;

private:
    uint8_t* Block = nullptr;
};

void BuildLinearTaps(size_t source, size_t target, bool wrap, LinearTap* out);
void BuildCubicTaps(size_t source, size_t target, bool wrap, bool mirror, CubicTap* out);
// S_OK, E_OUTOFMEMORY, or E_FAIL when the entries would pass the table's capacity.
HRESULT BuildTriangleWeights(size_t source, size_t target, bool wrap, FilterTablePtr& table);

// The cubic polynomial through p0..p3 (at -1, 0, +1, +2) at fraction t, on one channel.
float CubicInterpolate(float p0, float p1, float p2, float p3, float t);

HRESULT GenerateMipsLinear(size_t levels, MipFlags flags, ImageSet& chain, size_t item);
HRESULT GenerateMipsCubic(size_t levels, MipFlags flags, ImageSet& chain, size_t item);
HRESULT GenerateMipsTriangle(size_t levels, MipFlags flags, ImageSet& chain, size_t item);
