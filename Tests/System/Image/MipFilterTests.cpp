// Linear, cubic and triangle mip filters: their tap and weight tables on small sizes, with and
// without wrap and mirror, and the filters' results on images with known answers.
#include "System/Image/MipFilters.h"

#include "System/Image/RowConversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace {

// Compares both source indices and both weights of one linear tap; the name tags every failure so
// a case inside a loop can still be told apart.
void ExpectTap(const LinearTap& t, uint32_t u0, float w0, uint32_t u1, float w1, const char* name)
{
    EXPECT_EQ(t.u0, u0) << name;
    EXPECT_FLOAT_EQ(t.w0, w0) << name;
    EXPECT_EQ(t.u1, u1) << name;
    EXPECT_FLOAT_EQ(t.w1, w1) << name;
}

TEST(MipFilters, LinearTaps)
{
    LinearTap t[4];
    // Halving gives each target an equal half of two neighbouring sources, with no overlap between
    // targets.
    BuildLinearTaps(4, 2, false, t);
    ExpectTap(t[0], 0, 0.5f, 1, 0.5f, "4to2_0");
    ExpectTap(t[1], 2, 0.5f, 3, 0.5f, "4to2_1");
    // An odd 3 -> 1 puts the target centre exactly on source 1, so all weight falls on u0 and u1
    // gets 0.
    BuildLinearTaps(3, 1, false, t);
    ExpectTap(t[0], 1, 1.0f, 2, 0.0f, "3to1");
    // The expectations fit a source position of (i + 0.5) × 5/2 − 0.5: target 0 lands at 0.75,
    // giving weights 0.25 and 0.75 on sources 0 and 1, and target 1 lands at 3.25, giving 0.75 and
    // 0.25 on sources 3 and 4.
    BuildLinearTaps(5, 2, false, t);
    ExpectTap(t[0], 0, 0.25f, 1, 0.75f, "5to2_0");
    ExpectTap(t[1], 3, 0.75f, 4, 0.25f, "5to2_1");
    for (bool wrap : { false, true }) {
        // With one source both taps point at pixel 0 and the whole weight sits on u1, with or
        // without wrap.
        BuildLinearTaps(1, 1, wrap, t);
        ExpectTap(t[0], 0, 0.0f, 0, 1.0f, wrap ? "1to1_wrap" : "1to1");
        // A halving never reaches past the edge, so wrapping changes nothing.
        BuildLinearTaps(8, 4, wrap, t);
        for (uint32_t i = 0; i < 4; ++i) ExpectTap(t[i], 2 * i, 0.5f, 2 * i + 1, 0.5f, "8to4");
    }
}

// Checks the four source indices of a cubic tap and its fraction t, which is the position between
// u1 and u2.
void ExpectCubic(const CubicTap& t, uint32_t u0, uint32_t u1, uint32_t u2, uint32_t u3, float frac, const char* name)
{
    EXPECT_EQ(t.u0, u0) << name;
    EXPECT_EQ(t.u1, u1) << name;
    EXPECT_EQ(t.u2, u2) << name;
    EXPECT_EQ(t.u3, u3) << name;
    EXPECT_FLOAT_EQ(t.t, frac) << name;
}

TEST(MipFilters, CubicTaps)
{
    CubicTap t[4];
    // For 8 -> 4 each target sits at 2i + 0.5, so its taps are 2i − 1 through 2i + 2 with t = 0.5;
    // only target 0 (index −1) and target 3 (index 8) reach past an edge.
    BuildCubicTaps(8, 4, false, false, t);
    ExpectCubic(t[0], 0, 0, 1, 2, 0.5f, "clamp_first");
    ExpectCubic(t[1], 1, 2, 3, 4, 0.5f, "clamp_inner");
    ExpectCubic(t[3], 5, 6, 7, 7, 0.5f, "clamp_last");
    // Wrapping sends −1 to 7 and 8 to 0 instead of clamping them.
    BuildCubicTaps(8, 4, true, false, t);
    ExpectCubic(t[0], 7, 0, 1, 2, 0.5f, "wrap_first");
    ExpectCubic(t[3], 5, 6, 7, 0, 0.5f, "wrap_last");
    // Mirroring a tap that is one past the edge lands on the edge pixel, the same result clamping
    // gives.
    BuildCubicTaps(8, 4, false, true, t);
    ExpectCubic(t[0], 0, 0, 1, 2, 0.5f, "mirror_first");
    ExpectCubic(t[3], 5, 6, 7, 7, 0.5f, "mirror_last");
    BuildCubicTaps(8, 4, true, true, t); // wrap takes precedence
    ExpectCubic(t[0], 7, 0, 1, 2, 0.5f, "wrap_and_mirror");
    // 3 -> 1 lands exactly on source 1 with t = 0; its fourth tap, index 3, is clamped back to 2.
    BuildCubicTaps(3, 1, false, false, t);
    ExpectCubic(t[0], 0, 1, 2, 2, 0.0f, "3to1");
    // Mirroring differs from clamping two pixels past the edge, which 5 -> 2 reaches.
    BuildCubicTaps(5, 2, false, true, t);
    ExpectCubic(t[1], 2, 3, 4, 4, 0.25f, "5to2_mirror");
    // 2 -> 1 lands at 0.5, and the mirrored taps −1 and 2 come back as 0 and 1.
    BuildCubicTaps(2, 1, false, true, t);
    ExpectCubic(t[0], 0, 0, 1, 1, 0.5f, "2to1_mirror");
    // With one source every tap wraps onto pixel 0.
    BuildCubicTaps(1, 1, true, false, t);
    ExpectCubic(t[0], 0, 0, 0, 0, 0.0f, "1to1_wrap");
}

TEST(MipFilters, CubicInterpolation)
{
    // A halving samples at t = 0.5 with the weights -1/16, 9/16, 9/16, -1/16.
    EXPECT_FLOAT_EQ(CubicInterpolate(1, 0, 0, 0, 0.5f), -1.0f / 16);
    EXPECT_FLOAT_EQ(CubicInterpolate(0, 1, 0, 0, 0.5f), 9.0f / 16);
    EXPECT_FLOAT_EQ(CubicInterpolate(0, 0, 1, 0, 0.5f), 9.0f / 16);
    EXPECT_FLOAT_EQ(CubicInterpolate(0, 0, 0, 1, 0.5f), -1.0f / 16);
    // At t = 0 the result is the second sample alone.
    EXPECT_FLOAT_EQ(CubicInterpolate(3, 5, 7, 9, 0.0f), 5.0f);
    // 5 + 0.25 × (7 − 5) = 5.5: evenly spaced samples interpolate linearly.
    EXPECT_FLOAT_EQ(CubicInterpolate(3, 5, 7, 9, 0.25f), 5.5f); // a line stays a line
    EXPECT_FLOAT_EQ(CubicInterpolate(2, 2, 2, 2, 0.7f), 2.0f);
}

using Weights = std::vector<std::vector<std::pair<uint32_t, float>>>; // per source pixel

// Walks a filter table as it is laid out in memory. The table skips an 8-byte header and then
// holds one entry per source pixel: a count n, an entry byte size that must equal 8 + 8n, and n
// pairs of a uint32 target index and a float weight. The walk stops at Used() rather than
// Capacity(), so spare room left at the end is never read.
Weights ReadTable(const FilterTablePtr& table)
{
    Weights out;
    const uint8_t* b = table.Get();
    uint32_t offset = 8;
    while (offset < table.Used()) {
        uint32_t n = 0, size = 0;
        std::memcpy(&n, b + offset, 4);
        std::memcpy(&size, b + offset + 4, 4);
        EXPECT_EQ(size, 8 + 8 * n);
        std::vector<std::pair<uint32_t, float>> entry;
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t index = 0;
            float w = 0;
            std::memcpy(&index, b + offset + 8 + 8 * k, 4);
            std::memcpy(&w, b + offset + 12 + 8 * k, 4);
            entry.push_back({ index, w });
        }
        out.push_back(entry);
        offset += size;
    }
    return out;
}

TEST(MipFilters, TriangleWeights4To2)
{
    FilterTablePtr table;
    ASSERT_EQ(BuildTriangleWeights(4, 2, false, table), S_OK);
    // Four source pixels give 24 + 4 × 32 = 152 bytes; this is the allocation size, so it is
    // larger than the bytes ReadTable walks.
    EXPECT_EQ(table.Capacity(), 24u + 4 * (16 + 16 * 1));
    const Weights w = ReadTable(table);
    ASSERT_EQ(w.size(), 4u);
    // Each target sums to one: target 0 gets 0.5 from source 0, 0.4375 from source 1 and 0.0625
    // from source 2.
    const Weights expect = { { { 0, 0.5f } }, { { 0, 0.4375f }, { 1, 0.0625f } },
                             { { 0, 0.0625f }, { 1, 0.4375f } }, { { 1, 0.5f } } };
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_EQ(w[i].size(), expect[i].size()) << i;
        for (size_t k = 0; k < w[i].size(); ++k) {
            EXPECT_EQ(w[i][k].first, expect[i][k].first) << i;
            EXPECT_FLOAT_EQ(w[i][k].second, expect[i][k].second) << i;
        }
    }

    // With wrap the edge pixels also reach the opposite edge.
    FilterTablePtr wrapped;
    ASSERT_EQ(BuildTriangleWeights(4, 2, true, wrapped), S_OK);
    // Wrap doubles the per-pixel reserve from 16 to 32 bytes, making 216 in all.
    EXPECT_EQ(wrapped.Capacity(), 24u + 4 * (16 + 16 * 2));
    const Weights ww = ReadTable(wrapped);
    ASSERT_EQ(ww.size(), 4u);
    // Maps keyed by target index are used so the checks do not depend on the order the entries
    // were written in.
    std::map<uint32_t, float> first(ww[0].begin(), ww[0].end());
    std::map<uint32_t, float> last(ww[3].begin(), ww[3].end());
    EXPECT_FLOAT_EQ(first[0], 0.4375f);
    EXPECT_FLOAT_EQ(first[1], 0.0625f);
    EXPECT_FLOAT_EQ(last[1], 0.4375f);
    // Source 3 now also feeds target 0, the mirror image of source 0 feeding target 1.
    EXPECT_FLOAT_EQ(last[0], 0.0625f);
}

TEST(MipFilters, TriangleWeightsSumToOnePerTarget)
{
    // The sizes mix even halvings, odd sources, 1 -> 1 and larger tables, so the shared table must
    // grow as it is reused.
    const size_t sizes[][2] = { { 4, 2 }, { 5, 2 }, { 7, 3 }, { 9, 4 }, { 2, 1 }, { 3, 1 }, { 1, 1 }, { 64, 32 }, { 100, 50 } };
    for (bool wrap : { false, true }) {
        FilterTablePtr table; // reused across sizes: grows when needed
        for (const auto& size : sizes) {
            ASSERT_EQ(BuildTriangleWeights(size[0], size[1], wrap, table), S_OK);
            const Weights w = ReadTable(table);
            ASSERT_EQ(w.size(), size[0]);
            // The sums are kept in double so that float rounding over 100 sources cannot add error
            // beyond the 1e-4 tolerance.
            std::vector<double> sums(size[1], 0.0);
            for (const auto& entry : w)
                for (const auto& [index, weight] : entry) {
                    // Every index in the table is a target index, so it must be below the target
                    // count.
                    ASSERT_LT(index, size[1]);
                    sums[index] += weight;
                }
            for (size_t t = 0; t < size[1]; ++t)
                EXPECT_NEAR(sums[t], 1.0, 1e-4) << size[0] << "->" << size[1] << " target " << t << " wrap " << wrap;
        }
    }
}

// A one-level float image of the given pixels (row by row) as a chain with `levels` levels, level
// 0 filled; then `filter` runs.
std::vector<std::vector<Float4Pixel>> RunFilter(const std::function<HRESULT(size_t, MipFlags, ImageSet&, size_t)>& filter,
                                                DXGI_FORMAT format, size_t w, size_t h, const std::vector<Float4Pixel>& pixels,
                                                MipFlags flags, size_t levels)
{
    // Only level 0 is written here; every later level holds whatever the filter produces, and all
    // levels, level 0 included, are read back as floats.
    ImageSet chain;
    const ImageInfo info = { w, h, 1, 1, levels, 0, 0, format, ImageDimension2D };
    EXPECT_EQ(chain.Init(info, PitchFlags::None), S_OK);
    const ImageSurface* top = chain.GetSurface(0, 0, 0);
    for (size_t y = 0; y < h; ++y)
        EXPECT_TRUE(StoreRowFromFloat4(top->Pixels + y * top->RowPitch, top->RowPitch, format, pixels.data() + y * w, w, 0.0f));
    EXPECT_EQ(filter(levels, flags, chain, 0), S_OK);
    std::vector<std::vector<Float4Pixel>> out;
    for (size_t mip = 0; mip < levels; ++mip) {
        const ImageSurface* s = chain.GetSurface(mip, 0, 0);
        std::vector<Float4Pixel> level(s->Width * s->Height);
        for (size_t y = 0; y < s->Height; ++y)
            EXPECT_TRUE(LoadRowAsFloat4(level.data() + y * s->Width, s->Width, s->Pixels + y * s->RowPitch, s->RowPitch, s->Format));
        out.push_back(level);
    }
    return out;
}

// R = x² + 3y is not linear in x, so filters that weight sources differently give different
// results; G holds y and B holds x, so expected values can be worked out by hand.
std::vector<Float4Pixel> Ramp(size_t w, size_t h)
{
    std::vector<Float4Pixel> p;
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) p.push_back({ float(x * x + 3 * y), float(y), float(x), 1 });
    return p;
}

TEST(MipFilters, LinearOnEvenSizesIsTheBoxMean)
{
    const auto linear = RunFilter(GenerateMipsLinear, DXGI_FORMAT_R32G32B32A32_FLOAT, 8, 4, Ramp(8, 4), MipFlags::None, 3);
    const auto box = RunFilter(GenerateMipsBox, DXGI_FORMAT_R32G32B32A32_FLOAT, 8, 4, Ramp(8, 4), MipFlags::None, 3);
    const auto wrapped = RunFilter(GenerateMipsLinear, DXGI_FORMAT_R32G32B32A32_FLOAT, 8, 4, Ramp(8, 4),
                                   MipFlags::WrapX | MipFlags::WrapY, 3);
    for (size_t mip = 1; mip < 3; ++mip)
        for (size_t i = 0; i < linear[mip].size(); ++i) {
            EXPECT_NEAR(linear[mip][i].R, box[mip][i].R, 1e-5f) << mip << " " << i;
            EXPECT_NEAR(linear[mip][i].G, box[mip][i].G, 1e-5f);
            EXPECT_NEAR(linear[mip][i].B, box[mip][i].B, 1e-5f);
            // The two runs are compared for exact equality because a halving never reads past the
            // edge.
            EXPECT_EQ(linear[mip][i].R, wrapped[mip][i].R);
        }
    // 2x2 mean of pixel (0,0): x*x + 3y over x, y in {0,1} = (0 + 1 + 3 + 4) / 4.
    EXPECT_FLOAT_EQ(linear[1][0].R, 2.0f);

    // 5 -> 2 along x with the taps (0, 0.25, 1, 0.75) and (3, 0.75, 4, 0.25).
    const auto five = RunFilter(GenerateMipsLinear, DXGI_FORMAT_R32G32B32A32_FLOAT, 5, 1, Ramp(5, 1), MipFlags::None, 2);
    // B holds x: 0 × 0.25 + 1 × 0.75 = 0.75, and 3 × 0.75 + 4 × 0.25 = 3.25.
    EXPECT_FLOAT_EQ(five[1][0].B, 0.75f);
    EXPECT_FLOAT_EQ(five[1][1].B, 3.25f);
}

TEST(MipFilters, CubicOvershootsAtAHardEdge)
{
    std::vector<Float4Pixel> edge;
    // A step from 0 to 1 between pixels 3 and 4.
    for (size_t x = 0; x < 8; ++x) edge.push_back({ x < 4 ? 0.0f : 1.0f, 0, 0, 1 });
    for (MipFlags flags : { MipFlags::None, MipFlags::MirrorX, MipFlags::WrapX }) {
        const auto out = RunFilter(GenerateMipsCubic, DXGI_FORMAT_R32G32B32A32_FLOAT, 8, 1, edge, flags, 2);
        // Target 1 uses sources 1 to 4: only source 4 is 1, and its weight is −1/16. Target 2 uses
        // sources 3 to 6: 9/16 + 9/16 − 1/16 = 17/16.
        EXPECT_FLOAT_EQ(out[1][1].R, -1.0f / 16);
        EXPECT_FLOAT_EQ(out[1][2].R, 17.0f / 16);
        if (flags == MipFlags::WrapX) {
            EXPECT_FLOAT_EQ(out[1][0].R, 1.0f / 16 * -1 + 0); // sources 7, 0, 1, 2: -1/16 × 1
            EXPECT_FLOAT_EQ(out[1][3].R, 1.0f + 1.0f / 16);   // sources 5, 6, 7, 0
        } else {
            // With clamp or mirror, target 0 reads 0, 0, 1, 2 (all zero) and target 3 reads 5, 6,
            // 7, 7 (all one), so neither one overshoots.
            EXPECT_FLOAT_EQ(out[1][0].R, 0.0f);
            EXPECT_FLOAT_EQ(out[1][3].R, 1.0f);
        }
    }
    // Stored to 8 bits the overshoot is clamped by the row store.
    const auto bytes = RunFilter(GenerateMipsCubic, DXGI_FORMAT_R8G8B8A8_UNORM, 8, 1, edge, MipFlags::None, 2);
    // The −1/16 and 17/16 read back as exactly 0 and 1.
    EXPECT_EQ(bytes[1][1].R, 0.0f);
    EXPECT_EQ(bytes[1][2].R, 1.0f);
    // 3 -> 1 samples the middle pixel exactly.
    const auto three = RunFilter(GenerateMipsCubic, DXGI_FORMAT_R32G32B32A32_FLOAT, 3, 3, Ramp(3, 3), MipFlags::None, 2);
    // The middle pixel is (1, 1), so R = 1² + 3 × 1 = 4.
    EXPECT_FLOAT_EQ(three[1][0].R, 1.0f + 3.0f);
}

TEST(MipFilters, TriangleFilterResults)
{
    // 4x1 -> 2x1 with the weights above.
    const auto out = RunFilter(GenerateMipsTriangle, DXGI_FORMAT_R32G32B32A32_FLOAT, 4, 1, Ramp(4, 1), MipFlags::None, 3);
    // Blue holds x: 0 × 0.5 + 1 × 0.4375 + 2 × 0.0625 = 0.5625; mirrored 2.4375.
    EXPECT_FLOAT_EQ(out[1][0].B, 0.5625f);
    // The second target gets 1 × 0.0625 + 2 × 0.4375 + 3 × 0.5.
    EXPECT_FLOAT_EQ(out[1][1].B, 2.4375f);
    EXPECT_FLOAT_EQ(out[1][0].A, 1.0f);
    // Level 2 is the mean of 0.5625 and 2.4375.
    EXPECT_FLOAT_EQ(out[2][0].B, 1.5f);

    // A 1-wide column is filtered along its height only.
    const auto column = RunFilter(GenerateMipsTriangle, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, 4, Ramp(1, 4), MipFlags::None, 2);
    // G holds y, so the column gives the same numbers that B gave along the row.
    EXPECT_FLOAT_EQ(column[1][0].G, 0.5625f);
    EXPECT_FLOAT_EQ(column[1][1].G, 2.4375f);
}

TEST(MipFilters, TriangleAlphaBiasOn1010102Only)
{
    // Alpha 1, 1, 0, 0: target 0 averages 0.9375, target 1 0.0625.
    std::vector<Float4Pixel> px = { { 0, 0, 0, 1 }, { 0, 0, 0, 1 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } };
    // R10G10B10A2 leaves only 2 bits of alpha, which gives 3 steps.
    const auto biased = RunFilter(GenerateMipsTriangle, DXGI_FORMAT_R10G10B10A2_UNORM, 4, 1, px, MipFlags::None, 2);
    EXPECT_FLOAT_EQ(biased[1][0].A, 1.0f); // (0.9375 + 0.1) × 3 truncates to 3, not 2
    EXPECT_FLOAT_EQ(biased[1][1].A, 0.0f); // (0.0625 + 0.1) × 3 truncates to 0
    // A 16-bit alpha gets no bias and keeps the weighted mean to within rounding.
    const auto plain = RunFilter(GenerateMipsTriangle, DXGI_FORMAT_R16G16B16A16_UNORM, 4, 1, px, MipFlags::None, 2);
    EXPECT_NEAR(plain[1][0].A, 0.9375f, 1e-4f);
    EXPECT_NEAR(plain[1][1].A, 0.0625f, 1e-4f);

    // Alpha 1/3, 0, 0, 0: target 0 averages 1/6, and (1/6 + 0.1) × 3 = 0.8 truncates to 0.
    const std::vector<Float4Pixel> third = { { 0, 0, 0, 0.4f }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } };
    const auto small = RunFilter(GenerateMipsTriangle, DXGI_FORMAT_R10G10B10A2_UNORM, 4, 1, third, MipFlags::None, 2);
    // 0.4 stored in 2-bit alpha reads back as 1/3, and this is the level-0 value the filter starts
    // from.
    EXPECT_NEAR(small[0][0].A, 1.0f / 3, 1e-6f);
    EXPECT_FLOAT_EQ(small[1][0].A, 0.0f);
}

TEST(MipFilters, FailureCodes)
{
    ImageSet empty;
    // An uninitialised set is rejected up front by every generator; the point filter is the only
    // one here that takes no flags.
    EXPECT_EQ(GenerateMipsLinear(2, MipFlags::None, empty, 0), E_INVALIDARG);
    EXPECT_EQ(GenerateMipsCubic(2, MipFlags::None, empty, 0), E_INVALIDARG);
    EXPECT_EQ(GenerateMipsTriangle(2, MipFlags::None, empty, 0), E_INVALIDARG);
    EXPECT_EQ(GenerateMipsPoint(2, empty, 0), E_INVALIDARG);
    EXPECT_EQ(GenerateMipsBox(2, MipFlags::None, empty, 0), E_INVALIDARG);

    ImageSet one;
    ASSERT_EQ(one.Init2D(DXGI_FORMAT_R8G8B8A8_UNORM, 4, 4, 1, 1, PitchFlags::None), S_OK);
    // A level count of one returns S_OK before any surface is looked up.
    EXPECT_EQ(GenerateMipsLinear(1, MipFlags::None, one, 0), S_OK); // one level: nothing to do
    EXPECT_EQ(GenerateMipsTriangle(3, MipFlags::None, one, 0), E_POINTER); // no level 1
    EXPECT_EQ(GenerateMipsCubic(2, MipFlags::None, one, 1), E_POINTER);    // no item 1

    // A format the row conversion cannot store fails the row store.
    ImageSet bc;
    // BC1 is block-compressed; the chain can be created, but filtering fails when rows are stored.
    ASSERT_EQ(bc.Init2D(DXGI_FORMAT_BC1_UNORM, 8, 8, 1, 2, PitchFlags::None), S_OK);
    EXPECT_EQ(GenerateMipsLinear(2, MipFlags::None, bc, 0), E_FAIL);
    EXPECT_EQ(GenerateMipsTriangle(2, MipFlags::None, bc, 0), E_FAIL);
}

} // namespace
