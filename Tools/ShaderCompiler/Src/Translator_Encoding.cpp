// Encoding: the allocated instruction list becomes SM5 tokens, the signatures and declarations are written
// and everything is wrapped in a DXBC container.
#include "TranslatorInternal.h"

namespace mzsc::detail {

// ---------------------------------------------------------------- encoding

void Translator::Encode(const std::vector<std::pair<int, int>>& phys, uint32_t tempCount, TranslateResult& r)
{
    Sm5ProgramBuilder prog(pixel_);
    // Declarations come first, in a fixed order: global flags, constant buffers, samplers,
    // resources, inputs, outputs, temps. The instruction count taken after them lets the reported
    // count leave them out.
    prog.Emit(OpcodeToken(kOpDclGlobalFlags, 1u << 11), {});
    for (auto& [slot, cb] : cbs_) {
        uint8_t swz[4] = {0, 1, 2, 3};
        Sm5Operand op;
        // Each constant-buffer declaration carries three tokens: an operand token borrowed from a
        // swizzle operand, the slot, and the buffer size in registers from cb.sizeRegs.
        op.tokens = {OperandSwizzle(kOperConstantBuffer, uint32_t(slot), swz).tokens[0], uint32_t(slot), cb.sizeRegs};
        // Bits 20–21 of the borrowed token are cleared and set to 2; every other bit keeps what
        // OperandSwizzle built.
        op.tokens[0] = (op.tokens[0] & ~(3u << 20)) | (2u << 20);
        // A dynamic buffer sets bit 11 of the opcode token; a static one leaves the control bits
        // zero.
        prog.Emit(OpcodeToken(kOpDclConstantBuffer, cb.dynamic ? (1u << 11) : 0), {op});
    }
    for (int s : samplersUsed_) prog.Emit(OpcodeToken(kOpDclSampler, 0), {OperandNoComponents(kOperSampler, uint32_t(s))});
    for (auto& [t, dim] : resourcesUsed_)
        prog.Emit(OpcodeToken(kOpDclResource, dim << 11), {OperandNoComponents(kOperResource, uint32_t(t))}, {0x5555u});
    for (auto& [id, io] : inputs_) {
        // Inputs that are never read get no declaration; a pixel SV_Position passes this test only
        // to reach the check below.
        if (!io.used && !(pixel_ && io.sig.systemValue == kSvPosition)) continue;
        Sm5Operand op = OperandMask(kOperInput, uint32_t(io.reg), io.sig.mask);
        if (pixel_) {
            // Flat inputs are constant-interpolated, noPerspective ones linear without
            // perspective, and all others linear.
            uint32_t interp = io.flat ? kInterpConstant : io.noPerspective ? kInterpLinearNoPerspective : kInterpLinear;
            if (io.sig.systemValue == kSvPosition) {
                // An SV_Position that no instruction reads is skipped here as well, so no unused
                // input is declared.
                if (!io.used) continue;
                // A pixel SV_Position always uses linear no-perspective interpolation, whatever
                // its flags say.
                prog.Emit(OpcodeToken(kOpDclInputPsSiv, kInterpLinearNoPerspective << 11), {op}, {kSvPosition});
            } else {
                prog.Emit(OpcodeToken(kOpDclInputPs, interp << 11), {op});
            }
        } else if (io.sig.systemValue != kSvUndefined) {
            // Vertex-stage system values are declared with mask 1, not with the signature mask.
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
    // dcl_temps is left out when allocation used no temporaries.
    if (tempCount) prog.Emit(OpcodeToken(kOpDclTemps, 0), {}, {tempCount});
    size_t declCount = prog.InstructionCount();

    auto physComp = [&](const IOp& o, int k) -> uint8_t {
        // phys maps a virtual register to its physical register and first component, so a temp's
        // selector is offset by that base. A vreg placed at r3 from component 2 with sel {0,1}
        // reads components 2 and 3; other kinds keep their selectors as they are.
        if (o.kind == OK::Temp) return uint8_t(phys[o.vreg].second + o.sel[k]);
        return o.sel[k];
    };
    auto physReg = [&](const IOp& o) -> uint32_t {
        if (o.kind == OK::Temp) return uint32_t(phys[o.vreg].first);
        return uint32_t(o.reg);
    };
    // Destinations are encoded before sources, so lanes and destComp are known when the sources
    // are swizzled.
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
            // One mask bit is set per physical component written: two lanes at components 2 and 3
            // give 0b1100.
            for (int k = 0; k < d.n; ++k) mask |= uint8_t(1u << physComp(d, k));
            ops.push_back(OperandMask(d.kind == OK::Temp ? kOperTemp : kOperOutput, physReg(d), mask));
            // Only the first non-null destination sets lanes and destComp; every source below is
            // laid out so that its lane k lands on component destComp[k].
            if (lanes == 0) {
                lanes = d.n;
                for (int k = 0; k < d.n; ++k) destComp[k] = physComp(d, k);
            }
        }
        for (const IOp& s : in.src) {
            if (s.kind == OK::Input) {
                // Components really read, for the input signature.
                int n = s.select1 ? 1 : (s.fixed || lanes == 0) ? s.n : lanes;
                // This records which physical components of the input register are read, and the
                // mask later becomes the input signature's rwMask. n is 1 for a single-component
                // read, the operand's own width when it is fixed or there is no destination, and
                // otherwise the destination's lane count.
                for (auto& [id, io] : inputs_)
                    if (io.reg == s.reg)
                        for (int k = 0; k < n; ++k) io.usedMask |= uint8_t(1u << physComp(s, k));
            }
            Sm5Operand op;
            if (s.kind == OK::Sampler) {
                op = OperandNoComponents(kOperSampler, uint32_t(s.reg));
            } else if (s.kind == OK::Resource) {
                uint8_t swz[4] = {0, 1, 2, 3};
                // The resource swizzle sends returned component sel[k] to destination component
                // destComp[k]. With destination .zw and sel {0,1}, swz becomes {0,1,0,1}.
                for (int k = 0; k < s.n && k < lanes; ++k) swz[destComp[k]] = s.sel[k];
                op = OperandSwizzle(kOperResource, uint32_t(s.reg), swz);
            } else if (s.kind == OK::Imm) {
                // Immediates take no modifiers: fold them into the value.
                IOp folded = s;
                // Integer opcodes fold abs and neg as two's complement; all other opcodes fold
                // them on the float sign bit.
                const bool integer = in.op == kOpIadd || in.op == kOpImad || in.op == kOpImul || in.op == kOpIneg ||
                                     in.op == kOpImax || in.op == kOpImin;
                for (int k = 0; k < 4; ++k) {
                    uint32_t& v = folded.imm[k];
                    if (integer) {
                        // Integer abs negates a negative value and neg then negates. Float abs
                        // clears the sign bit and neg flips it, so abs with neg gives minus the
                        // magnitude.
                        if (s.abs && int32_t(v) < 0) v = 0u - v;
                        if (s.neg) v = 0u - v;
                    } else {
                        if (s.abs) v &= 0x7FFFFFFFu;
                        if (s.neg) v ^= 0x80000000u;
                    }
                }
                // From here on s names the folded copy and shadows the original operand.
                const IOp& s = folded;
                if (s.select1) {
                    op = OperandImm1(s.imm[0]);
                } else {
                    // Unused components repeat imm[0]. A non-fixed immediate is placed on the
                    // destination lanes, so lanes 2 with destComp {1,2} and imm {a,b} gives
                    // {a,a,b,a}.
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
                    // This builds an in-order swizzle that repeats the last selector: n 2 with
                    // selectors x,y gives xyyy, and n 0 clamps to component 0.
                    for (int k = 0; k < 4; ++k) swz[k] = physComp(s, std::min(k, std::max(0, s.n - 1)));
                } else {
                    // Every component is filled with the first selector, then each lane is routed
                    // to its destination component.
                    for (int k = 0; k < 4; ++k) swz[k] = physComp(s, 0);
                    for (int k = 0; k < lanes; ++k) swz[destComp[k]] = physComp(s, k);
                }
                if (s.kind == OK::Cb) {
                    uint8_t relComp = 0;
                    uint32_t relReg = 0;
                    // The relative index lives in a temp, so its physical register and component
                    // come from phys, with relComp offset by that vreg's base.
                    if (s.relVreg >= 0) {
                        relReg = uint32_t(phys[s.relVreg].first);
                        relComp = uint8_t(phys[s.relVreg].second + s.relComp);
                    }
                    if (s.select1) {
                        uint8_t rep[4] = {swz[0], swz[0], swz[0], swz[0]};
                        op = OperandConstantBuffer(uint32_t(s.slot), uint32_t(s.reg), rep, s.relVreg >= 0, relReg, relComp);
                        // For a single-component read, bits 2–11 of the operand token are
                        // rewritten to hold 2 at bit 2 and the chosen component from bit 4,
                        // replacing the replicated swizzle.
                        op.tokens[0] = (op.tokens[0] & ~0xFFCu) | (2u << 2) | (uint32_t(swz[0]) << 4);
                    } else {
                        op = OperandConstantBuffer(uint32_t(s.slot), uint32_t(s.reg), swz, s.relVreg >= 0, relReg, relComp);
                    }
                } else if (s.select1) {
                    op = OperandSelect1(type, physReg(s), swz[0]);
                } else {
                    op = OperandSwizzle(type, physReg(s), swz);
                }
                // Negate and abs become operand modifiers here, while immediates were folded
                // instead.
                AddModifier(op, s.neg, s.abs);
            }
            ops.push_back(op);
        }
        // Operands are written as all destinations, then all sources, followed by the
        // instruction's extra tokens.
        prog.Emit(OpcodeToken(in.op, in.controls), ops, in.extra);
    }
    // The declarations counted before the loop are subtracted, so only real instructions are
    // reported.
    r.instructionCount = prog.InstructionCount() - declCount;
    r.tempCount = tempCount;

    std::vector<SignatureElement> isgn, osgn;
    for (auto& [id, io] : inputs_) {
        SignatureElement e = io.sig;
        // rwMask comes from the usedMask gathered while sources were encoded, which is why
        // signatures are built after that loop.
        e.rwMask = io.usedMask;
        isgn.push_back(e);
    }
    for (auto& [id, io] : outputs_) {
        SignatureElement e = io.sig;
        // An output stores the complement of usedMask within the low four bits.
        e.rwMask = uint8_t(~io.usedMask & 0xF);
        // An SV_Depth element without a system-value code gets register 0xFFFFFFFF, so the sort
        // below places it after every output with a lower register.
        if (e.systemValue == kSvUndefined && e.semanticName == "SV_Depth") e.reg = 0xFFFFFFFFu;
        osgn.push_back(e);
    }
    auto byReg = [](const SignatureElement& a, const SignatureElement& b) { return a.reg < b.reg; };
    // Both signatures are ordered by register, and the same sorted lists go to the result and into
    // the chunks.
    std::sort(isgn.begin(), isgn.end(), byReg);
    std::sort(osgn.begin(), osgn.end(), byReg);
    r.inputs = isgn;
    r.outputs = osgn;
    std::vector<DxbcChunk> chunks;
    // The container holds the input signature, the output signature and the shader code, in that
    // order.
    chunks.push_back({FourCC('I', 'S', 'G', 'N'), BuildSignatureChunk(isgn)});
    chunks.push_back({FourCC('O', 'S', 'G', 'N'), BuildSignatureChunk(osgn)});
    chunks.push_back({FourCC('S', 'H', 'E', 'X'), prog.Finish()});
    r.container = BuildDxbcContainer(chunks);
}

}  // namespace mzsc::detail
