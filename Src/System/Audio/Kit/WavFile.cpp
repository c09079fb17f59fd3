/*
 * Checks and copies a RIFF/WAVE image. ReadWavFile reads the whole file, capped in size, and then
 * ParseWav walks the chunks, handing the one format chunk to ParseFormat and keeping the one data
 * chunk. Each size is compared with the bytes that remain before they are read. Any failure
 * returns false, with a fixed reason set through Fail when an error string is given.
 */
#include "System/Audio/Kit/WavFile.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace AudioKit {
namespace {

std::uint16_t ReadU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t ReadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool Fail(std::string* error, const char* reason)
{
    if (error)
        *error = reason;
    return false;
}

// The 14 bytes that follow the format tag in the sub-format GUID of an extensible record.
const std::uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                         0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

bool ParseFormat(const std::uint8_t* p, std::uint32_t size, WaveFormat& fmt, std::string* error)
{
    // Sixteen bytes hold the plain record; its byte rate, at offset 8, is not read.
    if (size < 16)
        return Fail(error, "format chunk too short");
    fmt.formatTag = ReadU16(p);
    fmt.channels = ReadU16(p + 2);
    fmt.sampleRate = ReadU32(p + 4);
    fmt.blockAlign = ReadU16(p + 12);
    fmt.bitsPerSample = ReadU16(p + 14);

    // An extensible record needs 40 bytes: the 16 plain ones, the 2-byte cbSize and the 22 bytes
    // cbSize must announce.
    if (fmt.formatTag == 0xFFFE)
    {
        // Extensible record: cbSize (2), valid bits (2), channel mask (4), sub-format GUID (16).
        if (size < 40 || ReadU16(p + 16) < 22)
            return Fail(error, "extensible format record too short");
        const std::uint8_t* guid = p + 24;
        if (std::memcmp(guid + 2, kSubFormatTail, sizeof(kSubFormatTail)) != 0)
            return Fail(error, "unsupported extensible sub-format");
        // The first two bytes of the sub-format GUID carry the real tag, which then goes through
        // the same PCM/float checks as a plain record.
        fmt.formatTag = ReadU16(guid);
    }

    if (fmt.formatTag == kWaveFormatPcm)
    {
        if (fmt.bitsPerSample != 8 && fmt.bitsPerSample != 16 && fmt.bitsPerSample != 24 &&
            fmt.bitsPerSample != 32)
            return Fail(error, "unsupported PCM sample size");
    }
    else if (fmt.formatTag == kWaveFormatFloat)
    {
        if (fmt.bitsPerSample != 32)
            return Fail(error, "unsupported float sample size");
    }
    else
    {
        return Fail(error, "unsupported format tag (only PCM and float)");
    }
    if (fmt.channels < 1 || fmt.channels > 8)
        return Fail(error, "unsupported channel count");
    if (fmt.sampleRate < 1000 || fmt.sampleRate > 200000)
        return Fail(error, "unsupported sample rate");
    // Example: 24-bit stereo needs 6 and 8-bit mono needs 1. Channels are at least 1 and bits at
    // least 8 here, so blockAlign is never 0, which the frame division in ParseWav relies on.
    if (fmt.blockAlign != fmt.channels * (fmt.bitsPerSample / 8))
        return Fail(error, "block alignment does not match channels and sample size");
    return true;
}

} // namespace

bool ParseWav(const std::uint8_t* bytes, std::size_t size, WaveData& out, std::string* error)
{
    if (!bytes || size < 12)
        return Fail(error, "file too short for a RIFF header");
    if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return Fail(error, "not a RIFF/WAVE file");

    // All arithmetic in 64 bits: a 32-bit size near 4 GiB must not wrap past the checks.
    const std::uint64_t riffSize = ReadU32(bytes + 4);
    // riffSize counts from the WAVE tag, so the image spans riffSize + 8 bytes and bytes past that
    // are ignored; the minimum of 4 covers the tag itself.
    if (riffSize < 4 || riffSize + 8 > size)
        return Fail(error, "RIFF size runs past the end of the file");
    const std::uint64_t end = riffSize + 8;

    bool haveFormat = false;
    const std::uint8_t* dataPtr = nullptr;
    std::uint64_t dataSize = 0;
    WaveFormat fmt;

    std::uint64_t pos = 12;
    // Example: a 48-byte file with riffSize 40 has end 48; a 16-byte fmt chunk at 12 moves pos to
    // 36, a 4-byte data chunk moves it to 48, and the loop stops.
    while (pos + 8 <= end)
    {
        const std::uint8_t* header = bytes + pos;
        const std::uint64_t chunkSize = ReadU32(header + 4);
        if (chunkSize > end - pos - 8)
            return Fail(error, "chunk runs past the end of the file");
        const std::uint8_t* body = header + 8;

        if (std::memcmp(header, "fmt ", 4) == 0)
        {
            if (haveFormat)
                return Fail(error, "more than one format chunk");
            if (!ParseFormat(body, static_cast<std::uint32_t>(chunkSize), fmt, error))
                return false;
            haveFormat = true;
        }
        else if (std::memcmp(header, "data", 4) == 0)
        {
            if (dataPtr)
                return Fail(error, "more than one data chunk");
            dataPtr = body;
            dataSize = chunkSize;
        }
        // Chunks are padded to an even size; a missing pad byte at the very end is tolerated.
        pos += 8 + chunkSize + (chunkSize & 1);
    }

    if (!haveFormat)
        return Fail(error, "no format chunk");
    if (!dataPtr)
        return Fail(error, "no data chunk");
    // A trailing partial frame is dropped: 10 data bytes at blockAlign 4 give 2 frames and 8 kept
    // bytes.
    const std::uint64_t frames = dataSize / fmt.blockAlign;
    if (frames == 0)
        return Fail(error, "no complete sample frame");

    out.format = fmt;
    // out is written only here, after every check has passed.
    out.samples.assign(dataPtr, dataPtr + frames * fmt.blockAlign);
    return true;
}

bool ReadWavFile(const wchar_t* path, WaveData& out, std::string* error)
{
    if (!path)
        return Fail(error, "no path");
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Fail(error, "cannot open the file");

    LARGE_INTEGER fileSize{};
    // The 256 MiB cap keeps the whole-file buffer bounded and the size within size_t before the
    // vector is allocated.
    if (!GetFileSizeEx(file, &fileSize) || fileSize.QuadPart < 0 ||
        static_cast<std::uint64_t>(fileSize.QuadPart) > kMaxWavFileBytes)
    {
        CloseHandle(file);
        return Fail(error, "file size unreadable or too large");
    }

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(fileSize.QuadPart));
    std::size_t done = 0;
    while (done < bytes.size())
    {
        DWORD got = 0;
        // Reads go in pieces of at most 1 << 24 bytes (16 MiB) to fit a DWORD count; a 256 MiB
        // file takes 16 reads.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 24));
        if (!ReadFile(file, bytes.data() + done, want, &got, nullptr) || got == 0)
            break;
        done += got;
    }
    CloseHandle(file);
    if (done != bytes.size())
        return Fail(error, "file shorter than its reported size");

    return ParseWav(bytes.data(), bytes.size(), out, error);
}

} // namespace AudioKit
