// The kit's WAV reader: supported layouts parse, and every malformed image is refused without a
// read past its last byte (each image sits right before an inaccessible page).
#include "AudioTestSupport.h"

#include "System/Audio/Kit/WavFile.h"

#include <gtest/gtest.h>

using namespace AudioTest;
using AudioKit::ParseWav;
using AudioKit::ReadWavFile;
using AudioKit::WaveData;

namespace {

// Every byte of the result is v, so these images only vary by length. The parser cases depend on
// counts, not on sample values.
std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t v = 0x11)
{
    return std::vector<std::uint8_t>(n, v);
}

// Builds a plain format body with tag 1. Its defaults (mono, 16-bit, 22050 Hz) are the values the
// good cases expect whenever Fmt16 is called with no arguments.
std::vector<std::uint8_t> Fmt16(std::uint16_t channels = 1, std::uint16_t bits = 16, std::uint32_t rate = 22050)
{
    return FormatChunkBody(1, channels, rate, bits);
}

// Appends a fixed extension tail to a tag-0xFFFE stereo 48000 Hz body. Only the valid-bits byte
// and the two subTag bytes vary with the arguments, and subTag is written low byte first. The
// refusal cases below cut or patch this tail.
std::vector<std::uint8_t> ExtensibleFmt(std::uint16_t subTag, std::uint16_t bits)
{
    std::vector<std::uint8_t> body = FormatChunkBody(0xFFFE, 2, 48000, bits);
    const std::uint8_t tail[] = {22, 0, static_cast<std::uint8_t>(bits), 0, 3, 0, 0, 0,
                                 static_cast<std::uint8_t>(subTag), static_cast<std::uint8_t>(subTag >> 8),
                                 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    body.insert(body.end(), std::begin(tail), std::end(tail));
    return body;
}

// One image that must parse, together with the format fields and the sample byte count that
// ParseWav must report for it.
struct GoodCase
{
    const char* name;
    std::vector<std::uint8_t> image;
    std::uint16_t tag, channels, bits;
    std::uint32_t rate;
    // Expected size of wave.samples. This can be less than the data chunk, because only whole
    // frames are kept.
    std::size_t sampleBytes;
};

// An image that ParseWav must refuse, and for which it must fill a non-empty error message.
struct BadCase
{
    const char* name;
    std::vector<std::uint8_t> image;
};

} // namespace

TEST(WavFile, SupportedLayoutsParse)
{
    // Expected sample bytes are whole frames times channels times bytes per sample. For example,
    // the stereo 16-bit tone expects 480 frames of 4 bytes. In the partial-frame case, 10 data
    // bytes hold only two 4-byte frames, so 8 are kept.
    const GoodCase cases[] = {
        {"mono16", MakeRiff({{"fmt ", Fmt16()}, {"data", Bytes(8)}}), 1, 1, 16, 22050, 8},
        {"stereo8", MakeRiff({{"fmt ", Fmt16(2, 8, 11025)}, {"data", Bytes(6)}}), 1, 2, 8, 11025, 6},
        {"stereo16_tone", MakeToneWav({2, 16, 48000, 10}), 1, 2, 16, 48000, 480 * 4},
        {"mono8_tone", MakeToneWav({1, 8, 8000, 10}), 1, 1, 8, 8000, 80},
        {"float_tone", MakeToneWav({1, 32, 44100, 10, true}), 3, 1, 32, 44100, 441 * 4},
        {"extensible_pcm", MakeRiff({{"fmt ", ExtensibleFmt(1, 16)}, {"data", Bytes(16)}}), 1, 2, 16, 48000, 16},
        {"data_before_fmt", MakeRiff({{"data", Bytes(4)}, {"fmt ", Fmt16()}}), 1, 1, 16, 22050, 4},
        {"other_chunks_skipped_with_pad",
         MakeRiff({{"LIST", Bytes(3)}, {"fmt ", Fmt16()}, {"junk", Bytes(5)}, {"data", Bytes(4)}}), 1, 1, 16, 22050, 4},
        {"partial_last_frame_dropped", MakeRiff({{"fmt ", Fmt16(2)}, {"data", Bytes(10)}}), 1, 2, 16, 22050, 8},
        {"odd_data_without_final_pad",
         [] {
             // Three 8-bit data bytes make an odd chunk. Dropping the pad byte tests that a
             // missing final pad is accepted.
             auto v = MakeRiff({{"fmt ", Fmt16(1, 8)}, {"data", Bytes(3)}});
             v.pop_back();   // the pad byte
             // The RIFF size counts everything after the tag and the size field, hence the minus
             // 8. It is rewritten so that the header matches the image once the pad is gone.
             const std::uint32_t riff = static_cast<std::uint32_t>(v.size() - 8);
             // Stores the new size little-endian into header bytes 4 to 7.
             for (int i = 0; i < 4; ++i)
                 v[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
             return v;
         }(),
         1, 1, 8, 22050, 3},
        {"trailing_bytes_after_riff",
         [] {
             // Three extra bytes after the declared RIFF end must be ignored rather than parsed as
             // a chunk.
             auto v = MakeRiff({{"fmt ", Fmt16()}, {"data", Bytes(4)}});
             v.insert(v.end(), {1, 2, 3});
             return v;
         }(),
         1, 1, 16, 22050, 4},
    };
    for (const GoodCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The parser is given the guarded copy, whose size is exactly the image length, not
        // c.image.
        GuardedBuffer buf(c.image);
        WaveData wave;
        std::string error;
        // ASSERT stops the field checks for a case whose parse failed, and the streamed error
        // names the reason.
        ASSERT_TRUE(ParseWav(buf.data(), buf.size(), wave, &error)) << error;
        EXPECT_EQ(wave.format.formatTag, c.tag);
        EXPECT_EQ(wave.format.channels, c.channels);
        EXPECT_EQ(wave.format.bitsPerSample, c.bits);
        EXPECT_EQ(wave.format.sampleRate, c.rate);
        // Block align must equal channels times bits over 8. For example, the stereo 8-bit case
        // gives 2 and the float tone gives 4.
        EXPECT_EQ(wave.format.blockAlign, c.channels * c.bits / 8);
        EXPECT_EQ(wave.samples.size(), c.sampleBytes);
    }
}

TEST(WavFile, MalformedImagesAreRefusedWithinTheirBytes)
{
    // Every cut or single-byte patch below starts from this valid mono 16-bit image, so each case
    // carries exactly one defect.
    const auto good = MakeRiff({{"fmt ", Fmt16()}, {"data", Bytes(8)}});
    // The true and value pairs declare a RIFF or chunk size that differs from the bytes actually
    // supplied. For example, 9 is declared over 8 present data bytes. The 11-byte cut stops inside
    // the 12-byte RIFF and WAVE header, and a stereo 16-bit frame needs 4 bytes, so 3 is less than
    // one frame.
    std::vector<BadCase> cases = {
        {"empty", {}},
        {"riff_header_cut", std::vector<std::uint8_t>(good.begin(), good.begin() + 11)},
        {"not_riff", [&] { auto v = good; v[0] = 'X'; return v; }()},
        {"not_wave", [&] { auto v = good; v[8] = 'A'; return v; }()},
        {"riff_size_past_file", MakeRiff({{"fmt ", Fmt16()}, {"data", Bytes(8)}}, true, 0x100)},
        {"riff_size_absurd", MakeRiff({{"fmt ", Fmt16()}, {"data", Bytes(8)}}, true, 0xFFFFFFFFu)},
        {"riff_size_too_small", MakeRiff({{"fmt ", Fmt16()}, {"data", Bytes(8)}}, true, 2)},
        {"truncated_data_chunk", std::vector<std::uint8_t>(good.begin(), good.end() - 3)},
        {"data_size_absurd", MakeRiff({{"fmt ", Fmt16()}, {"data", Bytes(8), true, 0xFFFFFFF0u}})},
        {"data_size_one_past_end", MakeRiff({{"fmt ", Fmt16()}, {"data", Bytes(8), true, 9}})},
        {"fmt_size_absurd", MakeRiff({{"fmt ", Fmt16(), true, 0x7FFFFFFFu}, {"data", Bytes(8)}})},
        {"unknown_chunk_size_absurd", MakeRiff({{"fmt ", Fmt16()}, {"LIST", Bytes(4), true, 0xFFFFFFFFu}, {"data", Bytes(8)}})},
        {"fmt_too_short", MakeRiff({{"fmt ", Bytes(14)}, {"data", Bytes(8)}})},
        {"no_fmt", MakeRiff({{"data", Bytes(8)}})},
        {"no_data", MakeRiff({{"fmt ", Fmt16()}})},
        {"empty_data", MakeRiff({{"fmt ", Fmt16()}, {"data", {}}})},
        {"less_than_one_frame", MakeRiff({{"fmt ", Fmt16(2)}, {"data", Bytes(3)}})},
        {"two_fmt_chunks", MakeRiff({{"fmt ", Fmt16()}, {"fmt ", Fmt16(2)}, {"data", Bytes(8)}})},
        {"two_data_chunks", MakeRiff({{"fmt ", Fmt16()}, {"data", Bytes(8)}, {"data", Bytes(8)}})},
        {"zero_channels", MakeRiff({{"fmt ", FormatChunkBody(1, 0, 22050, 16)}, {"data", Bytes(8)}})},
        {"nine_channels", MakeRiff({{"fmt ", FormatChunkBody(1, 9, 22050, 16)}, {"data", Bytes(18 * 2)}})},
        {"zero_rate", MakeRiff({{"fmt ", FormatChunkBody(1, 1, 0, 16)}, {"data", Bytes(8)}})},
        {"absurd_rate", MakeRiff({{"fmt ", FormatChunkBody(1, 1, 0xFFFFFFFFu, 16)}, {"data", Bytes(8)}})},
        {"pcm_12_bits", MakeRiff({{"fmt ", FormatChunkBody(1, 1, 22050, 12)}, {"data", Bytes(8)}})},
        {"float_16_bits", MakeRiff({{"fmt ", FormatChunkBody(3, 1, 22050, 16)}, {"data", Bytes(8)}})},
        {"adpcm", MakeRiff({{"fmt ", FormatChunkBody(2, 1, 22050, 4)}, {"data", Bytes(8)}})},
        {"block_align_wrong", [] {
             // A stereo 16-bit frame needs 4 bytes. The data length of 12 is a multiple of both 3
             // and 4, so only the block-align field itself can cause the refusal.
             auto body = Fmt16(2);
             body[12] = 3;   // 3 bytes per stereo 16-bit frame
             return MakeRiff({{"fmt ", body}, {"data", Bytes(12)}});
         }()},
        {"extensible_too_short", [] {
             // Thirty bytes stops the body partway through the extension tail.
             auto body = ExtensibleFmt(1, 16);
             body.resize(30);
             return MakeRiff({{"fmt ", body}, {"data", Bytes(8)}});
         }()},
        {"extensible_unknown_subformat", [] {
             // Changes one byte in the extension tail while subTag still says 1, so the refusal
             // comes from the sub-format and not from the tag.
             auto body = ExtensibleFmt(1, 16);
             body[30] = 0x42;
             return MakeRiff({{"fmt ", body}, {"data", Bytes(8)}});
         }()},
    };
    for (const BadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GuardedBuffer buf(c.image);
        WaveData wave;
        std::string error;
        // EXPECT rather than ASSERT, so every malformed case is still tried after one of them
        // fails.
        EXPECT_FALSE(ParseWav(buf.data(), buf.size(), wave, &error));
        // A refusal must always come with a reason.
        EXPECT_FALSE(error.empty());
    }
}

TEST(WavFile, ReadsFilesAndRefusesMissingOrTruncatedOnes)
{
    const std::string good = TempPath(UniqueName("reader_good"));
    const std::string cut = TempPath(UniqueName("reader_cut"));
    // Stereo 16-bit at 22050 Hz gives 441 frames of 4 bytes here, which is the count checked after
    // reading.
    const auto image = MakeToneWav({2, 16, 22050, 20});
    WriteBytes(good, image);
    // Dropping the final byte leaves the data chunk one byte short of its declared size.
    WriteBytes(cut, std::vector<std::uint8_t>(image.begin(), image.end() - 1));

    // ReadWavFile takes a wide path, so each char of the narrow temp path is copied into a
    // wchar_t.
    const std::wstring goodW(good.begin(), good.end());
    const std::wstring cutW(cut.begin(), cut.end());
    // This name is never written, so it stands for a missing file.
    const std::wstring missingW = goodW + L".missing";
    WaveData wave;
    EXPECT_TRUE(ReadWavFile(goodW.c_str(), wave));
    EXPECT_EQ(wave.samples.size(), 441u * 4u);
    EXPECT_FALSE(ReadWavFile(cutW.c_str(), wave));
    EXPECT_FALSE(ReadWavFile(missingW.c_str(), wave));
    // A null path is refused rather than opened.
    EXPECT_FALSE(ReadWavFile(nullptr, wave));
    RemoveFile(good);
    RemoveFile(cut);
}
