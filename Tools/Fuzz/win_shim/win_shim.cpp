// The shim's file functions: one buffer, one read position, at most one open handle at a time.
// Reading past the end returns fewer bytes, as a real file does.
#include <windows.h>

#include <cstring>

namespace {
// The driver's bytes, which this file never copies or frees, so they must stay alive while a
// parser reads them.
const uint8_t* g_data = nullptr;
size_t g_size = 0;
size_t g_position = 0;
DWORD g_lastError = 0;
// Whether kHandle is open; every function except CreateFileW refuses the handle while this is
// false.
bool g_open = false;
// The one handle value ever returned; each function compares against it, and it differs from
// INVALID_HANDLE_VALUE.
HANDLE const kHandle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x1234));
} // namespace

// Rewinds to the start and closes any handle still open, so a new input never continues an earlier
// read.
void WinShimSetFile(const uint8_t* data, size_t size)
{
    g_data = data;
    g_size = size;
    g_position = 0;
    g_open = false;
}

HANDLE CreateFileW(LPCWSTR, DWORD, DWORD, void*, DWORD, DWORD, HANDLE)
{
    // Only a null pointer with a nonzero size fails, so a null, zero-size buffer opens as an empty
    // file.
    if (g_data == nullptr && g_size != 0) {
        g_lastError = ERROR_FILE_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    g_open = true;
    // Reopening rewinds, as opening a real file again starts at offset zero.
    g_position = 0;
    return kHandle;
}

BOOL GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size)
{
    if (file != kHandle || !g_open || kind != FileStandardInfo || size < sizeof(FILE_STANDARD_INFO)) {
        g_lastError = ERROR_INVALID_DATA;
        return FALSE;
    }
    auto* standard = static_cast<FILE_STANDARD_INFO*>(info);
    std::memset(standard, 0, sizeof(*standard));
    // Both sizes report the buffer length, so a parser's file-size check sees exactly the fuzz
    // input.
    standard->EndOfFile.QuadPart = static_cast<LONGLONG>(g_size);
    standard->AllocationSize.QuadPart = static_cast<LONGLONG>(g_size);
    return TRUE;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, DWORD* read, void*)
{
    if (file != kHandle || !g_open) {
        g_lastError = ERROR_INVALID_DATA;
        return FALSE;
    }
    // A seek may leave the position past the end; left is then 0 and the read succeeds with zero
    // bytes.
    const size_t left = g_position < g_size ? g_size - g_position : 0;
    const size_t n = toRead < left ? toRead : left;
    if (n > 0) std::memcpy(buffer, g_data + g_position, n);
    g_position += n;
    if (read != nullptr) *read = static_cast<DWORD>(n);
    return TRUE;
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method)
{
    // Only absolute, non-negative seeks from the start are served, and a seek past the end is
    // accepted.
    if (file != kHandle || !g_open || method != FILE_BEGIN || distance.QuadPart < 0) {
        g_lastError = ERROR_INVALID_DATA;
        return FALSE;
    }
    g_position = static_cast<size_t>(distance.QuadPart);
    if (newPosition != nullptr) newPosition->QuadPart = distance.QuadPart;
    return TRUE;
}

BOOL CloseHandle(HANDLE handle)
{
    // A second close fails, because the first one already cleared g_open.
    if (handle != kHandle || !g_open) return FALSE;
    g_open = false;
    return TRUE;
}

DWORD GetLastError() { return g_lastError; }
