// Clips as values, loudness measurement, and WAV files read back by SDL's own reader.
#include "platform/audio/audio_clip.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <stdexcept>

#include "platform/audio/wav_file.h"
#include "platform/core/log.h"
#include "support/tone_stream.h"

namespace zo {
namespace {

TEST(AudioClip, RejectsMalformedSamples) {
    EXPECT_THROW(AudioClip("bad", 0, 1, {}), std::invalid_argument);
    // Three samples would make one whole frame of three channels, so the channel count alone must
    // cause the throw here.
    EXPECT_THROW(AudioClip("bad", 48000, 3, {0, 0, 0}), std::invalid_argument);
    // Three samples cannot be split into whole stereo frames; the count must be a multiple of the
    // channel count.
    EXPECT_THROW(AudioClip("bad", 48000, 2, {0, 0, 0}), std::invalid_argument);
    const AudioClip stereo("ok", 48000, 2, {0.1f, -0.1f, 0.2f, -0.2f});
    EXPECT_EQ(stereo.Frames(), 2);
    const std::vector<float> right = stereo.Channel(1);
    ASSERT_EQ(right.size(), 2u);
    // The clip holds 16-bit samples, so a value comes back only to within one step of that scale.
    EXPECT_NEAR(right[0], -0.1f, 1.0f / 32767);
    EXPECT_NEAR(right[1], -0.2f, 1.0f / 32767);
    EXPECT_THROW((void)stereo.Channel(2), std::out_of_range);
    const float l[] = {0.5f, 0.25f}, r[] = {-0.5f, 1.0f};
    // This constructor takes one span per channel. Two left samples against one right sample would
    // leave a frame half filled, so it throws.
    EXPECT_THROW(AudioClip("bad", 48000, std::span(l), std::span(r).first(1)), std::invalid_argument);
    const AudioClip pair("pair", 48000, l, r);
    EXPECT_EQ(pair.Channels(), 2);
    // The two spans are interleaved left, right, left, right. 0.5 * 32767 = 16383.5 rounds to
    // 16384, and 0.25 * 32767 = 8191.75 rounds to 8192.
    EXPECT_EQ(std::vector<std::int16_t>(pair.Pcm().begin(), pair.Pcm().end()),
              (std::vector<std::int16_t>{16384, -16384, 8192, 32767}));
}

TEST(AudioClip, KeepsSixteenBitSamplesClippedAtFullScale) {
    const AudioClip clip("x", 48000, 1, {0.0f, 0.5f, -0.25f, 1.0f, -1.0f, 1.7f, -2.0f, 0.001f});
    const std::vector<std::int16_t> pcm(clip.Pcm().begin(), clip.Pcm().end());
    // Values outside -1 to 1 clip before they are scaled: 1.7 becomes 32767 and -2.0 becomes
    // -32767, not -32768, so both signs share one scale. 0.001 * 32767 = 32.767 shows that samples
    // are rounded, not truncated.
    EXPECT_EQ(pcm, (std::vector<std::int16_t>{0, 16384, -8192, 32767, -32767, 32767, -32767, 33}));
    const std::vector<float> back = clip.Samples();
    // Just the first five are compared, because the clipped values cannot come back as they went
    // in.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(back[i], (std::vector<float>{0, 0.5f, -0.25f, 1, -1})[i], 1e-4f);
}

TEST(Loudness, MeasuresRmsAndPeak) {
    // At 48 kHz, 4800 samples hold ten whole cycles of 100 Hz, so the RMS is the amplitude over
    // the square root of two with no part cycle to skew it. A cycle is 480 samples, so sample 120
    // falls on the crest.
    std::vector<float> sine(4800);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * std::sin(6.2831853f * 100.0f * static_cast<float>(i) / 48000.0f);
    const Loudness level = MeasureLoudness(sine);
    EXPECT_NEAR(level.rms, 0.5f / std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(level.peak, 0.5f, 1e-4f);
    // No samples means nothing to average; the result must be 0, not a division by zero.
    EXPECT_EQ(MeasureLoudness({}).rms, 0.0f);
}

class WavFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so one test's TearDown cannot remove the folder
        // another of these tests is using.
        folder = std::filesystem::temp_directory_path() /
                 ("zo_wav_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

TEST_F(WavFileTest, SdlReadsBackTheSamplesAndFormat) {
    // Includes values past full scale, which the file clips.
    const AudioClip clip("tone", 22050, 2, {0.0f, 1.0f, -1.0f, 0.5f, 1.7f, -2.0f, -0.25f, 0.001f});
    const std::string path = (folder / "tone.wav").string();
    ASSERT_TRUE(WriteWav(path, clip));

    SDL_AudioSpec format;
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    ASSERT_NE(SDL_LoadWAV(path.c_str(), &format, &buffer, &bytes), nullptr) << SDL_GetError();
    EXPECT_EQ(format.freq, 22050);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.format, AUDIO_S16LSB);
    // This must hold before the loop below, which reads 16 bytes from the buffer.
    ASSERT_EQ(bytes, clip.Pcm().size_bytes());
    const std::int16_t expected[] = {0, 32767, -32767, 16384, 32767, -32767, -8192, 33};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        std::int16_t value;
        // Copying the bytes avoids reading a byte buffer through an int16_t pointer.
        std::memcpy(&value, buffer + 2 * i, 2);
        EXPECT_EQ(value, expected[i]) << "sample " << i;
    }
    SDL_FreeWAV(buffer);
}

TEST_F(WavFileTest, WritesOnePassOfAStreamedClip) {
    const auto stream = test::ToneStream(700, 3);
    const std::string path = (folder / "stream.wav").string();
    ASSERT_TRUE(WriteWav(path, *stream));
    SDL_AudioSpec format;
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    ASSERT_NE(SDL_LoadWAV(path.c_str(), &format, &buffer, &bytes), nullptr) << SDL_GetError();
    EXPECT_EQ(format.channels, 2);
    // Three pieces of 700 frames, two channels, two bytes a sample: 8400 bytes, so the stream is
    // written once and not looped.
    ASSERT_EQ(bytes, 2100u * 2 * 2);
    std::int16_t value;
    std::memcpy(&value, buffer + 4 * 1500, 2);  // left, in the third piece
    EXPECT_NEAR(value, 32767.0f * test::ToneStreamSample(1500), 1.0f);
    SDL_FreeWAV(buffer);
    EXPECT_EQ(stream->Frames(), 2100);
    EXPECT_TRUE(stream->Pcm().empty()) << "a streamed clip holds no samples of its own";
}

TEST_F(WavFileTest, ReportsAFileItCannotWrite) {
    LogCapture log;
    // SetUp creates only the test's own folder, so the "missing" folder inside it does not exist
    // and the file cannot be opened.
    EXPECT_FALSE(WriteWav((folder / "missing" / "x.wav").string(), AudioClip("x", 48000, 1, {0.0f})));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Warning);
}

}  // namespace
}  // namespace zo
