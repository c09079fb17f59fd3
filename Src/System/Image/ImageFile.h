// Read-only file access shared by the readers' file entries: opening a file for one sequential
// pass with its size, and exact reads. Files of 4 GiB or more are refused; no reader needs them.
#pragma once

#include <windows.h>

// Owns one open file handle and closes it on every path.
class ImageFile {
public:
    ImageFile() = default;
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    // Opens the file for sequential reading and gives its size in bytes. Fails with the system's
    // error, or ERROR_FILE_TOO_LARGE for a file of 4 GiB or more.
    HRESULT Open(const wchar_t* file, DWORD& size);
    HANDLE Handle() const { return m_handle; }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

// The calling thread's last system error as an HRESULT; E_FAIL where the system set none.
HRESULT LastFileError();

// Reads exactly size bytes at the file position: the system's error, or E_FAIL for a short read.
HRESULT ReadFileExactly(HANDLE file, void* buffer, DWORD size);
