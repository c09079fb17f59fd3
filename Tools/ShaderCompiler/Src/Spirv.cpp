// SPIR-V module reader.
#include "Spirv.h"

#include <cstring>

namespace mzsc {
// Maps an opcode number to its SPIR-V instruction name for messages. It returns nullptr for any
// opcode not listed, so callers must check before using the result. It knows more opcodes than
// spv::Op enumerates, and the cases are not in numeric order, which a switch does not need.
const char* SpirvOpName(uint32_t op)
{
    switch (op) {
    case 0: return "OpNop";
    case 1: return "OpUndef";
    case 2: return "OpSourceContinued";
    case 3: return "OpSource";
    case 4: return "OpSourceExtension";
    case 5: return "OpName";
    case 6: return "OpMemberName";
    case 7: return "OpString";
    case 8: return "OpLine";
    case 10: return "OpExtension";
    case 11: return "OpExtInstImport";
    case 12: return "OpExtInst";
    case 14: return "OpMemoryModel";
    case 15: return "OpEntryPoint";
    case 16: return "OpExecutionMode";
    case 17: return "OpCapability";
    case 19: return "OpTypeVoid";
    case 20: return "OpTypeBool";
    case 21: return "OpTypeInt";
    case 22: return "OpTypeFloat";
    case 23: return "OpTypeVector";
    case 24: return "OpTypeMatrix";
    case 25: return "OpTypeImage";
    case 26: return "OpTypeSampler";
    case 27: return "OpTypeSampledImage";
    case 28: return "OpTypeArray";
    case 29: return "OpTypeRuntimeArray";
    case 30: return "OpTypeStruct";
    case 32: return "OpTypePointer";
    case 33: return "OpTypeFunction";
    case 41: return "OpConstantTrue";
    case 42: return "OpConstantFalse";
    case 43: return "OpConstant";
    case 44: return "OpConstantComposite";
    case 46: return "OpConstantNull";
    case 54: return "OpFunction";
    case 55: return "OpFunctionParameter";
    case 56: return "OpFunctionEnd";
    case 57: return "OpFunctionCall";
    case 59: return "OpVariable";
    case 61: return "OpLoad";
    case 62: return "OpStore";
    case 65: return "OpAccessChain";
    case 66: return "OpInBoundsAccessChain";
    case 71: return "OpDecorate";
    case 72: return "OpMemberDecorate";
    case 77: return "OpVectorExtractDynamic";
    case 78: return "OpVectorInsertDynamic";
    case 79: return "OpVectorShuffle";
    case 80: return "OpCompositeConstruct";
    case 81: return "OpCompositeExtract";
    case 82: return "OpCompositeInsert";
    case 83: return "OpCopyObject";
    case 84: return "OpTranspose";
    case 86: return "OpSampledImage";
    case 87: return "OpImageSampleImplicitLod";
    case 88: return "OpImageSampleExplicitLod";
    case 109: return "OpConvertFToU";
    case 110: return "OpConvertFToS";
    case 111: return "OpConvertSToF";
    case 112: return "OpConvertUToF";
    case 124: return "OpBitcast";
    case 126: return "OpSNegate";
    case 127: return "OpFNegate";
    case 128: return "OpIAdd";
    case 129: return "OpFAdd";
    case 130: return "OpISub";
    case 131: return "OpFSub";
    case 132: return "OpIMul";
    case 133: return "OpFMul";
    case 134: return "OpUDiv";
    case 135: return "OpSDiv";
    case 136: return "OpFDiv";
    case 137: return "OpUMod";
    case 138: return "OpSRem";
    case 139: return "OpSMod";
    case 140: return "OpFRem";
    case 141: return "OpFMod";
    case 142: return "OpVectorTimesScalar";
    case 143: return "OpMatrixTimesScalar";
    case 144: return "OpVectorTimesMatrix";
    case 145: return "OpMatrixTimesVector";
    case 146: return "OpMatrixTimesMatrix";
    case 148: return "OpDot";
    case 154: return "OpAny";
    case 155: return "OpAll";
    case 156: return "OpIsNan";
    case 157: return "OpIsInf";
    case 164: return "OpLogicalEqual";
    case 165: return "OpLogicalNotEqual";
    case 166: return "OpLogicalOr";
    case 167: return "OpLogicalAnd";
    case 168: return "OpLogicalNot";
    case 169: return "OpSelect";
    case 170: return "OpIEqual";
    case 171: return "OpINotEqual";
    case 172: return "OpUGreaterThan";
    case 173: return "OpSGreaterThan";
    case 174: return "OpUGreaterThanEqual";
    case 175: return "OpSGreaterThanEqual";
    case 176: return "OpULessThan";
    case 177: return "OpSLessThan";
    case 178: return "OpULessThanEqual";
    case 179: return "OpSLessThanEqual";
    case 180: return "OpFOrdEqual";
    case 181: return "OpFUnordEqual";
    case 182: return "OpFOrdNotEqual";
    case 183: return "OpFUnordNotEqual";
    case 184: return "OpFOrdLessThan";
    case 185: return "OpFUnordLessThan";
    case 186: return "OpFOrdGreaterThan";
    case 187: return "OpFUnordGreaterThan";
    case 188: return "OpFOrdLessThanEqual";
    case 189: return "OpFUnordLessThanEqual";
    case 190: return "OpFOrdGreaterThanEqual";
    case 191: return "OpFUnordGreaterThanEqual";
    case 194: return "OpShiftRightLogical";
    case 195: return "OpShiftRightArithmetic";
    case 196: return "OpShiftLeftLogical";
    case 197: return "OpBitwiseOr";
    case 198: return "OpBitwiseXor";
    case 199: return "OpBitwiseAnd";
    case 200: return "OpNot";
    case 207: return "OpDPdx";
    case 208: return "OpDPdy";
    case 209: return "OpFwidth";
    case 245: return "OpPhi";
    case 246: return "OpLoopMerge";
    case 247: return "OpSelectionMerge";
    case 248: return "OpLabel";
    case 249: return "OpBranch";
    case 250: return "OpBranchConditional";
    case 251: return "OpSwitch";
    case 252: return "OpKill";
    case 253: return "OpReturn";
    case 254: return "OpReturnValue";
    case 255: return "OpUnreachable";
    case 317: return "OpNoLine";
    case 330: return "OpModuleProcessed";
    case 5632: return "OpDecorateString";
    case 5633: return "OpMemberDecorateString";
    case 63: return "OpCopyMemory";
    case 64: return "OpCopyMemorySized";
    case 67: return "OpPtrAccessChain";
    case 68: return "OpArrayLength";
    case 89: return "OpImageSampleDrefImplicitLod";
    case 90: return "OpImageSampleDrefExplicitLod";
    case 91: return "OpImageSampleProjImplicitLod";
    case 92: return "OpImageSampleProjExplicitLod";
    case 93: return "OpImageSampleProjDrefImplicitLod";
    case 94: return "OpImageSampleProjDrefExplicitLod";
    case 95: return "OpImageFetch";
    case 96: return "OpImageGather";
    case 97: return "OpImageDrefGather";
    case 98: return "OpImageRead";
    case 99: return "OpImageWrite";
    case 100: return "OpImage";
    case 101: return "OpImageQueryFormat";
    case 102: return "OpImageQueryOrder";
    case 103: return "OpImageQuerySizeLod";
    case 104: return "OpImageQuerySize";
    case 105: return "OpImageQueryLod";
    case 106: return "OpImageQueryLevels";
    case 107: return "OpImageQuerySamples";
    case 113: return "OpUConvert";
    case 114: return "OpSConvert";
    case 115: return "OpFConvert";
    case 116: return "OpQuantizeToF16";
    case 147: return "OpOuterProduct";
    case 149: return "OpIAddCarry";
    case 150: return "OpISubBorrow";
    case 151: return "OpUMulExtended";
    case 152: return "OpSMulExtended";
    case 158: return "OpIsFinite";
    case 159: return "OpIsNormal";
    case 160: return "OpSignBitSet";
    case 162: return "OpOrdered";
    case 163: return "OpUnordered";
    case 201: return "OpBitFieldInsert";
    case 202: return "OpBitFieldSExtract";
    case 203: return "OpBitFieldUExtract";
    case 204: return "OpBitReverse";
    case 205: return "OpBitCount";
    case 210: return "OpDPdxFine";
    case 211: return "OpDPdyFine";
    case 212: return "OpFwidthFine";
    case 213: return "OpDPdxCoarse";
    case 214: return "OpDPdyCoarse";
    case 215: return "OpFwidthCoarse";
    case 218: return "OpEmitVertex";
    case 219: return "OpEndPrimitive";
    case 224: return "OpControlBarrier";
    case 225: return "OpMemoryBarrier";
    case 227: return "OpAtomicLoad";
    case 228: return "OpAtomicStore";
    case 229: return "OpAtomicExchange";
    case 230: return "OpAtomicCompareExchange";
    case 232: return "OpAtomicIIncrement";
    case 233: return "OpAtomicIDecrement";
    case 234: return "OpAtomicIAdd";
    case 235: return "OpAtomicISub";
    case 236: return "OpAtomicSMin";
    case 237: return "OpAtomicUMin";
    case 238: return "OpAtomicSMax";
    case 239: return "OpAtomicUMax";
    case 240: return "OpAtomicAnd";
    case 241: return "OpAtomicOr";
    case 242: return "OpAtomicXor";
    case 256: return "OpLifetimeStart";
    case 257: return "OpLifetimeStop";
    case 400: return "OpCopyLogical";
    case 4416: return "OpTerminateInvocation";
    case 5380: return "OpDemoteToHelperInvocation";
    case 5381: return "OpIsHelperInvocationEXT";
    default: return nullptr;
    }
}

// Does the same for GLSL.std.450 extended instruction numbers, the literal that selects the
// function in an OpExtInst of that set. Unlisted numbers give nullptr.
const char* GlslStdName(uint32_t op)
{
    switch (op) {
    case 1: return "Round";
    case 2: return "RoundEven";
    case 3: return "Trunc";
    case 4: return "FAbs";
    case 5: return "SAbs";
    case 6: return "FSign";
    case 8: return "Floor";
    case 9: return "Ceil";
    case 10: return "Fract";
    case 11: return "Radians";
    case 12: return "Degrees";
    case 13: return "Sin";
    case 14: return "Cos";
    case 15: return "Tan";
    case 26: return "Pow";
    case 27: return "Exp";
    case 28: return "Log";
    case 29: return "Exp2";
    case 30: return "Log2";
    case 31: return "Sqrt";
    case 32: return "InverseSqrt";
    case 37: return "FMin";
    case 38: return "UMin";
    case 39: return "SMin";
    case 40: return "FMax";
    case 41: return "UMax";
    case 42: return "SMax";
    case 43: return "FClamp";
    case 44: return "UClamp";
    case 45: return "SClamp";
    case 46: return "FMix";
    case 48: return "Step";
    case 49: return "SmoothStep";
    case 50: return "Fma";
    case 66: return "Length";
    case 67: return "Distance";
    case 68: return "Cross";
    case 69: return "Normalize";
    case 71: return "Reflect";
    case 79: return "NMin";
    case 80: return "NMax";
    case 81: return "NClamp";
    case 16: return "Asin";
    case 17: return "Acos";
    case 18: return "Atan";
    case 19: return "Sinh";
    case 20: return "Cosh";
    case 21: return "Tanh";
    case 22: return "Asinh";
    case 23: return "Acosh";
    case 24: return "Atanh";
    case 25: return "Atan2";
    case 33: return "Determinant";
    case 34: return "MatrixInverse";
    case 35: return "Modf";
    case 36: return "ModfStruct";
    case 47: return "IMix";
    case 51: return "Frexp";
    case 52: return "FrexpStruct";
    case 53: return "Ldexp";
    case 70: return "FaceForward";
    case 72: return "Refract";
    case 73: return "FindILsb";
    case 74: return "FindSMsb";
    case 75: return "FindUMsb";
    case 76: return "InterpolateAtCentroid";
    case 77: return "InterpolateAtSample";
    case 78: return "InterpolateAtOffset";
    default: return nullptr;
    }
}

// Decodes a literal string starting at word index first. Bytes come out of each word lowest byte
// first, and decoding stops at the first zero byte, so a four-letter name fills one word exactly
// and its terminator needs the whole next word. If no zero byte appears before the end of w, every
// remaining byte is returned. A first at or past the end yields an empty string.
std::string SpirvString(const std::vector<uint32_t>& w, size_t first)
{
    std::string s;
    for (size_t i = first; i < w.size(); ++i) {
        for (int b = 0; b < 4; ++b) {
            char c = char((w[i] >> (8 * b)) & 0xFF);
            if (c == 0) return s;
            s.push_back(c);
        }
    }
    return s;
}

// True when id carries decoration dec at all, whether or not it has literal operands, such as a
// Block decoration.
bool SpirvModule::Has(uint32_t id, uint32_t dec) const
{
    auto it = decorations.find(id);
    return it != decorations.end() && it->second.count(dec) != 0;
}

// Returns the first literal of decoration dec on id. It returns def when the id is undecorated,
// lacks dec, or dec was recorded with no literals. Any later literals stay only in decorations.
uint32_t SpirvModule::Dec(uint32_t id, uint32_t dec, uint32_t def) const
{
    auto it = decorations.find(id);
    if (it == decorations.end()) return def;
    auto d = it->second.find(dec);
    if (d == it->second.end() || d->second.empty()) return def;
    return d->second[0];
}

// Reads a whole module word by word into m, which is not cleared first, so entries already there
// stay unless an instruction overwrites them. On any failure it returns false with error set, and
// m keeps whatever was parsed before the failure. It succeeds only if at least one OpEntryPoint
// was seen.
bool ParseSpirv(const std::vector<uint32_t>& words, SpirvModule& m, std::string& error)
{
    // The first five words are the module header (magic, version, generator, id bound, schema).
    // Only the magic is checked, and instructions start right after the header.
    if (words.size() < 5 || words[0] != 0x07230203u) {
        error = "not a SPIR-V module (bad magic number)";
        return false;
    }
    size_t pos = 5;
    while (pos < words.size()) {
        // The first word of each instruction packs the total word count, opcode word included, in
        // the high 16 bits and the opcode in the low 16.
        uint32_t count = words[pos] >> 16;
        uint16_t op = uint16_t(words[pos] & 0xFFFF);
        // A zero count would never advance pos and would loop forever, and a count past the end
        // would read beyond words. For example, count 4 at pos 10 with 13 words fails because 14 >
        // 13.
        if (count == 0 || pos + count > words.size()) {
            error = "truncated SPIR-V instruction";
            return false;
        }
        SpirvInst inst;
        inst.op = op;
        // Only the operands are copied and the opcode word is dropped, so w[0] is the first
        // operand, usually a result id or target id.
        inst.w.assign(words.begin() + pos + 1, words.begin() + pos + count);
        pos += count;
        const std::vector<uint32_t>& w = inst.w;
        // Checks that the instruction has at least n operands before indexed reads. The error
        // names the opcode, with a generic fallback because SpirvOpName can return nullptr.
        auto need = [&](size_t n) {
            if (w.size() < n) {
                error = std::string("malformed ") + (SpirvOpName(op) ? SpirvOpName(op) : "instruction");
                return false;
            }
            return true;
        };
        using namespace spv;
        switch (op) {
        case OpName:
            if (!need(1)) return false;
            // A later OpName for the same id replaces the earlier name.
            m.names[w[0]] = SpirvString(w, 1);
            break;
        case OpMemberName:
            if (!need(2)) return false;
            m.memberNames[w[0]][w[1]] = SpirvString(w, 2);
            break;
        case OpExtInstImport:
            if (!need(1)) return false;
            // Only an import of the GLSL.std.450 set is recorded, so its OpExtInst uses can be
            // recognized by set id. glslStdSet stays 0 if the module imports no such set.
            if (SpirvString(w, 1) == "GLSL.std.450") m.glslStdSet = w[0];
            break;
        case OpEntryPoint:
            if (!need(3)) return false;
            // Only the first entry point is kept; later ones still go into insts but change
            // nothing here.
            if (m.entryFunction == 0) {
                m.entryModel = w[0];
                m.entryFunction = w[1];
                size_t i = 2;
                // The operands are the execution model, the function id, a null-terminated name
                // padded to whole words, then the interface ids. The name ends with the first word
                // holding any zero byte, and that word is consumed too. With a four-letter name,
                // w[2] has no zero byte and w[3] is the terminator word, so the loop stops with i
                // = 4 and the interface starts at w[4].
                while (i < w.size()) {  // skip the name string
                    uint32_t x = w[i++];
                    if ((x & 0xFF000000u) == 0 || (x & 0x00FF0000u) == 0 || (x & 0x0000FF00u) == 0 || (x & 0xFFu) == 0) break;
                }
                m.entryInterface.assign(w.begin() + long(i), w.end());
            }
            break;
        case OpDecorate:
            if (!need(2)) return false;
            // w[0] is the target id, w[1] the decoration and the rest its literals. A repeated
            // decoration on the same id replaces the earlier literals.
            m.decorations[w[0]][w[1]].assign(w.begin() + 2, w.end());
            // ArrayStride is also copied to arrayStrides for direct lookup by type id.
            if (w[1] == DecArrayStride && w.size() > 2) m.arrayStrides[w[0]] = w[2];
            break;
        case OpDecorateString:
            if (!need(2)) return false;
            // Only UserSemantic string decorations are kept; other OpDecorateString instructions
            // survive only in insts.
            if (w[1] == DecUserSemantic) m.userSemantics[w[0]] = SpirvString(w, 2);
            break;
        case OpMemberDecorate:
            if (!need(3)) return false;
            // The operands are the struct type id, the member index, the decoration, then
            // literals. A member's layout entry is created by the first matching decoration, and
            // fields not set keep their defaults.
            if (w[2] == DecOffset && w.size() > 3) m.memberLayouts[w[0]][w[1]].offset = w[3];
            if (w[2] == DecMatrixStride && w.size() > 3) m.memberLayouts[w[0]][w[1]].matrixStride = w[3];
            // When a member has both RowMajor and ColMajor, the later instruction wins.
            if (w[2] == DecRowMajor) m.memberLayouts[w[0]][w[1]].rowMajor = true;
            if (w[2] == DecColMajor) m.memberLayouts[w[0]][w[1]].rowMajor = false;
            break;
        // Types are keyed by result id. operator[] creates the entry, so fields not set here keep
        // their SpirvType defaults.
        case OpTypeVoid: m.types[w.at(0)].kind = TypeKind::Void; break;
        case OpTypeBool: m.types[w.at(0)].kind = TypeKind::Bool; break;
        case OpTypeInt: {
            if (!need(3)) return false;
            SpirvType& t = m.types[w[0]];
            // Signedness is a literal operand, and any non-zero value counts as signed.
            t.kind = TypeKind::Int; t.width = w[1]; t.isSigned = w[2] != 0;
            break;
        }
        case OpTypeFloat: {
            if (!need(2)) return false;
            SpirvType& t = m.types[w[0]];
            t.kind = TypeKind::Float; t.width = w[1];
            break;
        }
        case OpTypeVector:
        case OpTypeMatrix: {
            if (!need(3)) return false;
            SpirvType& t = m.types[w[0]];
            // For a vector, elem is the component type and count the component count. For a
            // matrix, elem is the column type and count the column count.
            t.kind = op == OpTypeVector ? TypeKind::Vector : TypeKind::Matrix; t.elem = w[1]; t.count = w[2];
            // The rejected type has already been stored in m.types by the time this check fails.
            if (t.count < 2 || t.count > 4) {
                error = "vector or matrix with other than 2 to 4 components";
                return false;
            }
            break;
        }
        case OpTypeImage: {
            if (!need(3)) return false;
            SpirvType& t = m.types[w[0]];
            // After the id come the sampled type, Dim, depth, arrayed and multisampled operands.
            // Depth (w[3]) is not read, and the last two are optional here, defaulting to false.
            t.kind = TypeKind::Image; t.elem = w[1]; t.dim = w[2];
            t.arrayed = w.size() > 4 && w[4] != 0;
            t.multisampled = w.size() > 5 && w[5] != 0;
            break;
        }
        case OpTypeSampler: m.types[w.at(0)].kind = TypeKind::Sampler; break;
        case OpTypeSampledImage: {
            if (!need(2)) return false;
            SpirvType& t = m.types[w[0]];
            t.kind = TypeKind::SampledImage; t.elem = w[1];
            break;
        }
        case OpTypeArray: {
            if (!need(3)) return false;
            SpirvType& t = m.types[w[0]];
            // The length operand is the id of a constant, not a literal, so it is looked up among
            // constants read by earlier instructions. A constant's w is result type, result id,
            // value, so w[2] is the low word of its value. If the id is not in constants, as with
            // any opcode not collected there, count stays 0.
            t.kind = TypeKind::Array; t.elem = w[1]; t.count = 0;
            auto c = m.constants.find(w[2]);
            if (c != m.constants.end() && c->second.w.size() >= 3) t.count = c->second.w[2];
            break;
        }
        case OpTypeStruct: {
            if (!need(1)) return false;
            SpirvType& t = m.types[w[0]];
            // Members are the ids of the member types in declaration order; a struct with no
            // operands after its id gets an empty list.
            t.kind = TypeKind::Struct; t.members.assign(w.begin() + 1, w.end());
            break;
        }
        case OpTypePointer: {
            if (!need(3)) return false;
            SpirvType& t = m.types[w[0]];
            // The operand order is storage class, then pointee type.
            t.kind = TypeKind::Pointer; t.storage = w[1]; t.elem = w[2];
            break;
        }
        case OpTypeFunction: m.types[w.at(0)].kind = TypeKind::Function; break;
        // Constants are keyed by w[1], their result id, because w[0] is the result type. need(2)
        // guarantees both ids, and the whole instruction is copied so values and composite parts
        // remain available.
        case OpConstantTrue: case OpConstantFalse: case OpConstant: case OpConstantComposite: case OpConstantNull:
            if (!need(2)) return false;
            m.constants[w[1]] = inst;
            break;
        default:
            break;
        }
        // Every instruction, recognized or not, is kept in file order. The copy placed in
        // constants was taken before this move.
        m.insts.push_back(std::move(inst));
    }
    // A module with no instructions, or one without OpEntryPoint, fails here even though every
    // instruction parsed.
    if (m.entryFunction == 0) {
        error = "SPIR-V module has no entry point";
        return false;
    }
    return true;
}

}  // namespace mzsc
