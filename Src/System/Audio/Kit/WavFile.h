#pragma once
// The WAV reader of our audio kit: RIFF/WAVE files with uncompressed PCM (8, 16, 24 or 32 bits)
// or 32-bit float samples, 1 to 8 channels, plain or in the extensible format record.
// Every chunk size is checked against the bytes that exist; nothing past them is ever read.
// Left out on purpose: compressed formats (ADPCM, xWMA), cue/loop chunks, streaming.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace AudioKit {

constexpr std::uint16_t kWaveFormatPcm = 1;
constexpr std::uint16_t kWaveFormatFloat = 3;

// Largest WAV file the reader accepts; the whole file is held in memory.
constexpr std::uint64_t kMaxWavFileBytes = 256ull * 1024 * 1024;

struct WaveFormat
{
    std::uint16_t formatTag = 0;      // kWaveFormatPcm or kWaveFormatFloat (extensible resolved)
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t blockAlign = 0;     // bytes per frame: channels x bits / 8
    std::uint16_t bitsPerSample = 0;
};

struct WaveData
{
    WaveFormat format;
    std::vector<std::uint8_t> samples;  // whole frames only
};

// Parses a RIFF/WAVE image held in memory. Returns false, with a reason in *error when given,
// for anything truncated, inconsistent or unsupported; out is then left unspecified.
bool ParseWav(const std::uint8_t* bytes, std::size_t size, WaveData& out, std::string* error = nullptr);

// Reads a whole WAV file and parses it as above.
bool ReadWavFile(const wchar_t* path, WaveData& out, std::string* error = nullptr);

} // namespace AudioKit
