// SPIR-V to SM5 translation. Three stages: SPIR-V instructions become a linear list of SM5-shaped
// instructions on virtual registers (structured control flow maps one to one onto if/else/loop);
// virtual registers get temp register components from their live ranges; the list is encoded.
// Each stage lives in its own file (see TranslatorInternal.h); this one runs them in order.
#include "TranslatorInternal.h"

namespace mzsc {
namespace detail {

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
    SourceLine line;   // the OpLine in force: it lasts to the next OpLine or OpNoLine, or the end of the block
    for (const SpirvInst& inst : m_.insts) {
        if (inst.op == spv::OpLine) {
            line = {inst.w.at(0), inst.w.at(1)};
            continue;
        }
        if (inst.op == spv::OpNoLine) {
            line = {};
            continue;
        }
        if (line.file) lineOf_[&inst] = line;
        switch (inst.op) {
        case spv::OpBranch: case spv::OpBranchConditional: case spv::OpSwitch: case spv::OpReturn:
        case spv::OpReturnValue: case spv::OpKill: case spv::OpUnreachable: case spv::OpFunctionEnd:
            line = {};
            break;
        default:
            break;
        }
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
    current_ = nullptr;   // the later stages report no source location
    EliminateCopies();
    ReuseValues();
    ForwardResults();
    uint32_t tempCount = 0;
    std::vector<std::pair<int, int>> phys = Allocate(tempCount);
    Encode(phys, tempCount, result);
}

std::string Translator::Location() const
{
    if (!current_) return {};
    auto it = lineOf_.find(current_);
    if (it == lineOf_.end()) return {};
    for (const SpirvInst& inst : m_.insts)
        if (inst.op == spv::OpString && !inst.w.empty() && inst.w[0] == it->second.file)
            return SpirvString(inst.w, 1) + ":" + std::to_string(it->second.line);
    return {};
}

}  // namespace detail

bool TranslateSpirv(const SpirvModule& module, const std::string& sourceName, TranslateResult& result, std::string& error,
                    const SpirvModule* declared)
{
    detail::Translator t(module, declared);
    try {
        t.Run(result);
        return true;
    } catch (const std::out_of_range&) {
        error = sourceName + ": error: malformed SPIR-V (an instruction lacks operands or names an unknown id)";
        return false;
    } catch (const std::exception& e) {
        // With debug lines in the module the message points at the HLSL source line of the construct.
        const std::string where = t.Location();
        error = (where.empty() ? sourceName : where) + ": error: " + e.what();
        return false;
    }
}

}  // namespace mzsc
