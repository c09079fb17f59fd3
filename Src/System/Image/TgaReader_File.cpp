// TGA reader, file entry: the header, then the pixel data in one read, either straight into the
// image's pixel block (32 and 16 bits, uncompressed, top row first, left to right) or into a
// temporary buffer that a decoder turns into the image.
#include "System/Image/TgaReader.h"

#include "System/Image/ImageFile.h"

#include <cstdlib>

namespace {

// Frees the buffer on every path.
struct Buffer {
    // free(nullptr) does nothing, so paths that fail before the malloc are covered too.
    uint8_t* Bytes = nullptr;
    ~Buffer() { std::free(Bytes); }
};

HRESULT ReadPixels(HANDLE file, const TgaHeaderInfo& header, size_t left, ImageSet& image)
{
    if (header.Flags == TgaLayoutFlags::TopDown) {
        // The read takes exactly the pixel block. Since left ≤ the file size, which is a DWORD,
        // the cast below keeps the value.
        if (left < image.GetPixelBytes()) return HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
        const HRESULT hr = ReadFileExactly(file, image.GetPixels(), static_cast<DWORD>(image.GetPixelBytes()));
        if (FAILED(hr)) return hr;
        return FinishTgaDirectRead(image);
    }

    Buffer buffer;
    // The buffer holds everything up to the end of the file, footer included; left > 0 because the
    // caller refused size ≤ PixelOffset.
    buffer.Bytes = static_cast<uint8_t*>(std::malloc(left));
    if (buffer.Bytes == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = ReadFileExactly(file, buffer.Bytes, static_cast<DWORD>(left));
    // The buffer's destructor frees it on this and every later return.
    if (FAILED(hr)) return hr;
    const ImageSurface* surface = image.GetSurface(0, 0, 0);
    if (surface == nullptr) return E_POINTER;
    if (HasFlag(header.Flags, TgaLayoutFlags::RunLength))
        return ReadTgaRlePixels(buffer.Bytes, left, *surface, header.Flags);
    return ReadTgaRawPixels(buffer.Bytes, left, *surface, header.Flags);
}

} // namespace

HRESULT LoadImageFromTgaFile(const wchar_t* file, ImageInfo* info, ImageSet& image, const ImageSizeGate& gate)
{
    if (file == nullptr) return E_INVALIDARG;
    image.Release();

    ImageFile f;
    DWORD fileSize = 0;
    HRESULT hr = f.Open(file, fileSize);
    if (FAILED(hr)) return hr;
    const size_t size = fileSize;
    // The file is smaller than a header.
    if (size < kTgaHeaderBytes) return E_FAIL;

    uint8_t bytes[kTgaHeaderBytes] = {};
    DWORD read = 0;
    // A short read of the header counts as invalid data, a failed read as the system error.
    if (!ReadFile(f.Handle(), bytes, kTgaHeaderBytes, &read, nullptr)) return LastFileError();
    if (read != kTgaHeaderBytes) return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);

    TgaHeaderInfo header = {};
    hr = ParseTgaHeader(bytes, header);
    if (FAILED(hr)) return hr;
    if (size <= header.PixelOffset) return E_FAIL;
    const size_t left = size - header.PixelOffset;
    // After the header read the file pointer is already at byte 18, so a seek is needed only to
    // skip an ID field.
    if (header.PixelOffset != kTgaHeaderBytes) {
        LARGE_INTEGER offset = {};
        offset.QuadPart = static_cast<LONGLONG>(header.PixelOffset);
        if (!SetFilePointerEx(f.Handle(), offset, nullptr, FILE_BEGIN)) return LastFileError();
    }

    hr = CheckTgaBeforeAllocation(header, left, gate);
    if (FAILED(hr)) return hr;

    hr = image.Init2D(header.Format, header.Width, header.Height, 1, 1, PitchFlags::None);
    if (FAILED(hr)) return hr;

    hr = ReadPixels(f.Handle(), header, left, image);
    // Both the direct read and the decoders can fail after Init2D; the release keeps `image` empty
    // on failure.
    if (FAILED(hr)) {
        image.Release();
        return hr;
    }
    if (info != nullptr) *info = image.GetInfo();
    return S_OK;
}
