// mzshaderc: compiles an HLSL vertex or pixel shader to a shader model 5.0 DXBC container and writes it as a
// C++ header holding one byte array. HLSL -> SPIR-V is Debian's glslangValidator (plus spirv-opt to get a
// phi-free, fully inlined module); SPIR-V -> DXBC is our translator.
//
//   mzshaderc --stage vs|ps --name <Name> --out <Name.h> [--depfile <file>] [--dxbc <file>] [-I <dir>]...
//             [--glslang <exe>] [--spirv-opt <exe>] [--keep-spv <file>] [--spv] [--glslang-only] [--stats] <input>
//
// --spv takes a SPIR-V binary instead of HLSL. --glslang-only keeps glslang's own optimised output (SSA with
// OpPhi) instead of the phi-free form made by spirv-opt. On any failure the output header is removed and the exit code
// is non-zero, so a build never embeds bytes of an older source.
#include "Spirv.h"
#include "Translator.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* kOptPasses =
    "--eliminate-dead-branches --merge-return --inline-entry-points-exhaustive --eliminate-dead-functions --private-to-local --scalar-replacement=0 "
    "--convert-local-access-chains --eliminate-local-single-block --eliminate-local-single-store --ccp "
    "--simplify-instructions --eliminate-dead-inserts --vector-dce --eliminate-dead-code-aggressive "
    "--eliminate-dead-branches --merge-blocks --eliminate-local-single-block --eliminate-local-single-store "
    "--simplify-instructions --eliminate-dead-code-aggressive --cfg-cleanup --compact-ids";

std::string Quote(const std::string& s)
{
    std::string r = "'";
    for (char c : s) {
        if (c == '\'') r += "'\\''";
        else r += c;
    }
    return r + "'";
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

bool WriteFile(const std::string& path, const std::string& data)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(data.data(), std::streamsize(data.size()));
    return bool(f);
}

// Runs a command with its output captured; prints the output when the command fails.
bool Run(const std::string& cmd, const std::string& logPath, std::string& log)
{
    int rc = std::system((cmd + " >" + Quote(logPath) + " 2>&1").c_str());
    std::vector<uint8_t> bytes;
    ReadFile(logPath, bytes);
    log.assign(bytes.begin(), bytes.end());
    std::error_code ec;
    fs::remove(logPath, ec);
    return rc == 0;
}

// Every file reached through #include "..." from the source, for the build's dependency file.
void CollectIncludes(const fs::path& file, const std::vector<std::string>& includeDirs, std::set<std::string>& seen)
{
    std::ifstream f(file);
    std::string line;
    while (std::getline(f, line)) {
        size_t p = line.find_first_not_of(" \t");
        if (p == std::string::npos || line.compare(p, 8, "#include") != 0) continue;
        size_t a = line.find_first_of("\"<", p + 8);
        if (a == std::string::npos) continue;
        size_t b = line.find_first_of("\">", a + 1);
        if (b == std::string::npos) continue;
        std::string name = line.substr(a + 1, b - a - 1);
        std::vector<fs::path> candidates = {file.parent_path() / name};
        for (const std::string& d : includeDirs) candidates.push_back(fs::path(d) / name);
        for (const fs::path& c : candidates) {
            std::error_code ec;
            if (fs::exists(c, ec)) {
                std::string abs = fs::absolute(c).lexically_normal().string();
                if (seen.insert(abs).second) CollectIncludes(abs, includeDirs, seen);
                break;
            }
        }
    }
}

std::string EscapeDep(const std::string& s)
{
    std::string r;
    for (char c : s) {
        if (c == ' ' || c == '#') r += '\\';
        if (c == '$') r += '$';
        r += c;
    }
    return r;
}

int Usage()
{
    std::cerr << "usage: mzshaderc --stage vs|ps --name <Name> --out <file.h> [--depfile <file>] [--dxbc <file>]\n"
                 "                 [-I <dir>]... [--glslang <exe>] [--spirv-opt <exe>] [--keep-spv <file>] [--spv]\n"
                 "                 [--glslang-only] [--stats] <input>\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string stage, name, out, depfile, dxbcOut, input, keepSpv;
    std::string glslang = "glslangValidator", spirvOpt = "spirv-opt";
    std::vector<std::string> includeDirs;
    bool spvInput = false, stats = false, glslangOnly = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "mzshaderc: " << a << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--stage") stage = next();
        else if (a == "--name") name = next();
        else if (a == "--out") out = next();
        else if (a == "--depfile") depfile = next();
        else if (a == "--dxbc") dxbcOut = next();
        else if (a == "--glslang") glslang = next();
        else if (a == "--spirv-opt") spirvOpt = next();
        else if (a == "--keep-spv") keepSpv = next();
        else if (a == "-I") includeDirs.push_back(next());
        else if (a.rfind("-I", 0) == 0 && a.size() > 2) includeDirs.push_back(a.substr(2));
        else if (a == "--spv") spvInput = true;
        else if (a == "--stats") stats = true;
        else if (a == "--glslang-only") glslangOnly = true;
        else if (!a.empty() && a[0] == '-') return Usage();
        else input = a;
    }
    if (input.empty() || (out.empty() && dxbcOut.empty()) || (!spvInput && stage != "vs" && stage != "ps")) return Usage();
    if (name.empty()) name = fs::path(input).stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';

    std::error_code ec;
    if (!out.empty()) fs::remove(out, ec);  // never leave an older header behind a failed run
    std::string work = (out.empty() ? dxbcOut : out) + ".work";

    std::vector<uint8_t> spvBytes, rawBytes;
    if (spvInput) {
        if (!ReadFile(input, spvBytes)) {
            std::cerr << input << ": error: cannot read the file\n";
            return 1;
        }
    } else {
        std::string raw = work + ".raw.spv", opt = work + ".spv", log;
        // -g keeps OpLine debug lines (spirv-opt keeps them too; the translated bytes do not change), so a
        // construct the translator refuses is reported at its HLSL file and line.
        std::string cmd = Quote(glslang) + " -D -V -g -S " + (stage == "vs" ? "vert" : "frag") +
                          " -e main -fhlsl_functionality1" + (glslangOnly ? "" : " -Od");
        for (const std::string& d : includeDirs) cmd += " " + Quote("-I" + d);
        cmd += " " + Quote(input) + " -o " + Quote(raw);
        if (!Run(cmd, work + ".log", log)) {
            std::cerr << log << input << ": error: glslangValidator failed\n";
            fs::remove(raw, ec);
            return 1;
        }
        if (glslangOnly) {
            fs::rename(raw, opt, ec);
        } else if (!Run(Quote(spirvOpt) + " " + kOptPasses + " " + Quote(raw) + " -o " + Quote(opt), work + ".log", log)) {
            std::cerr << log << input << ": error: spirv-opt failed\n";
            fs::remove(raw, ec);
            fs::remove(opt, ec);
            return 1;
        }
        bool ok = ReadFile(opt, spvBytes);
        if (!glslangOnly) ReadFile(raw, rawBytes);
        if (!keepSpv.empty()) fs::copy_file(opt, keepSpv, fs::copy_options::overwrite_existing, ec);
        fs::remove(raw, ec);
        fs::remove(opt, ec);
        if (!ok) {
            std::cerr << input << ": error: no SPIR-V produced\n";
            return 1;
        }
    }
    if (spvBytes.size() % 4) {
        std::cerr << input << ": error: SPIR-V size is not a multiple of 4\n";
        return 1;
    }
    auto toWords = [](const std::vector<uint8_t>& bytes) {
        std::vector<uint32_t> words(bytes.size() / 4);
        for (size_t i = 0; i < words.size(); ++i)
            words[i] = uint32_t(bytes[4 * i]) | (uint32_t(bytes[4 * i + 1]) << 8) | (uint32_t(bytes[4 * i + 2]) << 16) |
                       (uint32_t(bytes[4 * i + 3]) << 24);
        return words;
    };
    mzsc::SpirvModule module, declared;
    std::string error;
    if (!mzsc::ParseSpirv(toWords(spvBytes), module, error)) {
        std::cerr << input << ": error: " << error << "\n";
        return 1;
    }
    bool haveDeclared = !rawBytes.empty() && rawBytes.size() % 4 == 0 && mzsc::ParseSpirv(toWords(rawBytes), declared, error);
    mzsc::TranslateResult result;
    if (!mzsc::TranslateSpirv(module, input, result, error, haveDeclared ? &declared : nullptr)) {
        std::cerr << error << "\n";
        return 1;
    }
    if (!spvInput && ((stage == "ps") != result.pixelShader)) {
        std::cerr << input << ": error: stage mismatch\n";
        return 1;
    }
    const char* profile = result.pixelShader ? "ps_5_0" : "vs_5_0";
    if (stats)
        std::cout << input << ": " << profile << ", " << result.instructionCount << " instructions, " << result.tempCount
                  << " temp registers, " << result.container.size() << " bytes\n";
    if (!dxbcOut.empty() &&
        !WriteFile(dxbcOut, std::string(result.container.begin(), result.container.end()))) {
        std::cerr << dxbcOut << ": error: cannot write\n";
        return 1;
    }
    if (!out.empty()) {
        std::ostringstream h;
        h << "// Generated by mzshaderc from " << fs::path(input).filename().string() << "; do not edit.\n";
        h << "// " << profile << ", " << result.instructionCount << " instructions, " << result.tempCount
          << " temp registers.\n";
        h << "#pragma once\n\n";
        h << "static const unsigned char g_" << name << "[" << result.container.size() << "] = {";
        for (size_t i = 0; i < result.container.size(); ++i) {
            if (i % 16 == 0) h << "\n   ";
            char buf[8];
            std::snprintf(buf, sizeof(buf), " 0x%02x,", result.container[i]);
            h << buf;
        }
        h << "\n};\n";
        std::string tmp = out + ".tmp";
        if (!WriteFile(tmp, h.str())) {
            std::cerr << out << ": error: cannot write\n";
            return 1;
        }
        fs::rename(tmp, out, ec);
        if (ec) {
            std::cerr << out << ": error: cannot write\n";
            return 1;
        }
    }
    if (!depfile.empty()) {
        std::set<std::string> deps;
        if (!spvInput) CollectIncludes(fs::absolute(input), includeDirs, deps);
        std::string d = EscapeDep(out.empty() ? dxbcOut : out) + ":";
        d += " " + EscapeDep(fs::absolute(input).lexically_normal().string());
        for (const std::string& s : deps) d += " " + EscapeDep(s);
        d += "\n";
        WriteFile(depfile, d);
    }
    return 0;
}
