// Streamed clips made by pump, as where there are no threads: the cursor's pieces are made only
// by Pump(), never where they are asked for, and join exactly as those made on a thread do; the
// mixer plays silence for a piece not made in time and goes on from it once it is.
#include "platform/audio/clip_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_voice.h"
#include "platform/audio/clip_library.h"
#include "platform/audio/clip_recipes.h"
#include "support/tone_stream.h"

namespace zo {
namespace {

using namespace std::chrono_literals;

// The samples of the next `pieces` pieces of `cursor`, joined; by pump each is made first.
std::vector<std::int16_t> JoinPieces(StreamCursor& cursor, std::int32_t pieces) {
    std::vector<std::int16_t> joined;
    for (std::int32_t i = 0; i < pieces; ++i) {
        if (cursor.Making() == StreamMaking::ByPump) {
            while (cursor.Starved()) EXPECT_TRUE(cursor.Pump());
        }
        const std::shared_ptr<const AudioClip> piece = cursor.Next();
        if (piece == nullptr) {
            ADD_FAILURE() << "no piece " << i;
            break;
        }
        joined.insert(joined.end(), piece->Pcm().begin(), piece->Pcm().end());
    }
    return joined;
}

TEST(StreamCursor, ByPumpMakesPiecesOnlyInPumpAStepAtATime) {
    const auto clip = test::ToneStream(1000, 4);
    StreamCursor cursor(clip->Stream(), true, StreamMaking::ByPump);
    ASSERT_NE(cursor.Next(), nullptr) << "the opening is made already";
    EXPECT_EQ(cursor.Next(), nullptr) << "the second piece is not made where it is asked for";
    EXPECT_FALSE(cursor.Ended());
    EXPECT_EQ(cursor.PiecesMade(), 0);
    // The first step makes the opening again on a new maker, and nothing to play yet.
    EXPECT_TRUE(cursor.Pump());
    EXPECT_EQ(cursor.PiecesMade(), 1);
    EXPECT_TRUE(cursor.Starved());
    // Then one piece a step, two ahead at most.
    EXPECT_TRUE(cursor.Pump());
    EXPECT_FALSE(cursor.Starved());
    EXPECT_TRUE(cursor.Pump());
    EXPECT_FALSE(cursor.Pump());
    EXPECT_EQ(cursor.PiecesMade(), 3);
    const auto second = cursor.Next();
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(second->Samples()[0], test::ToneStreamSample(1000), 1.0f / 32767.0f);
    EXPECT_TRUE(cursor.Pump()) << "room for one more";
}

TEST(StreamCursor, ByPumpAStreamThatDoesNotLoopEndsAfterOnePass) {
    const auto clip = test::ToneStream(800, 3);
    StreamCursor cursor(clip->Stream(), false, StreamMaking::ByPump);
    EXPECT_EQ(JoinPieces(cursor, 3).size(), 2u * 800 * 3);
    EXPECT_TRUE(cursor.Ended());
    EXPECT_FALSE(cursor.Starved());
    EXPECT_FALSE(cursor.Pump());
    EXPECT_EQ(cursor.Next(), nullptr);
}

// The game's music made by pump is, sample for sample, what a cursor on a thread makes (which
// the library's tests hold to one long rendering).
TEST(StreamCursor, PiecesMadeByPumpJoinAsThoseMadeOnAThread) {
    const auto music = SynthesizeClip("music_game", 16000);
    ASSERT_NE(music, nullptr);
    StreamCursor pumped(music->Stream(), true, StreamMaking::ByPump);
    StreamCursor threaded(music->Stream(), true, StreamMaking::OnThread);
    const std::vector<std::int16_t> byPump = JoinPieces(pumped, 5);
    EXPECT_EQ(byPump.size(), static_cast<std::size_t>(2 * 5 * music->Stream()->Frames() / music->Stream()->Pieces()));
    EXPECT_TRUE(byPump == JoinPieces(threaded, 5));
}

// The music made in the short pieces of a build without threads is the same music, sample for
// sample, as in the longer pieces of the desktop: two bars of each loop.
TEST(StreamCursor, MusicInShortPiecesIsTheSameMusic) {
    struct Case {
        AudioClip (*recipe)(float, std::int32_t);
        std::int32_t bars, shortPiece, longPiece;  // pieces in steps, 16 a bar
    };
    for (const Case& c : {Case{clips::MusicMain, 16, 2, 8}, Case{clips::MusicGame, 32, 4, 16}}) {
        const AudioClip shortPieces = c.recipe(16000.0f, c.shortPiece), longPieces = c.recipe(16000.0f, c.longPiece);
        StreamCursor byShort(shortPieces.Stream(), true, StreamMaking::ByPump);
        StreamCursor byLong(longPieces.Stream(), true, StreamMaking::ByPump);
        const std::vector<std::int16_t> joined = JoinPieces(byShort, 2 * 16 / c.shortPiece);
        EXPECT_EQ(joined.size(), static_cast<std::size_t>(2 * 2 * shortPieces.Frames() / c.bars));
        EXPECT_TRUE(joined == JoinPieces(byLong, 2 * 16 / c.longPiece)) << shortPieces.Name();
    }
    EXPECT_THROW(clips::MusicGame(16000.0f, 3), std::invalid_argument);
}

AudioDeviceOptions PacedDisk() {
    AudioDeviceOptions options;
    options.driver = "disk";
    options.diskFile = "/dev/null";
    options.diskDelayMs = 10;  // about twice real time: a piece of 4,100 frames lasts 40 ms
    options.streamMaking = StreamMaking::ByPump;
    return options;
}

// Captures `frames` frames of the mix from `start` while another thread pumps (as a frame loop
// would) when `pumping` is set; `then` runs once the capture is armed.
MixedAudio CaptureWhilePumping(
    AudioDevice& device, std::int64_t frames, const std::atomic<bool>& pumping, CaptureStart start,
    const std::function<void()>& then = [] {}) {
    std::atomic<bool> done{false};
    std::thread pump([&] {
        while (!done.load()) {
            if (pumping.load()) device.MakeStreamsAhead(true);
            std::this_thread::sleep_for(1ms);
        }
    });
    device.BeginCapture(frames, start);
    then();
    auto mixed = device.EndCapture(20s);
    done.store(true);
    pump.join();
    EXPECT_TRUE(mixed.has_value());
    return mixed.value_or(MixedAudio{});
}

// The frame of the tone stream's pass that `mixed` starts at (its first sound), searched among
// the starts of the pieces.
std::int64_t FirstToneFrame(const MixedAudio& mixed, std::size_t at, std::int64_t piece, std::int32_t pieces) {
    for (std::int64_t start = 0; start < piece * pieces; start += piece) {
        bool matches = true;
        for (std::int64_t k = 0; k < 64 && matches; ++k)
            matches = std::fabs(mixed.samples[at + 2 * static_cast<std::size_t>(k)] -
                                test::ToneStreamSample(start + k)) < 3.0f / 32767.0f;
        if (matches) return start;
    }
    return -1;
}

TEST(AudioVoice, AStreamMadeByPumpPlaysSeamlesslyAndNeverMakesAPieceInTheMixing) {
    AudioDevice device(PacedDisk());
    ASSERT_TRUE(device.IsOpen());
    constexpr std::int64_t kPiece = 4100;  // a piece does not start where another does in the tone's cycle
    constexpr std::int32_t kPieces = 3;
    AudioVoice music(device);
    music.SetClip(test::ToneStream(kPiece, kPieces));
    music.SetLoop(true);

    // Pumped all along: the pieces follow each other sample for sample, through the loop's end.
    std::atomic<bool> pumping{true};
    MixedAudio mixed = CaptureWhilePumping(device, 2 * kPiece * kPieces + 2048, pumping, CaptureStart::FirstSound,
                                           [&] { music.Play(); });
    std::size_t first = 0;
    while (first < mixed.samples.size() && mixed.samples[first] == 0.0f) first += 2;
    ASSERT_GE(first, 2u);
    first -= 2;  // the tone's first sample is 0
    float worst = 0.0f;
    std::int64_t worstAt = -1;
    for (std::int64_t frame = 0; frame < 2 * kPiece * kPieces; ++frame) {
        const std::size_t at = first + 2 * static_cast<std::size_t>(frame);
        if (at + 1 >= mixed.samples.size()) break;
        const float expected = test::ToneStreamSample(frame % (kPiece * kPieces));
        const float error =
            std::max(std::fabs(mixed.samples[at] - expected), std::fabs(mixed.samples[at + 1] + expected));
        if (error > worst) worstAt = frame;
        worst = std::max(worst, error);
    }
    EXPECT_LT(worst, 3.0f / 32767.0f) << "at frame " << worstAt;
    EXPECT_EQ(device.StreamGapFrames(), 0);

    // Not pumped: after the opening the mixer plays silence; it makes nothing itself.
    pumping.store(false);
    music.Play();
    ASSERT_TRUE(device.WaitForMixedFrames(3 * kPiece, 20s));
    EXPECT_GT(device.StreamGapFrames(), kPiece);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(CaptureWhilePumping(device, 2048, pumping, CaptureStart::Now).Measure().peak, 0.0f);

    // Pumped again, the music goes on from its second piece, where it stopped.
    mixed = CaptureWhilePumping(device, 2048, pumping, CaptureStart::FirstSound, [&] { pumping.store(true); });
    first = 0;
    while (first < mixed.samples.size() && mixed.samples[first] == 0.0f) first += 2;
    ASSERT_LT(first + 128, mixed.samples.size());  // the second piece starts on a sample that is not 0
    EXPECT_EQ(FirstToneFrame(mixed, first, kPiece, kPieces), kPiece);
}

}  // namespace
}  // namespace zo
