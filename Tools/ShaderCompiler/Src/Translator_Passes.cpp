// Clean-up passes on the linear instruction list, run before register allocation.
#include "TranslatorInternal.h"

namespace mzsc::detail {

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

}  // namespace mzsc::detail
