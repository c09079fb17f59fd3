// Minimal SPIR-V module reader: instructions, types, constants, decorations and names, as far as the
// translator needs them. Opcode and enum values are those of the published SPIR-V and GLSL.std.450
// instruction set references.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mzsc {

namespace spv {
// Opcode numbers that the reader and translator refer to by name. The uint16_t underlying type
// matches the 16-bit opcode field of an instruction's first word.
enum Op : uint16_t {
    OpNop = 0, OpUndef = 1, OpSourceContinued = 2, OpSource = 3, OpSourceExtension = 4, OpName = 5,
    OpMemberName = 6, OpString = 7, OpLine = 8, OpExtension = 10, OpExtInstImport = 11, OpExtInst = 12,
    OpMemoryModel = 14, OpEntryPoint = 15, OpExecutionMode = 16, OpCapability = 17, OpTypeVoid = 19,
    OpTypeBool = 20, OpTypeInt = 21, OpTypeFloat = 22, OpTypeVector = 23, OpTypeMatrix = 24, OpTypeImage = 25,
    OpTypeSampler = 26, OpTypeSampledImage = 27, OpTypeArray = 28, OpTypeRuntimeArray = 29, OpTypeStruct = 30,
    OpTypePointer = 32, OpTypeFunction = 33, OpConstantTrue = 41, OpConstantFalse = 42, OpConstant = 43,
    OpConstantComposite = 44, OpConstantNull = 46, OpFunction = 54, OpFunctionParameter = 55,
    OpFunctionEnd = 56, OpFunctionCall = 57, OpVariable = 59, OpLoad = 61, OpStore = 62, OpAccessChain = 65,
    OpInBoundsAccessChain = 66, OpDecorate = 71, OpMemberDecorate = 72, OpVectorExtractDynamic = 77,
    OpVectorInsertDynamic = 78, OpVectorShuffle = 79, OpCompositeConstruct = 80, OpCompositeExtract = 81,
    OpCompositeInsert = 82, OpCopyObject = 83, OpTranspose = 84, OpSampledImage = 86,
    OpImageSampleImplicitLod = 87, OpImageSampleExplicitLod = 88, OpConvertFToU = 109, OpConvertFToS = 110,
    OpConvertSToF = 111, OpConvertUToF = 112, OpBitcast = 124, OpSNegate = 126, OpFNegate = 127, OpIAdd = 128,
    OpFAdd = 129, OpISub = 130, OpFSub = 131, OpIMul = 132, OpFMul = 133, OpUDiv = 134, OpSDiv = 135,
    OpFDiv = 136, OpUMod = 137, OpSRem = 138, OpSMod = 139, OpFRem = 140, OpFMod = 141,
    OpVectorTimesScalar = 142, OpMatrixTimesScalar = 143, OpVectorTimesMatrix = 144,
    OpMatrixTimesVector = 145, OpMatrixTimesMatrix = 146, OpDot = 148, OpAny = 154, OpAll = 155,
    OpIsNan = 156, OpIsInf = 157, OpLogicalEqual = 164, OpLogicalNotEqual = 165, OpLogicalOr = 166,
    OpLogicalAnd = 167, OpLogicalNot = 168, OpSelect = 169, OpIEqual = 170, OpINotEqual = 171,
    OpUGreaterThan = 172, OpSGreaterThan = 173, OpUGreaterThanEqual = 174, OpSGreaterThanEqual = 175,
    OpULessThan = 176, OpSLessThan = 177, OpULessThanEqual = 178, OpSLessThanEqual = 179, OpFOrdEqual = 180,
    OpFUnordEqual = 181, OpFOrdNotEqual = 182, OpFUnordNotEqual = 183, OpFOrdLessThan = 184,
    OpFUnordLessThan = 185, OpFOrdGreaterThan = 186, OpFUnordGreaterThan = 187, OpFOrdLessThanEqual = 188,
    OpFUnordLessThanEqual = 189, OpFOrdGreaterThanEqual = 190, OpFUnordGreaterThanEqual = 191,
    OpShiftRightLogical = 194, OpShiftRightArithmetic = 195, OpShiftLeftLogical = 196, OpBitwiseOr = 197,
    OpBitwiseXor = 198, OpBitwiseAnd = 199, OpNot = 200, OpDPdx = 207, OpDPdy = 208, OpFwidth = 209,
    OpPhi = 245, OpLoopMerge = 246, OpSelectionMerge = 247, OpLabel = 248, OpBranch = 249,
    OpBranchConditional = 250, OpSwitch = 251, OpKill = 252, OpReturn = 253, OpReturnValue = 254,
    OpUnreachable = 255, OpNoLine = 317, OpModuleProcessed = 330, OpDecorateString = 5632,
    OpMemberDecorateString = 5633,
};

// Decoration numbers as they appear in the second operand of OpDecorate and the third operand of
// OpMemberDecorate.
enum Decoration : uint32_t {
    DecBlock = 2, DecRowMajor = 4, DecColMajor = 5, DecArrayStride = 6, DecMatrixStride = 7, DecBuiltIn = 11,
    DecNoPerspective = 13, DecFlat = 14, DecLocation = 30, DecBinding = 33, DecDescriptorSet = 34,
    DecOffset = 35, DecUserSemantic = 5635,
};

// Values of the BuiltIn decoration's literal, as returned by Dec(id, DecBuiltIn).
enum BuiltIn : uint32_t { BuiltInPosition = 0, BuiltInVertexId = 5, BuiltInInstanceId = 6, BuiltInFragCoord = 15,
                          BuiltInFrontFacing = 17, BuiltInFragDepth = 22, BuiltInVertexIndex = 42,
                          BuiltInInstanceIndex = 43 };

// Storage class values, as found in OpTypePointer's first operand and kept in SpirvType::storage.
enum StorageClass : uint32_t { UniformConstant = 0, Input = 1, Uniform = 2, Output = 3, Private = 6,
                               Function = 7 };

// Extended instruction numbers for the set whose import id ParseSpirv stores in glslStdSet.
enum GlslStd : uint32_t {
    GlslRound = 1, GlslRoundEven = 2, GlslTrunc = 3, GlslFAbs = 4, GlslSAbs = 5, GlslFSign = 6, GlslFloor = 8,
    GlslCeil = 9, GlslFract = 10, GlslRadians = 11, GlslDegrees = 12, GlslSin = 13, GlslCos = 14, GlslTan = 15,
    GlslPow = 26, GlslExp = 27, GlslLog = 28, GlslExp2 = 29, GlslLog2 = 30, GlslSqrt = 31,
    GlslInverseSqrt = 32, GlslFMin = 37, GlslUMin = 38, GlslSMin = 39, GlslFMax = 40, GlslUMax = 41,
    GlslSMax = 42, GlslFClamp = 43, GlslUClamp = 44, GlslSClamp = 45, GlslFMix = 46, GlslStep = 48,
    GlslSmoothStep = 49, GlslFma = 50, GlslLength = 66, GlslDistance = 67, GlslCross = 68,
    GlslNormalize = 69, GlslReflect = 71, GlslNMin = 79, GlslNMax = 80, GlslNClamp = 81,
};
}  // namespace spv

const char* SpirvOpName(uint32_t op);
const char* GlslStdName(uint32_t op);

// One instruction as read by ParseSpirv; op holds the low 16 bits of its first word.
struct SpirvInst {
    uint16_t op = 0;
    std::vector<uint32_t> w;  // operands after the opcode word
};

enum class TypeKind { Void, Bool, Int, Float, Vector, Matrix, Image, Sampler, SampledImage, Array, Struct,
                      Pointer, Function, Other };

// A type decoded from an OpType* instruction, and which fields matter depends on kind. An entry
// created for an id with no type instruction would keep kind Other.
struct SpirvType {
    TypeKind kind = TypeKind::Other;
    // Set only for Int and Float types; every other kind keeps the default 32.
    uint32_t width = 32;
    bool isSigned = false;
    uint32_t elem = 0;      // vector/matrix/array element, pointer pointee, sampled image's image
    uint32_t count = 0;     // vector size, matrix columns, array length
    uint32_t storage = 0;   // pointer storage class
    uint32_t dim = 0;       // image dimensionality
    bool arrayed = false;   // image array
    bool multisampled = false;
    // Member type ids of a struct in member order, indexed the same way as memberNames and
    // memberLayouts.
    std::vector<uint32_t> members;
};

// Per-member values from OpMemberDecorate. A field stays at its default when its decoration is
// absent, so an offset of 0 looks the same as no Offset decoration.
struct MemberLayout {
    uint32_t offset = 0;
    uint32_t matrixStride = 0;
    bool rowMajor = false;
};

// Holds everything ParseSpirv extracts from one module. insts is the full instruction stream in
// file order, and the maps are indexes by result or target id filled in the same pass.
// entryFunction stays 0 until an entry point is read.
struct SpirvModule {
    std::vector<SpirvInst> insts;
    std::map<uint32_t, SpirvType> types;
    std::map<uint32_t, SpirvInst> constants;         // OpConstant*, result id -> instruction
    std::map<uint32_t, std::string> names;
    std::map<uint32_t, std::map<uint32_t, std::string>> memberNames;   // struct -> member -> name
    std::map<uint32_t, std::map<uint32_t, std::vector<uint32_t>>> decorations;   // id -> decoration -> literals
    std::map<uint32_t, std::string> userSemantics;
    std::map<uint32_t, std::map<uint32_t, MemberLayout>> memberLayouts;           // struct -> member -> layout
    // Array type id mapped to its ArrayStride, duplicated from decorations.
    std::map<uint32_t, uint32_t> arrayStrides;
    // Result id of the GLSL.std.450 import, or 0 if there is none.
    uint32_t glslStdSet = 0;
    // Execution model literal of the first OpEntryPoint.
    uint32_t entryModel = 0;
    uint32_t entryFunction = 0;
    // Interface variable ids listed by the first OpEntryPoint after its name.
    std::vector<uint32_t> entryInterface;

    // Has tests whether a decoration is present; Dec reads its first literal or returns def.
    bool Has(uint32_t id, uint32_t dec) const;
    uint32_t Dec(uint32_t id, uint32_t dec, uint32_t def = 0) const;
};

// Parses a binary module; on failure returns false with a message.
bool ParseSpirv(const std::vector<uint32_t>& words, SpirvModule& module, std::string& error);

// Reads a null-terminated literal string packed four bytes per word, starting at w[first].
std::string SpirvString(const std::vector<uint32_t>& w, size_t first);

}  // namespace mzsc
