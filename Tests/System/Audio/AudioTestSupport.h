#pragma once
// Helpers of the audio tests: WAV images made in memory, files in a private temporary folder,
// a guarded buffer that faults on any read past its end, and the audio mode of the run.
//
// MZ_AUDIO_EXPECT=device makes a missing audio device a failure (the run with Wine's ALSA null
// device); MZ_AUDIO_EXPECT=silent makes a present one a failure. Unset: tests that need the
// other mode skip.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Support/GuardedBytes.h"

namespace AudioTest {

struct ToneParams
{
    unsigned channels = 1;
    unsigned bits = 16;          // 8, 16 (PCM) or 32 (float when isFloat)
    unsigned sampleRate = 48000;
    unsigned milliseconds = 100;
    bool isFloat = false;
};

// A RIFF/WAVE image of a 440 Hz sine at half scale.
std::vector<std::uint8_t> MakeToneWav(const ToneParams& tone);

// Builds a RIFF/WAVE image from raw chunks (id + body each, pads added), with the RIFF size
// field computed unless riffSizeOverride is given.
struct Chunk
{
    std::string id;
    std::vector<std::uint8_t> body;
    bool overrideSize = false;
    std::uint32_t size = 0;      // written instead of body.size() when overrideSize
};
std::vector<std::uint8_t> MakeRiff(const std::vector<Chunk>& chunks, bool overrideRiffSize = false,
                                   std::uint32_t riffSize = 0);
std::vector<std::uint8_t> FormatChunkBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                                          std::uint16_t bits);

// A folder of its own under the system's temporary folder, emptied and removed when the program
// ends; paths returned are narrow (the tests use ASCII names only).
std::string TempPath(const std::string& name);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
void RemoveFile(const std::string& path);
// A fresh file name for each call, so cached paths never collide between tests.
std::string UniqueName(const std::string& stem);

// Bytes placed at the very end of a committed page, followed by an inaccessible page.
using GuardedBuffer = GuardedBytes;

enum class Expect { Any, Silent, Device };
Expect ExpectedMode();

// Polls cond every 2 ms until it holds or timeoutMs pass.
bool WaitFor(const std::function<bool()>& cond, unsigned timeoutMs);

} // namespace AudioTest
