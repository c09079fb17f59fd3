// Container, checksum and signature chunks against blobs made once by the system's D3DCompile under Wine
// (Fixtures/*.dxbc, from the .hlsl beside them) and against small cases built here.
#include <gtest/gtest.h>

#include "Dxbc.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using namespace mzsc;

namespace {

// A fixture that cannot be opened reads as an empty vector, which the size checks below then fail
// on.
std::vector<uint8_t> ReadFixture(const std::string& name)
{
    std::ifstream f(std::string(MZSC_FIXTURE_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

const char* const kFixtures[] = {"PassThrough_vs.dxbc", "Textured_ps.dxbc", "Transform_vs.dxbc", "Solid_ps.dxbc",
                                 "Loop_ps.dxbc"};

}  // namespace

TEST(DxbcChecksum, ReproducesReferenceContainers)
{
    for (const char* name : kFixtures) {
        std::vector<uint8_t> blob = ReadFixture(name);
        ASSERT_GE(blob.size(), 32u) << name;
        uint32_t sum[4];
        // The container stores its 16-byte checksum at offset 4, so recomputing it over the whole
        // blob must give those same bytes.
        DxbcChecksum(blob.data(), blob.size(), sum);
        EXPECT_EQ(0, std::memcmp(sum, blob.data() + 4, 16)) << name;
    }
}

TEST(DxbcChecksum, FixturesCoverBothFinalBlockLayouts)
{
    // The last block holds the bit count first when fewer than 56 bytes remain, otherwise an extra
    // block follows; the fixtures must exercise both.
    bool shortTail = false, longTail = false;
    for (const char* name : kFixtures) {
        // The test takes the hashed data to start at byte 20, and tail is the byte count of the
        // last 64-byte block. Example: a 300-byte blob gives 280 % 64 = 24, which is a short tail.
        size_t tail = (ReadFixture(name).size() - 20) % 64;
        (tail >= 56 ? longTail : shortTail) = true;
    }
    EXPECT_TRUE(shortTail);
    EXPECT_TRUE(longTail);
}

// Parsing and rebuilding must reproduce every byte, including the chunk offsets and the checksum
// that the builder computes.
TEST(DxbcContainer, RebuildingReferenceChunksGivesTheSameBytes)
{
    for (const char* name : kFixtures) {
        std::vector<uint8_t> blob = ReadFixture(name);
        std::vector<DxbcChunk> chunks;
        ASSERT_TRUE(ParseDxbcContainer(blob, chunks)) << name;
        EXPECT_EQ(blob, BuildDxbcContainer(chunks)) << name;
    }
}

// Only the first payload byte differs between a and b, yet their checksums must differ.
TEST(DxbcContainer, ChecksumChangesWithEveryByte)
{
    std::vector<DxbcChunk> chunks = {{FourCC('S', 'H', 'E', 'X'), {0x50, 0, 0, 0, 2, 0, 0, 0}}};
    std::vector<uint8_t> a = BuildDxbcContainer(chunks);
    chunks[0].data[0] = 0x51;
    std::vector<uint8_t> b = BuildDxbcContainer(chunks);
    EXPECT_NE(0, std::memcmp(a.data() + 4, b.data() + 4, 16));
}

TEST(DxbcContainer, RejectsTruncatedOrLyingHeaders)
{
    std::vector<uint8_t> blob = ReadFixture("Solid_ps.dxbc");
    std::vector<DxbcChunk> chunks;
    // Dropping the last 4 bytes makes the declared sizes point past the data.
    std::vector<uint8_t> cut(blob.begin(), blob.end() - 4);
    EXPECT_FALSE(ParseDxbcContainer(cut, chunks));
    std::vector<uint8_t> bad = blob;
    bad[28] = 0xFF;  // chunk count far beyond the data
    EXPECT_FALSE(ParseDxbcContainer(bad, chunks));
    bad = blob;
    bad[32] = 0xF0;  // first chunk offset beyond the end
    bad[33] = 0xFF;
    EXPECT_FALSE(ParseDxbcContainer(bad, chunks));
}

TEST(DxbcSignature, ReferenceSignaturesRoundTrip)
{
    for (const char* name : kFixtures) {
        std::vector<DxbcChunk> chunks;
        ASSERT_TRUE(ParseDxbcContainer(ReadFixture(name), chunks));
        for (const DxbcChunk& c : chunks) {
            if (c.fourCC != FourCC('I', 'S', 'G', 'N') && c.fourCC != FourCC('O', 'S', 'G', 'N')) continue;
            std::vector<SignatureElement> elems;
            ASSERT_TRUE(ParseSignatureChunk(c.data, elems)) << name;
            std::vector<uint8_t> again = BuildSignatureChunk(elems);
            // The built chunk is padded to a multiple of 4 with 0xab, the same fill the reference
            // chunks carry, which LayoutOfOneElement shows for the name.
            again.resize((again.size() + 3) & ~size_t(3), 0xab);
            EXPECT_EQ(c.data, again) << name;
        }
    }
}

TEST(DxbcSignature, VertexInputsOfTheReference)
{
    std::vector<DxbcChunk> chunks;
    ASSERT_TRUE(ParseDxbcContainer(ReadFixture("PassThrough_vs.dxbc"), chunks));
    std::vector<SignatureElement> in;
    // This relies on the input signature being the first chunk of this fixture; at() throws if
    // there are no chunks.
    ASSERT_TRUE(ParseSignatureChunk(chunks.at(0).data, in));
    ASSERT_EQ(3u, in.size());
    EXPECT_EQ("POSITION", in[0].semanticName);
    EXPECT_EQ(0x7, in[0].mask);
    EXPECT_EQ("TEXCOORD", in[1].semanticName);
    EXPECT_EQ(1u, in[1].reg);
    EXPECT_EQ(0x3, in[1].mask);
    EXPECT_EQ("COLOR", in[2].semanticName);
    EXPECT_EQ(ComponentType::Float32, in[2].componentType);
}

TEST(DxbcSignature, LayoutOfOneElement)
{
    SignatureElement e;
    e.semanticName = "TEXCOORD";
    e.semanticIndex = 3;
    e.systemValue = kSvUndefined;
    e.componentType = ComponentType::Float32;
    e.reg = 2;
    e.mask = 0x7;
    e.rwMask = 0x3;
    std::vector<uint8_t> c = BuildSignatureChunk({e});
    const uint8_t expect[] = {1, 0, 0, 0, 8, 0, 0, 0,                       // count, element offset
                              32, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, // name at 32, index 3, sysval, float
                              2, 0, 0, 0, 0x7, 0x3, 0, 0,                     // register, mask, used mask
                              'T', 'E', 'X', 'C', 'O', 'O', 'R', 'D', 0, 0xab, 0xab, 0xab};
    // 8 header bytes + 24 element bytes + a 9-byte name padded to 12 gives 44 bytes, and the name
    // starts at 8 + 24 = 32.
    ASSERT_EQ(sizeof(expect), c.size());
    EXPECT_EQ(0, std::memcmp(expect, c.data(), c.size()));
}
