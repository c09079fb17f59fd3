// DXBC container, checksum, signatures and SM5 token encoding.
#include "Dxbc.h"

#include <cmath>
#include <cstring>

namespace mzsc {
namespace {

// Writes v as four bytes, least significant first, the byte order of every container field.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Reads four bytes as a little-endian value; the caller must make sure all four are in bounds.
uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// kShift holds only 4 to 23, so neither shift here is by 0 or 32.
uint32_t Rotl(uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

// The MD5 compression function (RFC 1321) on one 64-byte block.
void Md5Block(uint32_t state[4], const uint32_t m[16])
{
    static const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                   5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                   4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                   6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    // Round constants built on the first call: the integer part of |sin(i+1)| times 2^32.
    static uint32_t k[64];
    static bool ready = false;
    if (!ready) {
        for (int i = 0; i < 64; ++i) k[i] = uint32_t(std::floor(std::fabs(std::sin(double(i + 1))) * 4294967296.0));
        ready = true;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    // Each 16-round group has its own mixing function and word order; round 20, for example, reads
    // m[(5*20+1)%16] = m[5].
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) { f = (b & c) | (~b & d); g = i; }
        else if (i < 32) { f = (d & b) | (~d & c); g = (5 * i + 1) % 16; }
        else if (i < 48) { f = b ^ c ^ d; g = (3 * i + 5) % 16; }
        else { f = c ^ (b | ~d); g = (7 * i) % 16; }
        // The four registers rotate: the old d becomes a, and b takes the rotated sum.
        uint32_t tmp = d;
        d = c;
        c = b;
        b = b + Rotl(a + f + k[i] + m[g], kShift[i]);
        a = tmp;
    }
    // The result is added back into the state, so consecutive blocks chain together.
    state[0] += a; state[1] += b; state[2] += c; state[3] += d;
}

// Byte 0 becomes the low byte of m[0], matching Get32.
void LoadWords(const uint8_t* bytes, uint32_t m[16])
{
    for (int i = 0; i < 16; ++i) m[i] = Get32(bytes + 4 * i);
}

}  // namespace

void DxbcChecksum(const uint8_t* container, size_t size, uint32_t out[4])
{
    uint32_t state[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    // Skips the magic and the 16-byte checksum field, so the stored checksum never feeds its own
    // value; a size under 20 hashes nothing.
    const uint8_t* data = container + 20;
    size_t length = size >= 20 ? size - 20 : 0;
    uint32_t bits = uint32_t(length * 8);
    // Whole 64-byte blocks are hashed first; 150 bytes give full = 128, which leaves 22.
    size_t full = length / 64 * 64;
    uint32_t m[16];
    for (size_t off = 0; off < full; off += 64) {
        LoadWords(data + off, m);
        Md5Block(state, m);
    }
    size_t left = length - full;
    uint8_t block[64];
    // With 56 or more bytes left, the tail and its 0x80 marker fill one block, and the bit counts
    // go in a further block of zeros.
    if (left >= 56) {
        std::memset(block, 0, sizeof(block));
        std::memcpy(block, data + full, left);
        block[left] = 0x80;
        LoadWords(block, m);
        Md5Block(state, m);
        std::memset(m, 0, sizeof(m));
        m[0] = bits;
        m[15] = (bits >> 2) | 1;
        Md5Block(state, m);
    } else {
        std::memset(block, 0, sizeof(block));
        std::memcpy(block + 4, data + full, left);
        block[4 + left] = 0x80;
        LoadWords(block, m);
        m[0] = bits;
        m[15] = (bits >> 2) | 1;
        Md5Block(state, m);
    }
    for (int i = 0; i < 4; ++i) out[i] = state[i];
}

std::vector<uint8_t> BuildDxbcContainer(const std::vector<DxbcChunk>& chunks)
{
    std::vector<uint8_t> out;
    // 32 header bytes (magic, 16-byte checksum, version, total size, count) and then one offset
    // per chunk.
    const uint32_t headerSize = 32 + 4 * uint32_t(chunks.size());
    uint32_t total = headerSize;
    // Each chunk adds an 8-byte header and its data rounded up to 4 bytes: chunks of 5 and 8 bytes
    // give 40 + 16 + 16 = 72.
    for (const DxbcChunk& c : chunks) total += 8 + uint32_t((c.data.size() + 3) & ~size_t(3));
    Put32(out, FourCC('D', 'X', 'B', 'C'));
    // Placeholder for the checksum, patched once every other byte is in place.
    for (int i = 0; i < 4; ++i) Put32(out, 0);
    Put32(out, 1);
    Put32(out, total);
    Put32(out, uint32_t(chunks.size()));
    // Offsets run in the same order as the loop below; in the example above they are 40 and 56.
    uint32_t offset = headerSize;
    for (const DxbcChunk& c : chunks) {
        Put32(out, offset);
        offset += 8 + uint32_t((c.data.size() + 3) & ~size_t(3));
    }
    for (const DxbcChunk& c : chunks) {
        size_t padded = (c.data.size() + 3) & ~size_t(3);
        Put32(out, c.fourCC);
        // The stored size is the padded one, so parsing this container returns the zero padding as
        // part of each chunk's data.
        Put32(out, uint32_t(padded));
        out.insert(out.end(), c.data.begin(), c.data.end());
        out.resize(out.size() + (padded - c.data.size()), 0);
    }
    uint32_t sum[4];
    // Computed last because it covers the total, the offsets and every chunk; it lands in bytes
    // 4..19, low byte first.
    DxbcChecksum(out.data(), out.size(), sum);
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b) out[4 + 4 * i + b] = uint8_t(sum[i] >> (8 * b));
    return out;
}

bool ParseDxbcContainer(const std::vector<uint8_t>& blob, std::vector<DxbcChunk>& chunks)
{
    chunks.clear();
    if (blob.size() < 32 || Get32(blob.data()) != FourCC('D', 'X', 'B', 'C')) return false;
    uint32_t total = Get32(blob.data() + 24);
    uint32_t count = Get32(blob.data() + 28);
    // The total must match exactly, and the count bound keeps the whole offset table inside the
    // blob.
    if (total != blob.size() || count > (blob.size() - 32) / 4) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t off = Get32(blob.data() + 32 + 4 * i);
        // Testing off first keeps the subtraction from wrapping; the chunk needs 8 bytes for its
        // code and size. The checksum and version are not checked.
        if (off > blob.size() || blob.size() - off < 8) return false;
        uint32_t size = Get32(blob.data() + off + 4);
        if (size > blob.size() - off - 8) return false;
        DxbcChunk c;
        c.fourCC = Get32(blob.data() + off);
        c.data.assign(blob.begin() + off + 8, blob.begin() + off + 8 + size);
        chunks.push_back(std::move(c));
    }
    return true;
}

std::vector<uint8_t> BuildSignatureChunk(const std::vector<SignatureElement>& elements)
{
    std::vector<uint8_t> out;
    Put32(out, uint32_t(elements.size()));
    // The element table's offset from the chunk start, read back as first by ParseSignatureChunk.
    Put32(out, 8);
    // Names follow the element table, one per element, each padded to 4 bytes.
    uint32_t stringBase = 8 + 24 * uint32_t(elements.size());
    std::string strings;
    for (const SignatureElement& e : elements) {
        uint32_t off = stringBase + uint32_t(strings.size());
        strings += e.semanticName;
        strings.push_back('\0');
        while (strings.size() % 4) strings.push_back('\xab');
        Put32(out, off);
        Put32(out, e.semanticIndex);
        Put32(out, e.systemValue);
        Put32(out, uint32_t(e.componentType));
        Put32(out, e.reg);
        // Mask, rwMask and two zero bytes complete the 24-byte element after its five words.
        out.push_back(e.mask);
        out.push_back(e.rwMask);
        out.push_back(0);
        out.push_back(0);
    }
    out.insert(out.end(), strings.begin(), strings.end());
    return out;
}

bool ParseSignatureChunk(const std::vector<uint8_t>& data, std::vector<SignatureElement>& elements)
{
    elements.clear();
    if (data.size() < 8) return false;
    uint32_t count = Get32(data.data());
    uint32_t first = Get32(data.data() + 4);
    // first may point anywhere, and the count bound keeps every 24-byte element inside the data.
    if (first > data.size() || count > (data.size() - first) / 24) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = data.data() + first + 24 * i;
        SignatureElement e;
        uint32_t nameOff = Get32(p);
        // Each name must start inside the chunk and end with a NUL before the end. Otherwise the
        // result is false, and elements keeps the entries already read.
        if (nameOff >= data.size()) return false;
        size_t end = nameOff;
        while (end < data.size() && data[end] != 0) ++end;
        if (end >= data.size()) return false;
        e.semanticName.assign(reinterpret_cast<const char*>(data.data() + nameOff), end - nameOff);
        e.semanticIndex = Get32(p + 4);
        e.systemValue = Get32(p + 8);
        e.componentType = ComponentType(Get32(p + 12));
        e.reg = Get32(p + 16);
        e.mask = p[20];
        e.rwMask = p[21];
        elements.push_back(e);
    }
    return true;
}

// ---- tokens ----

namespace {
constexpr uint32_t kComp0 = 0, kComp1 = 1, kComp4 = 2;
constexpr uint32_t kSelMask = 0, kSelSwizzle = 1, kSelSelect1 = 2;
constexpr uint32_t kIndexImm32 = 0, kIndexImm32PlusRel = 3;

// Fields by shift: component count at 0, selection mode at 2, selection bits at 4, type at 12,
// dimension at 20, and the index representations at 22 and 25.
uint32_t OperandToken(uint32_t numComp, uint32_t selMode, uint32_t selBits, uint32_t type, uint32_t dims,
                      uint32_t rep0 = kIndexImm32, uint32_t rep1 = kIndexImm32)
{
    uint32_t t = numComp;
    // Only four-component operands carry a selection mode and bits; the others leave those bits
    // clear.
    if (numComp == kComp4) t |= (selMode << 2) | (selBits << 4);
    t |= type << 12;
    t |= dims << 20;
    t |= rep0 << 22;
    t |= rep1 << 25;
    return t;
}
}  // namespace

// Two bits per component, x first: {0,1,2,3} gives 0 | 4 | 32 | 192 = 0xE4.
uint32_t SwizzleBits(const uint8_t swz[4])
{
    return uint32_t(swz[0] & 3) | (uint32_t(swz[1] & 3) << 2) | (uint32_t(swz[2] & 3) << 4) | (uint32_t(swz[3] & 3) << 6);
}

Sm5Operand OperandMask(uint32_t type, uint32_t index, uint8_t mask)
{
    // Only the low four bits count; 0x3 writes x and y.
    return {{OperandToken(kComp4, kSelMask, mask & 0xF, type, 1), index}};
}

Sm5Operand OperandSwizzle(uint32_t type, uint32_t index, const uint8_t swz[4])
{
    return {{OperandToken(kComp4, kSelSwizzle, SwizzleBits(swz), type, 1), index}};
}

Sm5Operand OperandSelect1(uint32_t type, uint32_t index, uint8_t comp)
{
    return {{OperandToken(kComp4, kSelSelect1, comp & 3, type, 1), index}};
}

Sm5Operand OperandImm4(const uint32_t v[4])
{
    // Dimension 0 means no index; the four values follow as literal tokens, read through the
    // swizzle 0xE4.
    return {{OperandToken(kComp4, kSelSwizzle, 0xE4, kOperImm32, 0), v[0], v[1], v[2], v[3]}};
}

Sm5Operand OperandImm1(uint32_t v)
{
    // One component, so no selection mode or bits.
    return {{OperandToken(kComp1, 0, 0, kOperImm32, 0), v}};
}

Sm5Operand OperandNull()
{
    return {{OperandToken(kComp0, 0, 0, kOperNull, 0)}};
}

Sm5Operand OperandNoComponents(uint32_t type, uint32_t index)
{
    // One index and no component selection.
    return {{OperandToken(kComp0, 0, 0, type, 1), index}};
}

Sm5Operand OperandConstantBuffer(uint32_t slot, uint32_t reg, const uint8_t swz[4], bool relative,
                                 uint32_t relTemp, uint8_t relComp)
{
    Sm5Operand op;
    // Two immediate indices, slot then register. The relative form changes only the second index's
    // representation.
    op.tokens.push_back(OperandToken(kComp4, kSelSwizzle, SwizzleBits(swz), kOperConstantBuffer, 2, kIndexImm32,
                                     relative ? kIndexImm32PlusRel : kIndexImm32));
    op.tokens.push_back(slot);
    op.tokens.push_back(reg);
    if (relative) {
        // The temp component follows the register immediate, in the order the representation field
        // names.
        Sm5Operand rel = OperandSelect1(kOperTemp, relTemp, relComp);
        op.tokens.insert(op.tokens.end(), rel.tokens.begin(), rel.tokens.end());
    }
    return op;
}

void AddModifier(Sm5Operand& op, bool neg, bool abs)
{
    if (!neg && !abs) return;
    // neg gives 1, abs gives 2, and both give 3.
    uint32_t mod = (neg ? 1u : 0u) | (abs ? 2u : 0u);
    // Bit 31 marks that an extended token follows. It is inserted straight after the operand
    // token, before any index, with 1 in its low bits and the modifier from bit 6 up.
    op.tokens[0] |= 0x80000000u;
    op.tokens.insert(op.tokens.begin() + 1, 1u | (mod << 6));
}

void Sm5ProgramBuilder::Emit(uint32_t opcodeToken, const std::vector<Sm5Operand>& operands, const std::vector<uint32_t>& extra)
{
    size_t start = m_tokens.size();
    m_tokens.push_back(opcodeToken);
    for (const Sm5Operand& op : operands) m_tokens.insert(m_tokens.end(), op.tokens.begin(), op.tokens.end());
    m_tokens.insert(m_tokens.end(), extra.begin(), extra.end());
    // The count includes the opcode token, every operand token and the extras: for a mask
    // destination, a swizzled source and no extras, that is 1 + 2 + 2 = 5.
    uint32_t len = uint32_t(m_tokens.size() - start);
    // The length is ORed into bits 24 and up, so the caller's opcodeToken must leave them clear.
    // EmitRaw patches no length and counts no instruction.
    m_tokens[start] |= len << 24;
    ++m_instructions;
}

std::vector<uint8_t> Sm5ProgramBuilder::Finish() const
{
    std::vector<uint8_t> out;
    // Program type from bit 16 (0 for a pixel shader, 1 otherwise), major version 5 at bit 4,
    // minor 0: a pixel shader gives 0x50, a vertex shader 0x10050.
    uint32_t version = (uint32_t(m_pixel ? 0 : 1) << 16) | (5u << 4) | 0u;
    Put32(out, version);
    // The length counts these two header tokens too, so 10 program tokens are stored as 12.
    Put32(out, uint32_t(m_tokens.size() + 2));
    for (uint32_t t : m_tokens) Put32(out, t);
    return out;
}

}  // namespace mzsc
