// Lowering, second half: one SPIR-V instruction at a time to SM5-shaped instructions on virtual registers.
#include "TranslatorInternal.h"

namespace mzsc::detail {

// ---------------------------------------------------------------- instructions

void Translator::Compare(const SpirvInst& inst, uint32_t op, bool swap)
{
    // Both operands feed one two-operand instruction. swap reverses them, so only lt and ge
    // opcodes are needed: a > b becomes lt(b, a) and a <= b becomes ge(b, a).
    uint32_t type = inst.w.at(0);
    int n = Comps(type);
    const Val& a = Get(inst.w.at(2));
    const Val& b = Get(inst.w.at(3));
    vals_[inst.w.at(1)] = swap ? Op2(op, type, n, b, a) : Op2(op, type, n, a, b);
}

void Translator::Convert(const SpirvInst& inst, uint32_t op)
{
    uint32_t type = inst.w.at(0);
    // A conversion is one single-source instruction whose width comes from the result type.
    vals_[inst.w.at(1)] = Op1(op, type, Comps(type), Get(inst.w.at(2)));
}

void Translator::Instruction(const SpirvInst& inst)
{
    using namespace spv;
    // The instruction being lowered is recorded before any helper runs.
    current_ = &inst;
    const std::vector<uint32_t>& w = inst.w;
    auto n_of = [&](uint32_t type) { return Comps(type); };
    switch (inst.op) {
    // Debug lines and structured-control hints produce no code.
    case OpNop: case OpLine: case OpNoLine: case OpSelectionMerge: case OpLoopMerge: return;
    case OpVariable: {
        // A function-local variable becomes a virtual register sized from its pointee type and is
        // recorded in ptrs_, not vals_.
        uint32_t type = T(w.at(0)).elem;
        int n = n_of(type);
        // n is 0 for a pointee that is neither scalar nor vector.
        if (n == 0) Fail("local variable that is not a scalar or vector (needs an indexable temp)");
        Ptr p;
        p.storage = spv::Function;
        p.pointee = type;
        p.vreg = NewVreg(n, true);
        ptrs_[w.at(1)] = p;
        // An optional initializer in the fourth word is moved in from component 0.
        if (w.size() > 3) MovInto(p.vreg, 0, Get(w.at(3)));
        return;
    }
    case OpAccessChain: case OpInBoundsAccessChain: AccessChain(inst); return;
    case OpLoad: Load(inst); return;
    case OpStore: Store(inst); return;
    case OpUndef: {
        // An undefined value is a zero immediate with at least one component, typed as the result,
        // so types that report zero components still get one.
        int n = std::max(1, n_of(w.at(0)));
        Val v = ImmU(0, n);
        v.type = w.at(0);
        vals_[w.at(1)] = v;
        return;
    }
    case OpCopyObject: vals_[w.at(1)] = Get(w.at(2)); return;
    case OpCompositeExtract: {
        Val v = Get(w.at(2));
        // Each index narrows the value in turn, so two indices pick a member and then a component.
        for (size_t i = 3; i < w.size(); ++i) v = Extract(v, w.at(i));
        vals_[w.at(1)] = v;
        return;
    }
    case OpCompositeConstruct: case OpVectorShuffle: {
        uint32_t type = w.at(0);
        const SpirvType& t = T(type);
        // Composites other than vectors stay aggregates that hold each member's value; nothing is
        // emitted for them.
        if (inst.op == OpCompositeConstruct && t.kind != TypeKind::Vector) {
            Val agg = AggVal(type);
            for (size_t i = 2; i < w.size(); ++i) agg.members.push_back(Get(w.at(i)));
            vals_[w.at(1)] = agg;
            return;
        }
        // Flat list of scalar components.
        std::vector<Val> parts;
        // Construct flattens each constituent into scalar parts, so (vec2, float) gives three
        // parts.
        if (inst.op == OpCompositeConstruct) {
            for (size_t i = 2; i < w.size(); ++i) {
                Val c = Get(w.at(i));
                for (int k = 0; k < c.n; ++k) parts.push_back(Comp(c, k));
            }
        } else {
            Val a = Get(w.at(2)), b = Get(w.at(3));
            for (size_t i = 4; i < w.size(); ++i) {
                uint32_t s = w.at(i);
                // Selector 0xFFFFFFFF yields zero. Other selectors index a first and then b, so
                // with a.n 3, selector 4 picks b's component 1.
                if (s == 0xFFFFFFFFu) parts.push_back(ImmU(0));
                else if (int(s) < a.n) parts.push_back(Comp(a, int(s)));
                else parts.push_back(Comp(b, int(s) - a.n));
            }
        }
        int n = int(parts.size());
        if (n > 4) Fail("vector of more than four components");
        // allImm means every part is an immediate. sameSrc means every part reads the same kind,
        // vreg, register, 16-byte constant row and relative index as the first, so one swizzle can
        // express them all.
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
            // Constant parts fold into one immediate, taking the first word of each part.
            for (int k = 0; k < n; ++k) r.imm[k] = parts[k].imm[0];
        } else if (sameSrc) {
            // A single source is reused with a new selector per lane. For a constant-buffer part,
            // (offset % 16) / 4 is added to the selector and the offset drops to its row start, so
            // offset 24 with selector 0 becomes row 16, component 2.
            r = parts[0];
            for (int k = 0; k < n; ++k)
                r.c[k] = uint8_t(parts[k].kind == VK::Cb ? parts[k].c[0] + (parts[k].offset % 16) / 4 : parts[k].c[0]);
            if (r.kind == VK::Cb) r.offset = r.offset / 16 * 16;
        } else {
            // Mixed parts are gathered into a fresh vreg with one move per run. t.x, t.y, 1.0, u.z
            // takes three moves: t.xy, then the immediate, then u.z.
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
                    // A run ends at a part from another kind, vreg, register or row, or after four
                    // parts.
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
        // n and type are set last because a reused source carries its own width and type.
        r.n = n;
        r.type = type;
        vals_[w.at(1)] = r;
        return;
    }
    case OpVectorExtractDynamic:
        // The index is a runtime value, so SelectComponent makes the choice.
        vals_[w.at(1)] = SelectComponent(Get(w.at(2)), Get(w.at(3)), w.at(0));
        return;
    case OpVectorInsertDynamic: {
        int n = n_of(w.at(0));
        int v = NewVreg(n);
        // The source vector is copied into a fresh vreg first, so the dynamic insert leaves the
        // original value unchanged.
        MovInto(v, 0, Get(w.at(2)));
        InsertComponent(v, n, Get(w.at(4)), Get(w.at(3)));
        vals_[w.at(1)] = TempVal(v, n, w.at(0));
        return;
    }
    case OpCompositeInsert: {
        // Operands: the object to insert, then the composite it goes into.
        uint32_t type = w.at(0);
        // comp is the inserted object (word 2) and obj is the composite being copied (word 3).
        Val comp = Get(w.at(2));
        Val obj = Get(w.at(3));
        // Only a single literal index is handled.
        if (w.size() != 5) Fail("OpCompositeInsert with nested indices is not supported");
        if (T(type).kind == TypeKind::Vector) {
            int n = n_of(type);
            if (int(w.at(4)) >= n) Fail("vector component index out of range");
            int v = NewVreg(n);
            // The composite is copied whole, then component w[4] is overwritten by the object.
            MovInto(v, 0, obj);
            MovInto(v, int(w.at(4)), comp);
            vals_[w.at(1)] = TempVal(v, n, type);
        } else {
            // An aggregate is copied by value and one member is replaced; at() throws for an index
            // past the members.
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
        // The pair keeps the image register in reg and the sampler register in sampler, and
        // sampling reads them directly.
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
        // mask is the image-operands word, or 0 when there is none.
        uint32_t mask = w.size() > 4 ? w.at(4) : 0;
        // When the sampled-image type's element is not an image, dim defaults to 1, which gives
        // token 3.
        uint32_t imgType = T(T(si.type).elem).kind == TypeKind::Image ? T(si.type).elem : 0;
        uint32_t dim = imgType ? T(imgType).dim : 1;
        // Resource dimensions of dcl_resource: texture1d 2, texture2d 3, texture3d 5, texturecube 6.
        uint32_t dimToken = dim == 0 ? 2 : dim == 1 ? 3 : dim == 2 ? 5 : dim == 3 ? 6 : 0;
        if (dimToken == 0) Fail("unsupported texture dimension");
        if (imgType && (T(imgType).arrayed || T(imgType).multisampled))
            Fail("texture arrays and multisampled textures are not supported");
        // These entries drive the declarations written at encoding. A register sampled again keeps
        // the last dimension recorded.
        resourcesUsed_[si.reg] = dimToken;
        samplersUsed_.insert(si.sampler);
        int n = n_of(type);
        int v = NewVreg(n);
        // fixed keeps the coordinate's components in order instead of routing them to the
        // destination lanes.
        IOp addr = Src(coord, coord.n);
        addr.fixed = true;
        // The resource operand takes the result width, and its swizzle is laid out at encoding.
        IOp res;
        res.kind = OK::Resource;
        res.reg = si.reg;
        res.n = n;
        IOp smp;
        smp.kind = OK::Sampler;
        smp.reg = si.sampler;
        uint32_t op = kOpSample;
        // Sources are ordered as address, resource, sampler, then an optional single-component LOD
        // or bias.
        std::vector<IOp> srcs = {addr, res, smp};
        if (inst.op == OpImageSampleExplicitLod) {
            // Explicit LOD accepts only an operands mask of exactly 2, with its value in word 5.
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
    // The trailing true makes the add subtract its second operand.
    case OpFSub: vals_[w.at(1)] = Op2(kOpAdd, w.at(0), n_of(w.at(0)), Get(w.at(2)), Get(w.at(3)), true); return;
    case OpFMul: case OpVectorTimesScalar:
        vals_[w.at(1)] = Op2(kOpMul, w.at(0), n_of(w.at(0)), Get(w.at(2)), Get(w.at(3))); return;
    case OpFDiv: vals_[w.at(1)] = Op2(kOpDiv, w.at(0), n_of(w.at(0)), Get(w.at(2)), Get(w.at(3))); return;
    // Negation is a move with the neg flag set; 0 means no instruction controls.
    case OpFNegate: vals_[w.at(1)] = Op1(kOpMov, w.at(0), n_of(w.at(0)), Get(w.at(2)), 0, true); return;
    case OpFMod: case OpFRem: {
        // HLSL fmod: x - y * trunc(x / y), the sign of the dividend.
        int n = n_of(w.at(0));
        Val x = Get(w.at(2)), y = Get(w.at(3));
        // For x=7, y=-2: q=-3.5, t=-3, and the result is 7 - (-2)(-3) = 1, which keeps the
        // dividend's sign.
        Val q = Op2(kOpDiv, w.at(0), n, x, y);
        Val t = Op1(kOpRoundZ, w.at(0), n, q);
        vals_[w.at(1)] = Op3(kOpMad, w.at(0), n, y, t, x, true);
        return;
    }
    case OpDot: {
        Val a = Get(w.at(2)), b = Get(w.at(3));
        // The dot width follows the first operand.
        vals_[w.at(1)] = Dot(a, b, a.n, w.at(0));
        return;
    }
    case OpMatrixTimesVector: vals_[w.at(1)] = MatTimesVec(Get(w.at(2)), Get(w.at(3)), w.at(0)); return;
    case OpVectorTimesMatrix: {
        Val vec = Get(w.at(2)), mat = Get(w.at(3));
        // Each result component j is dot(vec, column j).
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
        // Result column j is a times column j of b, and rt.count is the result's column count.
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
        // Result column j gathers component j of every source column: a source of 3 columns of 2
        // components yields 2 columns of 3.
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
        // The first destination is a null operand, so only the second is written.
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
        // udiv writes two destinations: UDiv keeps the first and UMod the second, and the other
        // one is null.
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
        // |a| is computed as imax(a, -a), and |b| likewise.
        Val absA = Op2(kOpImax, w.at(0), n, a, Op1(kOpIneg, w.at(0), n, a));
        Val absB = Op2(kOpImax, w.at(0), n, b, Op1(kOpIneg, w.at(0), n, b));
        int q = NewVreg(n);
        IOp null;
        null.kind = OK::Null;
        // SDiv keeps udiv's first destination, while SRem and SMod keep the second.
        if (inst.op == OpSDiv) Emit(kOpUdiv, {DstTemp(q, n), null}, {Src(absA, n), Src(absB, n)});
        else Emit(kOpUdiv, {null, DstTemp(q, n)}, {Src(absA, n), Src(absB, n)});
        Val qv = TempVal(q, n, w.at(0));
        // A quotient is negative when a xor b is negative, that is, when the signs differ; a
        // remainder takes a's sign. -7 / 2 gives 3 negated to -3, and -7 rem 2 gives 1 negated to
        // -1.
        Val negative = inst.op == OpSDiv ? Op2(kOpIlt, w.at(0), n, Op2(kOpXor, w.at(0), n, a, b), ImmU(0, n))
                                         : Op2(kOpIlt, w.at(0), n, a, ImmU(0, n));
        Val neg = Op1(kOpIneg, w.at(0), n, qv);
        // movc picks the negated value wherever the sign condition is set.
        vals_[w.at(1)] = Op3(kOpMovc, w.at(0), n, negative, neg, qv);
        return;
    }
    case OpShiftLeftLogical: vals_[w.at(1)] = Op2(kOpIshl, w.at(0), n_of(w.at(0)), Get(w.at(2)), Get(w.at(3))); return;
    case OpShiftRightArithmetic: vals_[w.at(1)] = Op2(kOpIshr, w.at(0), n_of(w.at(0)), Get(w.at(2)), Get(w.at(3))); return;
    case OpShiftRightLogical: vals_[w.at(1)] = Op2(kOpUshr, w.at(0), n_of(w.at(0)), Get(w.at(2)), Get(w.at(3))); return;
    // The logical forms reuse the bitwise opcodes on the boolean bit patterns.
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
    // Greater-than and less-or-equal reuse lt and ge with swapped operands.
    case OpSGreaterThan: Compare(inst, kOpIlt, true); return;
    case OpSLessThanEqual: Compare(inst, kOpIge, true); return;
    case OpULessThan: Compare(inst, kOpUlt, false); return;
    case OpUGreaterThanEqual: Compare(inst, kOpUge, false); return;
    case OpUGreaterThan: Compare(inst, kOpUlt, true); return;
    case OpULessThanEqual: Compare(inst, kOpUge, true); return;
    // Ordered and unordered forms map to the same opcode.
    case OpFOrdEqual: case OpFUnordEqual: Compare(inst, kOpEq, false); return;
    case OpFOrdNotEqual: case OpFUnordNotEqual: Compare(inst, kOpNe, false); return;
    case OpFOrdLessThan: case OpFUnordLessThan: Compare(inst, kOpLt, false); return;
    case OpFOrdGreaterThanEqual: case OpFUnordGreaterThanEqual: Compare(inst, kOpGe, false); return;
    case OpFOrdGreaterThan: case OpFUnordGreaterThan: Compare(inst, kOpLt, true); return;
    case OpFOrdLessThanEqual: case OpFUnordLessThanEqual: Compare(inst, kOpGe, true); return;
    case OpIsNan: {
        Val a = Get(w.at(2));
        // Only NaN compares unequal to itself.
        vals_[w.at(1)] = Op2(kOpNe, w.at(0), n_of(w.at(0)), a, a);
        return;
    }
    case OpAny: case OpAll: {
        Val a = Get(w.at(2));
        Val r = Comp(a, 0);
        // Components fold left one at a time, so a vec3 gives (x | y) | z; a one-component input
        // is just component 0.
        for (int k = 1; k < a.n; ++k) r = Op2(inst.op == OpAny ? kOpOr : kOpAnd, w.at(0), 1, r, Comp(a, k));
        // A result that is not already a temp is materialized into one.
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
        // A bitcast only relabels the type; the bits stay where they are, so nothing is emitted.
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
        // fwidth is |ddx| + |ddy|, with the abs applied as source modifiers on a single add.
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
    // Only instructions from the GLSL.std.450 set id held in m_ are accepted.
    if (w.at(2) != m_.glslStdSet) Fail("extended instruction from a set other than GLSL.std.450");
    uint32_t type = w.at(0), id = w.at(1), op = w.at(3);
    int n = Comps(type);
    // Extended-instruction arguments start at word 4.
    auto arg = [&](int i) -> Val { return Get(w.at(4 + size_t(i))); };
    const float kLog2E = 1.44269504088896340736f;
    const float kLn2 = 0.693147180559945309417f;
    // isImmF is true only for an immediate whose every component equals f exactly.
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
    // fabs is a move with the abs flag.
    case GlslFAbs: r = Op1(kOpMov, type, n, arg(0), 0, false, true); break;
    case GlslSAbs: r = Op2(kOpImax, type, n, arg(0), Op1(kOpIneg, type, n, arg(0))); break;
    case GlslFSign: {
        Val x = arg(0);
        // Each comparison mask ANDed with the bits of 1.0 gives 1.0 or 0, and the result is p - q.
        // x = -3 gives 0 - 1 = -1, and x = 0 gives 0.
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
    // Round and RoundEven both round to nearest even.
    case GlslRound: case GlslRoundEven: r = Op1(kOpRoundNe, type, n, arg(0)); break;
    case GlslFract: r = Op1(kOpFrc, type, n, arg(0)); break;
    case GlslRadians: r = Op2(kOpMul, type, n, arg(0), ImmF(0.0174532925199432958f, n)); break;
    case GlslDegrees: r = Op2(kOpMul, type, n, arg(0), ImmF(57.295779513082320876f, n)); break;
    case GlslSin: case GlslCos: {
        int v = NewVreg(n);
        IOp null;
        null.kind = OK::Null;
        // sincos fills the kept destination, and the other one is null.
        if (op == GlslSin) Emit(kOpSincos, {DstTemp(v, n), null}, {Src(arg(0), n)});
        else Emit(kOpSincos, {null, DstTemp(v, n)}, {Src(arg(0), n)});
        r = TempVal(v, n, type);
        break;
    }
    case GlslTan: {
        int s = NewVreg(n), c = NewVreg(n);
        // One sincos writes both sine and cosine, and tan is their quotient.
        Emit(kOpSincos, {DstTemp(s, n), DstTemp(c, n)}, {Src(arg(0), n)});
        r = Op2(kOpDiv, type, n, TempVal(s, n, type), TempVal(c, n, type));
        break;
    }
    case GlslPow: {
        // pow(x, y) is computed as exp2(log2(x) * y).
        Val l = Op1(kOpLog, type, n, arg(0));
        Val m = Op2(kOpMul, type, n, l, arg(1));
        r = Op1(kOpExp, type, n, m);
        break;
    }
    // The exp and log opcodes are base 2, so e^x = 2^(x * log2 e) and ln x = log2 x * ln 2.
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
        // Bounds that are immediates of exactly 0 and 1 become a saturated move; any other bounds
        // give min(max(x, lo), hi).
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
        // The comparison mask ANDed with 1.0 yields 1.0 or 0.
        r = Op2(kOpAnd, type, n, ge, ImmF(1.0f, n));
        break;
    }
    case GlslSmoothStep: {
        Val e0 = arg(0), e1 = arg(1), x = arg(2);
        // t = saturate((x - e0) / (e1 - e0)), then t*t*(3 - 2t). With e0 0, e1 4 and x 1: t is
        // 0.25, 3 - 0.5 is 2.5, and 0.0625 * 2.5 is 0.15625.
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
        // A scalar's length is its absolute value, and vectors use sqrt(dot(x, x)).
        if (x.n == 1) r = Op1(kOpMov, type, 1, x, 0, false, true);
        else r = Op1(kOpSqrt, type, 1, Dot(x, x, x.n, type));
        break;
    }
    case GlslDistance: {
        Val a = arg(0), b = arg(1);
        // The difference is typed as a's vector type when a is a vector, and as the result type
        // otherwise.
        Val d = Op2(kOpAdd, T(a.type).kind == TypeKind::Vector ? a.type : type, a.n, a, b, true);
        if (a.n == 1) r = Op1(kOpMov, type, 1, d, 0, false, true);
        else r = Op1(kOpSqrt, type, 1, Dot(d, d, a.n, type));
        break;
    }
    case GlslNormalize: {
        Val x = arg(0);
        // The result is x times rsq(dot(x, x)).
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
        // This computes t = a.zxy * b.yzx.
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
        // 2 * dot(n, i) is formed as dot + dot.
        Val d2 = Op2(kOpAdd, Scalar(type), 1, d, d);
        // The true flag subtracts the product, giving i - d2 * n.
        r = Op3(kOpMad, type, n, d2, nn, i, true);
        break;
    }
    default: {
        const char* name = GlslStdName(op);
        // The message uses the instruction name when one is known and the opcode number otherwise.
        Fail(std::string("unsupported instruction OpExtInst GLSL.std.450 ") + (name ? name : std::to_string(op)));
    }
    }
    // Each case's value is stored under the result id.
    vals_[id] = r;
}

}  // namespace mzsc::detail
