// GPU buffers: creation rules, write paths and their limits, constant-block dirty logic.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "Support/TestD3D.h"
#include "System/Core/MzBuffer.h"

namespace
{

// Fills n bytes with consecutive values starting at first, wrapping past 255. For example,
// Bytes(200, 3) gives 3 to 202, so any shifted or misplaced byte shows up in the comparisons.
std::vector<uint8_t> Bytes(size_t n, uint8_t first)
{
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

// Reads the buffer back from the GPU. A failed read-back is recorded as a test failure and returns
// whatever out holds, so later equality checks fail too.
std::vector<uint8_t> Contents(const MzBuffer& b)
{
    std::vector<uint8_t> out;
    EXPECT_TRUE(TestD3D::ReadBack(b.Buffer, out));
    return out;
}

// 24 floats make 96 bytes, a multiple of 16, which Direct3D 11 requires for constant buffer sizes.
struct Block96
{
    float values[24];
};
static_assert(sizeof(Block96) == 96);

class MzBufferTest : public ::testing::Test
{
protected:
    // Each test runs on the shared device and fails at once if it cannot be brought up.
    void SetUp() override { ASSERT_TRUE(TestD3D::Ensure()); }
};

} // namespace

TEST_F(MzBufferTest, CreationRules)
{
    struct Case { const char* name; UINT bind; uint32_t size; D3D11_USAGE usage; bool ok; };
    // Constant buffers must be a multiple of 16 bytes, so 100 is refused while 96 and 3264 (204 ×
    // 16) pass. The staging case asks for a vertex bind but is expected to bind nothing.
    const Case cases[] = {
        {"constant_100_refused", D3D11_BIND_CONSTANT_BUFFER, 100, D3D11_USAGE_DYNAMIC, false},
        {"constant_96", D3D11_BIND_CONSTANT_BUFFER, 96, D3D11_USAGE_DYNAMIC, true},
        {"constant_3264", D3D11_BIND_CONSTANT_BUFFER, 3264, D3D11_USAGE_DYNAMIC, true},
        {"vertex_100", D3D11_BIND_VERTEX_BUFFER, 100, D3D11_USAGE_DYNAMIC, true},
        {"index_default_36", D3D11_BIND_INDEX_BUFFER, 36, D3D11_USAGE_DEFAULT, true},
        {"staging_binds_nothing", D3D11_BIND_VERTEX_BUFFER, 64, D3D11_USAGE_STAGING, true},
        {"zero_size_refused_by_device", D3D11_BIND_VERTEX_BUFFER, 0, D3D11_USAGE_DYNAMIC, false},
    };
    for (const Case& c : cases)
    {
        MzBuffer b;
        EXPECT_EQ(b.Create(c.bind, c.size, c.usage, nullptr), c.ok) << c.name;
        if (c.ok)
        {
            ASSERT_NE(b.Buffer, nullptr) << c.name;
            EXPECT_EQ(b.BufSize, c.size) << c.name;
            EXPECT_EQ(b.BufUsage, c.usage) << c.name;
            D3D11_BUFFER_DESC d = {};
            b.Buffer->GetDesc(&d);
            EXPECT_EQ(d.ByteWidth, c.size) << c.name;
            // Dynamic buffers get CPU write access, staging buffers get read and write, and
            // default or other usages get none.
            const UINT cpu = c.usage == D3D11_USAGE_DYNAMIC   ? D3D11_CPU_ACCESS_WRITE
                           : c.usage == D3D11_USAGE_STAGING ? (D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE)
                                                            : 0u;
            EXPECT_EQ(d.CPUAccessFlags, cpu) << c.name;
            EXPECT_EQ(d.BindFlags, c.usage == D3D11_USAGE_STAGING ? 0u : c.bind) << c.name;
        }
        else
        {
            // A refused creation leaves the object in its default state: no buffer, size 0 and
            // default usage.
            EXPECT_EQ(b.Buffer, nullptr) << c.name;
            EXPECT_EQ(b.BufSize, 0u) << c.name;
            EXPECT_EQ(b.BufUsage, D3D11_USAGE_DEFAULT) << c.name;
        }
    }
}

TEST_F(MzBufferTest, FailedCreateEmptiesAFullObject)
{
    MzBuffer b;
    ASSERT_TRUE(b.Create(D3D11_BIND_CONSTANT_BUFFER, 96, D3D11_USAGE_DYNAMIC, nullptr));
    // The second Create must release the first buffer before failing, and both calls to Release
    // must then find nothing left to free.
    EXPECT_FALSE(b.Create(D3D11_BIND_CONSTANT_BUFFER, 100, D3D11_USAGE_DYNAMIC, nullptr));
    EXPECT_EQ(b.Buffer, nullptr);
    EXPECT_EQ(b.BufSize, 0u);
    b.Release();
    b.Release();
}

TEST_F(MzBufferTest, WritePathsByUsage)
{
    const std::vector<uint8_t> initial(64, 0xEE);
    const std::vector<uint8_t> data = Bytes(64, 1);
    // Pitches stay zero because they have no meaning for buffers. Every buffer below starts filled
    // with 0xEE.
    D3D11_SUBRESOURCE_DATA init = {initial.data(), 0, 0};

    MzBuffer dyn;
    ASSERT_TRUE(dyn.Create(D3D11_BIND_VERTEX_BUFFER, 64, D3D11_USAGE_DYNAMIC, &init));
    dyn.WriteData(data.data(), 64);
    EXPECT_EQ(Contents(dyn), data);

    MzBuffer def;
    ASSERT_TRUE(def.Create(D3D11_BIND_VERTEX_BUFFER, 64, D3D11_USAGE_DEFAULT, &init));
    def.WriteData(data.data(), 64);
    EXPECT_EQ(Contents(def), data);

    MzBuffer staging;
    ASSERT_TRUE(staging.Create(D3D11_BIND_VERTEX_BUFFER, 64, D3D11_USAGE_STAGING, &init));
    staging.WriteData(data.data(), 64);
    EXPECT_EQ(Contents(staging), data);

    MzBuffer immutable;
    ASSERT_TRUE(immutable.Create(D3D11_BIND_VERTEX_BUFFER, 64, D3D11_USAGE_IMMUTABLE, &init));
    immutable.WriteData(data.data(), 64);
    // The immutable buffer cannot be written, so it keeps its initial bytes and the write changes
    // nothing.
    EXPECT_EQ(Contents(immutable), initial);
}

TEST_F(MzBufferTest, WriteNeverGoesPastBufferOrSource)
{
    // A count beyond the buffer is cut to the buffer (mapped paths).
    const std::vector<uint8_t> big = Bytes(200, 3);
    MzBuffer dyn;
    ASSERT_TRUE(dyn.Create(D3D11_BIND_VERTEX_BUFFER, 80, D3D11_USAGE_DYNAMIC, nullptr));
    dyn.WriteData(big.data(), 200);
    // Only the first 80 of the 200 source bytes land in the 80-byte buffer.
    EXPECT_EQ(Contents(dyn), std::vector<uint8_t>(big.begin(), big.begin() + 80));

    // A default buffer is updated whole; a short source is padded with zeros, not read past.
    const std::vector<uint8_t> initial(64, 0xEE);
    D3D11_SUBRESOURCE_DATA init = {initial.data(), 0, 0};
    MzBuffer def;
    ASSERT_TRUE(def.Create(D3D11_BIND_VERTEX_BUFFER, 64, D3D11_USAGE_DEFAULT, &init));
    const std::vector<uint8_t> shortSrc = Bytes(16, 9);
    def.WriteData(shortSrc.data(), 16);
    // The buffer expected afterwards: 16 source bytes, then zeros where the initial 0xEE bytes
    // were.
    std::vector<uint8_t> expect(64, 0);
    std::copy(shortSrc.begin(), shortSrc.end(), expect.begin());
    EXPECT_EQ(Contents(def), expect);

    // Null sources and empty objects are refused without touching anything.
    def.WriteData(nullptr, 64);
    EXPECT_EQ(Contents(def), expect);
    // An object never created has no buffer, and writing to it must not create one.
    MzBuffer empty;
    empty.WriteData(big.data(), 200);
    EXPECT_EQ(empty.Buffer, nullptr);
}

TEST_F(MzBufferTest, ConstantBlockUploadsOnlyWhenDirty)
{
    // A new block starts dirty, before any buffer exists.
    MzConstantBuffer<Block96> cb;
    EXPECT_TRUE(cb.IsDirty);
    Block96 init = {};
    for (int i = 0; i < 24; ++i)
        init.values[i] = static_cast<float>(i);
    ASSERT_TRUE(cb.Create(&init));
    EXPECT_TRUE(cb.IsDirty);   // Create leaves the flag alone
    EXPECT_EQ(cb.Buffer.BufSize, 96u);
    EXPECT_EQ(cb.Buffer.BufUsage, D3D11_USAGE_DYNAMIC);
    // Reads the whole GPU buffer back and returns values[5], the value this test keeps changing.
    auto gpu = [&] {
        std::vector<uint8_t> bytes = Contents(cb.Buffer);
        Block96 b = {};
        std::memcpy(&b, bytes.data(), sizeof(b));
        return b.values[5];
    };
    // The data passed to Create is uploaded at once, so the GPU holds 5 before any Write.
    EXPECT_EQ(gpu(), 5.0f);

    // Write on a dirty block uploads CpuData and clears the flag.
    cb.Write();
    EXPECT_FALSE(cb.IsDirty);

    // A change made without Work is not uploaded by Write on a clean block.
    cb.CpuData.values[5] = 50.0f;
    cb.Write();
    EXPECT_EQ(gpu(), 5.0f);

    // Work returns CpuData for editing and marks the block dirty, so the next Write uploads 500.
    cb.Work().values[5] = 500.0f;
    EXPECT_TRUE(cb.IsDirty);
    cb.Write();
    EXPECT_FALSE(cb.IsDirty);
    EXPECT_EQ(gpu(), 500.0f);

    // After Release and a new Create the kept CPU copy is the new buffer's contents.
    cb.Release();
    EXPECT_TRUE(cb.IsDirty);
    EXPECT_EQ(cb.Buffer.Buffer, nullptr);
    EXPECT_EQ(cb.CpuData.values[5], 500.0f);
    // Create with no argument uploads the kept CpuData, so 500 survives the Release.
    ASSERT_TRUE(cb.Create());
    EXPECT_EQ(gpu(), 500.0f);
}
