// Control flow: the structured blocks of the entry function become if/else, loop and switch in order;
// phi values become moves on the edges that reach their block.
#include "TranslatorInternal.h"

namespace mzsc::detail {

// ---------------------------------------------------------------- control flow

void Translator::BuildBlocks(const std::vector<const SpirvInst*>& fn)
{
    // Splits the entry function's instructions into blocks keyed by label. A terminator closes the
    // current block by clearing `cur`, so any instruction that comes after it without a new
    // OpLabel is rejected. A label seen twice reuses the same map entry.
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

// Emits the moves for the edge from `from` to `to`. Phi words are type, result, then (value,
// parent block) pairs starting at index 2. Every pair whose parent is `from` yields one move into
// the phi's register.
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

// Lowers the innermost loop's continue block inline. With atSite true it is a `continue` from
// inside the body, which also needs the continue instruction. With atSite false it is the
// fall-through at the end of the body, just before endloop. Nested structured control flow inside
// the block is rejected.
void Translator::EmitContinueBlock(bool atSite)
{
    if (!loops_.back().isLoop) Fail("continue from inside a switch is not supported");
    const LoopCtx& L = loops_.back();
    const Block& C = blocks_.at(L.cont);
    if (C.merge) Fail("structured control flow inside a loop's continue block is not supported");
    EmitBody(C);
    // `current_` points at the terminator so that errors from here report its source line.
    const SpirvInst* t = current_ = C.term;
    if (t->op == spv::OpBranch) {
        if (t->w.at(0) != L.header) Fail("continue block does not branch back to its loop header");
        EdgeMoves(L.cont, L.header);
    } else if (t->op == spv::OpBranchConditional) {
        Val c = Get(t->w.at(0));
        uint32_t tt = t->w.at(1), ff = t->w.at(2);
        // The continue block may also leave the loop. If the true target is the header, the loop
        // breaks when the condition is zero (controls 0). In the mirrored case it breaks on
        // non-zero. The header edge moves follow, for the path that stays in the loop.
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

// Lowers one arm of an if. A jump to the innermost construct's merge becomes a break. A jump to
// the innermost loop's continue block, unless that block is the if's own merge, becomes an inline
// continue block. Any other arm is lowered up to the if's merge.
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
    // True for a block that holds nothing but OpKill.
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
    // An arm that only kills, paired with an arm that goes straight to the merge, collapses into
    // one conditional discard. The discard tests non-zero when the kill is on the true side.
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
    // When one arm is the merge itself, that arm has no code. Its edge moves are therefore emitted
    // before the if, and only the other arm goes inside. When the true arm is the merge, the test
    // is for zero.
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

// The header's body is emitted inside the loop, so it runs again on every iteration. A conditional
// header becomes a breakc on the exit side, and the other target starts the body. Returns the
// merge label so the caller can resume lowering there.
uint32_t Translator::EmitLoop(uint32_t h)
{
    const Block& H = blocks_.at(h);
    LoopCtx L{true, h, H.merge->w.at(0), H.merge->w.at(1)};
    int loopPos = int(code_.size());
    Emit(kOpLoop, {}, {});
    loops_.push_back(L);
    EmitBody(H);
    const SpirvInst* t = current_ = H.term;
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
    // A single-block loop branches from the header straight back to itself. It only needs the
    // header's own back-edge moves.
    if (bodyStart == h) {
        EdgeMoves(h, h);
    } else {
        EdgeMoves(h, bodyStart);
        if (bodyStart != L.cont) EmitFrom(bodyStart, L.cont);
        if (L.cont != h) EmitContinueBlock(false);
    }
    Emit(kOpEndloop, {}, {});
    // Records the position of the loop instruction together with the index of its matching
    // endloop.
    loopRanges_[loopPos] = uint32_t(code_.size() - 1);
    loops_.pop_back();
    return L.merge;
}

// A non-loop context is pushed so that a branch to the switch merge inside a case becomes a break.
// Cases that share a target are grouped under one body. For example, cases 1→A, 2→B, 3→A with
// default B are emitted as case 1, case 3, body A; then case 2, default, body B.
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
        // Each body ends in a break unless it already ends in a jump, so no case runs on into the
        // next one.
        if (!LastIsJump()) Emit(kOpBreak, {}, {});
    }
    Emit(kOpEndswitch, {}, {});
    loops_.pop_back();
}

// Lowers blocks in order from `b`. It stops at `stop`, at the innermost construct's merge, or at a
// return. Depth counts nested calls and fails past 200. `visited` is local to this call, so
// reaching a block a second time means a back edge with no OpLoopMerge header.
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
        const SpirvInst* t = current_ = B.term;
        if (!t) Fail("block without a terminator");
        switch (t->op) {
        case spv::OpBranch: {
            uint32_t x = t->w.at(0);
            // Inside a construct, the checks are made in order: a branch to the innermost merge is
            // a break; a branch to `stop` simply returns; a branch to a separate continue block
            // runs it inline. A branch to the header itself is a plain continue. A branch to an
            // outer construct's merge is rejected.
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
            // A conditional branch without a merge inside a loop must have exactly one side
            // leaving, to the merge or the continue target. That side is wrapped in an if, and
            // lowering carries on with the other side.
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
        // OpUnreachable ends the path without emitting anything.
        case spv::OpUnreachable:
            return;
        default:
            Fail("unsupported instruction " + OpName(t->op));
        }
    }
}

}  // namespace mzsc::detail
