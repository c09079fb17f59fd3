// Read-only file access shared by the readers' file entries.
#include "System/Image/ImageFile.h"

ImageFile::~ImageFile()
{
    // m_handle is still INVALID_HANDLE_VALUE when Open was never called or CreateFileW failed, so
    // only a real handle is closed.
    if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
}

HRESULT ImageFile::Open(const wchar_t* file, DWORD& size)
{
    size = 0;
    // FILE_SHARE_READ lets other handles read the file while this one is open, but opens that want
    // to write fail.
    m_handle = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                           nullptr);
    if (m_handle == INVALID_HANDLE_VALUE) return LastFileError();

    FILE_STANDARD_INFO standard = {};
    // On this failure the handle stays in m_handle, and the destructor closes it.
    if (!GetFileInformationByHandleEx(m_handle, FileStandardInfo, &standard, sizeof(standard))) return LastFileError();
    if (standard.EndOfFile.HighPart != 0) return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
    size = standard.EndOfFile.LowPart;
    return S_OK;
}

HRESULT LastFileError()
{
    const DWORD error = GetLastError();
    // HRESULT_FROM_WIN32(0) is S_OK, so a failure that left no last error is mapped to E_FAIL to
    // stay a failure.
    return error != 0 ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

HRESULT ReadFileExactly(HANDLE file, void* buffer, DWORD size)
{
    DWORD read = 0;
    if (!ReadFile(file, buffer, size, &read, nullptr)) return LastFileError();
    // ReadFile can succeed yet return fewer bytes, for example at end of file.
    return read == size ? S_OK : E_FAIL;
}
