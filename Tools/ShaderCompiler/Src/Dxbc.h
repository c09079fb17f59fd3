// DXBC container pieces: the container with its checksum, input/output signature chunks and the
// token encoding of shader model 5 programs (SHEX).
// Implemented: what the translator emits. Not implemented: hull/domain/geometry/compute declarations,
// interfaces, 64-bit immediates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mzsc {

// Four-character chunk codes, little endian as stored.
constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) | (uint32_t(uint8_t(d)) << 24);
}

struct DxbcChunk {
    uint32_t fourCC = 0;
    std::vector<uint8_t> data;
};

// The checksum the runtime compares: MD5 with its own final-block layout over bytes 20..end of the container.
void DxbcChecksum(const uint8_t* container, size_t size, uint32_t out[4]);

// Assembles "DXBC", checksum, version 1, total size, chunk offsets and the chunks.
std::vector<uint8_t> BuildDxbcContainer(const std::vector<DxbcChunk>& chunks);

// Chunk list of an existing container (for tests). Returns false on a malformed container.
bool ParseDxbcContainer(const std::vector<uint8_t>& blob, std::vector<DxbcChunk>& chunks);

enum class ComponentType : uint32_t { Unknown = 0, UInt32 = 1, SInt32 = 2, Float32 = 3 };

// System value names as written in signatures and in dcl_*_siv tokens.
enum SystemValue : uint32_t {
    kSvUndefined = 0,
    kSvPosition = 1,
    kSvClipDistance = 2,
    kSvCullDistance = 3,
    kSvRenderTargetArrayIndex = 4,
    kSvViewportArrayIndex = 5,
    kSvVertexId = 6,
    kSvPrimitiveId = 7,
    kSvInstanceId = 8,
    kSvIsFrontFace = 9,
    kSvSampleIndex = 10,
    kSvTarget = 64,
    kSvDepth = 65,
};

struct SignatureElement {
    std::string semanticName;
    uint32_t semanticIndex = 0;
    uint32_t systemValue = kSvUndefined;
    ComponentType componentType = ComponentType::Float32;
    uint32_t reg = 0;
    uint8_t mask = 0;      // components that exist
    uint8_t rwMask = 0;    // inputs: components read; outputs: components never written
};

// ISGN/OSGN payload: element count, 8, 24-byte elements, then the names.
std::vector<uint8_t> BuildSignatureChunk(const std::vector<SignatureElement>& elements);
bool ParseSignatureChunk(const std::vector<uint8_t>& data, std::vector<SignatureElement>& elements);

// ---- SM4/SM5 token encoding ----

enum Sm5Opcode : uint32_t {
    kOpAdd = 0, kOpAnd = 1, kOpBreak = 2, kOpBreakc = 3, kOpCase = 6, kOpContinue = 7, kOpContinuec = 8, kOpDefault = 10,
    kOpDerivRtx = 11, kOpDerivRty = 12, kOpDiscard = 13, kOpDiv = 14, kOpDp2 = 15, kOpDp3 = 16, kOpDp4 = 17,
    kOpElse = 18, kOpEndif = 21, kOpEndloop = 22, kOpEndswitch = 23, kOpEq = 24, kOpExp = 25, kOpFrc = 26, kOpFtoi = 27,
    kOpFtou = 28, kOpGe = 29, kOpIadd = 30, kOpIf = 31, kOpIeq = 32, kOpIge = 33, kOpIlt = 34, kOpImad = 35,
    kOpImax = 36, kOpImin = 37, kOpImul = 38, kOpIne = 39, kOpIneg = 40, kOpIshl = 41, kOpIshr = 42,
    kOpItof = 43, kOpLog = 47, kOpLoop = 48, kOpLt = 49, kOpMad = 50, kOpMin = 51, kOpMax = 52, kOpMov = 54,
    kOpMovc = 55, kOpMul = 56, kOpNe = 57, kOpNot = 59, kOpOr = 60, kOpRet = 62, kOpRoundNe = 64,
    kOpRoundNi = 65, kOpRoundPi = 66, kOpRoundZ = 67, kOpRsq = 68, kOpSample = 69, kOpSampleL = 72,
    kOpSampleB = 74, kOpSqrt = 75, kOpSwitch = 76, kOpSincos = 77, kOpUdiv = 78, kOpUlt = 79, kOpUge = 80, kOpUmax = 83,
    kOpUmin = 84, kOpUshr = 85, kOpUtof = 86, kOpXor = 87,
    kOpDclResource = 88, kOpDclConstantBuffer = 89, kOpDclSampler = 90, kOpDclInput = 95,
    kOpDclInputSgv = 96, kOpDclInputSiv = 97, kOpDclInputPs = 98, kOpDclInputPsSgv = 99,
    kOpDclInputPsSiv = 100, kOpDclOutput = 101, kOpDclOutputSgv = 102, kOpDclOutputSiv = 103,
    kOpDclTemps = 104, kOpDclGlobalFlags = 106,
};

enum Sm5OperandType : uint32_t {
    kOperTemp = 0, kOperInput = 1, kOperOutput = 2, kOperImm32 = 4, kOperSampler = 6, kOperResource = 7,
    kOperConstantBuffer = 8, kOperNull = 13, kOperOutputDepth = 12,
};

constexpr uint32_t kInstSaturate = 1u << 13;
constexpr uint32_t kInstTestNonZero = 1u << 18;

// Interpolation modes of dcl_input_ps.
enum : uint32_t { kInterpConstant = 1, kInterpLinear = 2, kInterpLinearNoPerspective = 4 };

// Opcode token; the length (in tokens, including this one) is patched by the program builder.
inline uint32_t OpcodeToken(uint32_t opcode, uint32_t controls = 0) { return opcode | controls; }

// One operand: its tokens (operand token, optional extended token, indices).
struct Sm5Operand {
    std::vector<uint32_t> tokens;
};

uint32_t SwizzleBits(const uint8_t swz[4]);

// Operand builders. Register-file operands carry a 1D immediate index unless said otherwise.
Sm5Operand OperandMask(uint32_t type, uint32_t index, uint8_t mask);                 // dest r0.xy
Sm5Operand OperandSwizzle(uint32_t type, uint32_t index, const uint8_t swz[4]);      // src r0.xyzw
Sm5Operand OperandSelect1(uint32_t type, uint32_t index, uint8_t comp);              // src r0.x
Sm5Operand OperandImm4(const uint32_t v[4]);
Sm5Operand OperandImm1(uint32_t v);
Sm5Operand OperandNull();
Sm5Operand OperandNoComponents(uint32_t type, uint32_t index);                       // s0
// cbN[reg] or cbN[rel + reg] with the relative part being a temp register component.
Sm5Operand OperandConstantBuffer(uint32_t slot, uint32_t reg, const uint8_t swz[4], bool relative,
                                 uint32_t relTemp, uint8_t relComp);
// Adds a neg/abs modifier (extended operand token).
void AddModifier(Sm5Operand& op, bool neg, bool abs);

class Sm5ProgramBuilder {
public:
    Sm5ProgramBuilder(bool pixelShader) : m_pixel(pixelShader) {}
    void Emit(uint32_t opcodeToken, const std::vector<Sm5Operand>& operands, const std::vector<uint32_t>& extra = {});
    void EmitRaw(const std::vector<uint32_t>& tokens) { m_tokens.insert(m_tokens.end(), tokens.begin(), tokens.end()); }
    size_t InstructionCount() const { return m_instructions; }
    std::vector<uint8_t> Finish() const; // SHEX payload
private:
    bool m_pixel;
    std::vector<uint32_t> m_tokens;
    size_t m_instructions = 0;
};

}  // namespace mzsc
