/*
 * Builds the test WAV images byte by byte in little-endian order, writes them into one temporary
 * folder per process, and supplies the run's expected audio mode and a polling wait. MakeToneWav
 * renders the sine samples and hands a "fmt " and a "data" chunk to MakeRiff, which writes each
 * chunk's id, size and body, then fills in the RIFF size last. UniqueName draws on one counter
 * shared by every caller, so its names never repeat within a process.
 */
#include "AudioTestSupport.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Support/TestTempFolder.h"

namespace AudioTest {
namespace {

// Appends the low two bytes of v, least significant first; any higher bits are dropped.
void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The folder of this process's files, made (and emptied) on first use, removed when the program ends.
const std::string& Folder()
{
    static const std::string folder = TestTempFolder::Make("mz_audio_tests");
    return folder;
}

} // namespace

std::vector<std::uint8_t> FormatChunkBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                                          std::uint16_t bits)
{
    std::vector<std::uint8_t> body;
    // Bytes per frame: 2 channels of 16 bits give 4, so at 48000 Hz the byte rate written next is
    // 192000.
    const std::uint32_t align = channels * (bits / 8u);
    PutU16(body, tag);
    PutU16(body, channels);
    PutU32(body, rate);
    PutU32(body, rate * align);
    PutU16(body, align);
    PutU16(body, bits);
    return body;
}

std::vector<std::uint8_t> MakeRiff(const std::vector<Chunk>& chunks, bool overrideRiffSize, std::uint32_t riffSize)
{
    std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const Chunk& c : chunks)
    {
        out.insert(out.end(), c.id.begin(), c.id.end());
        // With overrideSize the given size is written instead of the body's, so a test can declare
        // a chunk length that does not match its bytes.
        PutU32(out, c.overrideSize ? c.size : static_cast<std::uint32_t>(c.body.size()));
        out.insert(out.end(), c.body.begin(), c.body.end());
        // Chunks start on even offsets, so an odd body gets one zero pad byte that its size field
        // does not count.
        if (c.body.size() & 1)
            out.push_back(0);
    }
    // The RIFF size counts everything after its own 8-byte header, the "WAVE" tag included.
    const std::uint32_t size = overrideRiffSize ? riffSize : static_cast<std::uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return out;
}

std::vector<std::uint8_t> MakeToneWav(const ToneParams& tone)
{
    // Whole frames only: 44100 Hz for 20 ms gives 882 frames, and each frame repeats the same
    // value on every channel.
    const unsigned frames = tone.sampleRate * tone.milliseconds / 1000;
    std::vector<std::uint8_t> samples;
    for (unsigned i = 0; i < frames; ++i)
    {
        const double v = 0.5 * std::sin(2.0 * 3.141592653589793 * 440.0 * i / tone.sampleRate);
        for (unsigned ch = 0; ch < tone.channels; ++ch)
        {
            if (tone.isFloat)
            {
                float f = static_cast<float>(v);
                std::uint32_t u;
                std::memcpy(&u, &f, 4);
                PutU32(samples, u);
            }
            else if (tone.bits == 8)
                samples.push_back(static_cast<std::uint8_t>(128 + std::lround(v * 127)));
            else
                PutU16(samples, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))));
        }
    }
    return MakeRiff({{"fmt ", FormatChunkBody(tone.isFloat ? 3 : 1, tone.channels, tone.sampleRate, tone.bits)},
                     {"data", samples}});
}

std::string TempPath(const std::string& name)
{
    return Folder() + name;
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void RemoveFile(const std::string& path)
{
    DeleteFileA(path.c_str());
}

std::string UniqueName(const std::string& stem)
{
    static unsigned counter = 0;
    return stem + "_" + std::to_string(++counter) + ".wav";
}

Expect ExpectedMode()
{
    const char* value = std::getenv("MZ_AUDIO_EXPECT");
    if (!value)
        return Expect::Any;
    if (std::strcmp(value, "device") == 0)
        return Expect::Device;
    if (std::strcmp(value, "silent") == 0)
        return Expect::Silent;
    // Any other value, an empty one included, counts as unset.
    return Expect::Any;
}

bool WaitFor(const std::function<bool()>& cond, unsigned timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;)
    {
        if (cond())
            return true;
        // The unsigned subtraction stays right across a GetTickCount wraparound, and the condition
        // is checked once more so a change during the last sleep still counts.
        if (GetTickCount() - start > timeoutMs)
            return cond();
        Sleep(2);
    }
}

} // namespace AudioTest
