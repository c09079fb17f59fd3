// Windows helper run under Wine, used by hand to make the test fixtures and to inspect blobs:
//   WineDxbcTool compile <file.hlsl> <vs_5_0|ps_5_0> <out.dxbc>   compiles with the system's D3DCompile
//   WineDxbcTool disasm <file.dxbc>                                prints D3DDisassemble's listing
// Build: x86_64-w64-mingw32-g++-posix -O1 -static WineDxbcTool.cpp -ld3dcompiler_47 -o WineDxbcTool.exe
#include <windows.h>
#include <d3dcompiler.h>
#include <cstdio>
#include <cstring>
#include <vector>

static std::vector<char> ReadAll(const char* path)
{
    std::vector<char> data;
    FILE* f = std::fopen(path, "rb");
    if (!f) return data;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    return data;
}

int main(int argc, char** argv)
{
    if (argc >= 5 && std::strcmp(argv[1], "compile") == 0) {
        std::vector<char> src = ReadAll(argv[2]);
        ID3DBlob* code = nullptr;
        ID3DBlob* errors = nullptr;
        HRESULT hr = D3DCompile(src.data(), src.size(), argv[2], nullptr, nullptr, "main", argv[3], 0, 0, &code, &errors);
        if (errors) std::fprintf(stderr, "%s\n", (const char*)errors->GetBufferPointer());
        if (FAILED(hr)) { std::fprintf(stderr, "D3DCompile failed 0x%08lx\n", (unsigned long)hr); return 1; }
        FILE* f = std::fopen(argv[4], "wb");
        if (!f) return 1;
        std::fwrite(code->GetBufferPointer(), 1, code->GetBufferSize(), f);
        std::fclose(f);
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "disasm") == 0) {
        std::vector<char> blob = ReadAll(argv[2]);
        ID3DBlob* text = nullptr;
        HRESULT hr = D3DDisassemble(blob.data(), blob.size(), 0, nullptr, &text);
        if (FAILED(hr)) { std::fprintf(stderr, "D3DDisassemble failed 0x%08lx\n", (unsigned long)hr); return 1; }
        std::fwrite(text->GetBufferPointer(), 1, text->GetBufferSize(), stdout);
        return 0;
    }
    std::fprintf(stderr, "usage: WineDxbcTool compile <hlsl> <profile> <out> | disasm <dxbc>\n");
    return 2;
}
