// Native (non-Windows) build of the image parsers for fuzzing: the few Windows types, result codes
// and file functions they use. The file functions read from one in-memory buffer set by the fuzz
// driver (WinShimSetFile), so a parser runs exactly as it would over a real file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using UINT = unsigned int;
using BOOL = int;
using LONGLONG = int64_t;
using HRESULT = int32_t;
using HANDLE = void*;
using LPVOID = void*;
using LPCWSTR = const wchar_t*;

#define TRUE 1
#define FALSE 0
#define WINAPI
#define CALLBACK

// The low part comes first, so on a little-endian host QuadPart and the LowPart/HighPart pair
// share the same bytes.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    LONGLONG QuadPart;
};

// The shim fills only the two sizes and zeroes the other fields.
struct FILE_STANDARD_INFO {
    LARGE_INTEGER AllocationSize;
    LARGE_INTEGER EndOfFile;
    DWORD NumberOfLinks;
    BOOL DeletePending;
    BOOL Directory;
};

// Only FileStandardInfo is served; any other class makes GetFileInformationByHandleEx fail.
enum FILE_INFO_BY_HANDLE_CLASS { FileBasicInfo = 0, FileStandardInfo = 1 };

// Failure codes have the top bit set, so as a signed HRESULT they are negative.
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

// Win32 error numbers, reported by GetLastError and turned into results by HRESULT_FROM_WIN32.
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_FILE_TOO_LARGE = 223;
constexpr DWORD ERROR_ARITHMETIC_OVERFLOW = 534;

// The error keeps its low 16 bits under the Win32 facility with the failure bit set:
// ERROR_FILE_NOT_FOUND (2) gives 0x80070002, while 0 gives S_OK.
constexpr HRESULT HRESULT_FROM_WIN32(DWORD error)
{
    return error == 0 ? S_OK : static_cast<HRESULT>((error & 0xFFFFu) | 0x80070000u);
}
// Only the sign counts, so S_FALSE (1) is a success, just as S_OK is.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000u;
constexpr DWORD FILE_BEGIN = 0;
// An all-ones pointer, which never equals the shim's one handle.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

// The in-memory "file" every CreateFileW opens.
void WinShimSetFile(const uint8_t* data, size_t size);

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                   HANDLE templateFile);
BOOL GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, DWORD* read, void* overlapped);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method);
BOOL CloseHandle(HANDLE handle);
DWORD GetLastError();

// posix_memalign needs an alignment that is a power of two and at least a pointer's size, so
// smaller alignments are raised. A zero size asks for one byte so a real block comes back, and any
// failure returns nullptr.
inline void* _aligned_malloc(size_t size, size_t alignment)
{
    void* p = nullptr;
    if (posix_memalign(&p, alignment < sizeof(void*) ? sizeof(void*) : alignment, size == 0 ? 1 : size) != 0)
        return nullptr;
    return p;
}
// Blocks from posix_memalign are released with free.
inline void _aligned_free(void* p) { std::free(p); }
