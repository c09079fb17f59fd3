// Lowering, first half: type sizes and the HLSL packing check, values as operands, constants and
// constant-buffer loads, the input/output/uniform declarations and memory access (access chains, loads, stores).
#include "TranslatorInternal.h"

namespace mzsc::detail {

// Gives the byte distance from the start of a constant-buffer value to the end of its last
// component, with no padding after it. Scalars take 4 bytes, vectors 4 per component, arrays use
// their recorded stride (16 if none) for all but the last element, and structs give the furthest
// member end. For example, float3 gives 12, and an array of three float4 with stride 16 gives
// 16*2+16=48.
uint32_t Translator::TypeSize(uint32_t type, uint32_t matStride, bool rowMajor) const
{
    const SpirvType& t = T(type);
    switch (t.kind) {
    case TypeKind::Float: case TypeKind::Int: case TypeKind::Bool: return 4;
    case TypeKind::Vector: return 4 * t.count;
    case TypeKind::Matrix:
        // Rows are matStride apart and each row holds t.count words. A 4-column matrix with
        // 3-component columns, stride 16, gives 16*2+4*4=48.
        if (rowMajor) return matStride * uint32_t(Comps(t.elem) - 1) + 4 * t.count;
        // Columns are matStride apart and each column is a vector. The same 4x3 matrix
        // column-major gives 16*3+12=60.
        return matStride * (t.count - 1) + TypeSize(t.elem, 16);
    case TypeKind::Array: {
        auto s = m_.arrayStrides.find(type);
        // An array with no ArrayStride entry is treated as 16 bytes per element.
        uint32_t stride = s != m_.arrayStrides.end() ? s->second : 16;
        // A zero-length array occupies nothing. The elements inherit the enclosing matrix stride
        // and order.
        return t.count ? stride * (t.count - 1) + TypeSize(t.elem, matStride, rowMajor) : 0;
    }
    case TypeKind::Struct: {
        uint32_t end = 0;
        auto lay = m_.memberLayouts.find(type);
        for (size_t i = 0; i < t.members.size(); ++i) {
            MemberLayout ml;
            if (lay != m_.memberLayouts.end() && lay->second.count(uint32_t(i))) ml = lay->second.at(uint32_t(i));
            // A member without a layout entry uses a default MemberLayout, and a matrix stride of
            // 0 means 16.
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
    // Results are memoised per struct id, so each struct is laid out once, including nested
    // structs reached through the recursion below.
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
            // A scalar or vector stays at the cursor unless it would cross a 16-byte row. A float2
            // at 8 followed by a float3 gives 8+12=20>16, so the float3 moves to 16, while a float
            // after a float3 at 0 stays at 12.
            if (start % 16 + size > 16) start = (start + 15) / 16 * 16;
        } else {
            // Arrays, structs and matrices always begin a fresh row, but their size is not rounded
            // up. A float2[2] with stride 16 at 0 ends at 16+8=24, so a following float lands at
            // 24.
            start = (start + 15) / 16 * 16;
            uint32_t elem = mt;
            while (T(elem).kind == TypeKind::Array) {
                auto st = m_.arrayStrides.find(elem);
                uint32_t s = st != m_.arrayStrides.end() ? st->second : 16;
                // Nested arrays add stride*(count-1) per level before reaching the innermost
                // element. A zero-length level adds nothing.
                size += s * (T(elem).count ? T(elem).count - 1 : 0);
                elem = T(elem).elem;
            }
            // A nested struct contributes its HLSL size, not glslang's, so the tail gaps compound
            // the same way HLSL's do.
            if (T(elem).kind == TypeKind::Struct) size += HlslLayoutOf(elem).size;
            else size += TypeSize(elem, ml.matrixStride ? ml.matrixStride : 16, ml.rowMajor);
        }
        out.offsets.push_back(start);
        // The cursor is the end of the last component, not the next row, which is what lets a
        // later scalar fill the tail.
        cursor = start + size;
    }
    out.size = cursor;
    // The layout is stored before it is returned, so the recursion from an enclosing struct finds
    // it already computed.
    return hlslLayouts_[structType] = out;
}

void Translator::CheckMemberOffset(uint32_t structType, uint32_t index, uint32_t offset) const
{
    const HlslLayout& l = HlslLayoutOf(structType);
    // Only the member actually read is checked. An index past the computed offsets, or an agreeing
    // offset, passes silently.
    if (index >= l.offsets.size() || l.offsets[index] == offset) return;
    auto lay = m_.memberLayouts.find(structType);
    auto offsetOf = [&](uint32_t i) {
        return lay != m_.memberLayouts.end() && lay->second.count(i) ? lay->second.at(i).offset : 0u;
    };
    auto nameOf = [&](uint32_t i) {
        // Without debug names the message falls back to "struct" and the member's number.
        std::string name = m_.names.count(structType) ? m_.names.at(structType) : "struct";
        auto mn = m_.memberNames.find(structType);
        name += ".";
        name += mn != m_.memberNames.end() && mn->second.count(i) ? mn->second.at(i) : std::to_string(i);
        return name;
    };
    // The first member out of place is the one to pad before; everything after it moves with it.
    uint32_t first = 0;
    while (first < index && l.offsets[first] == offsetOf(first)) ++first;
    // When every earlier member agrees, first stops at index, so the message names the read member
    // itself.
    std::string msg = "constant-buffer member " + nameOf(first) + " is at byte " + std::to_string(offsetOf(first)) +
                      " here but at byte " + std::to_string(l.offsets[first]) +
                      " by HLSL's packing (in the tail of the array, struct or matrix before it)";
    if (first != index) msg += ", and so is " + nameOf(index) + ", which the shader reads";
    Fail(msg + ": pad that array, struct or matrix to a whole 16-byte row, or start the member on a new row");
}

// Turns a value into an instruction operand of a given lane count. A one-component value is
// broadcast to all four selects, and a wider one repeats its last component in the unused selects.
IOp Translator::Src(const Val& v, int lanes)
{
    IOp o;
    o.n = lanes;
    auto compOf = [&](int k) { return v.n == 1 ? v.c[0] : v.c[std::min(k, v.n - 1)]; };
    // A scalar can feed an operation of any width, but a vector narrower than the operation is
    // refused.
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
        // The row is offset/16 and the selects are shifted by the word within the row. Offset 40
        // reads row 2 with component 0 at .z, because (40%16)/4 is 2.
        o.reg = int(v.offset / 16);
        o.relVreg = v.relVreg;
        o.relComp = v.relComp;
        // The &3 only wraps the clamped selects beyond the value's width. LoadCb has already
        // refused a vector that would not fit in its row.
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

// Gives one component as a one-component value of the same kind, register and offset, typed as the
// scalar of v's type, or untyped if v is. For a one-component value any k gives its only
// component.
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

// Writes v.n components of vreg starting at component first. Store uses this to write a vector
// part addressed by a constant index.
void Translator::MovInto(int vreg, int first, const Val& v)
{
    Emit(kOpMov, {DstTemp(vreg, v.n, first)}, {Src(v, v.n)});
}

// vec[index] with the index known only at run time: a chain of selects (an index out of range gives
// component 0).
Val Translator::SelectComponent(const Val& vec, const Val& index, uint32_t scalarType)
{
    // Component 0 is the starting choice, so any index that matches no k falls through to it.
    Val r = Comp(vec, 0);
    for (int k = 1; k < vec.n; ++k) {
        Val eq = Op2(kOpIeq, 0, 1, index, ImmU(uint32_t(k)));
        // Each step keeps r unless index equals k. For a 3-vector and index 2: r=c0, then k=1
        // keeps c0, then k=2 picks c2.
        r = Op3(kOpMovc, scalarType, 1, eq, Comp(vec, k), r);
    }
    // A one-component vector runs no selects, so r would still be the input itself. It is copied
    // into a register of its own.
    if (r.kind != VK::Temp) r = Materialize(r);
    r.type = scalarType;
    return r;
}

// vreg[index] = value with the index known only at run time (an index out of range changes nothing).
void Translator::InsertComponent(int vreg, int n, const Val& index, const Val& value)
{
    for (int k = 0; k < n; ++k) {
        Val eq = Op2(kOpIeq, 0, 1, index, ImmU(uint32_t(k)));
        // The current component k of the register is the fallback, so a non-matching index
        // rewrites it with itself.
        Val old = TempVal(vreg, 1, 0);
        old.c[0] = uint8_t(k);
        Emit(kOpMovc, {DstTemp(vreg, 1, k)}, {Src(eq, 1), Src(value, 1), Src(old, 1)});
    }
}

// Values are cached by id in vals_. A constant is built on its first use and cached, while any
// other id not yet defined is refused.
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
    // True is an all-ones mask, matching the masks that comparisons and the boolean
    // constant-buffer load produce.
    case spv::OpConstantTrue: return [&] { Val r = ImmU(0xFFFFFFFFu); r.type = type; return r; }();
    case spv::OpConstantFalse: return [&] { Val r = ImmU(0); r.type = type; return r; }();
    case spv::OpConstant: {
        // The words hold the result type, the id and the value, so exactly three means a single
        // 32-bit value. Float bits are passed through unchanged as raw words.
        if (c.w.size() != 3) Fail("only 32-bit constants are supported");
        Val r = ImmU(c.w[2]);
        r.type = type;
        return r;
    }
    case spv::OpConstantNull: {
        // A null scalar or vector becomes zeros of the same width.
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
            // Each component is taken from its constituent's first immediate word, and at most
            // four are copied.
            for (size_t i = 2; i < c.w.size() && i - 2 < 4; ++i) r.imm[i - 2] = Get(c.w[i]).imm[0];
            return r;
        }
        // Matrices, arrays and structs become aggregates of their constituents, each resolved (and
        // cached) through Get.
        Val r = AggVal(type);
        for (size_t i = 2; i < c.w.size(); ++i) r.members.push_back(Get(c.w[i]));
        return r;
    }
    default: Fail("unsupported constant " + OpName(c.op));
    }
}

// Describes a value in constant-buffer slot slot at byte offset. It carries an optional run-time
// row index (relVreg/relComp) and the matrix stride and order the value was declared with.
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
        // The whole vector must fit in one 16-byte row. A float3 at offset 8 starts at word 2, and
        // 2+3=5>4, so it is refused.
        if ((offset % 16) / 4 + uint32_t(v.n) > 4) Fail("a constant-buffer vector straddles a 16-byte row");
        // Identity selects. Src shifts them by the word within the row.
        for (int k = 0; k < 4; ++k) v.c[k] = uint8_t(k);
        if (t.kind == TypeKind::Bool) {
            // Booleans are stored as 32-bit integers; turn them into all-ones masks.
            Val z = ImmU(0, v.n);
            // The stored integer is compared with zero, so a nonzero word becomes an all-ones
            // mask. The result is a computed value, not a plain buffer read.
            return Op2(kOpIne, type, v.n, v, z);
        }
        return v;
    }
    // Composites are not loaded here. They stay as a description that Extract resolves one member,
    // element or column at a time.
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
            // The HLSL packing check runs only for members that are actually read.
            CheckMemberOffset(base.type, index, ml.offset);
            return LoadCb(base.reg, t.members[index], base.offset + ml.offset, base.relVreg, base.relComp,
                          ml.matrixStride ? ml.matrixStride : 16, ml.rowMajor);
        }
        if (t.kind == TypeKind::Array) {
            auto s = m_.arrayStrides.find(base.type);
            uint32_t stride = s != m_.arrayStrides.end() ? s->second : 16;
            // An array element lies at stride*index past the array, and it keeps the matrix layout
            // the array was declared with.
            return LoadCb(base.reg, t.elem, base.offset + stride * index, base.relVreg, base.relComp, base.matStride,
                          base.rowMajor);
        }
        if (t.kind == TypeKind::Matrix) {
            if (base.rowMajor) {
                // Column of a matrix stored by rows: gather the components.
                int rows = Comps(t.elem);
                int v = NewVreg(rows);
                for (int r = 0; r < rows; ++r) {
                    // Column index selects word 4*index in each row. Column 2 of a row-major
                    // matrix at offset 0 with stride 16 reads bytes 8, 24 and 40.
                    Val e = LoadCb(base.reg, Scalar(t.elem), base.offset + base.matStride * uint32_t(r) + 4 * index,
                                   base.relVreg, base.relComp, 16, false);
                    MovInto(v, r, e);
                }
                return TempVal(v, rows, t.elem);
            }
            // A column-major column is one vector at matStride*index, read as a plain vector.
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
    // Only matrices of 1 to 4 columns are accepted.
    if (t.kind != TypeKind::Matrix || t.count < 1 || t.count > 4) Fail("matrix operand expected");
    return int(t.count);
}

Val Translator::ColumnOf(const Val& mat, int col)
{
    return Extract(mat, uint32_t(col));
}

Val Translator::MatTimesVec(const Val& mat, const Val& vec, uint32_t resultType)
{
    // Accumulates column i times vec[i] into one register. For three columns this gives a mul
    // followed by two mads, each reading the running sum.
    int cols = MatCols(mat);
    int rows = Comps(resultType);
    int v = NewVreg(rows);
    for (int i = 0; i < cols; ++i) {
        Val column = ColumnOf(mat, i);
        Val s = Comp(vec, i);
        // The scalar s is broadcast across all rows by Src, because it has one component.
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
        // Comps of 0 marks a type that is neither a scalar nor a vector.
        if (comps == 0) Fail("input/output variable '" + (m_.names.count(id) ? m_.names.at(id) : std::to_string(id)) +
                             "' is not a scalar or vector (struct I/O must be flattened)");
        IoVar io;
        io.comps = comps;
        io.type = type;
        // Any non-float value is forced to flat, since integers cannot be interpolated.
        io.flat = m_.Has(id, spv::DecFlat) || !IsFloat(type);
        io.noPerspective = m_.Has(id, spv::DecNoPerspective);
        SignatureElement& s = io.sig;
        s.componentType = IsFloat(type) ? ComponentType::Float32 : IsSigned(type) ? ComponentType::SInt32 : ComponentType::UInt32;
        // One bit per component from bit 0, so a 3-component variable has mask 0b0111.
        s.mask = uint8_t((1u << comps) - 1);
        bool input = storage == spv::Input;
        if (m_.Has(id, spv::DecBuiltIn)) {
            uint32_t b = m_.Dec(id, spv::DecBuiltIn);
            if ((b == spv::BuiltInPosition && !pixel_ && !input) || (b == spv::BuiltInFragCoord && pixel_ && input)) {
                s.semanticName = "SV_Position";
                s.systemValue = kSvPosition;
                // The position takes register 0 on both sides of the vertex-to-pixel interface.
                io.reg = 0;
            } else if (b == spv::BuiltInFragDepth && pixel_ && !input) {
                s.semanticName = "SV_Depth";
                s.systemValue = kSvUndefined;
                // Register -1 marks the depth output. Store refuses to write it.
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
            // Trailing digits become the semantic index. "COLOR1" gives COLOR with index 1, and
            // the default for location 3 is TEXCOORD3, which gives TEXCOORD with index 3. A name
            // without digits gets index 0.
            s.semanticIndex = digits < sem.size() ? uint32_t(std::stoul(sem.substr(digits))) : 0;
            s.semanticName = sem.substr(0, digits);
            bool target = pixel_ && !input;
            if (target) {
                // Pixel outputs always become SV_Target indexed by location, whatever semantic was
                // given.
                s.semanticName = "SV_Target";
                s.semanticIndex = uint32_t(loc);
            }
            // The vertex stage's outputs and the pixel stage's inputs keep register 0 for the position.
            io.reg = (pixel_ && input) || (!pixel_ && !input) ? loc + 1 : loc;
        }
        // On the interface side, a user location 2 becomes register 3, while vertex inputs and
        // pixel outputs keep the location as the register.
        s.reg = uint32_t(io.reg);
        (input ? inputs_ : outputs_)[id] = io;
        Ptr p;
        p.storage = storage;
        p.pointee = type;
        p.reg = io.reg;
        p.var = id;
        // The pointer to each variable starts at its whole vector, with no component offset or
        // dynamic index.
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
            // The Block decoration is looked up on the pointee type, not on the variable.
            if (!m_.Has(type, spv::DecBlock)) Fail("uniform variable that is not a constant buffer block");
            int slot = int(m_.Dec(id, spv::DecBinding));
            // Only constant buffer registers b0 to b13 are accepted.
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
            // Textures and samplers are remembered by binding register. Load turns them into
            // handle values.
            if (t.kind == TypeKind::Image) resourceOf_[id] = reg;
            else if (t.kind == TypeKind::Sampler) samplerOf_[id] = reg;
            else Fail("unsupported resource variable type (only Texture and SamplerState)");
            Ptr p;
            p.storage = storage;
            p.pointee = type;
            p.var = id;
            ptrs_[id] = p;
        } else if (storage == spv::Private) {
            // Other storage classes, such as Input, Output and Function, are skipped here.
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
    // The chain starts from a copy of the base pointer and adds offsets, relative registers or
    // component positions as each index is applied.
    Ptr p = bp->second;
    uint32_t cur = p.pointee;
    for (size_t i = 3; i < inst.w.size(); ++i) {
        uint32_t idxId = inst.w.at(i);
        bool isConst = m_.constants.count(idxId) != 0;
        // A run-time index leaves idx at 0. Each branch below handles it through its dynamic path
        // instead.
        uint32_t idx = isConst ? Get(idxId).imm[0] : 0;
        const SpirvType& t = T(cur);
        if (p.storage == spv::Uniform) {
            if (t.kind == TypeKind::Struct) {
                if (!isConst) Fail("dynamic struct member index");
                MemberLayout ml;
                auto lay = m_.memberLayouts.find(cur);
                if (lay != m_.memberLayouts.end() && lay->second.count(idx)) ml = lay->second.at(idx);
                // Entering a member takes that member's own matrix stride and order, so a later
                // matrix index uses them.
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
                    // A column of a row-major matrix is not contiguous, so it cannot be addressed
                    // as one pointer.
                    if (p.rowMajor) Fail("indexing a column of a matrix stored by rows (declare it row_major in HLSL)");
                    stride = p.matStride;
                }
                if (isConst) {
                    p.offset += stride * idx;
                } else {
                    // Run-time indexing addresses whole registers, so the stride has to be a whole
                    // number of 16-byte rows.
                    if (stride % 16) Fail("dynamic index into an array whose stride is not a multiple of 16 bytes");
                    Val index = Get(idxId);
                    Val scaled = index;
                    uint32_t regs = stride / 16;
                    if (regs != 1) {
                        // The index is scaled to registers per element. Stride 64 gives 4
                        // registers, which is done as a shift by 2, while stride 48 gives 3 and
                        // needs an imul.
                        if ((regs & (regs - 1)) == 0) {
                            uint32_t sh = 0;
                            while ((1u << sh) != regs) ++sh;
                            scaled = Op2(kOpIshl, index.type, 1, index, ImmU(sh));
                        } else {
                            int v = NewVreg(1);
                            // The first destination is left null, so only the second receives the
                            // product.
                            Emit(kOpImul, {[] { IOp o; o.kind = OK::Null; return o; }(), DstTemp(v, 1)},
                                 {Src(index, 1), Src(ImmU(regs), 1)});
                            scaled = TempVal(v, 1, index.type);
                        }
                    }
                    // Nested run-time indices add up. For a[i][j], the relative row becomes
                    // i*rowsA plus j*rowsB.
                    if (p.relVreg >= 0) {
                        Val prev = TempVal(p.relVreg, 1, index.type);
                        prev.c[0] = p.relComp;
                        scaled = Op2(kOpIadd, index.type, 1, prev, scaled);
                    } else if (scaled.kind != VK::Temp) {
                        scaled = Materialize(scaled);
                    }
                    p.relVreg = scaled.vreg;
                    p.relComp = scaled.c[0];
                    // The buffer is flagged as indexed at run time once any chain into it uses a
                    // dynamic index.
                    cbs_[p.slot].dynamic = true;
                }
                cur = t.elem;
            } else if (t.kind == TypeKind::Vector) {
                if (isConst) {
                    // A constant vector index moves the offset by one 4-byte word. A run-time one
                    // is recorded and resolved by Load with a select.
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
                // Locals and I/O are addressed by component position within the variable's
                // register rather than by byte.
                p.compOffset += int(idx);
            } else {
                // Outputs cannot take a run-time component index.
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
    // The declared result pointee replaces the type reached by the walk.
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
            // The whole vector is read from its row, and then the run-time component is picked
            // from it.
            Val vec = LoadCb(p.slot, p.dynVecType, p.offset, p.relVreg, p.relComp, 16, false);
            vals_[id] = SelectComponent(vec, DynIndex(p), type);
            break;
        }
        // The load stays lazy. A composite is read piece by piece only as it is extracted.
        Val v = LoadCb(p.slot, type, p.offset, p.relVreg, p.relComp, p.matStride, p.rowMajor);
        vals_[id] = v;
        break;
    }
    case spv::UniformConstant: {
        Val v;
        v.type = type;
        // A UniformConstant pointer is registered either as a texture or as a sampler, so a
        // pointer not in resourceOf_ is treated as a sampler.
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
        // The selects start at the component offset and clamp at .w. Offset 2 with a scalar load
        // reads .z.
        for (int k = 0; k < 4; ++k) v.c[k] = uint8_t(std::min(3, p.compOffset + k));
        // Marks the input as read.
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
            // A dynamic load into a local picks from the whole vector register, starting at its
            // component offset.
            Val vec = TempVal(p.vreg, Comps(p.dynVecType), p.dynVecType);
            for (int k = 0; k < 4; ++k) vec.c[k] = uint8_t(std::min(3, p.compOffset + k));
            vals_[id] = SelectComponent(vec, DynIndex(p), type);
            break;
        }
        int n = Comps(type);
        Val src = TempVal(p.vreg, n, type);
        for (int k = 0; k < 4; ++k) src.c[k] = uint8_t(std::min(3, p.compOffset + k));
        // Records the position of the mov that Materialize is about to emit, so EliminateCopies
        // can later drop it when the copy proves unnecessary.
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
    // Only scalars and vectors can be stored. Aggregates and lazily loaded constant-buffer
    // composites are refused.
    if (v.kind == VK::Agg || v.kind == VK::CbAgg) Fail("store of a composite that is not a vector");
    if (p.storage == spv::Function && p.dynVreg >= 0) {
        // A run-time index is only supported when the pointer addresses the vector from component
        // 0.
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
        // The destination components start at the component offset, so a 2-component store at
        // offset 1 writes .y and .z.
        for (int k = 0; k < 4; ++k) d.sel[k] = uint8_t(std::min(3, p.compOffset + k));
        Emit(kOpMov, {d}, {Src(v, v.n)});
        IoVar& io = outputs_.at(p.var);
        // Collects the written components per output. The store above sets bits 1 and 2, giving
        // 0b0110.
        for (int k = 0; k < v.n; ++k) io.usedMask |= uint8_t(1u << d.sel[k]);
        io.used = true;
    } else {
        Fail("store to an unsupported storage class");
    }
}

}  // namespace mzsc::detail
