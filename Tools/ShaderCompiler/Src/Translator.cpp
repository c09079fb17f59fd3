// SPIR-V to SM5 translation. Three stages: SPIR-V instructions become a linear list of SM5-shaped
// instructions on virtual registers (structured control flow maps one to one onto if/else/loop);
// virtual registers get temp register components from their live ranges; the list is encoded.
#include "Translator.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>

namespace mzsc {
namespace {

struct TranslateError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& msg) { throw TranslateError(msg); }

std::string OpName(uint32_t op)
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

void MarkRemoved(IInst& in)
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

private:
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

uint32_t Translator::TypeSize(uint32_t type, uint32_t matStride, bool rowMajor) const
{
    const SpirvType& t = T(type);
    switch (t.kind) {
    case TypeKind::Float: case TypeKind::Int: case TypeKind::Bool: return 4;
    case TypeKind::Vector: return 4 * t.count;
    case TypeKind::Matrix:
        if (rowMajor) return matStride * uint32_t(Comps(t.elem) - 1) + 4 * t.count;
        return matStride * (t.count - 1) + TypeSize(t.elem, 16);
    case TypeKind::Array: {
        auto s = m_.arrayStrides.find(type);
        uint32_t stride = s != m_.arrayStrides.end() ? s->second : 16;
        return t.count ? stride * (t.count - 1) + TypeSize(t.elem, matStride, rowMajor) : 0;
    }
    case TypeKind::Struct: {
        uint32_t end = 0;
        auto lay = m_.memberLayouts.find(type);
        for (size_t i = 0; i < t.members.size(); ++i) {
            MemberLayout ml;
            if (lay != m_.memberLayouts.end() && lay->second.count(uint32_t(i))) ml = lay->second.at(uint32_t(i));
            end = std::max(end, ml.offset + TypeSize(t.members[i], ml.matrixStride ? ml.matrixStride : 16, ml.rowMajor));
        }
        return end;
    }
    default: Fail("type without a size in a constant buffer");
    }
}

// glslang starts a member after an array, struct or matrix on a new 16-byte row, where HLSL's packing puts
// a scalar or vector that fits into the unused tail of that row. Offsets of the members by HLSL's rules
// (from the start of the struct) and the struct's size; a member read where the two rules disagree would
// silently differ from a CPU mirror written by the HLSL rules, so reading one is refused.
const Translator::HlslLayout& Translator::HlslLayoutOf(uint32_t structType) const
{
    auto done = hlslLayouts_.find(structType);
    if (done != hlslLayouts_.end()) return done->second;
    const SpirvType& t = T(structType);
    auto lay = m_.memberLayouts.find(structType);
    HlslLayout out;
    uint32_t cursor = 0;
    for (size_t i = 0; i < t.members.size(); ++i) {
        MemberLayout ml;
        if (lay != m_.memberLayouts.end() && lay->second.count(uint32_t(i))) ml = lay->second.at(uint32_t(i));
        uint32_t mt = t.members[i];
        const SpirvType& m = T(mt);
        uint32_t start = cursor, size = 0;
        if (m.kind == TypeKind::Float || m.kind == TypeKind::Int || m.kind == TypeKind::Bool || m.kind == TypeKind::Vector) {
            size = 4 * uint32_t(Comps(mt));
            if (start % 16 + size > 16) start = (start + 15) / 16 * 16;
        } else {
            start = (start + 15) / 16 * 16;
            uint32_t elem = mt;
            while (T(elem).kind == TypeKind::Array) {
                auto st = m_.arrayStrides.find(elem);
                uint32_t s = st != m_.arrayStrides.end() ? st->second : 16;
                size += s * (T(elem).count ? T(elem).count - 1 : 0);
                elem = T(elem).elem;
            }
            if (T(elem).kind == TypeKind::Struct) size += HlslLayoutOf(elem).size;
            else size += TypeSize(elem, ml.matrixStride ? ml.matrixStride : 16, ml.rowMajor);
        }
        out.offsets.push_back(start);
        cursor = start + size;
    }
    out.size = cursor;
    return hlslLayouts_[structType] = out;
}

void Translator::CheckMemberOffset(uint32_t structType, uint32_t index, uint32_t offset) const
{
    const HlslLayout& l = HlslLayoutOf(structType);
    if (index >= l.offsets.size() || l.offsets[index] == offset) return;
    auto lay = m_.memberLayouts.find(structType);
    auto offsetOf = [&](uint32_t i) {
        return lay != m_.memberLayouts.end() && lay->second.count(i) ? lay->second.at(i).offset : 0u;
    };
    auto nameOf = [&](uint32_t i) {
        std::string name = m_.names.count(structType) ? m_.names.at(structType) : "struct";
        auto mn = m_.memberNames.find(structType);
        name += ".";
        name += mn != m_.memberNames.end() && mn->second.count(i) ? mn->second.at(i) : std::to_string(i);
        return name;
    };
    // The first member out of place is the one to pad before; everything after it moves with it.
    uint32_t first = 0;
    while (first < index && l.offsets[first] == offsetOf(first)) ++first;
    std::string msg = "constant-buffer member " + nameOf(first) + " is at byte " + std::to_string(offsetOf(first)) +
                      " here but at byte " + std::to_string(l.offsets[first]) +
                      " by HLSL's packing (in the tail of the array, struct or matrix before it)";
    if (first != index) msg += ", and so is " + nameOf(index) + ", which the shader reads";
    Fail(msg + ": pad that array, struct or matrix to a whole 16-byte row, or start the member on a new row");
}

IOp Translator::Src(const Val& v, int lanes)
{
    IOp o;
    o.n = lanes;
    auto compOf = [&](int k) { return v.n == 1 ? v.c[0] : v.c[std::min(k, v.n - 1)]; };
    if (v.n != 1 && v.n < lanes) Fail("internal: operand has fewer components than the operation");
    switch (v.kind) {
    case VK::Temp:
        o.kind = OK::Temp;
        o.vreg = v.vreg;
        for (int k = 0; k < 4; ++k) o.sel[k] = compOf(k);
        break;
    case VK::Input:
        o.kind = OK::Input;
        o.reg = v.reg;
        for (int k = 0; k < 4; ++k) o.sel[k] = compOf(k);
        break;
    case VK::Imm:
        o.kind = OK::Imm;
        for (int k = 0; k < 4; ++k) o.imm[k] = v.n == 1 ? v.imm[0] : v.imm[std::min(k, v.n - 1)];
        break;
    case VK::Cb:
        o.kind = OK::Cb;
        o.slot = v.reg;
        o.reg = int(v.offset / 16);
        o.relVreg = v.relVreg;
        o.relComp = v.relComp;
        for (int k = 0; k < 4; ++k) o.sel[k] = uint8_t((compOf(k) + (v.offset % 16) / 4) & 3);
        break;
    default:
        Fail("internal: value of this kind cannot be an operand");
    }
    return o;
}

IOp Translator::SrcLane(const Val& v, int comp)
{
    return Src(Comp(v, comp), 1);
}

Val Translator::Comp(const Val& v, int k) const
{
    if (v.kind == VK::Temp || v.kind == VK::Input || v.kind == VK::Cb || v.kind == VK::Imm) {
        if (k >= v.n && v.n != 1) Fail("internal: component out of range");
        Val r = v;
        r.n = 1;
        r.type = v.type ? Scalar(v.type) : 0;
        if (v.kind == VK::Imm) r.imm[0] = v.imm[v.n == 1 ? 0 : k];
        else r.c[0] = v.c[v.n == 1 ? 0 : k];
        return r;
    }
    Fail("internal: component of a non-vector value");
}

// Copies a value into a fresh temp (used where a value must live in a register of its own).
Val Translator::Materialize(const Val& v)
{
    int vr = NewVreg(v.n);
    Emit(kOpMov, {DstTemp(vr, v.n)}, {Src(v, v.n)});
    return TempVal(vr, v.n, v.type);
}

void Translator::MovInto(int vreg, int first, const Val& v)
{
    Emit(kOpMov, {DstTemp(vreg, v.n, first)}, {Src(v, v.n)});
}

// vec[index] with the index known only at run time: a chain of selects (an index out of range gives
// component 0).
Val Translator::SelectComponent(const Val& vec, const Val& index, uint32_t scalarType)
{
    Val r = Comp(vec, 0);
    for (int k = 1; k < vec.n; ++k) {
        Val eq = Op2(kOpIeq, 0, 1, index, ImmU(uint32_t(k)));
        r = Op3(kOpMovc, scalarType, 1, eq, Comp(vec, k), r);
    }
    if (r.kind != VK::Temp) r = Materialize(r);
    r.type = scalarType;
    return r;
}

// vreg[index] = value with the index known only at run time (an index out of range changes nothing).
void Translator::InsertComponent(int vreg, int n, const Val& index, const Val& value)
{
    for (int k = 0; k < n; ++k) {
        Val eq = Op2(kOpIeq, 0, 1, index, ImmU(uint32_t(k)));
        Val old = TempVal(vreg, 1, 0);
        old.c[0] = uint8_t(k);
        Emit(kOpMovc, {DstTemp(vreg, 1, k)}, {Src(eq, 1), Src(value, 1), Src(old, 1)});
    }
}

Val& Translator::Get(uint32_t id)
{
    auto it = vals_.find(id);
    if (it != vals_.end()) return it->second;
    if (m_.constants.count(id)) {
        vals_[id] = ConstantVal(id);
        return vals_[id];
    }
    Fail("use of an unsupported or undefined value %" + std::to_string(id));
}

Val Translator::ConstantVal(uint32_t id)
{
    const SpirvInst& c = m_.constants.at(id);
    uint32_t type = c.w.at(0);
    const SpirvType& t = T(type);
    Val v;
    v.type = type;
    switch (c.op) {
    case spv::OpConstantTrue: return [&] { Val r = ImmU(0xFFFFFFFFu); r.type = type; return r; }();
    case spv::OpConstantFalse: return [&] { Val r = ImmU(0); r.type = type; return r; }();
    case spv::OpConstant: {
        if (c.w.size() != 3) Fail("only 32-bit constants are supported");
        Val r = ImmU(c.w[2]);
        r.type = type;
        return r;
    }
    case spv::OpConstantNull: {
        if (t.kind == TypeKind::Vector || Comps(type) == 1) {
            Val r = ImmU(0, Comps(type));
            r.type = type;
            return r;
        }
        Fail("OpConstantNull of a composite type is not supported");
    }
    case spv::OpConstantComposite: {
        if (t.kind == TypeKind::Vector) {
            Val r;
            r.kind = VK::Imm;
            r.type = type;
            r.n = int(t.count);
            for (size_t i = 2; i < c.w.size() && i - 2 < 4; ++i) r.imm[i - 2] = Get(c.w[i]).imm[0];
            return r;
        }
        Val r = AggVal(type);
        for (size_t i = 2; i < c.w.size(); ++i) r.members.push_back(Get(c.w[i]));
        return r;
    }
    default: Fail("unsupported constant " + OpName(c.op));
    }
}

Val Translator::LoadCb(int slot, uint32_t type, uint32_t offset, int relVreg, uint8_t relComp, uint32_t matStride,
                       bool rowMajor)
{
    Val v;
    v.type = type;
    v.reg = slot;
    v.offset = offset;
    v.relVreg = relVreg;
    v.relComp = relComp;
    v.matStride = matStride;
    v.rowMajor = rowMajor;
    const SpirvType& t = T(type);
    if (t.kind == TypeKind::Vector || t.kind == TypeKind::Float || t.kind == TypeKind::Int || t.kind == TypeKind::Bool) {
        v.kind = VK::Cb;
        v.n = Comps(type);
        if ((offset % 16) / 4 + uint32_t(v.n) > 4) Fail("a constant-buffer vector straddles a 16-byte row");
        for (int k = 0; k < 4; ++k) v.c[k] = uint8_t(k);
        if (t.kind == TypeKind::Bool) {
            // Booleans are stored as 32-bit integers; turn them into all-ones masks.
            Val z = ImmU(0, v.n);
            return Op2(kOpIne, type, v.n, v, z);
        }
        return v;
    }
    v.kind = VK::CbAgg;
    return v;
}

Val Translator::Extract(const Val& base, uint32_t index)
{
    const SpirvType& t = T(base.type);
    switch (base.kind) {
    case VK::Agg:
        if (index >= base.members.size()) Fail("composite index out of range");
        return base.members[index];
    case VK::CbAgg: {
        if (t.kind == TypeKind::Struct) {
            MemberLayout ml;
            auto lay = m_.memberLayouts.find(base.type);
            if (lay != m_.memberLayouts.end() && lay->second.count(index)) ml = lay->second.at(index);
            if (index >= t.members.size()) Fail("struct member index out of range");
            CheckMemberOffset(base.type, index, ml.offset);
            return LoadCb(base.reg, t.members[index], base.offset + ml.offset, base.relVreg, base.relComp,
                          ml.matrixStride ? ml.matrixStride : 16, ml.rowMajor);
        }
        if (t.kind == TypeKind::Array) {
            auto s = m_.arrayStrides.find(base.type);
            uint32_t stride = s != m_.arrayStrides.end() ? s->second : 16;
            return LoadCb(base.reg, t.elem, base.offset + stride * index, base.relVreg, base.relComp, base.matStride,
                          base.rowMajor);
        }
        if (t.kind == TypeKind::Matrix) {
            if (base.rowMajor) {
                // Column of a matrix stored by rows: gather the components.
                int rows = Comps(t.elem);
                int v = NewVreg(rows);
                for (int r = 0; r < rows; ++r) {
                    Val e = LoadCb(base.reg, Scalar(t.elem), base.offset + base.matStride * uint32_t(r) + 4 * index,
                                   base.relVreg, base.relComp, 16, false);
                    MovInto(v, r, e);
                }
                return TempVal(v, rows, t.elem);
            }
            return LoadCb(base.reg, t.elem, base.offset + base.matStride * index, base.relVreg, base.relComp, 16, false);
        }
        Fail("unsupported constant-buffer composite");
    }
    case VK::Temp: case VK::Input: case VK::Cb: case VK::Imm:
        if (int(index) >= base.n) Fail("vector component index out of range");
        return Comp(base, int(index));
    default:
        Fail("OpCompositeExtract on an unsupported value");
    }
}

int Translator::MatCols(const Val& mat) const
{
    const SpirvType& t = T(mat.type);
    if (t.kind != TypeKind::Matrix || t.count < 1 || t.count > 4) Fail("matrix operand expected");
    return int(t.count);
}

Val Translator::ColumnOf(const Val& mat, int col)
{
    return Extract(mat, uint32_t(col));
}

Val Translator::MatTimesVec(const Val& mat, const Val& vec, uint32_t resultType)
{
    int cols = MatCols(mat);
    int rows = Comps(resultType);
    int v = NewVreg(rows);
    for (int i = 0; i < cols; ++i) {
        Val column = ColumnOf(mat, i);
        Val s = Comp(vec, i);
        if (i == 0) Emit(kOpMul, {DstTemp(v, rows)}, {Src(column, rows), Src(s, rows)});
        else Emit(kOpMad, {DstTemp(v, rows)}, {Src(column, rows), Src(s, rows), Src(TempVal(v, rows, resultType), rows)});
    }
    return TempVal(v, rows, resultType);
}

// ---------------------------------------------------------------- declarations

void Translator::DeclareIo()
{
    for (const SpirvInst& inst : m_.insts) {
        if (inst.op != spv::OpVariable) continue;
        uint32_t ptrType = inst.w.at(0), id = inst.w.at(1), storage = inst.w.at(2);
        if (storage != spv::Input && storage != spv::Output) continue;
        uint32_t type = T(ptrType).elem;
        int comps = Comps(type);
        if (comps == 0) Fail("input/output variable '" + (m_.names.count(id) ? m_.names.at(id) : std::to_string(id)) +
                             "' is not a scalar or vector (struct I/O must be flattened)");
        IoVar io;
        io.comps = comps;
        io.type = type;
        io.flat = m_.Has(id, spv::DecFlat) || !IsFloat(type);
        io.noPerspective = m_.Has(id, spv::DecNoPerspective);
        SignatureElement& s = io.sig;
        s.componentType = IsFloat(type) ? ComponentType::Float32 : IsSigned(type) ? ComponentType::SInt32 : ComponentType::UInt32;
        s.mask = uint8_t((1u << comps) - 1);
        bool input = storage == spv::Input;
        if (m_.Has(id, spv::DecBuiltIn)) {
            uint32_t b = m_.Dec(id, spv::DecBuiltIn);
            if ((b == spv::BuiltInPosition && !pixel_ && !input) || (b == spv::BuiltInFragCoord && pixel_ && input)) {
                s.semanticName = "SV_Position";
                s.systemValue = kSvPosition;
                io.reg = 0;
            } else if (b == spv::BuiltInFragDepth && pixel_ && !input) {
                s.semanticName = "SV_Depth";
                s.systemValue = kSvUndefined;
                io.reg = -1;
            } else if ((b == spv::BuiltInVertexIndex || b == spv::BuiltInVertexId) && !pixel_ && input) {
                s.semanticName = "SV_VertexID";
                s.systemValue = kSvVertexId;
                io.reg = 16;
            } else if ((b == spv::BuiltInInstanceIndex || b == spv::BuiltInInstanceId) && !pixel_ && input) {
                s.semanticName = "SV_InstanceID";
                s.systemValue = kSvInstanceId;
                io.reg = 17;
            } else {
                Fail("unsupported built-in " + std::to_string(b) + " on an " + (input ? "input" : "output"));
            }
        } else {
            if (!m_.Has(id, spv::DecLocation)) Fail("input/output variable without a location");
            int loc = int(m_.Dec(id, spv::DecLocation));
            std::string sem = m_.userSemantics.count(id) ? m_.userSemantics.at(id) : "TEXCOORD" + std::to_string(loc);
            size_t digits = sem.size();
            while (digits > 0 && sem[digits - 1] >= '0' && sem[digits - 1] <= '9') --digits;
            s.semanticIndex = digits < sem.size() ? uint32_t(std::stoul(sem.substr(digits))) : 0;
            s.semanticName = sem.substr(0, digits);
            bool target = pixel_ && !input;
            if (target) {
                s.semanticName = "SV_Target";
                s.semanticIndex = uint32_t(loc);
            }
            // The vertex stage's outputs and the pixel stage's inputs keep register 0 for the position.
            io.reg = (pixel_ && input) || (!pixel_ && !input) ? loc + 1 : loc;
        }
        s.reg = uint32_t(io.reg);
        (input ? inputs_ : outputs_)[id] = io;
        Ptr p;
        p.storage = storage;
        p.pointee = type;
        p.reg = io.reg;
        p.var = id;
        p.isOutputDepth = io.reg == -1;
        ptrs_[id] = p;
    }
}

void Translator::DeclareUniforms()
{
    for (const SpirvInst& inst : m_.insts) {
        if (inst.op != spv::OpVariable) continue;
        uint32_t ptrType = inst.w.at(0), id = inst.w.at(1), storage = inst.w.at(2);
        uint32_t type = T(ptrType).elem;
        if (storage == spv::Uniform) {
            if (!m_.Has(type, spv::DecBlock)) Fail("uniform variable that is not a constant buffer block");
            int slot = int(m_.Dec(id, spv::DecBinding));
            if (slot > 13) Fail("constant buffer register b" + std::to_string(slot) + " out of range");
            uniformSlot_[id] = slot;
            Ptr p;
            p.storage = storage;
            p.pointee = type;
            p.slot = slot;
            p.var = id;
            ptrs_[id] = p;
        } else if (storage == spv::UniformConstant) {
            const SpirvType& t = T(type);
            int reg = int(m_.Dec(id, spv::DecBinding));
            if (t.kind == TypeKind::Image) resourceOf_[id] = reg;
            else if (t.kind == TypeKind::Sampler) samplerOf_[id] = reg;
            else Fail("unsupported resource variable type (only Texture and SamplerState)");
            Ptr p;
            p.storage = storage;
            p.pointee = type;
            p.var = id;
            ptrs_[id] = p;
        } else if (storage == spv::Private) {
            Fail("module-scope variable left in the module (run the inlining/local passes)");
        }
    }
}

// ---------------------------------------------------------------- memory

void Translator::AccessChain(const SpirvInst& inst)
{
    uint32_t resultType = inst.w.at(0), id = inst.w.at(1), base = inst.w.at(2);
    auto bp = ptrs_.find(base);
    if (bp == ptrs_.end()) Fail("access chain on an unknown pointer");
    Ptr p = bp->second;
    uint32_t cur = p.pointee;
    for (size_t i = 3; i < inst.w.size(); ++i) {
        uint32_t idxId = inst.w.at(i);
        bool isConst = m_.constants.count(idxId) != 0;
        uint32_t idx = isConst ? Get(idxId).imm[0] : 0;
        const SpirvType& t = T(cur);
        if (p.storage == spv::Uniform) {
            if (t.kind == TypeKind::Struct) {
                if (!isConst) Fail("dynamic struct member index");
                MemberLayout ml;
                auto lay = m_.memberLayouts.find(cur);
                if (lay != m_.memberLayouts.end() && lay->second.count(idx)) ml = lay->second.at(idx);
                CheckMemberOffset(cur, idx, ml.offset);
                p.offset += ml.offset;
                p.matStride = ml.matrixStride ? ml.matrixStride : 16;
                p.rowMajor = ml.rowMajor;
                cur = t.members.at(idx);
            } else if (t.kind == TypeKind::Array || t.kind == TypeKind::Matrix) {
                uint32_t stride;
                if (t.kind == TypeKind::Array) {
                    auto s = m_.arrayStrides.find(cur);
                    stride = s != m_.arrayStrides.end() ? s->second : 16;
                } else {
                    if (p.rowMajor) Fail("indexing a column of a matrix stored by rows (declare it row_major in HLSL)");
                    stride = p.matStride;
                }
                if (isConst) {
                    p.offset += stride * idx;
                } else {
                    if (stride % 16) Fail("dynamic index into an array whose stride is not a multiple of 16 bytes");
                    Val index = Get(idxId);
                    Val scaled = index;
                    uint32_t regs = stride / 16;
                    if (regs != 1) {
                        if ((regs & (regs - 1)) == 0) {
                            uint32_t sh = 0;
                            while ((1u << sh) != regs) ++sh;
                            scaled = Op2(kOpIshl, index.type, 1, index, ImmU(sh));
                        } else {
                            int v = NewVreg(1);
                            Emit(kOpImul, {[] { IOp o; o.kind = OK::Null; return o; }(), DstTemp(v, 1)},
                                 {Src(index, 1), Src(ImmU(regs), 1)});
                            scaled = TempVal(v, 1, index.type);
                        }
                    }
                    if (p.relVreg >= 0) {
                        Val prev = TempVal(p.relVreg, 1, index.type);
                        prev.c[0] = p.relComp;
                        scaled = Op2(kOpIadd, index.type, 1, prev, scaled);
                    } else if (scaled.kind != VK::Temp) {
                        scaled = Materialize(scaled);
                    }
                    p.relVreg = scaled.vreg;
                    p.relComp = scaled.c[0];
                    cbs_[p.slot].dynamic = true;
                }
                cur = t.elem;
            } else if (t.kind == TypeKind::Vector) {
                if (isConst) {
                    p.offset += 4 * idx;
                } else {
                    Val index = Get(idxId);
                    if (index.kind != VK::Temp) index = Materialize(index);
                    p.dynVreg = index.vreg;
                    p.dynComp = index.c[0];
                    p.dynVecType = cur;
                }
                cur = t.elem;
            } else {
                Fail("access chain into a scalar");
            }
        } else if (p.storage == spv::Function || p.storage == spv::Input || p.storage == spv::Output) {
            if (t.kind != TypeKind::Vector) Fail("access chain into a local or I/O variable that is not a vector");
            if (isConst) {
                p.compOffset += int(idx);
            } else {
                if (p.storage == spv::Output) Fail("dynamic index into an output vector");
                Val index = Get(idxId);
                if (index.kind != VK::Temp) index = Materialize(index);
                p.dynVreg = index.vreg;
                p.dynComp = index.c[0];
                p.dynVecType = cur;
            }
            cur = t.elem;
        } else {
            Fail("access chain into an unsupported storage class");
        }
    }
    if (cur != T(resultType).elem) {
        // Types can be distinct ids with the same shape; keep the declared one.
        cur = T(resultType).elem;
    }
    p.pointee = cur;
    ptrs_[id] = p;
}

void Translator::Load(const SpirvInst& inst)
{
    uint32_t type = inst.w.at(0), id = inst.w.at(1), ptr = inst.w.at(2);
    auto it = ptrs_.find(ptr);
    if (it == ptrs_.end()) Fail("load from an unknown pointer");
    const Ptr& p = it->second;
    switch (p.storage) {
    case spv::Uniform: {
        if (p.dynVreg >= 0) {
            Val vec = LoadCb(p.slot, p.dynVecType, p.offset, p.relVreg, p.relComp, 16, false);
            vals_[id] = SelectComponent(vec, DynIndex(p), type);
            break;
        }
        Val v = LoadCb(p.slot, type, p.offset, p.relVreg, p.relComp, p.matStride, p.rowMajor);
        vals_[id] = v;
        break;
    }
    case spv::UniformConstant: {
        Val v;
        v.type = type;
        if (resourceOf_.count(p.var)) {
            v.kind = VK::Resource;
            v.reg = resourceOf_.at(p.var);
        } else {
            v.kind = VK::Sampler;
            v.reg = samplerOf_.at(p.var);
        }
        vals_[id] = v;
        break;
    }
    case spv::Input: {
        IoVar& io = inputs_.at(p.var);
        Val v;
        v.kind = VK::Input;
        v.type = type;
        v.reg = io.reg;
        v.n = Comps(type);
        for (int k = 0; k < 4; ++k) v.c[k] = uint8_t(std::min(3, p.compOffset + k));
        io.used = true;
        if (p.dynVreg >= 0) {
            v.n = Comps(p.dynVecType);
            v.type = p.dynVecType;
            vals_[id] = SelectComponent(v, DynIndex(p), type);
            break;
        }
        vals_[id] = v;
        break;
    }
    case spv::Function: {
        // Copy: the variable may be assigned again while the loaded value is still in use.
        if (p.dynVreg >= 0) {
            Val vec = TempVal(p.vreg, Comps(p.dynVecType), p.dynVecType);
            for (int k = 0; k < 4; ++k) vec.c[k] = uint8_t(std::min(3, p.compOffset + k));
            vals_[id] = SelectComponent(vec, DynIndex(p), type);
            break;
        }
        int n = Comps(type);
        Val src = TempVal(p.vreg, n, type);
        for (int k = 0; k < 4; ++k) src.c[k] = uint8_t(std::min(3, p.compOffset + k));
        copies_.push_back(code_.size());
        vals_[id] = Materialize(src);
        break;
    }
    default:
        Fail("load from an unsupported storage class");
    }
}

void Translator::Store(const SpirvInst& inst)
{
    uint32_t ptr = inst.w.at(0);
    auto it = ptrs_.find(ptr);
    if (it == ptrs_.end()) Fail("store to an unknown pointer");
    const Ptr& p = it->second;
    Val v = Get(inst.w.at(1));
    if (v.kind == VK::Agg || v.kind == VK::CbAgg) Fail("store of a composite that is not a vector");
    if (p.storage == spv::Function && p.dynVreg >= 0) {
        if (p.compOffset != 0) Fail("internal: dynamic index into a part of a vector");
        InsertComponent(p.vreg, Comps(p.dynVecType), DynIndex(p), v);
    } else if (p.storage == spv::Function) {
        MovInto(p.vreg, p.compOffset, v);
    } else if (p.storage == spv::Output) {
        if (p.isOutputDepth) Fail("SV_Depth output is not supported");
        IOp d;
        d.kind = OK::Output;
        d.reg = p.reg;
        d.n = v.n;
        for (int k = 0; k < 4; ++k) d.sel[k] = uint8_t(std::min(3, p.compOffset + k));
        Emit(kOpMov, {d}, {Src(v, v.n)});
        IoVar& io = outputs_.at(p.var);
        for (int k = 0; k < v.n; ++k) io.usedMask |= uint8_t(1u << d.sel[k]);
        io.used = true;
    } else {
        Fail("store to an unsupported storage class");
    }
}

// ---------------------------------------------------------------- instructions

void Translator::Compare(const SpirvInst& inst, uint32_t op, bool swap)
{
    uint32_t type = inst.w.at(0);
    int n = Comps(type);
    const Val& a = Get(inst.w.at(2));
    const Val& b = Get(inst.w.at(3));
    vals_[inst.w.at(1)] = swap ? Op2(op, type, n, b, a) : Op2(op, type, n, a, b);
}

void Translator::Convert(const SpirvInst& inst, uint32_t op)
{
    uint32_t type = inst.w.at(0);
    vals_[inst.w.at(1)] = Op1(op, type, Comps(type), Get(inst.w.at(2)));
}

void Translator::Instruction(const SpirvInst& inst)
{
    using namespace spv;
    const std::vector<uint32_t>& w = inst.w;
    auto n_of = [&](uint32_t type) { return Comps(type); };
    switch (inst.op) {
    case OpNop: case OpLine: case OpNoLine: case OpSelectionMerge: case OpLoopMerge: return;
    case OpVariable: {
        uint32_t type = T(w.at(0)).elem;
        int n = n_of(type);
        if (n == 0) Fail("local variable that is not a scalar or vector (needs an indexable temp)");
        Ptr p;
        p.storage = spv::Function;
        p.pointee = type;
        p.vreg = NewVreg(n, true);
        ptrs_[w.at(1)] = p;
        if (w.size() > 3) MovInto(p.vreg, 0, Get(w.at(3)));
        return;
    }
    case OpAccessChain: case OpInBoundsAccessChain: AccessChain(inst); return;
    case OpLoad: Load(inst); return;
    case OpStore: Store(inst); return;
    case OpUndef: {
        int n = std::max(1, n_of(w.at(0)));
        Val v = ImmU(0, n);
        v.type = w.at(0);
        vals_[w.at(1)] = v;
        return;
    }
    case OpCopyObject: vals_[w.at(1)] = Get(w.at(2)); return;
    case OpCompositeExtract: {
        Val v = Get(w.at(2));
        for (size_t i = 3; i < w.size(); ++i) v = Extract(v, w.at(i));
        vals_[w.at(1)] = v;
        return;
    }
    case OpCompositeConstruct: case OpVectorShuffle: {
        uint32_t type = w.at(0);
        const SpirvType& t = T(type);
        if (inst.op == OpCompositeConstruct && t.kind != TypeKind::Vector) {
            Val agg = AggVal(type);
            for (size_t i = 2; i < w.size(); ++i) agg.members.push_back(Get(w.at(i)));
            vals_[w.at(1)] = agg;
            return;
        }
        // Flat list of scalar components.
        std::vector<Val> parts;
        if (inst.op == OpCompositeConstruct) {
            for (size_t i = 2; i < w.size(); ++i) {
                Val c = Get(w.at(i));
                for (int k = 0; k < c.n; ++k) parts.push_back(Comp(c, k));
            }
        } else {
            Val a = Get(w.at(2)), b = Get(w.at(3));
            for (size_t i = 4; i < w.size(); ++i) {
                uint32_t s = w.at(i);
                if (s == 0xFFFFFFFFu) parts.push_back(ImmU(0));
                else if (int(s) < a.n) parts.push_back(Comp(a, int(s)));
                else parts.push_back(Comp(b, int(s) - a.n));
            }
        }
        int n = int(parts.size());
        if (n > 4) Fail("vector of more than four components");
        bool allImm = true, sameSrc = true;
        for (const Val& p : parts) {
            allImm &= p.kind == VK::Imm;
            const Val& f = parts[0];
            sameSrc &= p.kind == f.kind && p.kind != VK::Imm && p.vreg == f.vreg && p.reg == f.reg &&
                       p.offset / 16 == f.offset / 16 && p.relVreg == f.relVreg && p.relComp == f.relComp;
        }
        Val r;
        if (allImm) {
            r.kind = VK::Imm;
            for (int k = 0; k < n; ++k) r.imm[k] = parts[k].imm[0];
        } else if (sameSrc) {
            r = parts[0];
            for (int k = 0; k < n; ++k)
                r.c[k] = uint8_t(parts[k].kind == VK::Cb ? parts[k].c[0] + (parts[k].offset % 16) / 4 : parts[k].c[0]);
            if (r.kind == VK::Cb) r.offset = r.offset / 16 * 16;
        } else {
            int v = NewVreg(n);
            int k = 0;
            while (k < n) {
                // Runs of components from one source go in one move.
                int e = k + 1;
                if (parts[k].kind == VK::Imm) {
                    while (e < n && parts[e].kind == VK::Imm) ++e;
                    Val im;
                    im.kind = VK::Imm;
                    im.n = e - k;
                    for (int j = k; j < e; ++j) im.imm[j - k] = parts[j].imm[0];
                    MovInto(v, k, im);
                } else {
                    const Val& f = parts[k];
                    while (e < n && e - k < 4 && parts[e].kind == f.kind && parts[e].vreg == f.vreg && parts[e].reg == f.reg &&
                           parts[e].offset / 16 == f.offset / 16 && parts[e].relVreg == f.relVreg && parts[e].kind != VK::Imm)
                        ++e;
                    Val run = f;
                    run.n = e - k;
                    if (run.kind == VK::Cb) {
                        for (int j = k; j < e; ++j) run.c[j - k] = uint8_t(parts[j].c[0] + (parts[j].offset % 16) / 4);
                        run.offset = f.offset / 16 * 16;
                    } else {
                        for (int j = k; j < e; ++j) run.c[j - k] = parts[j].c[0];
                    }
                    MovInto(v, k, run);
                }
                k = e;
            }
            r = TempVal(v, n, type);
        }
        r.n = n;
        r.type = type;
        vals_[w.at(1)] = r;
        return;
    }
    case OpVectorExtractDynamic:
        vals_[w.at(1)] = SelectComponent(Get(w.at(2)), Get(w.at(3)), w.at(0));
        return;
    case OpVectorInsertDynamic: {
        int n = n_of(w.at(0));
        int v = NewVreg(n);
        MovInto(v, 0, Get(w.at(2)));
        InsertComponent(v, n, Get(w.at(4)), Get(w.at(3)));
        vals_[w.at(1)] = TempVal(v, n, w.at(0));
        return;
    }
    case OpCompositeInsert: {
        // Operands: the object to insert, then the composite it goes into.
        uint32_t type = w.at(0);
        Val comp = Get(w.at(2));
        Val obj = Get(w.at(3));
        if (w.size() != 5) Fail("OpCompositeInsert with nested indices is not supported");
        if (T(type).kind == TypeKind::Vector) {
            int n = n_of(type);
            if (int(w.at(4)) >= n) Fail("vector component index out of range");
            int v = NewVreg(n);
            MovInto(v, 0, obj);
            MovInto(v, int(w.at(4)), comp);
            vals_[w.at(1)] = TempVal(v, n, type);
        } else {
            Val agg = obj;
            if (agg.kind != VK::Agg) Fail("OpCompositeInsert into an unsupported composite");
            agg.members.at(w.at(4)) = comp;
            vals_[w.at(1)] = agg;
        }
        return;
    }
    case OpSampledImage: {
        Val img = Get(w.at(2)), smp = Get(w.at(3));
        Val v;
        v.kind = VK::SampledImage;
        v.type = w.at(0);
        v.reg = img.reg;
        v.sampler = smp.reg;
        v.members.push_back(img);
        vals_[w.at(1)] = v;
        return;
    }
    case OpImageSampleImplicitLod: case OpImageSampleExplicitLod: {
        uint32_t type = w.at(0);
        Val si = Get(w.at(2));
        if (si.kind != VK::SampledImage) Fail("sampling without a sampled image");
        Val coord = Get(w.at(3));
        uint32_t mask = w.size() > 4 ? w.at(4) : 0;
        uint32_t imgType = T(T(si.type).elem).kind == TypeKind::Image ? T(si.type).elem : 0;
        uint32_t dim = imgType ? T(imgType).dim : 1;
        // Resource dimensions of dcl_resource: texture1d 2, texture2d 3, texture3d 5, texturecube 6.
        uint32_t dimToken = dim == 0 ? 2 : dim == 1 ? 3 : dim == 2 ? 5 : dim == 3 ? 6 : 0;
        if (dimToken == 0) Fail("unsupported texture dimension");
        if (imgType && (T(imgType).arrayed || T(imgType).multisampled))
            Fail("texture arrays and multisampled textures are not supported");
        resourcesUsed_[si.reg] = dimToken;
        samplersUsed_.insert(si.sampler);
        int n = n_of(type);
        int v = NewVreg(n);
        IOp addr = Src(coord, coord.n);
        addr.fixed = true;
        IOp res;
        res.kind = OK::Resource;
        res.reg = si.reg;
        res.n = n;
        IOp smp;
        smp.kind = OK::Sampler;
        smp.reg = si.sampler;
        uint32_t op = kOpSample;
        std::vector<IOp> srcs = {addr, res, smp};
        if (inst.op == OpImageSampleExplicitLod) {
            if (mask != 2) Fail("SampleLevel with image operands other than Lod");
            op = kOpSampleL;
            srcs.push_back(SrcLane(Get(w.at(5)), 0));
            srcs.back().select1 = true;
        } else if (mask == 1) {
            op = kOpSampleB;
            srcs.push_back(SrcLane(Get(w.at(5)), 0));
            srcs.back().select1 = true;
        } else if (mask != 0) {
            Fail("texture sampling with offsets or gradients is not supported");
        }
        Emit(op, {DstTemp(v, n)}, srcs);
        vals_[w.at(1)] = TempVal(v, n, type);
        return;
    }
    // ---- float arithmetic
    case OpFAdd: vals_[w.at(1)] = Op2(kOpAdd, w.at(0), n_of(w.at(0)), Get(w.at(2)), Get(w.at(3))); return;
    case OpFSub: vals_[w.at(1)] = Op2(kOpAdd, w.at(0), n_of(w.at(0)), Get(w.at(2)), Get(w.at(3)), true); return;
    case OpFMul: case OpVectorTimesScalar:
        vals_[w.at(1)] = Op2(kOpMul, w.at(0), n_of(w.at(0)), Get(w.at(2)), Get(w.at(3))); return;
    case OpFDiv: vals_[w.at(1)] = Op2(kOpDiv, w.at(0), n_of(w.at(0)), Get(w.at(2)), Get(w.at(3))); return;
    case OpFNegate: vals_[w.at(1)] = Op1(kOpMov, w.at(0), n_of(w.at(0)), Get(w.at(2)), 0, true); return;
    case OpFMod: case OpFRem: {
        // HLSL fmod: x - y * trunc(x / y), the sign of the dividend.
        int n = n_of(w.at(0));
        Val x = Get(w.at(2)), y = Get(w.at(3));
        Val q = Op2(kOpDiv, w.at(0), n, x, y);
        Val t = Op1(kOpRoundZ, w.at(0), n, q);
        vals_[w.at(1)] = Op3(kOpMad, w.at(0), n, y, t, x, true);
        return;
    }
    case OpDot: {
        Val a = Get(w.at(2)), b = Get(w.at(3));
        vals_[w.at(1)] = Dot(a, b, a.n, w.at(0));
        return;
    }
    case OpMatrixTimesVector: vals_[w.at(1)] = MatTimesVec(Get(w.at(2)), Get(w.at(3)), w.at(0)); return;
    case OpVectorTimesMatrix: {
        Val vec = Get(w.at(2)), mat = Get(w.at(3));
        int cols = MatCols(mat);
        int v = NewVreg(cols);
        for (int j = 0; j < cols; ++j) {
            Val col = ColumnOf(mat, j);
            Val d = Dot(vec, col, vec.n, Scalar(w.at(0)));
            MovInto(v, j, d);
        }
        vals_[w.at(1)] = TempVal(v, cols, w.at(0));
        return;
    }
    case OpMatrixTimesMatrix: {
        Val a = Get(w.at(2)), b = Get(w.at(3));
        const SpirvType& rt = T(w.at(0));
        Val agg = AggVal(w.at(0));
        for (int j = 0; j < int(rt.count); ++j) agg.members.push_back(MatTimesVec(a, ColumnOf(b, j), rt.elem));
        vals_[w.at(1)] = agg;
        return;
    }
    case OpMatrixTimesScalar: {
        Val a = Get(w.at(2)), s = Get(w.at(3));
        const SpirvType& rt = T(w.at(0));
        Val agg = AggVal(w.at(0));
        for (int j = 0; j < int(rt.count); ++j)
            agg.members.push_back(Op2(kOpMul, rt.elem, n_of(rt.elem), ColumnOf(a, j), s));
        vals_[w.at(1)] = agg;
        return;
    }
    case OpTranspose: {
        Val a = Get(w.at(2));
        const SpirvType& rt = T(w.at(0));
        int cols = int(rt.count), rows = n_of(rt.elem);
        Val agg = AggVal(w.at(0));
        for (int j = 0; j < cols; ++j) {
            int v = NewVreg(rows);
            for (int i = 0; i < rows; ++i) MovInto(v, i, Comp(ColumnOf(a, i), j));
            agg.members.push_back(TempVal(v, rows, rt.elem));
        }
        vals_[w.at(1)] = agg;
        return;
    }
    // ---- integer arithmetic
    case OpIAdd: vals_[w.at(1)] = Op2(kOpIadd, w.at(0), n_of(w.at(0)), Get(w.at(2)), Get(w.at(3))); return;
    case OpISub: vals_[w.at(1)] = Op2(kOpIadd, w.at(0), n_of(w.at(0)), Get(w.at(2)), Get(w.at(3)), true); return;
    case OpIMul: {
        int n = n_of(w.at(0));
        int v = NewVreg(n);
        IOp null;
        null.kind = OK::Null;
        Emit(kOpImul, {null, DstTemp(v, n)}, {Src(Get(w.at(2)), n), Src(Get(w.at(3)), n)});
        vals_[w.at(1)] = TempVal(v, n, w.at(0));
        return;
    }
    case OpSNegate: vals_[w.at(1)] = Op1(kOpIneg, w.at(0), n_of(w.at(0)), Get(w.at(2))); return;
    case OpUDiv: case OpUMod: {
        int n = n_of(w.at(0));
        int v = NewVreg(n);
        IOp null;
        null.kind = OK::Null;
        std::vector<IOp> d = inst.op == OpUDiv ? std::vector<IOp>{DstTemp(v, n), null} : std::vector<IOp>{null, DstTemp(v, n)};
        Emit(kOpUdiv, d, {Src(Get(w.at(2)), n), Src(Get(w.at(3)), n)});
        vals_[w.at(1)] = TempVal(v, n, w.at(0));
        return;
    }
    case OpSDiv: case OpSRem: case OpSMod: {
        // Signed division and remainder through the unsigned divider; the remainder takes the sign of the
        // dividend (HLSL's %), the quotient is truncated.
        int n = n_of(w.at(0));
        Val a = Get(w.at(2)), b = Get(w.at(3));
        Val absA = Op2(kOpImax, w.at(0), n, a, Op1(kOpIneg, w.at(0), n, a));
        Val absB = Op2(kOpImax, w.at(0), n, b, Op1(kOpIneg, w.at(0), n, b));
        int q = NewVreg(n);
        IOp null;
        null.kind = OK::Null;
        if (inst.op == OpSDiv) Emit(kOpUdiv, {DstTemp(q, n), null}, {Src(absA, n), Src(absB, n)});
        else Emit(kOpUdiv, {null, DstTemp(q, n)}, {Src(absA, n), Src(absB, n)});
        Val qv = TempVal(q, n, w.at(0));
        Val negative = inst.op == OpSDiv ? Op2(kOpIlt, w.at(0), n, Op2(kOpXor, w.at(0), n, a, b), ImmU(0, n))
                                         : Op2(kOpIlt, w.at(0), n, a, ImmU(0, n));
        Val neg = Op1(kOpIneg, w.at(0), n, qv);
        vals_[w.at(1)] = Op3(kOpMovc, w.at(0), n, negative, neg, qv);
        return;
    }
    case OpShiftLeftLogical: vals_[w.at(1)] = Op2(kOpIshl, w.at(0), n_of(w.at(0)), Get(w.at(2)), Get(w.at(3))); return;
    case OpShiftRightArithmetic: vals_[w.at(1)] = Op2(kOpIshr, w.at(0), n_of(w.at(0)), Get(w.at(2)), Get(w.at(3))); return;
    case OpShiftRightLogical: vals_[w.at(1)] = Op2(kOpUshr, w.at(0), n_of(w.at(0)), Get(w.at(2)), Get(w.at(3))); return;
    case OpBitwiseAnd: case OpLogicalAnd: vals_[w.at(1)] = Op2(kOpAnd, w.at(0), n_of(w.at(0)), Get(w.at(2)), Get(w.at(3))); return;
    case OpBitwiseOr: case OpLogicalOr: vals_[w.at(1)] = Op2(kOpOr, w.at(0), n_of(w.at(0)), Get(w.at(2)), Get(w.at(3))); return;
    case OpBitwiseXor: case OpLogicalNotEqual: vals_[w.at(1)] = Op2(kOpXor, w.at(0), n_of(w.at(0)), Get(w.at(2)), Get(w.at(3))); return;
    case OpNot: case OpLogicalNot: vals_[w.at(1)] = Op1(kOpNot, w.at(0), n_of(w.at(0)), Get(w.at(2))); return;
    case OpLogicalEqual: Compare(inst, kOpIeq, false); return;
    // ---- comparisons
    case OpIEqual: Compare(inst, kOpIeq, false); return;
    case OpINotEqual: Compare(inst, kOpIne, false); return;
    case OpSLessThan: Compare(inst, kOpIlt, false); return;
    case OpSGreaterThanEqual: Compare(inst, kOpIge, false); return;
    case OpSGreaterThan: Compare(inst, kOpIlt, true); return;
    case OpSLessThanEqual: Compare(inst, kOpIge, true); return;
    case OpULessThan: Compare(inst, kOpUlt, false); return;
    case OpUGreaterThanEqual: Compare(inst, kOpUge, false); return;
    case OpUGreaterThan: Compare(inst, kOpUlt, true); return;
    case OpULessThanEqual: Compare(inst, kOpUge, true); return;
    case OpFOrdEqual: case OpFUnordEqual: Compare(inst, kOpEq, false); return;
    case OpFOrdNotEqual: case OpFUnordNotEqual: Compare(inst, kOpNe, false); return;
    case OpFOrdLessThan: case OpFUnordLessThan: Compare(inst, kOpLt, false); return;
    case OpFOrdGreaterThanEqual: case OpFUnordGreaterThanEqual: Compare(inst, kOpGe, false); return;
    case OpFOrdGreaterThan: case OpFUnordGreaterThan: Compare(inst, kOpLt, true); return;
    case OpFOrdLessThanEqual: case OpFUnordLessThanEqual: Compare(inst, kOpGe, true); return;
    case OpIsNan: {
        Val a = Get(w.at(2));
        vals_[w.at(1)] = Op2(kOpNe, w.at(0), n_of(w.at(0)), a, a);
        return;
    }
    case OpAny: case OpAll: {
        Val a = Get(w.at(2));
        Val r = Comp(a, 0);
        for (int k = 1; k < a.n; ++k) r = Op2(inst.op == OpAny ? kOpOr : kOpAnd, w.at(0), 1, r, Comp(a, k));
        vals_[w.at(1)] = r.kind == VK::Temp ? r : Materialize(r);
        return;
    }
    case OpSelect: {
        int n = n_of(w.at(0));
        if (n == 0) Fail("OpSelect of a composite that is not a vector");
        vals_[w.at(1)] = Op3(kOpMovc, w.at(0), n, Get(w.at(2)), Get(w.at(3)), Get(w.at(4)));
        return;
    }
    // ---- conversions
    case OpConvertFToS: Convert(inst, kOpFtoi); return;
    case OpConvertFToU: Convert(inst, kOpFtou); return;
    case OpConvertSToF: Convert(inst, kOpItof); return;
    case OpConvertUToF: Convert(inst, kOpUtof); return;
    case OpBitcast: {
        Val v = Get(w.at(2));
        v.type = w.at(0);
        vals_[w.at(1)] = v;
        return;
    }
    case OpDPdx: vals_[w.at(1)] = Op1(kOpDerivRtx, w.at(0), n_of(w.at(0)), Get(w.at(2))); return;
    case OpDPdy: vals_[w.at(1)] = Op1(kOpDerivRty, w.at(0), n_of(w.at(0)), Get(w.at(2))); return;
    case OpFwidth: {
        int n = n_of(w.at(0));
        Val x = Op1(kOpDerivRtx, w.at(0), n, Get(w.at(2)));
        Val y = Op1(kOpDerivRty, w.at(0), n, Get(w.at(2)));
        int v = NewVreg(n);
        IOp a = Src(x, n), b = Src(y, n);
        a.abs = b.abs = true;
        Emit(kOpAdd, {DstTemp(v, n)}, {a, b});
        vals_[w.at(1)] = TempVal(v, n, w.at(0));
        return;
    }
    case OpExtInst: ExtInst(inst); return;
    default: Fail("unsupported instruction " + OpName(inst.op));
    }
}

void Translator::ExtInst(const SpirvInst& inst)
{
    using namespace spv;
    const std::vector<uint32_t>& w = inst.w;
    if (w.at(2) != m_.glslStdSet) Fail("extended instruction from a set other than GLSL.std.450");
    uint32_t type = w.at(0), id = w.at(1), op = w.at(3);
    int n = Comps(type);
    auto arg = [&](int i) -> Val { return Get(w.at(4 + size_t(i))); };
    const float kLog2E = 1.44269504088896340736f;
    const float kLn2 = 0.693147180559945309417f;
    auto isImmF = [](const Val& v, float f) {
        if (v.kind != VK::Imm) return false;
        for (int k = 0; k < v.n; ++k) {
            float x;
            std::memcpy(&x, &v.imm[k], 4);
            if (x != f) return false;
        }
        return true;
    };
    Val r;
    switch (op) {
    case GlslFAbs: r = Op1(kOpMov, type, n, arg(0), 0, false, true); break;
    case GlslSAbs: r = Op2(kOpImax, type, n, arg(0), Op1(kOpIneg, type, n, arg(0))); break;
    case GlslFSign: {
        Val x = arg(0);
        Val pos = Op2(kOpLt, type, n, ImmF(0.0f, n), x);
        Val neg = Op2(kOpLt, type, n, x, ImmF(0.0f, n));
        Val p = Op2(kOpAnd, type, n, pos, ImmF(1.0f, n));
        Val q = Op2(kOpAnd, type, n, neg, ImmF(1.0f, n));
        r = Op2(kOpAdd, type, n, p, q, true);
        break;
    }
    case GlslFloor: r = Op1(kOpRoundNi, type, n, arg(0)); break;
    case GlslCeil: r = Op1(kOpRoundPi, type, n, arg(0)); break;
    case GlslTrunc: r = Op1(kOpRoundZ, type, n, arg(0)); break;
    case GlslRound: case GlslRoundEven: r = Op1(kOpRoundNe, type, n, arg(0)); break;
    case GlslFract: r = Op1(kOpFrc, type, n, arg(0)); break;
    case GlslRadians: r = Op2(kOpMul, type, n, arg(0), ImmF(0.0174532925199432958f, n)); break;
    case GlslDegrees: r = Op2(kOpMul, type, n, arg(0), ImmF(57.295779513082320876f, n)); break;
    case GlslSin: case GlslCos: {
        int v = NewVreg(n);
        IOp null;
        null.kind = OK::Null;
        if (op == GlslSin) Emit(kOpSincos, {DstTemp(v, n), null}, {Src(arg(0), n)});
        else Emit(kOpSincos, {null, DstTemp(v, n)}, {Src(arg(0), n)});
        r = TempVal(v, n, type);
        break;
    }
    case GlslTan: {
        int s = NewVreg(n), c = NewVreg(n);
        Emit(kOpSincos, {DstTemp(s, n), DstTemp(c, n)}, {Src(arg(0), n)});
        r = Op2(kOpDiv, type, n, TempVal(s, n, type), TempVal(c, n, type));
        break;
    }
    case GlslPow: {
        Val l = Op1(kOpLog, type, n, arg(0));
        Val m = Op2(kOpMul, type, n, l, arg(1));
        r = Op1(kOpExp, type, n, m);
        break;
    }
    case GlslExp: r = Op1(kOpExp, type, n, Op2(kOpMul, type, n, arg(0), ImmF(kLog2E, n))); break;
    case GlslExp2: r = Op1(kOpExp, type, n, arg(0)); break;
    case GlslLog: r = Op2(kOpMul, type, n, Op1(kOpLog, type, n, arg(0)), ImmF(kLn2, n)); break;
    case GlslLog2: r = Op1(kOpLog, type, n, arg(0)); break;
    case GlslSqrt: r = Op1(kOpSqrt, type, n, arg(0)); break;
    case GlslInverseSqrt: r = Op1(kOpRsq, type, n, arg(0)); break;
    case GlslFMin: case GlslNMin: r = Op2(kOpMin, type, n, arg(0), arg(1)); break;
    case GlslFMax: case GlslNMax: r = Op2(kOpMax, type, n, arg(0), arg(1)); break;
    case GlslSMin: r = Op2(kOpImin, type, n, arg(0), arg(1)); break;
    case GlslSMax: r = Op2(kOpImax, type, n, arg(0), arg(1)); break;
    case GlslUMin: r = Op2(kOpUmin, type, n, arg(0), arg(1)); break;
    case GlslUMax: r = Op2(kOpUmax, type, n, arg(0), arg(1)); break;
    case GlslFClamp: case GlslNClamp:
        if (isImmF(arg(1), 0.0f) && isImmF(arg(2), 1.0f)) r = Op1(kOpMov, type, n, arg(0), kInstSaturate);
        else r = Op2(kOpMin, type, n, Op2(kOpMax, type, n, arg(0), arg(1)), arg(2));
        break;
    case GlslSClamp: r = Op2(kOpImin, type, n, Op2(kOpImax, type, n, arg(0), arg(1)), arg(2)); break;
    case GlslUClamp: r = Op2(kOpUmin, type, n, Op2(kOpUmax, type, n, arg(0), arg(1)), arg(2)); break;
    case GlslFMix: {
        // x + (y - x) * a
        Val d = Op2(kOpAdd, type, n, arg(1), arg(0), true);
        r = Op3(kOpMad, type, n, d, arg(2), arg(0));
        break;
    }
    case GlslFma: r = Op3(kOpMad, type, n, arg(0), arg(1), arg(2)); break;
    case GlslStep: {
        // x >= edge ? 1 : 0
        Val ge = Op2(kOpGe, type, n, arg(1), arg(0));
        r = Op2(kOpAnd, type, n, ge, ImmF(1.0f, n));
        break;
    }
    case GlslSmoothStep: {
        Val e0 = arg(0), e1 = arg(1), x = arg(2);
        Val d = Op2(kOpAdd, type, n, e1, e0, true);
        Val t = Op2(kOpAdd, type, n, x, e0, true);
        Val q = Op2(kOpDiv, type, n, t, d, false, kInstSaturate);
        Val a = Op3(kOpMad, type, n, q, ImmF(-2.0f, n), ImmF(3.0f, n));
        Val qq = Op2(kOpMul, type, n, q, q);
        r = Op2(kOpMul, type, n, qq, a);
        break;
    }
    case GlslLength: {
        Val x = arg(0);
        if (x.n == 1) r = Op1(kOpMov, type, 1, x, 0, false, true);
        else r = Op1(kOpSqrt, type, 1, Dot(x, x, x.n, type));
        break;
    }
    case GlslDistance: {
        Val a = arg(0), b = arg(1);
        Val d = Op2(kOpAdd, T(a.type).kind == TypeKind::Vector ? a.type : type, a.n, a, b, true);
        if (a.n == 1) r = Op1(kOpMov, type, 1, d, 0, false, true);
        else r = Op1(kOpSqrt, type, 1, Dot(d, d, a.n, type));
        break;
    }
    case GlslNormalize: {
        Val x = arg(0);
        Val l = Op1(kOpRsq, Scalar(type), 1, Dot(x, x, n, Scalar(type)));
        r = Op2(kOpMul, type, n, x, l);
        break;
    }
    case GlslCross: {
        Val a = arg(0), b = arg(1);
        // a.yzx * b.zxy - a.zxy * b.yzx
        auto swz = [&](const Val& v, int x, int y, int z) {
            Val s = v;
            uint8_t c[3] = {v.c[x], v.c[y], v.c[z]};
            if (v.kind == VK::Imm) {
                uint32_t im[3] = {v.imm[x], v.imm[y], v.imm[z]};
                for (int k = 0; k < 3; ++k) s.imm[k] = im[k];
            } else {
                for (int k = 0; k < 3; ++k) s.c[k] = c[k];
            }
            return s;
        };
        Val t = Op2(kOpMul, type, 3, swz(a, 2, 0, 1), swz(b, 1, 2, 0));
        r = Op3(kOpMad, type, 3, swz(a, 1, 2, 0), swz(b, 2, 0, 1), t);
        // mad computes a.yzx*b.zxy + t; subtract instead
        code_.back().src[2].neg = true;
        break;
    }
    case GlslReflect: {
        // i - 2 * dot(n, i) * n
        Val i = arg(0), nn = arg(1);
        Val d = Dot(nn, i, n, Scalar(type));
        Val d2 = Op2(kOpAdd, Scalar(type), 1, d, d);
        r = Op3(kOpMad, type, n, d2, nn, i, true);
        break;
    }
    default: {
        const char* name = GlslStdName(op);
        Fail(std::string("unsupported instruction OpExtInst GLSL.std.450 ") + (name ? name : std::to_string(op)));
    }
    }
    vals_[id] = r;
}

// ---------------------------------------------------------------- control flow

void Translator::BuildBlocks(const std::vector<const SpirvInst*>& fn)
{
    Block* cur = nullptr;
    for (const SpirvInst* inst : fn) {
        switch (inst->op) {
        case spv::OpLabel:
            cur = &blocks_[inst->w.at(0)];
            cur->label = inst->w.at(0);
            break;
        case spv::OpPhi:
            if (!cur) Fail("instruction outside a block");
            cur->phis.push_back(inst);
            break;
        case spv::OpLoopMerge: case spv::OpSelectionMerge:
            if (!cur) Fail("instruction outside a block");
            cur->merge = inst;
            break;
        case spv::OpBranch: case spv::OpBranchConditional: case spv::OpSwitch: case spv::OpKill: case spv::OpReturn:
        case spv::OpReturnValue: case spv::OpUnreachable:
            if (!cur) Fail("instruction outside a block");
            cur->term = inst;
            cur = nullptr;
            break;
        default:
            if (!cur) Fail("instruction outside a block");
            cur->body.push_back(inst);
        }
    }
    // Phi results are registers assigned on the incoming edges.
    for (auto& [label, b] : blocks_) {
        for (const SpirvInst* phi : b.phis) {
            int n = Comps(phi->w.at(0));
            if (n == 0) Fail("OpPhi of a composite value");
            vals_[phi->w.at(1)] = TempVal(NewVreg(n, true), n, phi->w.at(0));
        }
    }
}

void Translator::EdgeMoves(uint32_t from, uint32_t to)
{
    auto it = blocks_.find(to);
    if (it == blocks_.end() || it->second.phis.empty()) return;
    std::vector<std::pair<int, Val>> moves;
    std::set<int> phiRegs;
    for (const SpirvInst* phi : it->second.phis) phiRegs.insert(vals_.at(phi->w.at(1)).vreg);
    for (const SpirvInst* phi : it->second.phis) {
        bool found = false;
        for (size_t i = 2; i + 1 < phi->w.size(); i += 2) {
            if (phi->w.at(i + 1) == from) {
                moves.push_back({vals_.at(phi->w.at(1)).vreg, Get(phi->w.at(i))});
                found = true;
            }
        }
        if (!found) Fail("OpPhi without a value for an incoming edge");
    }
    // Parallel copy: a source that is itself one of the phis is saved first.
    for (auto& mv : moves)
        if (mv.second.kind == VK::Temp && phiRegs.count(mv.second.vreg)) mv.second = Materialize(mv.second);
    for (auto& mv : moves) MovInto(mv.first, 0, mv.second);
}

void Translator::EmitBody(const Block& b)
{
    for (const SpirvInst* inst : b.body) Instruction(*inst);
}

void Translator::EmitContinueBlock(bool atSite)
{
    if (!loops_.back().isLoop) Fail("continue from inside a switch is not supported");
    const LoopCtx& L = loops_.back();
    const Block& C = blocks_.at(L.cont);
    if (C.merge) Fail("structured control flow inside a loop's continue block is not supported");
    EmitBody(C);
    const SpirvInst* t = C.term;
    if (t->op == spv::OpBranch) {
        if (t->w.at(0) != L.header) Fail("continue block does not branch back to its loop header");
        EdgeMoves(L.cont, L.header);
    } else if (t->op == spv::OpBranchConditional) {
        Val c = Get(t->w.at(0));
        uint32_t tt = t->w.at(1), ff = t->w.at(2);
        if (tt == L.header && ff == L.merge) {
            EdgeMoves(L.cont, L.merge);
            Emit(kOpBreakc, {}, {Cond(c)}, 0);
        } else if (ff == L.header && tt == L.merge) {
            EdgeMoves(L.cont, L.merge);
            Emit(kOpBreakc, {}, {Cond(c)}, kInstTestNonZero);
        } else {
            Fail("unsupported branch at the end of a continue block");
        }
        EdgeMoves(L.cont, L.header);
    } else {
        Fail("unsupported terminator " + OpName(t->op) + " in a continue block");
    }
    if (atSite) Emit(kOpContinue, {}, {});
}

void Translator::EmitArm(uint32_t from, uint32_t x, uint32_t merge)
{
    if (!loops_.empty()) {
        if (x == loops_.back().merge) {
            EdgeMoves(from, x);
            Emit(kOpBreak, {}, {});
            return;
        }
        const LoopCtx* L = InnerLoop();
        if (L && x == L->cont && x != merge) {
            EdgeMoves(from, x);
            EmitContinueBlock(true);
            return;
        }
    }
    EdgeMoves(from, x);
    EmitFrom(x, merge);
}

void Translator::EmitIf(uint32_t b, const Val& cond, uint32_t t, uint32_t f, uint32_t merge)
{
    auto killOnly = [&](uint32_t x) {
        auto it = blocks_.find(x);
        return it != blocks_.end() && it->second.body.empty() && it->second.phis.empty() && it->second.term &&
               it->second.term->op == spv::OpKill;
    };
    if (t == f) {
        EdgeMoves(b, t);
        EmitFrom(t, merge);
        return;
    }
    if (f == merge && killOnly(t)) {
        EdgeMoves(b, merge);
        Emit(kOpDiscard, {}, {Cond(cond)}, kInstTestNonZero);
        return;
    }
    if (t == merge && killOnly(f)) {
        EdgeMoves(b, merge);
        Emit(kOpDiscard, {}, {Cond(cond)}, 0);
        return;
    }
    if (t == merge) {
        EdgeMoves(b, merge);
        Emit(kOpIf, {}, {Cond(cond)}, 0);
        EmitArm(b, f, merge);
        Emit(kOpEndif, {}, {});
        return;
    }
    if (f == merge) EdgeMoves(b, merge);
    Emit(kOpIf, {}, {Cond(cond)}, kInstTestNonZero);
    EmitArm(b, t, merge);
    if (f != merge) {
        Emit(kOpElse, {}, {});
        EmitArm(b, f, merge);
    }
    Emit(kOpEndif, {}, {});
}

uint32_t Translator::EmitLoop(uint32_t h)
{
    const Block& H = blocks_.at(h);
    LoopCtx L{true, h, H.merge->w.at(0), H.merge->w.at(1)};
    int loopPos = int(code_.size());
    Emit(kOpLoop, {}, {});
    loops_.push_back(L);
    EmitBody(H);
    const SpirvInst* t = H.term;
    uint32_t bodyStart = 0;
    if (t->op == spv::OpBranch) {
        bodyStart = t->w.at(0);
    } else if (t->op == spv::OpBranchConditional) {
        Val c = Get(t->w.at(0));
        uint32_t tt = t->w.at(1), ff = t->w.at(2);
        if (ff == L.merge) {
            EdgeMoves(h, L.merge);
            Emit(kOpBreakc, {}, {Cond(c)}, 0);
            bodyStart = tt;
        } else if (tt == L.merge) {
            EdgeMoves(h, L.merge);
            Emit(kOpBreakc, {}, {Cond(c)}, kInstTestNonZero);
            bodyStart = ff;
        } else {
            Fail("loop header whose conditional branch does not leave the loop");
        }
    } else {
        Fail("unsupported loop header terminator " + OpName(t->op));
    }
    if (bodyStart == h) {
        EdgeMoves(h, h);
    } else {
        EdgeMoves(h, bodyStart);
        if (bodyStart != L.cont) EmitFrom(bodyStart, L.cont);
        if (L.cont != h) EmitContinueBlock(false);
    }
    Emit(kOpEndloop, {}, {});
    loopRanges_[loopPos] = uint32_t(code_.size() - 1);
    loops_.pop_back();
    return L.merge;
}

void Translator::EmitSwitch(uint32_t b, const SpirvInst& term, uint32_t merge)
{
    Val sel = Get(term.w.at(0));
    uint32_t def = term.w.at(1);
    std::vector<std::pair<uint32_t, uint32_t>> cases;  // literal, target
    for (size_t i = 2; i + 1 < term.w.size(); i += 2) cases.push_back({term.w.at(i), term.w.at(i + 1)});
    loops_.push_back({false, 0, merge, 0});
    Emit(kOpSwitch, {}, {Cond(sel)});
    std::vector<uint32_t> targets;
    for (auto& c : cases)
        if (std::find(targets.begin(), targets.end(), c.second) == targets.end()) targets.push_back(c.second);
    if (std::find(targets.begin(), targets.end(), def) == targets.end()) targets.push_back(def);
    for (uint32_t target : targets) {
        for (auto& c : cases) {
            if (c.second != target) continue;
            uint32_t lit = c.first;
            IInst in;
            in.op = kOpCase;
            in.src.push_back(Cond(Imm(0, 1, &lit)));
            code_.push_back(in);
        }
        if (target == def) Emit(kOpDefault, {}, {});
        if (target != merge) {
            EdgeMoves(b, target);
            EmitFrom(target, merge);
        } else {
            EdgeMoves(b, merge);
        }
        if (!LastIsJump()) Emit(kOpBreak, {}, {});
    }
    Emit(kOpEndswitch, {}, {});
    loops_.pop_back();
}

void Translator::EmitFrom(uint32_t b, uint32_t stop)
{
    struct Depth {
        int& d;
        explicit Depth(int& x) : d(x)
        {
            if (++d > 200) Fail("control flow nested too deeply");
        }
        ~Depth() { --d; }
    } depth(nesting_);
    std::set<uint32_t> visited;
    while (true) {
        if (b == stop) return;
        if (!visited.insert(b).second) Fail("a cycle in the control flow that is not a structured loop");
        if (!loops_.empty() && b == loops_.back().merge) return;
        auto it = blocks_.find(b);
        if (it == blocks_.end()) Fail("branch to an unknown block");
        const Block& B = it->second;
        if (B.merge && B.merge->op == spv::OpLoopMerge) {
            b = EmitLoop(b);
            continue;
        }
        EmitBody(B);
        const SpirvInst* t = B.term;
        if (!t) Fail("block without a terminator");
        switch (t->op) {
        case spv::OpBranch: {
            uint32_t x = t->w.at(0);
            if (!loops_.empty()) {
                if (x == loops_.back().merge) {
                    EdgeMoves(b, x);
                    Emit(kOpBreak, {}, {});
                    return;
                }
                if (x == stop) {
                    EdgeMoves(b, x);
                    return;
                }
                const LoopCtx* L = InnerLoop();
                if (L && x == L->cont && L->cont != L->header) {
                    EdgeMoves(b, x);
                    EmitContinueBlock(true);
                    return;
                }
                if (L && x == L->header) {
                    if (!loops_.back().isLoop) Fail("continue from inside a switch is not supported");
                    EdgeMoves(b, x);
                    Emit(kOpContinue, {}, {});
                    return;
                }
                for (const LoopCtx& c : loops_)
                    if (x == c.merge) Fail("branch out of more than one loop or switch");
            }
            EdgeMoves(b, x);
            b = x;
            continue;
        }
        case spv::OpBranchConditional: {
            Val c = Get(t->w.at(0));
            uint32_t tt = t->w.at(1), ff = t->w.at(2);
            if (B.merge && B.merge->op == spv::OpSelectionMerge) {
                uint32_t m = B.merge->w.at(0);
                EmitIf(b, c, tt, ff, m);
                b = m;
                continue;
            }
            const LoopCtx* IL = InnerLoop();
            if (!IL || !loops_.back().isLoop) Fail("conditional branch without a merge outside a loop");
            const LoopCtx& L = *IL;
            bool tJump = tt == L.merge || tt == L.cont, fJump = ff == L.merge || ff == L.cont;
            if (tJump == fJump) Fail("unstructured conditional branch");
            uint32_t jump = tJump ? tt : ff, next = tJump ? ff : tt;
            Emit(kOpIf, {}, {Cond(c)}, tJump ? kInstTestNonZero : 0);
            EmitArm(b, jump, next);
            Emit(kOpEndif, {}, {});
            EdgeMoves(b, next);
            b = next;
            continue;
        }
        case spv::OpKill: {
            // The pixel is dead: stop here rather than run on through loops or into a following case.
            uint32_t all = 0xFFFFFFFFu;
            Val v = Imm(0, 1, &all);
            Emit(kOpDiscard, {}, {Cond(v)}, kInstTestNonZero);
            Emit(kOpRet, {}, {});
            return;
        }
        case spv::OpSwitch: {
            if (!B.merge || B.merge->op != spv::OpSelectionMerge) Fail("OpSwitch without a selection merge");
            uint32_t m = B.merge->w.at(0);
            EmitSwitch(b, *t, m);
            b = m;
            continue;
        }
        case spv::OpReturn:
            Emit(kOpRet, {}, {});
            return;
        case spv::OpUnreachable:
            return;
        default:
            Fail("unsupported instruction " + OpName(t->op));
        }
    }
}

// ---------------------------------------------------------------- copy elimination

// Takes out the instructions the passes marked removed, keeping loop ranges in step.
void Translator::DropRemoved()
{
    std::vector<int> newPos(code_.size() + 1, 0);
    std::vector<IInst> kept;
    for (size_t i = 0; i < code_.size(); ++i) {
        newPos[i] = int(kept.size());
        if (code_[i].op != kOpRemoved) kept.push_back(std::move(code_[i]));
    }
    newPos[code_.size()] = int(kept.size());
    std::map<int, uint32_t> ranges;
    for (auto [ls, le] : loopRanges_) ranges[newPos[ls]] = uint32_t(newPos[le]);
    loopRanges_ = ranges;
    code_ = std::move(kept);
}

// A load from a local variable is a move into a fresh register. Where the variable is not assigned again
// while the loaded value is live (loops counted whole), the uses read the variable's register directly.
void Translator::EliminateCopies()
{
    const int nv = int(vregs_.size());
    std::vector<std::vector<int>> defs(nv);
    for (int pos = 0; pos < int(code_.size()); ++pos)
        for (const IOp& d : code_[pos].dst)
            if (d.kind == OK::Temp) defs[d.vreg].push_back(pos);
    for (size_t p : copies_) {
        IInst& mv = code_[p];
        if (mv.op != kOpMov || mv.dst.size() != 1 || mv.src.size() != 1 || mv.src[0].kind != OK::Temp) continue;
        const int d = mv.dst[0].vreg, v = mv.src[0].vreg;
        if (defs[d].size() != 1) continue;
        std::vector<int> uses;
        for (int pos = int(p) + 1; pos < int(code_.size()); ++pos)
            for (const IOp& s : code_[pos].src)
                if (s.vreg == d || s.relVreg == d) uses.push_back(pos);
        int end = int(p);
        for (int u : uses) end = std::max(end, u);
        for (auto [ls, le] : loopRanges_)
            for (int u : uses)
                if (u > ls && u < int(le) && int(p) < ls) end = std::max(end, int(le));
        bool safe = true;
        for (int x : defs[v]) safe &= !(x > int(p) && x <= end);
        if (!safe) continue;
        uint8_t map[4];
        for (int k = 0; k < 4; ++k) map[k] = mv.src[0].sel[k];
        for (int u : uses) {
            for (IOp& s : code_[u].src) {
                if (s.kind == OK::Temp && s.vreg == d) {
                    s.vreg = v;
                    for (int k = 0; k < 4; ++k) s.sel[k] = map[s.sel[k] & 3];
                }
                if (s.relVreg == d) {
                    s.relVreg = v;
                    s.relComp = map[s.relComp & 3];
                }
            }
        }
        MarkRemoved(mv);
    }
    DropRemoved();
}

// Local value numbering: an instruction that computes exactly what an earlier one in a dominating position
// computed (same operation on the same operands, none of them assigned since) is dropped and its uses read
// the earlier result. Facts survive into if/else arms but not past them, and not into or out of loops.
void Translator::ReuseValues()
{
    auto pure = [](uint32_t op) {
        switch (op) {
        case kOpAdd: case kOpAnd: case kOpDiv: case kOpDp2: case kOpDp3: case kOpDp4: case kOpEq: case kOpExp:
        case kOpFrc: case kOpFtoi: case kOpFtou: case kOpGe: case kOpIadd: case kOpIeq: case kOpIge: case kOpIlt:
        case kOpImad: case kOpImax: case kOpImin: case kOpIne: case kOpIneg: case kOpIshl: case kOpIshr: case kOpItof:
        case kOpLog: case kOpLt: case kOpMad: case kOpMin: case kOpMax: case kOpMov: case kOpMovc: case kOpMul:
        case kOpNe: case kOpNot: case kOpOr: case kOpRoundNe: case kOpRoundNi: case kOpRoundPi: case kOpRoundZ:
        case kOpRsq: case kOpSqrt: case kOpUlt: case kOpUge: case kOpUmax: case kOpUmin: case kOpUshr: case kOpUtof:
        case kOpXor:
            return true;
        default:
            return false;
        }
    };
    std::vector<int> defCount(vregs_.size(), 0);
    for (const IInst& in : code_)
        for (const IOp& d : in.dst)
            if (d.kind == OK::Temp) ++defCount[d.vreg];
    auto key = [](const IInst& in) {
        std::string k = std::to_string(in.op) + "/" + std::to_string(in.controls) + "/" + std::to_string(in.dst[0].n);
        for (int i = 0; i < in.dst[0].n; ++i) k += "," + std::to_string(in.dst[0].sel[i]);
        for (const IOp& s : in.src) {
            k += "|" + std::to_string(int(s.kind)) + ":" + std::to_string(s.n) + ":" + std::to_string(s.vreg) + ":" +
                 std::to_string(s.reg) + ":" + std::to_string(s.slot) + ":" + std::to_string(s.relVreg) + ":" +
                 std::to_string(s.relComp) + ":" + std::to_string(int(s.neg)) + std::to_string(int(s.abs)) +
                 std::to_string(int(s.fixed)) + std::to_string(int(s.select1));
            for (int i = 0; i < 4; ++i) k += "," + std::to_string(s.sel[i]) + "," + std::to_string(s.imm[i]);
        }
        return k;
    };
    struct Fact {
        int vreg;
        std::vector<int> reads;
    };
    std::map<std::string, Fact> table;
    std::vector<std::map<std::string, Fact>> saved;
    std::vector<std::set<int>> assigned;  // registers assigned inside each open if
    std::map<int, std::pair<int, std::array<uint8_t, 4>>> replace;  // vreg -> earlier vreg, component map
    auto rewrite = [&](IOp& s) {
        if (s.kind == OK::Temp) {
            auto r = replace.find(s.vreg);
            if (r != replace.end()) {
                s.vreg = r->second.first;
                for (int i = 0; i < 4; ++i) s.sel[i] = r->second.second[s.sel[i] & 3];
            }
        }
        if (s.relVreg >= 0) {
            auto r = replace.find(s.relVreg);
            if (r != replace.end()) {
                s.relVreg = r->second.first;
                s.relComp = r->second.second[s.relComp & 3];
            }
        }
    };
    for (IInst& in : code_) {
        for (IOp& s : in.src) rewrite(s);
        switch (in.op) {
        case kOpIf:
            saved.push_back(table);
            assigned.emplace_back();
            continue;
        case kOpElse: table = saved.back(); continue;
        case kOpEndif: {
            // Back to what held before the if, less what either arm assigned.
            table = saved.back();
            saved.pop_back();
            std::set<int> arms = std::move(assigned.back());
            assigned.pop_back();
            for (auto it = table.begin(); it != table.end();) {
                bool stale = arms.count(it->second.vreg) != 0;
                for (int r : it->second.reads) stale |= arms.count(r) != 0;
                it = stale ? table.erase(it) : std::next(it);
            }
            if (!assigned.empty()) assigned.back().insert(arms.begin(), arms.end());
            continue;
        }
        case kOpLoop: case kOpEndloop: case kOpSwitch: case kOpCase: case kOpDefault: case kOpEndswitch:
            table.clear();
            continue;
        default: break;
        }
        // Forget facts that read a register this instruction assigns.
        for (const IOp& d : in.dst) {
            if (d.kind != OK::Temp) continue;
            if (!assigned.empty()) assigned.back().insert(d.vreg);
            for (auto it = table.begin(); it != table.end();) {
                bool stale = it->second.vreg == d.vreg;
                for (int r : it->second.reads) stale |= r == d.vreg;
                it = stale ? table.erase(it) : std::next(it);
            }
        }
        if (!pure(in.op) || in.dst.size() != 1 || in.dst[0].kind != OK::Temp || defCount[in.dst[0].vreg] != 1) continue;
        std::vector<int> reads;
        for (const IOp& s : in.src) {
            if (s.kind == OK::Temp) reads.push_back(s.vreg);
            if (s.relVreg >= 0) reads.push_back(s.relVreg);
        }
        std::string k = key(in);
        auto f = table.find(k);
        const int d = in.dst[0].vreg;
        if (f != table.end()) {
            std::array<uint8_t, 4> map = {0, 1, 2, 3};
            replace[d] = {f->second.vreg, map};
            MarkRemoved(in);
            continue;
        }
        table[k] = {d, reads};
    }
    DropRemoved();
}

// A value computed only to be moved into a variable or an output is written there directly:
// "op t, ...; mov var, t" becomes "op var, ..." when nothing between the two touches the variable
// and no control flow lies between them.
void Translator::ForwardResults()
{
    const int nv = int(vregs_.size());
    std::vector<std::vector<int>> defs(nv), uses(nv);
    for (int pos = 0; pos < int(code_.size()); ++pos) {
        for (const IOp& d : code_[pos].dst)
            if (d.kind == OK::Temp) defs[d.vreg].push_back(pos);
        for (const IOp& s : code_[pos].src) {
            if (s.kind == OK::Temp) uses[s.vreg].push_back(pos);
            if (s.relVreg >= 0) uses[s.relVreg].push_back(pos);
        }
    }
    auto isFlow = [](uint32_t op) {
        switch (op) {
        case kOpIf: case kOpElse: case kOpEndif: case kOpLoop: case kOpEndloop: case kOpBreak: case kOpBreakc:
        case kOpContinue: case kOpContinuec: case kOpRet: case kOpDiscard: case kOpSwitch: case kOpCase:
        case kOpDefault: case kOpEndswitch:
            return true;
        default:
            return false;
        }
    };
    auto touches = [](const IInst& in, const IOp& target) {
        for (const IOp& d : in.dst)
            if (d.kind == target.kind && (d.kind == OK::Temp ? d.vreg == target.vreg : d.reg == target.reg)) return true;
        if (target.kind == OK::Temp)
            for (const IOp& s : in.src)
                if ((s.kind == OK::Temp && s.vreg == target.vreg) || s.relVreg == target.vreg) return true;
        return false;
    };
    for (int p = 0; p < int(code_.size()); ++p) {
        IInst& mv = code_[p];
        if (mv.op != kOpMov || mv.controls != 0 || mv.dst.size() != 1 || mv.src.size() != 1) continue;
        const IOp dst = mv.dst[0];
        const IOp src = mv.src[0];
        if (src.kind != OK::Temp || src.neg || src.abs || src.fixed || src.select1) continue;
        if (!(dst.kind == OK::Output || (dst.kind == OK::Temp && vregs_[dst.vreg].multi))) continue;
        const int t = src.vreg;
        if (t == dst.vreg && dst.kind == OK::Temp) continue;
        if (vregs_[t].multi || defs[t].empty() || uses[t].empty() || uses[t].back() != p) continue;
        const int first = defs[t].front();
        if (first >= p) continue;
        // Where each component of t goes: the move must take every component t ever receives, once.
        int target[4] = {-1, -1, -1, -1};
        bool ok = true;
        for (int j = 0; j < dst.n && ok; ++j) {
            int c = src.sel[j] & 3;
            if (target[c] >= 0) ok = false;
            target[c] = dst.sel[j];
        }
        for (int d : defs[t])
            for (const IOp& o : code_[d].dst)
                if (o.kind == OK::Temp && o.vreg == t)
                    for (int i = 0; i < o.n; ++i) ok &= target[o.sel[i] & 3] >= 0;
        // Between the first assignment and the move: straight-line code, t read only by its own
        // assignments, the destination untouched (read only by a lone assignment, whose reads come first).
        const bool single = defs[t].size() == 1;
        for (int q = first; q < p && ok; ++q) {
            const IInst& in = code_[q];
            if (isFlow(in.op)) {
                ok = false;
                break;
            }
            bool definesT = false, readsT = false, readsDst = false;
            for (const IOp& o : in.dst) definesT |= o.kind == OK::Temp && o.vreg == t;
            for (const IOp& o : in.src) {
                readsT |= (o.kind == OK::Temp && o.vreg == t) || o.relVreg == t;
                if (dst.kind == OK::Temp) readsDst |= (o.kind == OK::Temp && o.vreg == dst.vreg) || o.relVreg == dst.vreg;
            }
            if (!definesT) {
                if (readsT || touches(in, dst)) ok = false;
                continue;
            }
            for (const IOp& o : in.dst)
                if (o.kind != OK::Null && !(o.kind == OK::Temp && o.vreg == t)) ok = false;
            if (readsT && dst.kind == OK::Output) ok = false;  // outputs cannot be read back
            if (readsDst && !single) ok = false;
        }
        if (!ok) continue;
        for (int q = first; q < p; ++q) {
            IInst& in = code_[q];
            for (IOp& o : in.dst) {
                if (!(o.kind == OK::Temp && o.vreg == t)) continue;
                IOp nd = dst;
                nd.n = o.n;
                for (int i = 0; i < o.n; ++i) nd.sel[i] = uint8_t(target[o.sel[i] & 3]);
                o = nd;
            }
            for (IOp& o : in.src) {
                if (o.kind == OK::Temp && o.vreg == t) {
                    o.vreg = dst.vreg;
                    for (int i = 0; i < 4; ++i) o.sel[i] = uint8_t(target[o.sel[i] & 3] >= 0 ? target[o.sel[i] & 3] : 0);
                }
            }
        }
        MarkRemoved(mv);
    }
    DropRemoved();
}

// ---------------------------------------------------------------- register allocation

std::vector<std::pair<int, int>> Translator::Allocate(uint32_t& tempCount)
{
    const int nv = int(vregs_.size());
    std::vector<std::vector<int>> defs(nv), uses(nv);
    for (int pos = 0; pos < int(code_.size()); ++pos) {
        const IInst& in = code_[pos];
        for (const IOp& d : in.dst)
            if (d.kind == OK::Temp) defs[d.vreg].push_back(pos);
        for (const IOp& s : in.src) {
            if (s.kind == OK::Temp) uses[s.vreg].push_back(pos);
            if (s.relVreg >= 0) uses[s.relVreg].push_back(pos);
        }
    }
    struct Range { int start, end, vreg; };
    std::vector<Range> ranges;
    for (int v = 0; v < nv; ++v) {
        if (defs[v].empty() && uses[v].empty()) continue;
        int start = 1 << 30, end = -1;
        for (int p : defs[v]) { start = std::min(start, p); end = std::max(end, p); }
        for (int p : uses[v]) { start = std::min(start, p); end = std::max(end, p); }
        for (auto [ls, le] : loopRanges_) {
            int lend = int(le);
            auto inside = [&](int p) { return p > ls && p < lend; };
            bool accessInside = false, useInside = false;
            for (int p : defs[v]) accessInside |= inside(p);
            for (int p : uses[v]) { accessInside |= inside(p); useInside |= inside(p); }
            bool multi = vregs_[v].multi || defs[v].size() > 1;
            if (multi) {
                if (accessInside) { start = std::min(start, ls); end = std::max(end, lend); }
            } else if (useInside && !defs[v].empty() && defs[v][0] < ls) {
                end = std::max(end, lend);
            }
        }
        ranges.push_back({start, end, v});
    }
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) {
        return a.start != b.start ? a.start < b.start : a.vreg < b.vreg;
    });
    std::vector<std::pair<int, int>> phys(nv, {0, 0});
    std::vector<std::array<int, 4>> busy;  // last position each component is occupied
    tempCount = 0;
    for (const Range& r : ranges) {
        int comps = vregs_[r.vreg].comps;
        bool placed = false;
        for (size_t reg = 0; reg < busy.size() && !placed; ++reg) {
            for (int base = 0; base + comps <= 4 && !placed; ++base) {
                bool free = true;
                for (int k = 0; k < comps; ++k) free &= busy[reg][base + k] < r.start;
                if (free) {
                    for (int k = 0; k < comps; ++k) busy[reg][base + k] = r.end;
                    phys[r.vreg] = {int(reg), base};
                    placed = true;
                }
            }
        }
        if (!placed) {
            busy.push_back({-1, -1, -1, -1});
            for (int k = 0; k < comps; ++k) busy.back()[k] = r.end;
            phys[r.vreg] = {int(busy.size() - 1), 0};
        }
    }
    tempCount = uint32_t(busy.size());
    return phys;
}

// ---------------------------------------------------------------- encoding

void Translator::Encode(const std::vector<std::pair<int, int>>& phys, uint32_t tempCount, TranslateResult& r)
{
    Sm5ProgramBuilder prog(pixel_);
    prog.Emit(OpcodeToken(kOpDclGlobalFlags, 1u << 11), {});
    for (auto& [slot, cb] : cbs_) {
        uint8_t swz[4] = {0, 1, 2, 3};
        Sm5Operand op;
        op.tokens = {OperandSwizzle(kOperConstantBuffer, uint32_t(slot), swz).tokens[0], uint32_t(slot), cb.sizeRegs};
        op.tokens[0] = (op.tokens[0] & ~(3u << 20)) | (2u << 20);
        prog.Emit(OpcodeToken(kOpDclConstantBuffer, cb.dynamic ? (1u << 11) : 0), {op});
    }
    for (int s : samplersUsed_) prog.Emit(OpcodeToken(kOpDclSampler, 0), {OperandNoComponents(kOperSampler, uint32_t(s))});
    for (auto& [t, dim] : resourcesUsed_)
        prog.Emit(OpcodeToken(kOpDclResource, dim << 11), {OperandNoComponents(kOperResource, uint32_t(t))}, {0x5555u});
    for (auto& [id, io] : inputs_) {
        if (!io.used && !(pixel_ && io.sig.systemValue == kSvPosition)) continue;
        Sm5Operand op = OperandMask(kOperInput, uint32_t(io.reg), io.sig.mask);
        if (pixel_) {
            uint32_t interp = io.flat ? kInterpConstant : io.noPerspective ? kInterpLinearNoPerspective : kInterpLinear;
            if (io.sig.systemValue == kSvPosition) {
                if (!io.used) continue;
                prog.Emit(OpcodeToken(kOpDclInputPsSiv, kInterpLinearNoPerspective << 11), {op}, {kSvPosition});
            } else {
                prog.Emit(OpcodeToken(kOpDclInputPs, interp << 11), {op});
            }
        } else if (io.sig.systemValue != kSvUndefined) {
            prog.Emit(OpcodeToken(kOpDclInputSgv, 0), {OperandMask(kOperInput, uint32_t(io.reg), 1)}, {io.sig.systemValue});
        } else {
            prog.Emit(OpcodeToken(kOpDclInput, 0), {op});
        }
    }
    for (auto& [id, io] : outputs_) {
        Sm5Operand op = OperandMask(kOperOutput, uint32_t(io.reg), io.sig.mask);
        if (io.sig.systemValue == kSvPosition) prog.Emit(OpcodeToken(kOpDclOutputSiv, 0), {op}, {kSvPosition});
        else prog.Emit(OpcodeToken(kOpDclOutput, 0), {op});
    }
    if (tempCount) prog.Emit(OpcodeToken(kOpDclTemps, 0), {}, {tempCount});
    size_t declCount = prog.InstructionCount();

    auto physComp = [&](const IOp& o, int k) -> uint8_t {
        if (o.kind == OK::Temp) return uint8_t(phys[o.vreg].second + o.sel[k]);
        return o.sel[k];
    };
    auto physReg = [&](const IOp& o) -> uint32_t {
        if (o.kind == OK::Temp) return uint32_t(phys[o.vreg].first);
        return uint32_t(o.reg);
    };
    for (const IInst& in : code_) {
        std::vector<Sm5Operand> ops;
        // Destination components, per lane, of the first real destination.
        int lanes = 0;
        uint8_t destComp[4] = {0, 1, 2, 3};
        for (const IOp& d : in.dst) {
            if (d.kind == OK::Null) {
                ops.push_back(OperandNull());
                continue;
            }
            uint8_t mask = 0;
            for (int k = 0; k < d.n; ++k) mask |= uint8_t(1u << physComp(d, k));
            ops.push_back(OperandMask(d.kind == OK::Temp ? kOperTemp : kOperOutput, physReg(d), mask));
            if (lanes == 0) {
                lanes = d.n;
                for (int k = 0; k < d.n; ++k) destComp[k] = physComp(d, k);
            }
        }
        for (const IOp& s : in.src) {
            if (s.kind == OK::Input) {
                // Components really read, for the input signature.
                int n = s.select1 ? 1 : (s.fixed || lanes == 0) ? s.n : lanes;
                for (auto& [id, io] : inputs_)
                    if (io.reg == s.reg)
                        for (int k = 0; k < n; ++k) io.usedMask |= uint8_t(1u << physComp(s, k));
            }
            Sm5Operand op;
            if (s.kind == OK::Sampler) {
                op = OperandNoComponents(kOperSampler, uint32_t(s.reg));
            } else if (s.kind == OK::Resource) {
                uint8_t swz[4] = {0, 1, 2, 3};
                for (int k = 0; k < s.n && k < lanes; ++k) swz[destComp[k]] = s.sel[k];
                op = OperandSwizzle(kOperResource, uint32_t(s.reg), swz);
            } else if (s.kind == OK::Imm) {
                // Immediates take no modifiers: fold them into the value.
                IOp folded = s;
                const bool integer = in.op == kOpIadd || in.op == kOpImad || in.op == kOpImul || in.op == kOpIneg ||
                                     in.op == kOpImax || in.op == kOpImin;
                for (int k = 0; k < 4; ++k) {
                    uint32_t& v = folded.imm[k];
                    if (integer) {
                        if (s.abs && int32_t(v) < 0) v = 0u - v;
                        if (s.neg) v = 0u - v;
                    } else {
                        if (s.abs) v &= 0x7FFFFFFFu;
                        if (s.neg) v ^= 0x80000000u;
                    }
                }
                const IOp& s = folded;
                if (s.select1) {
                    op = OperandImm1(s.imm[0]);
                } else {
                    uint32_t v[4] = {s.imm[0], s.imm[0], s.imm[0], s.imm[0]};
                    if (s.fixed || lanes == 0) for (int k = 0; k < s.n; ++k) v[k] = s.imm[k];
                    else for (int k = 0; k < lanes; ++k) v[destComp[k]] = s.imm[k];
                    op = OperandImm4(v);
                }
            } else {
                uint32_t type = s.kind == OK::Temp ? kOperTemp : s.kind == OK::Input ? kOperInput : kOperConstantBuffer;
                uint8_t swz[4];
                if (s.select1) {
                    swz[0] = physComp(s, 0);
                } else if (s.fixed || lanes == 0) {
                    for (int k = 0; k < 4; ++k) swz[k] = physComp(s, std::min(k, std::max(0, s.n - 1)));
                } else {
                    for (int k = 0; k < 4; ++k) swz[k] = physComp(s, 0);
                    for (int k = 0; k < lanes; ++k) swz[destComp[k]] = physComp(s, k);
                }
                if (s.kind == OK::Cb) {
                    uint8_t relComp = 0;
                    uint32_t relReg = 0;
                    if (s.relVreg >= 0) {
                        relReg = uint32_t(phys[s.relVreg].first);
                        relComp = uint8_t(phys[s.relVreg].second + s.relComp);
                    }
                    if (s.select1) {
                        uint8_t rep[4] = {swz[0], swz[0], swz[0], swz[0]};
                        op = OperandConstantBuffer(uint32_t(s.slot), uint32_t(s.reg), rep, s.relVreg >= 0, relReg, relComp);
                        op.tokens[0] = (op.tokens[0] & ~0xFFCu) | (2u << 2) | (uint32_t(swz[0]) << 4);
                    } else {
                        op = OperandConstantBuffer(uint32_t(s.slot), uint32_t(s.reg), swz, s.relVreg >= 0, relReg, relComp);
                    }
                } else if (s.select1) {
                    op = OperandSelect1(type, physReg(s), swz[0]);
                } else {
                    op = OperandSwizzle(type, physReg(s), swz);
                }
                AddModifier(op, s.neg, s.abs);
            }
            ops.push_back(op);
        }
        prog.Emit(OpcodeToken(in.op, in.controls), ops, in.extra);
    }
    r.instructionCount = prog.InstructionCount() - declCount;
    r.tempCount = tempCount;

    std::vector<SignatureElement> isgn, osgn;
    for (auto& [id, io] : inputs_) {
        SignatureElement e = io.sig;
        e.rwMask = io.usedMask;
        isgn.push_back(e);
    }
    for (auto& [id, io] : outputs_) {
        SignatureElement e = io.sig;
        e.rwMask = uint8_t(~io.usedMask & 0xF);
        if (e.systemValue == kSvUndefined && e.semanticName == "SV_Depth") e.reg = 0xFFFFFFFFu;
        osgn.push_back(e);
    }
    auto byReg = [](const SignatureElement& a, const SignatureElement& b) { return a.reg < b.reg; };
    std::sort(isgn.begin(), isgn.end(), byReg);
    std::sort(osgn.begin(), osgn.end(), byReg);
    r.inputs = isgn;
    r.outputs = osgn;
    std::vector<DxbcChunk> chunks;
    chunks.push_back({FourCC('I', 'S', 'G', 'N'), BuildSignatureChunk(isgn)});
    chunks.push_back({FourCC('O', 'S', 'G', 'N'), BuildSignatureChunk(osgn)});
    chunks.push_back({FourCC('S', 'H', 'E', 'X'), prog.Finish()});
    r.container = BuildDxbcContainer(chunks);
}

void Translator::Run(TranslateResult& result)
{
    if (m_.entryModel == 0) pixel_ = false;
    else if (m_.entryModel == 4) pixel_ = true;
    else Fail("only vertex and fragment entry points are supported");
    result.pixelShader = pixel_;
    DeclareIo();
    if (declared_ && pixel_) {
        // Pixel inputs the optimiser dropped as unread (the position among them) stay in the signature,
        // unread, so it still lists the vertex stage's outputs as the source declared them.
        Translator before(*declared_, nullptr);
        before.pixel_ = true;
        before.DeclareIo();
        for (auto& [id, io] : before.inputs_) {
            bool present = false;
            for (auto& [id2, io2] : inputs_) present |= io2.reg == io.reg;
            if (!present) inputs_[0x80000000u | id] = io;
        }
    }
    DeclareUniforms();
    // Function bodies.
    std::map<uint32_t, std::vector<const SpirvInst*>> functions;
    uint32_t curFn = 0;
    for (const SpirvInst& inst : m_.insts) {
        if (inst.op == spv::OpFunction) {
            curFn = inst.w.at(1);
            continue;
        }
        if (inst.op == spv::OpFunctionEnd) {
            curFn = 0;
            continue;
        }
        if (!curFn && inst.op == spv::OpUndef) {
            // glslang puts undefined values (e.g. phi inputs on paths that never set them) at module scope.
            Instruction(inst);
            continue;
        }
        if (curFn) {
            if (inst.op == spv::OpFunctionParameter) Fail("functions with parameters are not supported (inline them)");
            if (inst.op == spv::OpFunctionCall) Fail("unsupported instruction OpFunctionCall (inline the entry point)");
            functions[curFn].push_back(&inst);
        }
    }
    auto fn = functions.find(m_.entryFunction);
    if (fn == functions.end() || fn->second.empty()) Fail("entry point function has no body");
    BuildBlocks(fn->second);
    uint32_t entryLabel = fn->second.front()->w.at(0);
    EmitFrom(entryLabel, 0xFFFFFFFFu);
    if (code_.empty() || code_.back().op != kOpRet) Emit(kOpRet, {}, {});
    // Constant buffer sizes: the whole block, so dynamic indices stay in range.
    for (auto& [id, slot] : uniformSlot_) {
        uint32_t blockType = T(ptrs_.at(id).pointee).kind == TypeKind::Struct ? ptrs_.at(id).pointee : 0;
        if (!blockType) continue;
        bool used = false;
        for (const IInst& in : code_)
            for (const IOp& s : in.src) used |= s.kind == OK::Cb && s.slot == slot;
        if (!used) continue;
        uint32_t size = TypeSize(blockType, 16);
        CbInfo& cb = cbs_[slot];
        cb.sizeRegs = std::max(cb.sizeRegs, (size + 15) / 16);
    }
    for (auto it = cbs_.begin(); it != cbs_.end();) {
        if (it->second.sizeRegs == 0) it = cbs_.erase(it);
        else ++it;
    }
    EliminateCopies();
    ReuseValues();
    ForwardResults();
    uint32_t tempCount = 0;
    std::vector<std::pair<int, int>> phys = Allocate(tempCount);
    Encode(phys, tempCount, result);
}

}  // namespace

bool TranslateSpirv(const SpirvModule& module, const std::string& sourceName, TranslateResult& result, std::string& error,
                    const SpirvModule* declared)
{
    try {
        Translator t(module, declared);
        t.Run(result);
        return true;
    } catch (const std::out_of_range&) {
        error = sourceName + ": error: malformed SPIR-V (an instruction lacks operands or names an unknown id)";
        return false;
    } catch (const std::exception& e) {
        error = sourceName + ": error: " + e.what();
        return false;
    }
}

}  // namespace mzsc
