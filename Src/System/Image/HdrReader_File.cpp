// Radiance RGBE reader, file entry: the whole file in one sequential read, then the memory reader.
#include "System/Image/HdrReader.h"

#include <windows.h>

#include <cstdlib>

namespace {

HRESULT LastError()
{
    const DWORD error = GetLastError();
    return error != 0 ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// Closes the handle on every path.
struct FileHandle {
    HANDLE Handle = INVALID_HANDLE_VALUE;
    ~FileHandle()
    {
        if (Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
    }
};

} // namespace

HRESULT LoadImageFromHdrFile(const wchar_t* file, ImageInfo* info, ImageSet& image)
{
    if (file == nullptr) return E_INVALIDARG;
    image.Release();

    FileHandle f;
    f.Handle = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                           nullptr);
    if (f.Handle == INVALID_HANDLE_VALUE) return LastError();

    FILE_STANDARD_INFO standard = {};
    if (!GetFileInformationByHandleEx(f.Handle, FileStandardInfo, &standard, sizeof(standard))) return LastError();
    if (standard.EndOfFile.HighPart != 0) return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
    const DWORD size = standard.EndOfFile.LowPart;
    if (size < 11) return E_FAIL;

    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(size));
    if (buffer == nullptr) return E_OUTOFMEMORY;
    DWORD read = 0;
    HRESULT hr = S_OK;
    if (!ReadFile(f.Handle, buffer, size, &read, nullptr)) hr = LastError();
    else if (read != size) hr = E_FAIL;
    if (SUCCEEDED(hr)) hr = LoadImageFromHdrMemory(buffer, size, info, image);
    std::free(buffer);
    return hr;
}
