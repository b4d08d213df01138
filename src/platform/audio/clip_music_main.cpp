// The main screen's music: 4 slow bars at 60 beats a minute (Am9 Fmaj7 Cmaj7 G6), a wide
// detuned pad under a slowly breathing filter, soft FM bells echoing between the sides, a
// soft bass and a faint wind, all in a large reverb. 16 seconds that loop seamlessly.
#include <array>
#include <cmath>
#include <future>

#include "platform/audio/clip_recipes.h"
#include "platform/audio/synth_effects.h"
#include "platform/audio/synth_envelope.h"
#include "platform/audio/synth_filter.h"
#include "platform/audio/synth_noise.h"
#include "platform/audio/synth_oscillator.h"
#include "platform/audio/synth_pad.h"
#include "platform/audio/synth_sequencer.h"
#include "platform/core/portability.h"

namespace zo::clips {

using namespace synth;

namespace {

struct Chord {
    float bass;
    std::array<float, 3> pad;
    std::array<float, 6> bells;
};
constexpr std::array<Chord, 4> kChords{{
    {45.0f, {60.0f, 64.0f, 71.0f}, {81.0f, 76.0f, 83.0f, 84.0f, 88.0f, 83.0f}},  // Am9
    {41.0f, {60.0f, 64.0f, 69.0f}, {77.0f, 72.0f, 79.0f, 81.0f, 84.0f, 79.0f}},  // Fmaj7
    {48.0f, {59.0f, 64.0f, 67.0f}, {76.0f, 72.0f, 79.0f, 83.0f, 84.0f, 79.0f}},  // Cmaj7
    {43.0f, {59.0f, 62.0f, 64.0f}, {79.0f, 74.0f, 83.0f, 86.0f, 88.0f, 83.0f}},  // G6
}};
// Where in each bar the bells strike: a lilting 3+3+2 feel.
constexpr std::array<float, 6> kBellSteps{0, 3, 6, 8, 11, 14};

// A bell by phase modulation at an inharmonic ratio: metallic as it strikes, pure as it rings.
Samples Bell(float hz, float rate) {
    Samples out = Silence(1.6f, rate);
    SineResonator modulator(3.5f * hz, rate);
    float carrier = 0.0f;
    Decay amp(0.002f, 1.5f, rate);
    Decay brightness(0.0f, 0.35f, rate);
    const float inc = hz / rate;
    for (float& s : out) {
        const float index = 0.05f + 0.3f * brightness.Next();
        s = SinTurns(carrier + index * modulator.Next()) * amp.Next();
        carrier += inc;
        if (carrier >= 1.0f) carrier -= 1.0f;
    }
    return out;
}

Samples Sub(float hz, std::int64_t gate, float rate) {
    Samples out(static_cast<std::size_t>(gate + static_cast<std::int64_t>(1.2f * rate)));
    SineResonator sine(hz, rate);
    Oscillator triangle;
    Adsr amp({0.5f, 1.0f, 0.85f, 1.2f}, rate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (static_cast<std::int64_t>(i) == gate) amp.NoteOff();
        out[i] = (sine.Next() + 0.15f * triangle.Triangle(2.0f * hz / rate)) * amp.Next();
    }
    return out;
}

// The wind: noise through a resonant band-pass that sweeps twice a loop. The noise is a
// function of the frame, so it too repeats with the loop.
Samples Wind(std::int64_t frames, float rate) {
    Samples wind(static_cast<std::size_t>(frames));
    StateVariableFilter filter(900.0f, 4.0f, rate);
    const auto length = static_cast<float>(frames);
    RunOverLoop(frames, static_cast<std::int64_t>(0.1f * rate), [&](std::int64_t i, bool record) {
        if (i % 32 == 0) filter.Set(900.0f + 600.0f * SinTurns(2.0f * static_cast<float>(i) / length), 4.0f, rate);
        const float band = filter.BandPass(IndexedNoise(static_cast<std::uint32_t>(i), 0x57A1u));
        if (record) wind[static_cast<std::size_t>(i)] = band;
    });
    return wind;
}

// The bells strike the chords' tones in a lilting rhythm, accents on alternate strikes.
Samples BellPart(const SongGrid& grid) {
    std::vector<NoteEvent> bells;
    for (std::int32_t bar = 0; bar < grid.bars; ++bar) {
        const Chord& chord = kChords[static_cast<std::size_t>(bar)];
        const auto base = static_cast<float>(bar * SongGrid::kStepsPerBar);
        for (std::size_t b = 0; b < kBellSteps.size(); ++b)
            bells.push_back({base + kBellSteps[b], 1.0f, chord.bells[b], b % 2 == 0 ? 0.9f : 0.6f});
    }
    Samples bus(static_cast<std::size_t>(grid.LoopFrames()));
    RenderPart(bus, grid, bells, [rate = grid.sampleRate](float hz, std::int64_t) { return Bell(hz, rate); });
    return bus;
}

Samples SubPart(const SongGrid& grid) {
    std::vector<NoteEvent> sub;
    for (std::int32_t bar = 0; bar < grid.bars; ++bar)
        sub.push_back({static_cast<float>(bar * SongGrid::kStepsPerBar), 16.0f,
                       kChords[static_cast<std::size_t>(bar)].bass, 1.0f});
    Samples bus(static_cast<std::size_t>(grid.LoopFrames()));
    RenderPart(bus, grid, sub, [rate = grid.sampleRate](float hz, std::int64_t gate) { return Sub(hz, gate, rate); });
    return bus;
}

// The pad holds each bar's chord under a low-pass that breathes once a loop, so it repeats
// with the loop.
Stereo PadPart(const SongGrid& grid) {
    const float rate = grid.sampleRate;
    const std::int64_t frames = grid.LoopFrames();
    Stereo pad(frames);
    const PadSound sound{{1.2f, 1.5f, 0.8f, 1.4f}, 1.0035f, 0.0f};
    for (std::int32_t bar = 0; bar < grid.bars; ++bar) {
        const Stereo chord = PadChord(kChords[static_cast<std::size_t>(bar)].pad, grid.FrameOf(16.0f), sound, rate);
        const std::int64_t start = grid.FrameOf(static_cast<float>(bar * SongGrid::kStepsPerBar));
        AddWrapped(pad.left, chord.left, start, 1.0f);
        AddWrapped(pad.right, chord.right, start, 1.0f);
    }
    for (Samples* side : {&pad.left, &pad.right}) {
        OnePoleLowPass first(1000.0f, rate), second(1000.0f, rate);
        const auto length = static_cast<float>(frames);
        RunOverLoop(frames, static_cast<std::int64_t>(0.1f * rate), [&](std::int64_t i, bool record) {
            if (i % 32 == 0) {
                const float cutoff = 1100.0f + 600.0f * SinTurns(static_cast<float>(i) / length);
                first.SetCutoff(cutoff, rate);
                second.SetCutoff(cutoff, rate);
            }
            const auto k = static_cast<std::size_t>(i);
            const float filtered = second.Process(first.Process((*side)[k]));
            if (record) (*side)[k] = filtered;
        });
    }
    return pad;
}

}  // namespace

AudioClip MusicMain(float rate) {
    const SongGrid grid{60.0f, 4, rate};
    const std::int64_t frames = grid.LoopFrames();

    // The parts are independent of each other: each renders on a thread of its own (one after
    // another where there are no threads).
    auto bellsLater = std::async(kTaskLaunch, BellPart, grid);
    auto padLater = std::async(kTaskLaunch, PadPart, grid);
    auto windLater = std::async(kTaskLaunch, Wind, frames, rate);
    const Samples subBus = SubPart(grid);
    const Samples bellBus = bellsLater.get();
    const Stereo pad = padLater.get();
    const Samples wind = windLater.get();

    // The bells echo between the sides; bells, pad and echoes go into the reverb.
    Stereo mix(frames);
    PingPongEcho echo(0.75f, 0.45f, 3000.0f, rate);
    // Warm-ups: long enough for each effect's tail to fall by 60 dB.
    AddLoopEffect(echo, bellBus, 0.35f, mix.left, mix.right, static_cast<std::int64_t>(13.0f * rate));
    Samples reverbSend(bellBus.size());
    for (std::size_t k = 0; k < reverbSend.size(); ++k)
        reverbSend[k] = 0.25f * bellBus[k] + 0.05f * (pad.left[k] + pad.right[k]) + 0.3f * (mix.left[k] + mix.right[k]);
    Reverb reverb(0.86f, 4500.0f, rate);
    AddLoopEffect(reverb, reverbSend, 1.0f, mix.left, mix.right, static_cast<std::int64_t>(2.0f * rate));

    // The wind's right side lags its left a little, which spreads it without a second filter.
    const auto windLag = static_cast<std::int64_t>(0.013f * rate);
    for (std::int64_t i = 0; i < frames; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const auto lagged = static_cast<std::size_t>((i + frames - windLag) % frames);
        const float centre = 0.2f * bellBus[k] + 0.3f * subBus[k];
        mix.left[k] += centre + 0.09f * pad.left[k] + 0.2f * wind[k];
        mix.right[k] += centre + 0.09f * pad.right[k] + 0.2f * wind[lagged];
    }

    RemoveLoopDc(mix.left, rate);
    RemoveLoopDc(mix.right, rate);
    const std::span<float> channels[] = {mix.left, mix.right};
    ScaleToPeak(channels, 0.42f);
    return AudioClip("music_main", static_cast<std::int32_t>(rate), mix.left, mix.right);
}

}  // namespace zo::clips
