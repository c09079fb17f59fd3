// The tool end to end on small HLSL programs made here: signatures, declarations, register use, and what
// happens when it cannot translate a program (named opcode and file, no header left behind).
#include <gtest/gtest.h>

#include "Dxbc.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace mzsc;
namespace fs = std::filesystem;

namespace {

// errors holds the tool's stderr, and exitCode is -1 when the tool did not exit normally.
// container, header and depfile stay empty when the tool wrote no such file.
struct ToolRun {
    int exitCode = -1;
    std::string errors;
    std::vector<uint8_t> container;
    std::string header;
    std::string depfile;
};

std::string ReadText(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Writes the source as <name>.hlsl in the work folder and runs the tool on it.
ToolRun Compile(const std::string& name, const std::string& stage, const std::string& source, const std::string& extra = "")
{
    fs::path dir = fs::path(MZSC_WORK_DIR);
    fs::create_directories(dir);
    fs::path src = dir / (name + ".hlsl");
    std::ofstream(src, std::ios::binary) << source;
    fs::path dxbc = dir / (name + ".dxbc"), header = dir / (name + ".h"), dep = dir / (name + ".d"), err = dir / (name + ".err");
    // The old container is deleted so that a failed run cannot be mistaken for output. The header
    // is left in place, so an empty header after a failure shows that the tool removed it itself.
    fs::remove(dxbc);
    // Paths are single-quoted for the shell, and extra is inserted unquoted so that it can carry
    // several options. stderr goes to the .err file, which becomes ToolRun::errors.
    std::string cmd = std::string("'") + MZSC_TOOL + "' --stage " + stage + " --name " + name + " --out '" + header.string() +
                      "' --dxbc '" + dxbc.string() + "' --depfile '" + dep.string() + "' " + extra + " '" + src.string() +
                      "' 2>'" + err.string() + "'";
    ToolRun r;
    int rc = std::system(cmd.c_str());
    // system() returns a wait status; WIFEXITED/WEXITSTATUS turn it into the exit code, and a tool
    // killed by a signal gives -1.
    r.exitCode = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.errors = ReadText(err);
    std::string bytes = ReadText(dxbc);
    r.container.assign(bytes.begin(), bytes.end());
    if (fs::exists(header)) r.header = ReadText(header);
    if (fs::exists(dep)) r.depfile = ReadText(dep);
    return r;
}

// Returns no elements if the container does not parse; a chunk that fails to parse adds whatever
// ParseSignatureChunk left.
std::vector<SignatureElement> Signature(const std::vector<uint8_t>& container, uint32_t fourCC)
{
    std::vector<DxbcChunk> chunks;
    std::vector<SignatureElement> elems;
    if (!ParseDxbcContainer(container, chunks)) return elems;
    for (const DxbcChunk& c : chunks)
        if (c.fourCC == fourCC) ParseSignatureChunk(c.data, elems);
    return elems;
}

// Splits the SHEX chunk into 32-bit words in host byte order; a trailing partial word is dropped.
std::vector<uint32_t> Program(const std::vector<uint8_t>& container)
{
    std::vector<DxbcChunk> chunks;
    std::vector<uint32_t> t;
    if (!ParseDxbcContainer(container, chunks)) return t;
    for (const DxbcChunk& c : chunks)
        if (c.fourCC == FourCC('S', 'H', 'E', 'X'))
            for (size_t i = 0; i + 3 < c.data.size(); i += 4) {
                uint32_t v;
                std::memcpy(&v, c.data.data() + i, 4);
                t.push_back(v);
            }
    return t;
}

// Opcode tokens of the program, in order (declarations included).
std::vector<uint32_t> Opcodes(const std::vector<uint32_t>& program)
{
    std::vector<uint32_t> ops;
    // Skips the first two tokens, then hops by the length in bits 24-30 of each opcode token. For
    // example, 0x03000000 | op moves on 3 tokens. A zero length stops the walk instead of looping
    // forever.
    for (size_t i = 2; i < program.size();) {
        uint32_t len = (program[i] >> 24) & 0x7F;
        ops.push_back(program[i]);
        if (len == 0) break;
        i += len;
    }
    return ops;
}

// Shared by the vertex and pixel tests so that the vertex outputs and pixel inputs come from one
// declaration.
const char* kStageInterface = R"(
struct VSOutput { float4 Pos : SV_Position; float2 UV : TEXCOORD0; float3 wN : TEXCOORD1; float4 Color : TEXCOORD2; };
)";

}  // namespace

TEST(ShaderCompilerTool, VertexSignatures)
{
    ToolRun r = Compile("SigVs", "vs", std::string(kStageInterface) + R"(
struct VSInput { float3 pos : POSITION; float2 uv : TEXCOORD0; float3 normal : NORMAL; float4 color : COLOR; };
VSOutput main(VSInput i)
{
    VSOutput o;
    o.Pos = float4(i.pos, 1);
    o.UV = i.uv;
    o.wN = i.normal;
    o.Color = i.color;
    return o;
}
)");
    ASSERT_EQ(0, r.exitCode) << r.errors;
    uint32_t sum[4];
    DxbcChecksum(r.container.data(), r.container.size(), sum);
    EXPECT_EQ(0, std::memcmp(sum, r.container.data() + 4, 16));
    struct Want { const char* name; uint32_t index, sv, reg; uint8_t mask; };
    const Want in[] = {{"POSITION", 0, 0, 0, 0x7}, {"TEXCOORD", 0, 0, 1, 0x3}, {"NORMAL", 0, 0, 2, 0x7}, {"COLOR", 0, 0, 3, 0xF}};
    const Want out[] = {{"SV_Position", 0, kSvPosition, 0, 0xF}, {"TEXCOORD", 0, 0, 1, 0x3}, {"TEXCOORD", 1, 0, 2, 0x7},
                        {"TEXCOORD", 2, 0, 3, 0xF}};
    std::vector<SignatureElement> isgn = Signature(r.container, FourCC('I', 'S', 'G', 'N'));
    std::vector<SignatureElement> osgn = Signature(r.container, FourCC('O', 'S', 'G', 'N'));
    ASSERT_EQ(4u, isgn.size());
    ASSERT_EQ(4u, osgn.size());
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(in[k].name, isgn[k].semanticName);
        EXPECT_EQ(in[k].index, isgn[k].semanticIndex);
        EXPECT_EQ(in[k].reg, isgn[k].reg);
        EXPECT_EQ(in[k].mask, isgn[k].mask);
        // Inputs record the components read, so a fully read input has rwMask equal to mask.
        EXPECT_EQ(in[k].mask, isgn[k].rwMask) << "every input component is read";
        EXPECT_EQ(out[k].name, osgn[k].semanticName);
        EXPECT_EQ(out[k].index, osgn[k].semanticIndex);
        EXPECT_EQ(out[k].sv, osgn[k].systemValue);
        EXPECT_EQ(out[k].reg, osgn[k].reg);
        EXPECT_EQ(out[k].mask, osgn[k].mask);
        // Outputs carry the components never written (of all four, as the system's compiler writes it).
        EXPECT_EQ(~out[k].mask & 0xF, osgn[k].rwMask) << "every output component is written";
    }
}

TEST(ShaderCompilerTool, PixelInputsLineUpWithVertexOutputs)
{
    ToolRun r = Compile("SigPs", "ps", std::string(kStageInterface) + R"(
float4 main(VSOutput i) : SV_Target0 { return i.Color * i.UV.y; }
)");
    ASSERT_EQ(0, r.exitCode) << r.errors;
    std::vector<SignatureElement> isgn = Signature(r.container, FourCC('I', 'S', 'G', 'N'));
    std::vector<SignatureElement> osgn = Signature(r.container, FourCC('O', 'S', 'G', 'N'));
    // Every member of the stage interface at the vertex stage's register, the unread ones marked so.
    struct Want { const char* name; uint32_t index, sv, reg; uint8_t mask, read; };
    // For the pixel shader, only UV.y is read (0x2) and Color is fully read (0xF); SV_Position and
    // wN are never read (0).
    const Want want[] = {{"SV_Position", 0, kSvPosition, 0, 0xF, 0}, {"TEXCOORD", 0, 0, 1, 0x3, 0x2},
                         {"TEXCOORD", 1, 0, 2, 0x7, 0}, {"TEXCOORD", 2, 0, 3, 0xF, 0xF}};
    ASSERT_EQ(4u, isgn.size());
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(want[k].name, isgn[k].semanticName);
        EXPECT_EQ(want[k].index, isgn[k].semanticIndex);
        EXPECT_EQ(want[k].sv, isgn[k].systemValue);
        EXPECT_EQ(want[k].reg, isgn[k].reg);
        EXPECT_EQ(want[k].mask, isgn[k].mask);
        EXPECT_EQ(want[k].read, isgn[k].rwMask) << k;
    }
    ASSERT_EQ(1u, osgn.size());
    EXPECT_EQ("SV_Target", osgn[0].semanticName);
    EXPECT_EQ(0u, osgn[0].semanticIndex);
    EXPECT_EQ(0u, osgn[0].reg);
    EXPECT_EQ(0xF, osgn[0].mask);
}

TEST(ShaderCompilerTool, HeaderHoldsTheContainerAndDepfileTheIncludes)
{
    fs::create_directories(MZSC_WORK_DIR);
    // The include file is written next to the source, where the #include finds it.
    std::ofstream(fs::path(MZSC_WORK_DIR) / "inc_ToolTest.hlsli") << "cbuffer cb : register(b3) { float4 g_c; };\n";
    ToolRun r = Compile("Included", "ps", "#include \"inc_ToolTest.hlsli\"\nfloat4 main() : SV_Target { return g_c; }\n");
    ASSERT_EQ(0, r.exitCode) << r.errors;
    // The header must declare the array as g_<name>, sized to the exact container length, and its
    // bytes must appear in "0x%02x," form, checked here by the first byte.
    EXPECT_NE(std::string::npos, r.header.find("static const unsigned char g_Included[" + std::to_string(r.container.size()) + "]"));
    char first[8];
    std::snprintf(first, sizeof(first), "0x%02x,", r.container[0]);
    EXPECT_NE(std::string::npos, r.header.find(first));
    // The depfile must list both the included file and the main source.
    EXPECT_NE(std::string::npos, r.depfile.find("inc_ToolTest.hlsli"));
    EXPECT_NE(std::string::npos, r.depfile.find("Included.hlsl"));
}

TEST(ShaderCompilerTool, UnsupportedInstructionNamesOpcodeAndFileAndLeavesNoHeader)
{
    // The first compile leaves a header under this name, so the failing second compile must delete
    // it, not merely skip writing it.
    ToolRun ok = Compile("Unsupported", "ps", "float4 main() : SV_Target { return 1; }\n");
    ASSERT_EQ(0, ok.exitCode);
    ASSERT_FALSE(ok.header.empty());
    ToolRun r = Compile("Unsupported", "ps", R"(
Texture2D g_tex : register(t0);
float4 main(float4 pos : SV_Position) : SV_Target { return g_tex.Load(int3(pos.xy, 0)); }
)");
    EXPECT_NE(0, r.exitCode);
    // Texture2D.Load becomes OpImageFetch, which the tool refuses, and the message names both that
    // opcode and the source file.
    EXPECT_NE(std::string::npos, r.errors.find("OpImageFetch")) << r.errors;
    EXPECT_NE(std::string::npos, r.errors.find("Unsupported.hlsl")) << r.errors;
    EXPECT_TRUE(r.header.empty()) << "the header of the previous, good source must be gone";
}

// A refused construct is reported at its HLSL file and line (glslang's OpLine debug lines), in the main
// file and in an included one, through both translation routes.
TEST(ShaderCompilerTool, RefusedConstructNamesItsHlslFileAndLine)
{
    fs::path dir = fs::path(MZSC_WORK_DIR);
    fs::create_directories(dir);
    std::ofstream(dir / "inc_Fetch.hlsl", std::ios::binary) << R"(// line 1
Texture2D g_fetchTex : register(t1);
float4 Fetch(int2 p)
{
    return g_fetchTex.Load(int3(p, 0));
}
)";
    struct Case { const char* name; const char* source; const char* where; const char* options; };
    // where is the exact prefix expected in stderr, and options is passed to the tool. The first
    // two cases use the default route and the third uses --glslang-only, so both routes must keep
    // the HLSL file and line.
    const Case cases[] = {
        {"RefusedInMain", "cbuffer cb : register(b0) { float4 g_c; };\n"
                          "Texture2D g_tex : register(t0);\n"
                          "float4 main(float4 pos : SV_Position) : SV_Target\n"
                          "{\n"
                          "    float4 a = g_c * 2;\n"
                          "    return a + g_tex.Load(int3(pos.xy, 0));\n"
                          "}\n",
         "RefusedInMain.hlsl:6: error: unsupported instruction OpImageFetch", ""},
        {"RefusedInInclude", "#include \"inc_Fetch.hlsl\"\n"
                             "float4 main(float4 pos : SV_Position) : SV_Target\n"
                             "{\n"
                             "    return Fetch(int2(pos.xy));\n"
                             "}\n",
         "inc_Fetch.hlsl:5: error: unsupported instruction OpImageFetch", ""},
        {"RefusedInIncludeSsa", "#include \"inc_Fetch.hlsl\"\n"
                                "float4 main(float4 pos : SV_Position) : SV_Target { return Fetch(int2(pos.xy)); }\n",
         "inc_Fetch.hlsl:5: error: unsupported instruction OpImageFetch", "--glslang-only"},
    };
    for (const Case& c : cases) {
        ToolRun r = Compile(c.name, "ps", c.source, c.options);
        EXPECT_NE(0, r.exitCode) << c.name;
        EXPECT_NE(std::string::npos, r.errors.find(c.where)) << c.name << ": " << r.errors;
        EXPECT_TRUE(r.header.empty()) << c.name;
    }
}

TEST(ShaderCompilerTool, SyntaxErrorFails)
{
    // An undeclared name fails before any translation, but the error must still name the source
    // file, and no header may be left.
    ToolRun r = Compile("Broken", "ps", "float4 main() : SV_Target { return undefined_name; }\n");
    EXPECT_NE(0, r.exitCode);
    EXPECT_NE(std::string::npos, r.errors.find("Broken.hlsl")) << r.errors;
    EXPECT_TRUE(r.header.empty());
}

TEST(ShaderCompilerTool, MemberPackedDifferentlyFromHlslIsRefusedWhenRead)
{
    // HLSL packs g_after into the last row of the 36-byte struct (byte 36); glslang starts it at 48.
    const char* head = R"(
struct Material { float4 color; float3 emissive; float metallic; float roughness; };
cbuffer cbMaterial : register(b1) { Material g_material; float g_after; float3 g_pad; };
)";
    ToolRun r = Compile("Packing", "ps", std::string(head) + "float4 main() : SV_Target { return g_after; }\n");
    EXPECT_NE(0, r.exitCode);
    EXPECT_NE(std::string::npos, r.errors.find("g_after")) << r.errors;
    // The refusal names the member and its HLSL byte offset. The second compile reuses the name,
    // so a successful rebuild follows a refused one.
    EXPECT_NE(std::string::npos, r.errors.find("36")) << r.errors;
    EXPECT_TRUE(r.header.empty());
    // Members that both rules place alike are read as usual.
    ToolRun ok = Compile("Packing", "ps",
                         std::string(head) + "float4 main() : SV_Target { return g_material.color * g_material.roughness; }\n");
    EXPECT_EQ(0, ok.exitCode) << ok.errors;
}

TEST(ShaderCompilerTool, DynamicIndexDeclaresADynamicallyIndexedBuffer)
{
    const char* src = R"(
struct Item { float4 a; float4 b; };
cbuffer cbItems : register(b8) { Item g_items[10]; int g_count; };
float4 main() : SV_Target
{
    float4 s = 0;
    for (int k = 0; k < g_count; ++k) s += g_items[k].b;
    return s;
}
)";
    ToolRun r = Compile("Dynamic", "ps", src);
    ASSERT_EQ(0, r.exitCode) << r.errors;
    std::vector<uint32_t> prog = Program(r.container);
    bool dynamicDecl = false, relative = false, loop = false;
    for (size_t i = 2; i < prog.size(); ++i) {
        uint32_t op = prog[i] & 0x7FF;
        // A constant-buffer declaration with bit 11 set, slot 8 and 21 registers. Ten Items of two
        // float4 take 20 registers, and g_count needs a 21st.
        if (op == kOpDclConstantBuffer && (prog[i] & (1u << 11)) && i + 3 < prog.size() && prog[i + 2] == 8 && prog[i + 3] == 21)
            dynamicDecl = true;
        // The operand must be a constant-buffer operand whose index field in bits 25-27 holds 3,
        // the immediate-plus-relative form named in the message below.
        if ((prog[i] & 0x000FF003u) == ((kOperConstantBuffer << 12) | 2u) && ((prog[i] >> 25) & 7) == 3) relative = true;
    }
    // The loop check walks opcode tokens only, so an operand word cannot match kOpLoop.
    for (uint32_t op : Opcodes(prog)) loop |= (op & 0x7FF) == kOpLoop;
    EXPECT_TRUE(dynamicDecl) << "cb8 with 21 registers, dynamically indexed";
    EXPECT_TRUE(relative) << "a constant-buffer operand with an immediate-plus-relative index";
    EXPECT_TRUE(loop);
}

TEST(ShaderCompilerTool, TempRegistersAreReusedAlongALongChain)
{
    std::string body = "float4 x = i;\n";
    // Each of the 40 steps reads x and a swizzle of x and then replaces x, so each old value dies
    // at once; without register reuse the temp count would grow with the chain.
    for (int k = 0; k < 40; ++k) body += "    x = x * " + std::to_string(1.0 + k * 0.01) + " + x.yzwx;\n";
    ToolRun r = Compile("Chain", "ps", "float4 main(float4 i : TEXCOORD0) : SV_Target {\n" + body + "    return x;\n}\n");
    ASSERT_EQ(0, r.exitCode) << r.errors;
    std::vector<uint32_t> prog = Program(r.container);
    uint32_t temps = 0;
    for (size_t i = 2; i < prog.size(); i += (prog[i] >> 24) & 0x7F) {
        // The dcl_temps token is followed by the number of temp registers.
        if ((prog[i] & 0x7FF) == kOpDclTemps) temps = prog[i + 1];
        if (((prog[i] >> 24) & 0x7F) == 0) break;
    }
    EXPECT_LE(temps, 3u);
    EXPECT_GE(temps, 1u);
}

TEST(ShaderCompilerTool, DiscardBecomesAConditionalDiscard)
{
    ToolRun r = Compile("Discard", "ps", R"(
cbuffer cb : register(b0) { float g_threshold; };
float4 main(float4 c : TEXCOORD0) : SV_Target { if (c.a <= g_threshold) discard; return c; }
)");
    ASSERT_EQ(0, r.exitCode) << r.errors;
    int discards = 0;
    for (uint32_t op : Opcodes(Program(r.container)))
        if ((op & 0x7FF) == kOpDiscard) {
            ++discards;
            // Exactly one discard is expected, and it must carry the test-nonzero flag, so the if
            // and the discard form one conditional instruction.
            EXPECT_TRUE(op & kInstTestNonZero);
        }
    EXPECT_EQ(1, discards);
}

TEST(ShaderCompilerTool, DamagedSpirvIsRefusedWithoutACrash)
{
    ToolRun ok = Compile("Damaged", "ps", R"(
cbuffer cb : register(b0) { float4 g_c[4]; int g_n; };
float4 main(float4 c : TEXCOORD0) : SV_Target
{
    float4 s = c;
    for (int k = 0; k < g_n; ++k) { if (s.x > 2) break; s += g_c[k]; }
    return s;
}
)", "--keep-spv '" + (fs::path(MZSC_WORK_DIR) / "Damaged.spv").string() + "'");
    // --keep-spv saves this program's SPIR-V, which each damaged variant below is made from.
    ASSERT_EQ(0, ok.exitCode) << ok.errors;
    std::string good = ReadText(fs::path(MZSC_WORK_DIR) / "Damaged.spv");
    ASSERT_GT(good.size(), 64u);
    fs::path bad = fs::path(MZSC_WORK_DIR) / "DamagedBad.spv";
    fs::path err = fs::path(MZSC_WORK_DIR) / "DamagedBad.err";
    // Truncations, and single words overwritten with small ids, huge counts and zeros.
    std::vector<std::string> variants;
    for (size_t cut : {size_t(20), good.size() / 3, good.size() / 2, good.size() - 4}) variants.push_back(good.substr(0, cut));
    const uint32_t values[] = {0u, 1u, 0xFFFFu, 0x7FFF0000u, 0xFFFFFFFFu};
    // Starting at word 5, past the 5-word SPIR-V header, about 23 evenly spaced words are each
    // overwritten with the five values, on top of the four truncations.
    for (size_t word = 5; word * 4 + 4 <= good.size(); word += good.size() / 4 / 23 + 1)
        for (uint32_t v : values) {
            std::string s = good;
            std::memcpy(&s[word * 4], &v, 4);
            variants.push_back(s);
        }
    for (size_t i = 0; i < variants.size(); ++i) {
        std::ofstream(bad, std::ios::binary | std::ios::trunc) << variants[i];
        std::string cmd = std::string("'") + MZSC_TOOL + "' --spv --dxbc '" + (fs::path(MZSC_WORK_DIR) / "DamagedBad.dxbc").string() +
                          "' '" + bad.string() + "' 2>'" + err.string() + "'";
        int rc = std::system(cmd.c_str());
        // A variant passes if the tool exits by itself with status 0 or 1; the output is not
        // checked, only that no signal or other status occurred.
        ASSERT_TRUE(WIFEXITED(rc)) << "variant " << i << " killed the tool";
        EXPECT_LE(WEXITSTATUS(rc), 1) << "variant " << i;
    }
}
