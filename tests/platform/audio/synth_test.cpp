// The synthesiser's building blocks, where a fault would colour every clip: the sine, wave
// shapes without DC, envelope timing, filter responses, effects run over loops, and music made
// a piece at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "platform/audio/synth_buffer.h"
#include "platform/audio/synth_effects.h"
#include "platform/audio/synth_envelope.h"
#include "platform/audio/synth_filter.h"
#include "platform/audio/synth_oscillator.h"
#include "platform/audio/synth_piece.h"
#include "platform/audio/synth_sequencer.h"

namespace zo::synth {
namespace {

constexpr float kRate = 48000.0f;

TEST(SynthOscillator, SineMatchesTheLibrarySineEverywhere) {
    for (float phase = -2.0f; phase <= 2.0f; phase += 0.001f)
        ASSERT_NEAR(SinTurns(phase), std::sin(6.283185307f * phase), 2e-5f) << "phase " << phase;
}

TEST(SynthOscillator, WavesAreBoundedAndCarryNoDc) {
    // 441 Hz: a whole number of cycles in a second at 44.1 kHz, so the mean is exact.
    const float increment = 441.0f / 44100.0f;
    struct Wave {
        const char* name;
        float (*next)(Oscillator&, float);
    };
    const Wave waves[] = {
        {"sine", [](Oscillator& o, float inc) { return o.Sine(inc); }},
        {"saw", [](Oscillator& o, float inc) { return o.Saw(inc); }},
        {"square", [](Oscillator& o, float inc) { return o.Pulse(inc, 0.5f); }},
        {"narrow pulse", [](Oscillator& o, float inc) { return o.Pulse(inc, 0.2f); }},
        {"triangle", [](Oscillator& o, float inc) { return o.Triangle(inc); }},
    };
    for (const Wave& wave : waves) {
        SCOPED_TRACE(wave.name);
        Oscillator oscillator;
        double sum = 0.0;
        float peak = 0.0f;
        for (int i = 0; i < 44100; ++i) {
            const float s = wave.next(oscillator, increment);
            sum += s;
            peak = std::max(peak, std::fabs(s));
        }
        EXPECT_NEAR(sum / 44100.0, 0.0, 0.002);
        EXPECT_LE(peak, 1.9f);  // a narrow pulse swings 1.6 about its mean, plus a little overshoot
        EXPECT_GE(peak, 0.9f);
    }
}

TEST(SynthEnvelope, AdsrReachesEachStageOnTime) {
    Adsr envelope({0.01f, 0.1f, 0.5f, 0.2f}, kRate);
    std::vector<float> levels;
    for (int i = 0; i < static_cast<int>(0.5f * kRate); ++i) levels.push_back(envelope.Next());
    EXPECT_NEAR(levels[static_cast<std::size_t>(0.005f * kRate)], 0.5f, 0.01f);  // half-way up the attack
    EXPECT_NEAR(levels[static_cast<std::size_t>(0.0101f * kRate)], 1.0f, 0.01f);
    EXPECT_NEAR(levels[static_cast<std::size_t>(0.12f * kRate)], 0.5f, 0.001f);  // decayed to sustain
    EXPECT_FLOAT_EQ(levels.back(), levels[static_cast<std::size_t>(0.3f * kRate)]) << "sustain holds";
    envelope.NoteOff();
    int releaseFrames = 0;
    while (!envelope.Done()) {
        envelope.Next();
        ++releaseFrames;
    }
    // Down 60 dB in the release time; below 1e-4 (80 dB down) a third later.
    EXPECT_NEAR(static_cast<float>(releaseFrames) / kRate, 0.2f * (1.0f + 0.3f * 0.5f / 0.5f), 0.03f);
}

TEST(SynthEnvelope, SweepGlidesExponentiallyAndHolds) {
    Sweep sweep(1000.0f, 250.0f, 0.1f, kRate);
    std::vector<float> values;
    for (int i = 0; i < static_cast<int>(0.2f * kRate); ++i) values.push_back(sweep.Next());
    EXPECT_FLOAT_EQ(values.front(), 1000.0f);
    EXPECT_NEAR(values[static_cast<std::size_t>(0.05f * kRate)], 500.0f, 1.0f);  // half the time: half the octaves
    EXPECT_FLOAT_EQ(values.back(), 250.0f);
}

// The steady-state gain of a filter for a sine at `hz`.
template <class Filter>
float Gain(Filter filter, float hz) {
    Oscillator sine;
    float peak = 0.0f;
    for (int i = 0; i < static_cast<int>(0.2f * kRate); ++i) {
        const float y = filter(sine.Sine(hz / kRate));
        if (i > static_cast<int>(0.1f * kRate)) peak = std::max(peak, std::fabs(y));
    }
    return peak;
}

TEST(SynthFilter, PassAndStopTheRightBands) {
    auto low = [](float hz) {
        return Gain([f = OnePoleLowPass(1000.0f, kRate)](float x) mutable { return f.Process(x); }, hz);
    };
    auto high = [](float hz) {
        return Gain([f = OnePoleHighPass(1000.0f, kRate)](float x) mutable { return f.Process(x); }, hz);
    };
    auto svfLow = [](float hz) {
        return Gain([f = StateVariableFilter(1000.0f, 0.707f, kRate)](float x) mutable { return f.LowPass(x); }, hz);
    };
    auto svfBand = [](float hz) {
        return Gain([f = StateVariableFilter(1000.0f, 4.0f, kRate)](float x) mutable { return f.BandPass(x); }, hz);
    };
    EXPECT_NEAR(low(1000.0f), 0.707f, 0.02f);
    EXPECT_GT(low(50.0f), 0.99f);
    EXPECT_LT(low(10000.0f), 0.12f);
    EXPECT_NEAR(high(1000.0f), 0.68f, 0.05f);  // the digital one-pole sits a little under 3 dB down
    EXPECT_LT(high(50.0f), 0.06f);
    EXPECT_NEAR(svfLow(1000.0f), 0.707f, 0.02f);
    EXPECT_LT(svfLow(10000.0f), 0.015f);  // 12 dB an octave
    EXPECT_NEAR(svfBand(1000.0f), 1.0f, 0.02f);
    EXPECT_LT(svfBand(250.0f), 0.1f);
}

TEST(SynthBuffer, AddWrappedCarriesATailRoundTheLoop) {
    std::vector<float> loop(5, 0.0f);
    AddWrapped(loop, std::vector<float>{1, 2, 3, 4}, 3, 2.0f);
    EXPECT_EQ(loop, (std::vector<float>{6, 8, 0, 2, 4}));
    std::vector<float> clipped(3, 0.0f);
    AddAt(clipped, std::vector<float>{1, 2, 3, 4}, -1, 1.0f);
    EXPECT_EQ(clipped, (std::vector<float>{2, 3, 4}));
}

TEST(SynthEffects, LoopEffectsRunInTheirSteadyState) {
    // A loop with a few clicks in it. Played over and over, an echo and a reverb settle into
    // a periodic output; AddLoopEffect must produce that period, tail wrapped in.
    const std::size_t loopFrames = 24000;
    std::vector<float> loop(loopFrames, 0.0f);
    loop[100] = 1.0f;
    loop[9000] = -0.5f;
    loop[23990] = 0.8f;  // rings over the seam

    auto check = [&](auto makeEffect, std::int64_t warmup) {
        std::vector<float> left(loopFrames, 0.0f), right(loopFrames, 0.0f);
        auto effect = makeEffect();
        AddLoopEffect(effect, loop, 1.0f, left, right, warmup);

        // The reference: the same effect fed the loop twelve times; its last period.
        constexpr std::size_t kRepeats = 12;
        std::vector<float> repeated;
        for (std::size_t r = 0; r < kRepeats; ++r) repeated.insert(repeated.end(), loop.begin(), loop.end());
        std::vector<float> refLeft(repeated.size(), 0.0f), refRight(repeated.size(), 0.0f);
        auto reference = makeEffect();
        reference.Process(repeated, refLeft, refRight);
        float worst = 0.0f;
        for (std::size_t i = 0; i < loopFrames; ++i) {
            worst = std::max(worst, std::fabs(left[i] - refLeft[(kRepeats - 1) * loopFrames + i]));
            worst = std::max(worst, std::fabs(right[i] - refRight[(kRepeats - 1) * loopFrames + i]));
        }
        return worst;
    };
    // Warm-ups longer than the loop: the echo takes 3 s to fall by 80 dB.
    EXPECT_LT(check([] { return PingPongEcho(0.1f, 0.5f, 4000.0f, kRate); }, 192000), 1e-4f);
    EXPECT_LT(check([] { return Reverb(0.85f, 4000.0f, kRate); }, 72000), 1e-4f);
}

// Music made a piece at a time must sound exactly as one long rendering would: notes that
// ring past a piece's end sound at the next one's start, and effects carry on across the join.
TEST(SynthPiece, PiecesJoinAsOneLongRendering) {
    const SongGrid grid{120.0f, 4, 8000.0f};
    // Notes on and around the pieces' joins, one ringing over two whole pieces.
    const std::vector<NoteEvent> notes{{0, 1, 60, 1.0f},      {15, 2, 64, 0.5f}, {16, 1, 67, 1.0f},
                                       {31.5f, 20, 72, 0.8f}, {47, 1, 60, 0.7f}, {63, 1, 65, 0.6f}};
    const Instrument ringing = [&](float hz, std::int64_t gate) {
        Samples sound(static_cast<std::size_t>(gate + 700));
        for (std::size_t i = 0; i < sound.size(); ++i)
            sound[i] = std::sin(6.283185307f * hz * static_cast<float>(i) / grid.sampleRate) *
                       std::exp(-static_cast<float>(i) / 900.0f);
        return sound;
    };
    // The reference: everything in one buffer long enough that nothing wraps, one echo over it.
    const auto total = static_cast<std::size_t>(grid.LoopFrames() + grid.FrameOf(24.0f));
    Samples whole(total, 0.0f), wholeLeft(total, 0.0f), wholeRight(total, 0.0f);
    RenderPart(whole, grid, notes, ringing);
    PingPongEcho echo(0.05f, 0.5f, 3000.0f, grid.sampleRate);
    AddEffect(echo, whole, 1.0f, wholeLeft.data(), wholeRight.data());

    RingingBus bus;
    PingPongEcho pieceEcho(0.05f, 0.5f, 3000.0f, grid.sampleRate);
    Samples joined, joinedLeft;
    for (float first = 0.0f; first < static_cast<float>(grid.Steps()); first += 16.0f) {
        const PieceSpan piece = PieceSpan::Of(grid, first, first + 16.0f);
        RenderPiece(bus, grid, piece, notes, ringing);
        Samples part(static_cast<std::size_t>(piece.frames)), left(part.size(), 0.0f), right(part.size(), 0.0f);
        bus.Take(part);
        AddEffect(pieceEcho, part, 1.0f, left.data(), right.data());
        joined.insert(joined.end(), part.begin(), part.end());
        joinedLeft.insert(joinedLeft.end(), left.begin(), left.end());
    }
    ASSERT_EQ(static_cast<std::int64_t>(joined.size()), grid.LoopFrames());
    for (std::size_t i = 0; i < joined.size(); ++i) {
        ASSERT_NEAR(joined[i], whole[i], 1e-6f) << "frame " << i;
        ASSERT_NEAR(joinedLeft[i], wholeLeft[i], 1e-6f) << "frame " << i;
    }
    // What rings past the last piece waits for the next pass, and only that is held.
    EXPECT_GT(bus.Held(), 0);
    EXPECT_LT(bus.Held(), grid.FrameOf(24.0f));
}

TEST(SynthSequencer, PatternsBecomeHitsOnTheGrid) {
    const auto hits = Hits("X.xo", 4, 8);
    ASSERT_EQ(hits.size(), 6u);
    EXPECT_EQ(hits[0].step, 4.0f);
    EXPECT_EQ(hits[0].velocity, 1.0f);
    EXPECT_EQ(hits[1].step, 6.0f);
    EXPECT_EQ(hits[1].velocity, 0.7f);
    EXPECT_EQ(hits[2].velocity, 0.4f);
    // At 44.1 kHz a step is not a whole number of frames; the loop still spans its bars exactly.
    const SongGrid grid{128.0f, 8, 44100.0f};
    EXPECT_EQ(grid.LoopFrames(), std::llround(8 * 4 * 60.0 / 128.0 * 44100.0));
}

}  // namespace
}  // namespace zo::synth
