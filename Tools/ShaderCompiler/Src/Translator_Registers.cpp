// Register allocation: virtual register components get temp register components from their live ranges.
#include "TranslatorInternal.h"

namespace mzsc::detail {

// ---------------------------------------------------------------- register allocation

std::vector<std::pair<int, int>> Translator::Allocate(uint32_t& tempCount)
{
    // nv is the number of virtual registers; every per-register table below is indexed by vreg id
    // and has nv entries.
    const int nv = int(vregs_.size());
    std::vector<std::vector<int>> defs(nv), uses(nv);
    // Records, per vreg, each instruction position that writes it and each that reads it; a vreg
    // used as a relative index (relVreg) is read at that instruction too, so it must stay live
    // there.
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
        // A vreg never written or read gets no range and keeps the {0, 0} placement set below.
        if (defs[v].empty() && uses[v].empty()) continue;
        int start = 1 << 30, end = -1;
        for (int p : defs[v]) { start = std::min(start, p); end = std::max(end, p); }
        for (int p : uses[v]) { start = std::min(start, p); end = std::max(end, p); }
        // Loop widening: a vreg written more than once, or marked multi, and touched strictly
        // inside a loop is kept live for the whole loop, because its value carries across
        // iterations. A single-def vreg defined before the loop and read inside is kept to the
        // loop end. Example: def at 3, loop 10..20, read at 12 gives end 20, so nothing else takes
        // its components during positions 13..20.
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
    // Ranges are handled in start order, with ties broken by vreg id, so the same code always gets
    // the same placement.
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) {
        return a.start != b.start ? a.start < b.start : a.vreg < b.vreg;
    });
    std::vector<std::pair<int, int>> phys(nv, {0, 0});
    std::vector<std::array<int, 4>> busy;  // last position each component is occupied
    tempCount = 0;
    for (const Range& r : ranges) {
        int comps = vregs_[r.vreg].comps;
        bool placed = false;
        // First fit: the lowest register, then the lowest base, where comps contiguous components
        // are all free. Free means their last busy position is strictly before r.start, so a range
        // ending at 5 cannot share with one starting at 5, but it can share with one starting at
        // 6.
        for (size_t reg = 0; reg < busy.size() && !placed; ++reg) {
            // base + comps <= 4 keeps the components inside one register; for example, a
            // 3-component vreg can start only at x or y.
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
        // When no register has room, a fresh one is added with every component free (-1), and the
        // vreg takes its components from x.
        if (!placed) {
            busy.push_back({-1, -1, -1, -1});
            for (int k = 0; k < comps; ++k) busy.back()[k] = r.end;
            phys[r.vreg] = {int(busy.size() - 1), 0};
        }
    }
    // The temp count is the number of registers opened; each placement is (register index, first
    // component).
    tempCount = uint32_t(busy.size());
    return phys;
}

}  // namespace mzsc::detail
