// The game's synthesised clips: every one present, audible, bounded and of the right length;
// effects that start at once and end on silence; music of a minute or more, in sections, made a
// short piece at a time, that loops without a seam.
#include "platform/audio/clip_library.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/clip_stream.h"
#include "platform/audio/wav_file.h"

namespace zo {
namespace {

class ClipLibraryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { library = new ClipLibrary(ClipLibrary::Synthesize()); }
    static void TearDownTestSuite() {
        delete library;
        library = nullptr;
    }
    static const AudioClip& Clip(const std::string& name) {
        auto clip = library->Find(name);
        EXPECT_NE(clip, nullptr) << name;
        return *clip;
    }
    static inline ClipLibrary* library = nullptr;
    static constexpr std::int32_t kPlayedRate = 16000;

    // A music loop as it plays: its first pass, then the start of the second, where what the end
    // leaves ringing sounds. Made once per loop for all the tests, at a third of the game's rate
    // (it is most of their cost; the music is the same at any rate).
    struct PlayedLoop {
        std::vector<float> firstPass;      // interleaved stereo
        std::vector<float> secondOpening;  // the second pass's first piece
        std::int64_t pieceFrames = 0;      // the longest piece
    };
    static const PlayedLoop& Played(const std::string& name) {
        static std::map<std::string, PlayedLoop> played;
        auto [it, inserted] = played.try_emplace(name);
        if (!inserted) return it->second;
        const auto clip = SynthesizeClip(name, kPlayedRate);
        const auto& stream = clip->Stream();
        EXPECT_NE(stream, nullptr) << name << " is not streamed";
        if (!stream) return it->second;
        PlayedLoop& loop = it->second;
        const auto opening = stream->Opening();
        loop.firstPass = opening->Samples();
        loop.pieceFrames = opening->Frames();
        const std::unique_ptr<PieceMaker> maker = stream->AfterOpening();
        const std::atomic<bool> never{false};
        for (std::int32_t piece = 1; piece < stream->Pieces(); ++piece) {
            const AudioClip next = maker->Next(never);
            loop.pieceFrames = std::max(loop.pieceFrames, next.Frames());
            const std::vector<float> samples = next.Samples();
            loop.firstPass.insert(loop.firstPass.end(), samples.begin(), samples.end());
        }
        loop.secondOpening = maker->Next(never).Samples();
        return loop;
    }
};

std::vector<float> ChannelOf(const std::vector<float>& interleaved, std::size_t channel) {
    std::vector<float> out;
    for (std::size_t i = channel; i < interleaved.size(); i += 2) out.push_back(interleaved[i]);
    return out;
}

struct ClipShape {
    const char* name;
    float minSeconds, maxSeconds;
    std::int32_t channels;
};

// Shots and clicks are short so they can repeat fast; explosions ring longer; music loops
// last a minute or more, so that they do not wear out.
constexpr ClipShape kShapes[] = {
    {"laser", 0.08f, 0.3f, 1},
    {"enemy_laser", 0.1f, 0.4f, 1},
    {"hurt", 0.1f, 0.5f, 1},
    {"explosion_small", 0.4f, 1.2f, 1},
    {"explosion_large", 1.0f, 2.5f, 1},
    {"coin", 0.2f, 0.8f, 1},
    {"heal", 0.3f, 1.2f, 1},
    {"gun_upgrade", 0.3f, 1.2f, 1},
    {"shield", 0.3f, 1.2f, 1},
    {"click", 0.02f, 0.12f, 1},
    {"music_main", 60.0f, 90.0f, 2},
    {"music_game", 60.0f, 90.0f, 2},
};

TEST_F(ClipLibraryTest, HasEveryClipOfTheGameByName) {
    std::vector<std::string> names;
    for (const auto& clip : library->All()) names.push_back(clip->Name());
    std::vector<std::string> expected;
    for (const ClipShape& shape : kShapes) expected.emplace_back(shape.name);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(std::vector<std::string>(GameClipNames().begin(), GameClipNames().end()), expected);
    EXPECT_EQ(library->Find("no_such_clip"), nullptr);
    EXPECT_EQ(SynthesizeClip("no_such_clip"), nullptr);
}

// The player's shot repeats several times a second: it comes in takes of other pitches, of the
// same length and loudness, so that it does not drone.
TEST_F(ClipLibraryTest, ThePlayersShotHasTakesOfOtherPitches) {
    const AudioClip& laser = Clip("laser");
    ASSERT_GE(laser.Takes().size(), 2u);
    const float peak = MeasureLoudness(laser.Samples()).peak;
    for (const auto& take : laser.Takes()) {
        EXPECT_NEAR(take->Length(), laser.Length(), 0.001f);
        EXPECT_NEAR(MeasureLoudness(take->Samples()).peak, peak, 0.01f);
        EXPECT_FALSE(std::equal(take->Pcm().begin(), take->Pcm().end(), laser.Pcm().begin(), laser.Pcm().end()));
    }
    EXPECT_TRUE(Clip("explosion_small").Takes().empty());
}

TEST_F(ClipLibraryTest, EveryClipIsAudibleBoundedAndOfTheRightLength) {
    for (const ClipShape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const AudioClip& clip = Clip(shape.name);
        EXPECT_EQ(clip.SampleRate(), kSynthSampleRate);
        EXPECT_EQ(clip.Channels(), shape.channels);
        EXPECT_GE(clip.Length(), shape.minSeconds);
        EXPECT_LE(clip.Length(), shape.maxSeconds);
        const Loudness level = MeasureLoudness(shape.channels == 2 ? Played(shape.name).firstPass : clip.Samples());
        EXPECT_LE(level.peak, 1.0f);
        EXPECT_GE(level.peak, 0.2f);
        EXPECT_GE(level.rms, 0.02f);
    }
}

TEST_F(ClipLibraryTest, EffectsStartAtOnceAndEndOnSilence) {
    for (const ClipShape& shape : kShapes) {
        if (shape.channels != 1) continue;
        SCOPED_TRACE(shape.name);
        const auto samples = Clip(shape.name).Samples();
        const auto firstFiveMs = std::span(samples).first(static_cast<std::size_t>(0.005f * kSynthSampleRate));
        EXPECT_GE(MeasureLoudness(firstFiveMs).peak, 0.02f) << "a late start lags behind the action";
        EXPECT_EQ(samples.back(), 0.0f) << "an effect cut off mid-swing clicks";
        EXPECT_LE(std::fabs(samples.front()), 0.01f);
    }
}

// The largest step between neighbouring samples in all but the most extreme 0.1%.
float TypicalLargeStep(const std::vector<float>& channel) {
    std::vector<float> steps;
    for (std::size_t i = 1; i < channel.size(); ++i) steps.push_back(std::fabs(channel[i] - channel[i - 1]));
    const auto at = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 999 / 1000);
    std::nth_element(steps.begin(), at, steps.end());
    return *at;
}

TEST_F(ClipLibraryTest, MusicLoopsSeamlessly) {
    for (const char* name : {"music_main", "music_game"}) {
        const PlayedLoop& loop = Played(name);
        EXPECT_NEAR(static_cast<double>(loop.firstPass.size()) / 2.0 / kPlayedRate, Clip(name).Length(), 0.001) << name;
        const Loudness whole = MeasureLoudness(loop.firstPass);
        const auto edge = static_cast<std::size_t>(0.1f * static_cast<float>(kPlayedRate));
        for (std::size_t c = 0; c < 2; ++c) {
            SCOPED_TRACE(std::string(name) + " channel " + std::to_string(c));
            const std::vector<float> pass = ChannelOf(loop.firstPass, c);
            const std::vector<float> again = ChannelOf(loop.secondOpening, c);
            // The step from the end of a pass into the next is no bigger than the music's own
            // steps: no click at the seam.
            EXPECT_LE(std::fabs(again.front() - pass.back()), TypicalLargeStep(pass));
            // And the seam is not hidden in a fade: the music plays on through it.
            EXPECT_GE(MeasureLoudness(std::span(again).first(edge)).rms, 0.2f * whole.rms);
            EXPECT_GE(MeasureLoudness(std::span(pass).last(edge)).rms, 0.2f * whole.rms);
        }
    }
}

// Four sections that sound different from each other (none a copy of another), each of them
// audible; and the loop is made in short pieces, so that only a few seconds of it are ever held.
TEST_F(ClipLibraryTest, MusicHasSectionsAndIsMadeInShortPieces) {
    for (const char* name : {"music_main", "music_game"}) {
        SCOPED_TRACE(name);
        const PlayedLoop& loop = Played(name);
        const std::size_t quarter = loop.firstPass.size() / 4;
        std::vector<std::span<const float>> sections;
        for (std::size_t s = 0; s < 4; ++s) sections.push_back(std::span(loop.firstPass).subspan(s * quarter, quarter));
        const float wholeRms = MeasureLoudness(loop.firstPass).rms;
        for (std::size_t a = 0; a < 4; ++a) {
            EXPECT_GE(MeasureLoudness(sections[a]).rms, 0.3f * wholeRms) << "section " << a;
            for (std::size_t b = a + 1; b < 4; ++b) {
                std::vector<float> difference(quarter);
                for (std::size_t i = 0; i < quarter; ++i) difference[i] = sections[a][i] - sections[b][i];
                EXPECT_GE(MeasureLoudness(difference).rms, 0.3f * wholeRms) << "sections " << a << " and " << b;
            }
        }
        EXPECT_LE(loop.pieceFrames, static_cast<std::int64_t>(4.5f * static_cast<float>(kPlayedRate)));
    }
}

TEST_F(ClipLibraryTest, SynthesisIsDeterministic) {
    // One clip made alone equals the library's, which was made alongside others on threads.
    for (const char* name : {"explosion_large", "music_game"}) {
        const auto again = SynthesizeClip(name);
        ASSERT_NE(again, nullptr);
        const AudioClip& made = Clip(name);
        const auto samples = made.Stream() ? made.Stream()->Opening()->Pcm() : made.Pcm();
        const auto other = again->Stream() ? again->Stream()->Opening()->Pcm() : again->Pcm();
        EXPECT_FALSE(samples.empty()) << name;
        EXPECT_TRUE(std::equal(samples.begin(), samples.end(), other.begin(), other.end())) << name;
    }
}

// What the program does: the clips are made in the background from Launch() on, and one asked for
// earlier (before Launch, or before its group is made) is waited for, whole. A low rate keeps it
// cheap.
TEST(PreparedClipLibrary, GivesWholeClipsAskedForBeforeOrAfterTheLaunch) {
    constexpr std::int32_t kRate = 8000;
    const ClipLibrary library = ClipLibrary::Prepare(kRate);
    const ClipLibrary copy = library;  // shares the clips
    for (const char* name : {"click", "music_game", "laser"}) {
        SCOPED_TRACE(name);
        const auto clip = copy.Find(name);
        const auto alone = SynthesizeClip(name, kRate);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->SampleRate(), kRate);
        const auto pcm = clip->Stream() ? clip->Stream()->Opening()->Pcm() : clip->Pcm();
        const auto alonePcm = alone->Stream() ? alone->Stream()->Opening()->Pcm() : alone->Pcm();
        EXPECT_FALSE(pcm.empty());
        EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), alonePcm.begin(), alonePcm.end()));
        EXPECT_EQ(clip, library.Find(name));
        library.Launch();  // after the first clip asked for: nothing more to start
    }
    EXPECT_EQ(library.Find("nothing"), nullptr);
    EXPECT_EQ(library.All().size(), GameClipNames().size());
}

// A program that quits while its clips are still being made does not wait for them, and a clip
// it already has stays whole.
TEST(PreparedClipLibrary, CanGoAwayWhileItsClipsAreBeingMade) {
    std::shared_ptr<const AudioClip> click;
    {
        const ClipLibrary library = ClipLibrary::Prepare(8000);
        click = library.Find("click");
    }
    ASSERT_NE(click, nullptr);
    EXPECT_GT(click->Frames(), 0);
}

// Writes every clip as a WAV file to listen to: into $ZO_AUDIO_WAV_DIR when it is set (kept),
// else into a temporary folder (removed). Each file must read back as the clip it holds.
TEST_F(ClipLibraryTest, RendersEveryClipToAWavFile) {
    const char* wanted = std::getenv("ZO_AUDIO_WAV_DIR");
    const bool keep = wanted != nullptr && *wanted != '\0';
    const std::filesystem::path folder =
        keep ? std::filesystem::path(wanted)
             : std::filesystem::temp_directory_path() /
                   ("zo_clips_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    for (const auto& clip : library->All()) {
        if (clip->Stream() && !keep) continue;  // long to make; a small stream's file is checked elsewhere
        SCOPED_TRACE(clip->Name());
        const std::string path = (folder / (clip->Name() + ".wav")).string();
        ASSERT_TRUE(WriteWav(path, *clip));
        SDL_AudioSpec format;
        Uint8* buffer = nullptr;
        Uint32 bytes = 0;
        ASSERT_NE(SDL_LoadWAV(path.c_str(), &format, &buffer, &bytes), nullptr) << SDL_GetError();
        EXPECT_EQ(format.freq, clip->SampleRate());
        EXPECT_EQ(format.channels, clip->Channels());
        EXPECT_EQ(static_cast<std::int64_t>(bytes), clip->Frames() * clip->Channels() * 2);
        SDL_FreeWAV(buffer);
    }
    if (!keep) std::filesystem::remove_all(folder);
}

TEST(ClipSynthesis, FollowsTheRequestedSampleRate) {
    const auto clip = SynthesizeClip("coin", 22050);
    const auto reference = SynthesizeClip("coin");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->SampleRate(), 22050);
    EXPECT_NEAR(clip->Length(), reference->Length(), 0.001f);
    EXPECT_LE(MeasureLoudness(clip->Samples()).peak, 1.0f);
}

}  // namespace
}  // namespace zo
