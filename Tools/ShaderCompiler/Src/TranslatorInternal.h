// Internal to the translator: the intermediate form (SM5-shaped instructions on virtual registers), the
// values the lowering tracks per SPIR-V id, and the Translator class whose stages live in one file each:
//   Translator_Lowering.cpp      types and constant-buffer layout, values, declarations, memory access
//   Translator_Instructions.cpp  SPIR-V arithmetic, composite and GLSL.std.450 instructions
//   Translator_ControlFlow.cpp   structured blocks to if/else/loop/switch, phi moves on edges
//   Translator_Passes.cpp        clean-up passes on the linear list (copies, repeated values, forwarding)
//   Translator_Registers.cpp     temp register components from live ranges
//   Translator_Encoding.cpp      SM5 tokens, signatures and the DXBC container
//   Translator.cpp               the order of the stages and the public entry point
#pragma once

#include "Translator.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>

namespace mzsc::detail {

struct TranslateError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void Fail(const std::string& msg) { throw TranslateError(msg); }

inline std::string OpName(uint32_t op)
{
    const char* n = SpirvOpName(op);
    return n ? std::string(n) : "Op" + std::to_string(op);
}

// ---------------------------------------------------------------- IR

enum class OK { None, Temp, Input, Output, Imm, Cb, Resource, Sampler, Null };

struct IOp {
    OK kind = OK::None;
    int n = 0;                       // lanes
    uint8_t sel[4] = {0, 1, 2, 3};   // Temp: value components; Input/Output/Cb: register components; Resource: texel comps
    uint32_t imm[4] = {0, 0, 0, 0};
    int vreg = -1;
    int reg = 0;                     // input/output/cb register, resource or sampler index
    int slot = 0;                    // constant buffer slot
    int relVreg = -1;
    uint8_t relComp = 0;
    bool neg = false;
    bool abs = false;
    bool fixed = false;              // lanes are swizzle positions 0..n-1, not the destination's components
    bool select1 = false;            // one component select (conditions, relative indices)
};

struct IInst {
    uint32_t op = 0;
    uint32_t controls = 0;
    std::vector<IOp> dst;
    std::vector<IOp> src;
    std::vector<uint32_t> extra;
};

// An instruction a pass has dropped; the pass takes it out of the list with DropRemoved.
constexpr uint32_t kOpRemoved = 0xFFFF;

inline void MarkRemoved(IInst& in)
{
    in.op = kOpRemoved;
    in.dst.clear();
    in.src.clear();
}

struct VregInfo {
    int comps = 1;
    bool multi = false;  // assigned in several places (variables, phis)
};

// ---------------------------------------------------------------- values

enum class VK { None, Temp, Imm, Input, Cb, CbAgg, Agg, Resource, Sampler, SampledImage };

struct Val {
    VK kind = VK::None;
    uint32_t type = 0;
    int n = 0;
    uint8_t c[4] = {0, 1, 2, 3};
    int vreg = -1;
    uint32_t imm[4] = {0, 0, 0, 0};
    int reg = 0;             // input register, cb slot, resource index
    int sampler = 0;
    uint32_t offset = 0;     // Cb/CbAgg byte offset inside the buffer
    int relVreg = -1;        // Cb/CbAgg: register index added at run time
    uint8_t relComp = 0;
    uint32_t matStride = 16;
    bool rowMajor = false;
    std::vector<Val> members;
};

struct Ptr {
    uint32_t storage = 0;
    uint32_t pointee = 0;
    // Uniform
    int slot = 0;
    uint32_t offset = 0;
    int relVreg = -1;
    uint8_t relComp = 0;
    uint32_t matStride = 16;
    bool rowMajor = false;
    // Function variables and Input/Output
    int vreg = -1;
    int reg = 0;
    int compOffset = 0;
    bool isOutputDepth = false;
    // A component of a vector chosen at run time: the vector (at offset / compOffset) and the index.
    int dynVreg = -1;
    uint8_t dynComp = 0;
    uint32_t dynVecType = 0;
    // UniformConstant
    uint32_t var = 0;
};

struct IoVar {
    int reg = 0;
    int comps = 4;
    uint32_t type = 0;
    SignatureElement sig;
    bool used = false;
    uint8_t usedMask = 0;
    bool flat = false;
    bool noPerspective = false;
};

struct Block {
    uint32_t label = 0;
    std::vector<const SpirvInst*> body;
    std::vector<const SpirvInst*> phis;
    const SpirvInst* merge = nullptr;
    const SpirvInst* term = nullptr;
};

// A construct that `break` leaves: a loop or a switch.
struct LoopCtx {
    bool isLoop;
    uint32_t header, merge, cont;
};

struct CbInfo {
    uint32_t sizeRegs = 0;
    bool dynamic = false;
};

class Translator {
public:
    Translator(const SpirvModule& m, const SpirvModule* declared) : m_(m), declared_(declared) {}
    void Run(TranslateResult& result);
    // "<file>:<line>" of the instruction being lowered, from the module's OpLine debug information;
    // empty when the module has none or no instruction is being lowered.
    std::string Location() const;

private:
    struct SourceLine {
        uint32_t file = 0;   // id of the OpString naming the file
        uint32_t line = 0;
    };
    std::map<const SpirvInst*, SourceLine> lineOf_;   // from the OpLine in force at each instruction
    const SpirvInst* current_ = nullptr;              // the instruction being lowered, for error locations
    const SpirvModule& m_;
    const SpirvModule* declared_ = nullptr;  // the module before optimisation, for inputs it dropped
    bool pixel_ = false;
    std::vector<IInst> code_;
    std::vector<VregInfo> vregs_;
    std::map<uint32_t, Val> vals_;
    std::map<uint32_t, Ptr> ptrs_;
    std::map<uint32_t, IoVar> inputs_, outputs_;
    std::map<uint32_t, int> uniformSlot_;          // Uniform block variable -> cb slot
    std::map<uint32_t, int> resourceOf_, samplerOf_;  // UniformConstant variables
    std::map<int, CbInfo> cbs_;
    std::map<int, uint32_t> resourcesUsed_;  // index -> dimension token
    std::set<int> samplersUsed_;
    std::map<uint32_t, Block> blocks_;
    std::vector<LoopCtx> loops_;   // breakable constructs, innermost last
    const LoopCtx* InnerLoop() const
    {
        for (auto it = loops_.rbegin(); it != loops_.rend(); ++it)
            if (it->isLoop) return &*it;
        return nullptr;
    }
    bool LastIsJump() const
    {
        return !code_.empty() && (code_.back().op == kOpBreak || code_.back().op == kOpRet || code_.back().op == kOpContinue);
    }
    void EmitSwitch(uint32_t b, const SpirvInst& term, uint32_t merge);
    std::map<int, uint32_t> loopRanges_;
    int nesting_ = 0;
    std::vector<size_t> copies_;   // moves out of local variables, candidates for EliminateCopies

    // ---- types
    const SpirvType& T(uint32_t id) const
    {
        auto it = m_.types.find(id);
        if (it == m_.types.end()) Fail("unknown type id " + std::to_string(id));
        return it->second;
    }
    uint32_t Scalar(uint32_t type) const
    {
        const SpirvType& t = T(type);
        if (t.kind == TypeKind::Vector) return t.elem;
        return type;
    }
    bool IsFloat(uint32_t type) const { return T(Scalar(type)).kind == TypeKind::Float; }
    bool IsSigned(uint32_t type) const
    {
        const SpirvType& t = T(Scalar(type));
        return t.kind == TypeKind::Int && t.isSigned;
    }
    int Comps(uint32_t type) const
    {
        const SpirvType& t = T(type);
        if (t.kind == TypeKind::Vector) {
            if (t.count < 1 || t.count > 4) Fail("vector of more than four components");
            return int(t.count);
        }
        if (t.kind == TypeKind::Float || t.kind == TypeKind::Int || t.kind == TypeKind::Bool) {
            if (t.width != 32 && t.kind != TypeKind::Bool) Fail("only 32-bit scalars are supported");
            return 1;
        }
        return 0;
    }
    // Bytes a value of `type` spans in a constant buffer; rowMajor is the SPIR-V decoration of a matrix
    // (HLSL's default column_major), whose rows are the stored vectors.
    uint32_t TypeSize(uint32_t type, uint32_t matStride, bool rowMajor = false) const;
    struct HlslLayout {
        std::vector<uint32_t> offsets;
        uint32_t size = 0;
    };
    mutable std::map<uint32_t, HlslLayout> hlslLayouts_;
    const HlslLayout& HlslLayoutOf(uint32_t structType) const;
    void CheckMemberOffset(uint32_t structType, uint32_t index, uint32_t offset) const;

    // ---- IR helpers
    int NewVreg(int comps, bool multi = false)
    {
        vregs_.push_back({comps, multi});
        return int(vregs_.size() - 1);
    }
    IOp DstTemp(int vreg, int n, int first = 0)
    {
        IOp o;
        o.kind = OK::Temp;
        o.vreg = vreg;
        o.n = n;
        for (int k = 0; k < 4; ++k) o.sel[k] = uint8_t(std::min(3, first + k));
        return o;
    }
    IOp Src(const Val& v, int lanes);
    IOp SrcLane(const Val& v, int comp);
    Val TempVal(int vreg, int n, uint32_t type)
    {
        Val v;
        v.kind = VK::Temp;
        v.vreg = vreg;
        v.n = n;
        v.type = type;
        return v;
    }
    // An aggregate (matrix, array, struct) of `type`, members still to be added.
    Val AggVal(uint32_t type)
    {
        Val v;
        v.kind = VK::Agg;
        v.type = type;
        return v;
    }
    void Emit(uint32_t op, std::vector<IOp> dst, std::vector<IOp> src, uint32_t controls = 0)
    {
        IInst i;
        i.op = op;
        i.controls = controls;
        i.dst = std::move(dst);
        i.src = std::move(src);
        code_.push_back(std::move(i));
    }
    Val Op1(uint32_t op, uint32_t type, int n, const Val& a, uint32_t controls = 0, bool negA = false, bool absA = false)
    {
        int v = NewVreg(n);
        IOp s = Src(a, n);
        s.neg = negA;
        s.abs = absA;
        Emit(op, {DstTemp(v, n)}, {s}, controls);
        return TempVal(v, n, type);
    }
    Val Op2(uint32_t op, uint32_t type, int n, const Val& a, const Val& b, bool negB = false, uint32_t controls = 0)
    {
        int v = NewVreg(n);
        IOp sb = Src(b, n);
        sb.neg = negB;
        Emit(op, {DstTemp(v, n)}, {Src(a, n), sb}, controls);
        return TempVal(v, n, type);
    }
    Val Op3(uint32_t op, uint32_t type, int n, const Val& a, const Val& b, const Val& c, bool negA = false)
    {
        int v = NewVreg(n);
        IOp sa = Src(a, n);
        sa.neg = negA;
        Emit(op, {DstTemp(v, n)}, {sa, Src(b, n), Src(c, n)});
        return TempVal(v, n, type);
    }
    Val Dot(const Val& a, const Val& b, int n, uint32_t scalarType)
    {
        if (n == 1) return Op2(kOpMul, scalarType, 1, a, b);
        int v = NewVreg(1);
        IOp sa = Src(a, n), sb = Src(b, n);
        sa.fixed = sb.fixed = true;
        uint32_t op = n == 2 ? kOpDp2 : n == 3 ? kOpDp3 : kOpDp4;
        Emit(op, {DstTemp(v, 1)}, {sa, sb});
        return TempVal(v, 1, scalarType);
    }
    Val Imm(uint32_t type, int n, const uint32_t* bits)
    {
        Val v;
        v.kind = VK::Imm;
        v.type = type;
        v.n = n;
        for (int k = 0; k < n; ++k) v.imm[k] = bits[k];
        return v;
    }
    Val ImmF(float f, int n = 1)
    {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        uint32_t bits[4] = {b, b, b, b};
        return Imm(0, n, bits);
    }
    Val ImmU(uint32_t u, int n = 1)
    {
        uint32_t bits[4] = {u, u, u, u};
        return Imm(0, n, bits);
    }
    Val Comp(const Val& v, int k) const;
    Val Materialize(const Val& v);
    Val SelectComponent(const Val& vec, const Val& index, uint32_t scalarType);
    void InsertComponent(int vreg, int n, const Val& index, const Val& value);
    Val DynIndex(const Ptr& p) const
    {
        Val v;
        v.kind = VK::Temp;
        v.vreg = p.dynVreg;
        v.n = 1;
        v.c[0] = p.dynComp;
        return v;
    }
    void MovInto(int vreg, int first, const Val& v);

    // ---- SPIR-V
    Val& Get(uint32_t id);
    Val ConstantVal(uint32_t id);
    Val Extract(const Val& base, uint32_t index);
    Val ExtractDynamicCbElement(const Val& base, const Val& index);
    Val LoadCb(int slot, uint32_t type, uint32_t offset, int relVreg, uint8_t relComp, uint32_t matStride, bool rowMajor);
    void DeclareIo();
    void DeclareUniforms();
    void AccessChain(const SpirvInst& inst);
    void Load(const SpirvInst& inst);
    void Store(const SpirvInst& inst);
    void Instruction(const SpirvInst& inst);
    void ExtInst(const SpirvInst& inst);
    Val MatTimesVec(const Val& mat, const Val& vec, uint32_t resultType);
    Val ColumnOf(const Val& mat, int col);
    int MatCols(const Val& mat) const;
    void Compare(const SpirvInst& inst, uint32_t op, bool swap);
    void Convert(const SpirvInst& inst, uint32_t op);

    // ---- control flow
    void BuildBlocks(const std::vector<const SpirvInst*>& fn);
    void EmitBody(const Block& b);
    void EmitFrom(uint32_t b, uint32_t stop);
    uint32_t EmitLoop(uint32_t h);
    void EmitIf(uint32_t b, const Val& cond, uint32_t t, uint32_t f, uint32_t merge);
    void EmitArm(uint32_t from, uint32_t x, uint32_t merge);
    void EmitContinueBlock(bool atSite);
    void EdgeMoves(uint32_t from, uint32_t to);
    IOp Cond(const Val& v)
    {
        IOp o = SrcLane(v, 0);
        o.select1 = true;
        return o;
    }

    // ---- back end
    void EliminateCopies();
    void ForwardResults();
    void ReuseValues();
    void DropRemoved();
    std::vector<std::pair<int, int>> Allocate(uint32_t& tempCount);
    void Encode(const std::vector<std::pair<int, int>>& phys, uint32_t tempCount, TranslateResult& r);
};

}  // namespace mzsc::detail
