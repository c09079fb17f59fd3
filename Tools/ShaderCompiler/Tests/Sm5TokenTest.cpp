// SM5 token encoding: instructions built with our encoders must appear token for token in the programs
// of the reference containers (made by the system's D3DCompile, Fixtures/), and a few encodings that the
// references do not contain are checked against their documented bit layout.
#include <gtest/gtest.h>

#include "Dxbc.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

using namespace mzsc;

namespace {

std::vector<uint32_t> ProgramTokens(const std::string& fixture)
{
    std::ifstream f(std::string(MZSC_FIXTURE_DIR) + "/" + fixture, std::ios::binary);
    std::vector<uint8_t> blob((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<DxbcChunk> chunks;
    std::vector<uint32_t> tokens;
    if (!ParseDxbcContainer(blob, chunks)) return tokens;
    for (const DxbcChunk& c : chunks) {
        if (c.fourCC != FourCC('S', 'H', 'D', 'R') && c.fourCC != FourCC('S', 'H', 'E', 'X')) continue;
        for (size_t i = 0; i + 3 < c.data.size(); i += 4)
            tokens.push_back(uint32_t(c.data[i]) | (uint32_t(c.data[i + 1]) << 8) | (uint32_t(c.data[i + 2]) << 16) |
                             (uint32_t(c.data[i + 3]) << 24));
    }
    return tokens;
}

// The tokens of one instruction as our builder writes it.
std::vector<uint32_t> One(uint32_t opcodeToken, const std::vector<Sm5Operand>& ops, const std::vector<uint32_t>& extra = {})
{
    Sm5ProgramBuilder b(true);
    b.Emit(opcodeToken, ops, extra);
    std::vector<uint8_t> bytes = b.Finish();
    std::vector<uint32_t> t;
    for (size_t i = 8; i + 3 < bytes.size(); i += 4)
        t.push_back(uint32_t(bytes[i]) | (uint32_t(bytes[i + 1]) << 8) | (uint32_t(bytes[i + 2]) << 16) | (uint32_t(bytes[i + 3]) << 24));
    return t;
}

bool Contains(const std::vector<uint32_t>& hay, const std::vector<uint32_t>& needle)
{
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

const uint8_t kXyzw[4] = {0, 1, 2, 3};

}  // namespace

TEST(Sm5Tokens, DeclarationsOfTheVertexReference)
{
    std::vector<uint32_t> ref = ProgramTokens("PassThrough_vs.dxbc");
    ASSERT_FALSE(ref.empty());
    EXPECT_EQ(0x00010050u, ref[0]);  // vs_5_0
    EXPECT_EQ(ref.size(), ref[1]);
    EXPECT_TRUE(Contains(ref, One(OpcodeToken(kOpDclInput), {OperandMask(kOperInput, 0, 0x7)})));
    EXPECT_TRUE(Contains(ref, One(OpcodeToken(kOpDclOutputSiv), {OperandMask(kOperOutput, 0, 0xF)}, {kSvPosition})));
    EXPECT_TRUE(Contains(ref, One(OpcodeToken(kOpDclOutput), {OperandMask(kOperOutput, 1, 0x3)})));
    EXPECT_TRUE(Contains(ref, One(OpcodeToken(kOpDclTemps), {}, {4})));
}

TEST(Sm5Tokens, MovesOfTheVertexReference)
{
    std::vector<uint32_t> ref = ProgramTokens("PassThrough_vs.dxbc");
    // mov r0.xyzw, v2.xyzw
    EXPECT_TRUE(Contains(ref, One(OpcodeToken(kOpMov), {OperandMask(kOperTemp, 0, 0xF), OperandSwizzle(kOperInput, 2, kXyzw)})));
    // mov r1.z, l(1.0)
    EXPECT_TRUE(Contains(ref, One(OpcodeToken(kOpMov), {OperandMask(kOperTemp, 1, 0x4), OperandImm1(0x3f800000u)})));
    // mov r1.w, r2.x (vkd3d writes a replicated swizzle)
    const uint8_t xxxx[4] = {0, 0, 0, 0};
    EXPECT_TRUE(Contains(ref, One(OpcodeToken(kOpMov), {OperandMask(kOperTemp, 1, 0x8), OperandSwizzle(kOperTemp, 2, xxxx)})));
    EXPECT_EQ(OpcodeToken(kOpRet) | (1u << 24), ref.back());
}

TEST(Sm5Tokens, SamplingAndConstantsOfThePixelReference)
{
    std::vector<uint32_t> ref = ProgramTokens("Textured_ps.dxbc");
    ASSERT_FALSE(ref.empty());
    EXPECT_EQ(0x00000050u, ref[0]);  // ps_5_0
    Sm5Operand cb = OperandSwizzle(kOperConstantBuffer, 1, kXyzw);
    cb.tokens = {(cb.tokens[0] & ~(3u << 20)) | (2u << 20), 1, 1};
    EXPECT_TRUE(Contains(ref, One(OpcodeToken(kOpDclConstantBuffer), {cb})));
    EXPECT_TRUE(Contains(ref, One(OpcodeToken(kOpDclSampler), {OperandNoComponents(kOperSampler, 0)})));
    EXPECT_TRUE(Contains(ref, One(OpcodeToken(kOpDclResource, 3u << 11), {OperandNoComponents(kOperResource, 0)}, {0x5555u})));
    EXPECT_TRUE(Contains(ref, One(OpcodeToken(kOpDclInputPs, kInterpLinear << 11), {OperandMask(kOperInput, 1, 0x3)})));
    // sample r1.xyzw, r1.xyxx, t0.xyzw, s0
    const uint8_t xyxx[4] = {0, 1, 0, 0};
    EXPECT_TRUE(Contains(ref, One(OpcodeToken(kOpSample), {OperandMask(kOperTemp, 1, 0xF), OperandSwizzle(kOperTemp, 1, xyxx),
                                                            OperandSwizzle(kOperResource, 0, kXyzw),
                                                            OperandNoComponents(kOperSampler, 0)})));
    // mov r2.xyzw, cb1[0].xyzw
    EXPECT_TRUE(Contains(ref, One(OpcodeToken(kOpMov), {OperandMask(kOperTemp, 2, 0xF),
                                                         OperandConstantBuffer(1, 0, kXyzw, false, 0, 0)})));
}

TEST(Sm5Tokens, DocumentedBitLayouts)
{
    // Operand token: components (bits 0-1), selection mode (2-3), mask/swizzle (4-11), type (12-19),
    // index dimension (20-21), index representations (22-30), extended flag (31).
    EXPECT_EQ(0x001000F2u, OperandMask(kOperTemp, 0, 0xF).tokens[0]);
    EXPECT_EQ(0x0010000Au | (2u << 4), OperandSelect1(kOperTemp, 3, 2).tokens[0]);
    const uint8_t swz[4] = {3, 2, 1, 0};
    EXPECT_EQ(0x00101000u | 2u | (1u << 2) | (0x1Bu << 4), OperandSwizzle(kOperInput, 0, swz).tokens[0]);
    EXPECT_EQ((std::vector<uint32_t>{0x0000D000u}), OperandNull().tokens);
    // cb8[r2.y + 2].xyzw: second index is immediate plus relative, followed by the relative operand.
    Sm5Operand rel = OperandConstantBuffer(8, 2, kXyzw, true, 2, 1);
    EXPECT_EQ((std::vector<uint32_t>{0x00208E46u | (3u << 25), 8, 2, 0x0010001Au, 2}), rel.tokens);
    // Negation: extended operand token of type 1 with the modifier in bits 6-13.
    Sm5Operand neg = OperandSwizzle(kOperTemp, 0, kXyzw);
    AddModifier(neg, true, false);
    EXPECT_EQ((std::vector<uint32_t>{0x80100E46u, 0x00000041u, 0}), neg.tokens);
    Sm5Operand absNeg = OperandSwizzle(kOperTemp, 0, kXyzw);
    AddModifier(absNeg, true, true);
    EXPECT_EQ(0x000000C1u, absNeg.tokens[1]);
    // Opcode token: length in bits 24-30, saturate bit 13, test-nonzero bit 18.
    std::vector<uint32_t> sat = One(OpcodeToken(kOpMov, kInstSaturate), {OperandMask(kOperTemp, 0, 1), OperandSwizzle(kOperTemp, 1, kXyzw)});
    EXPECT_EQ(0x05002036u, sat[0]);
    std::vector<uint32_t> ifnz = One(OpcodeToken(kOpIf, kInstTestNonZero), {OperandSelect1(kOperTemp, 0, 0)});
    EXPECT_EQ(0x0304001Fu, ifnz[0]);
}
