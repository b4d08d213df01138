// The game's music: 8 bars at 128 beats a minute in A minor (Am F G E), four-on-the-floor
// drums, a galloping bass, a sixteenth-note arpeggio with a ping-pong echo, a pumping pad,
// and a lead melody in the second half. 15 seconds that loop seamlessly.
#include <array>
#include <cmath>
#include <functional>
#include <future>

#include "platform/audio/clip_recipes.h"
#include "platform/audio/synth_drums.h"
#include "platform/audio/synth_effects.h"
#include "platform/audio/synth_envelope.h"
#include "platform/audio/synth_filter.h"
#include "platform/audio/synth_oscillator.h"
#include "platform/audio/synth_pad.h"
#include "platform/audio/synth_sequencer.h"
#include "platform/core/portability.h"

namespace zo::clips {

using namespace synth;

namespace {

struct Chord {
    float bass;                  // MIDI note of the bass root
    std::array<float, 4> tones;  // the chord's tones an octave below the arpeggio
};
constexpr std::array<Chord, 4> kChords{{
    {33.0f, {57.0f, 60.0f, 64.0f, 69.0f}},  // Am
    {29.0f, {57.0f, 60.0f, 65.0f, 69.0f}},  // F
    {31.0f, {59.0f, 62.0f, 67.0f, 71.0f}},  // G
    {28.0f, {56.0f, 59.0f, 64.0f, 68.0f}},  // E
}};

struct BassHit {
    float step, interval, length;
};
// Rolls between the kicks: root, root, octave... with a fifth to lead into the next bar.
constexpr std::array<BassHit, 12> kBassBar{{{0, 0, 1.5f},
                                            {2, 0, 0.9f},
                                            {3, 12, 0.9f},
                                            {4, 0, 1.5f},
                                            {6, 0, 0.9f},
                                            {7, 12, 0.9f},
                                            {8, 0, 1.5f},
                                            {10, 0, 0.9f},
                                            {11, 12, 0.9f},
                                            {12, 0, 1.5f},
                                            {14, 7, 0.9f},
                                            {15, 12, 0.9f}}};
// Arpeggio shapes as indices into the chord's tones (4 and up: an octave higher).
constexpr std::array<std::int32_t, 16> kArpFirstHalf{0, 1, 2, 3, 2, 1, 2, 3, 0, 1, 2, 3, 2, 1, 2, 3};
constexpr std::array<std::int32_t, 16> kArpSecondHalf{0, 2, 1, 3, 2, 4, 3, 5, 0, 2, 1, 3, 2, 4, 3, 5};
// The lead of bars 5 to 8: step, length, note.
constexpr std::array<std::array<float, 3>, 14> kLead{{{64, 6, 76},
                                                      {70, 2, 74},
                                                      {72, 4, 72},
                                                      {76, 4, 76},
                                                      {80, 6, 77},
                                                      {86, 2, 76},
                                                      {88, 8, 72},
                                                      {96, 6, 74},
                                                      {102, 2, 71},
                                                      {104, 4, 67},
                                                      {108, 4, 71},
                                                      {112, 8, 76},
                                                      {120, 4, 74},
                                                      {124, 4, 71}}};

Samples Bass(float hz, std::int64_t gate, float rate) {
    Samples out(static_cast<std::size_t>(gate + static_cast<std::int64_t>(0.06f * rate)));
    Oscillator saw, sub;
    Adsr amp({0.002f, 0.15f, 0.55f, 0.05f}, rate);
    Sweep cutoff(2400.0f, 260.0f, 0.12f, rate);
    StateVariableFilter filter(2400.0f, 1.4f, rate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (static_cast<std::int64_t>(i) == gate) amp.NoteOff();
        const float c = cutoff.Next();
        if (i % 16 == 0) filter.Set(c, 1.4f, rate);
        const float x = saw.Saw(hz / rate) + 0.6f * sub.Pulse(0.5f * hz / rate, 0.5f);
        out[i] = SoftClip(1.3f * filter.LowPass(x)) * amp.Next();
    }
    return out;
}

Samples Arp(float hz, std::int64_t gate, float rate) {
    Samples out(static_cast<std::size_t>(gate + static_cast<std::int64_t>(0.15f * rate)));
    Oscillator pulse, saw;
    Adsr amp({0.002f, 0.12f, 0.25f, 0.08f}, rate);
    OnePoleLowPass soften(4500.0f, rate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (static_cast<std::int64_t>(i) == gate) amp.NoteOff();
        const float x = pulse.Pulse(hz / rate, 0.3f) + 0.3f * saw.Saw(1.004f * hz / rate);
        out[i] = soften.Process(x) * amp.Next();
    }
    return out;
}

Samples Lead(float hz, std::int64_t gate, float rate) {
    Samples out(static_cast<std::size_t>(gate + static_cast<std::int64_t>(0.25f * rate)));
    Oscillator saw, pulse;
    SineResonator vibrato(5.5f, rate);
    Adsr amp({0.01f, 0.2f, 0.75f, 0.15f}, rate);
    StateVariableFilter filter(3200.0f, 0.9f, rate);
    // Vibrato fades in after the attack, as a player would add it.
    const auto vibratoStart = static_cast<std::size_t>(0.12f * rate);
    const float depthStep = 0.006f / static_cast<float>(vibratoStart);
    float depth = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (static_cast<std::int64_t>(i) == gate) amp.NoteOff();
        if (i > vibratoStart && depth < 0.006f) depth += depthStep;
        const float f = hz * (1.0f + depth * vibrato.Next());
        const float x = saw.Saw(f / rate) + 0.3f * pulse.Pulse(0.5f * f / rate, 0.5f);
        out[i] = filter.LowPass(x) * amp.Next();
    }
    return out;
}

// The gain of the pumping parts over one beat: ducks under every kick and swells back, the
// way a sidechained compressor breathes. A 5 ms fall keeps the dip itself free of clicks.
std::vector<float> PumpCurve(std::int64_t beatFrames, float rate) {
    std::vector<float> curve(static_cast<std::size_t>(beatFrames) + 1);
    const float fall = 0.005f, depth = 0.55f, recover = 0.11f;
    for (std::size_t i = 0; i < curve.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        curve[i] = 1.0f - depth * (t < fall ? t / fall : std::exp(-(t - fall) / recover));
    }
    return curve;
}

struct Parts {
    std::vector<NoteEvent> bass, arp, lead;
};

// The notes of the tonal parts, bar by bar over the chords.
Parts Compose(const SongGrid& grid) {
    Parts parts;
    for (std::int32_t bar = 0; bar < grid.bars; ++bar) {
        const Chord& chord = kChords[static_cast<std::size_t>(bar % 4)];
        const auto base = static_cast<float>(bar * SongGrid::kStepsPerBar);
        for (const BassHit& hit : kBassBar)
            parts.bass.push_back({base + hit.step, hit.length, chord.bass + hit.interval, hit.step == 0 ? 1.0f : 0.8f});
        const auto& shape = bar < grid.bars / 2 ? kArpFirstHalf : kArpSecondHalf;
        for (std::int32_t s = 0; s < SongGrid::kStepsPerBar; ++s) {
            const std::int32_t index = shape[static_cast<std::size_t>(s)];
            const float note =
                chord.tones[static_cast<std::size_t>(index % 4)] + 12.0f * static_cast<float>(1 + index / 4);
            parts.arp.push_back({base + static_cast<float>(s), 0.6f, note, s % 4 == 0 ? 1.0f : 0.7f});
        }
    }
    for (const auto& [step, length, note] : kLead) parts.lead.push_back({step, length, note, 1.0f});
    return parts;
}

Samples Part(const SongGrid& grid, const std::vector<NoteEvent>& notes,
             Samples (*instrument)(float, std::int64_t, float)) {
    Samples bus(static_cast<std::size_t>(grid.LoopFrames()));
    RenderPart(bus, grid, notes, [instrument, rate = grid.sampleRate](float hz, std::int64_t gate) {
        return instrument(hz, gate, rate);
    });
    return bus;
}

struct Drums {
    Samples centre;  // kick and snare
    Samples hats;
};

// Four on the floor, snare on two and four, hats on the off-beats; the last bar fills up
// into the loop's restart.
Drums DrumPart(const SongGrid& grid) {
    const std::int32_t steps = grid.Steps();
    const std::int32_t lastBar = steps - SongGrid::kStepsPerBar;
    std::vector<NoteEvent> kicks = Hits("X...X...X...X...", 0, lastBar);
    for (const NoteEvent& hit : Hits("X...X...X...X.x.", lastBar, SongGrid::kStepsPerBar)) kicks.push_back(hit);
    std::vector<NoteEvent> snares = Hits("....X.......X...", 0, lastBar);
    for (const NoteEvent& hit : Hits("....X.......xxXX", lastBar, SongGrid::kStepsPerBar)) snares.push_back(hit);
    const std::vector<NoteEvent> hats = Hits("o.X.o.X.o.X.o.X.o.X.o.X.o.X.o...", 0, steps);
    const std::vector<NoteEvent> openHats = Hits("..............................x.", 0, steps);

    const float rate = grid.sampleRate;
    const Samples kick = Kick(rate), snare = Snare(rate), hat = HiHat(0.05f, rate), openHat = HiHat(0.3f, rate);
    auto hit = [](const Samples& sound) { return [&sound](float, std::int64_t) { return sound; }; };
    Drums drums{Samples(static_cast<std::size_t>(grid.LoopFrames())),
                Samples(static_cast<std::size_t>(grid.LoopFrames()))};
    RenderPart(drums.centre, grid, kicks, hit(kick));
    RenderPart(drums.centre, grid, snares, hit(snare), 0.5f);
    RenderPart(drums.hats, grid, hats, hit(hat));
    RenderPart(drums.hats, grid, openHats, hit(openHat));
    return drums;
}

// The pad holds each bar's chord (its lowest three tones); bars 5 to 8 repeat 1 to 4.
Stereo PadPart(const SongGrid& grid) {
    Stereo pad(grid.LoopFrames());
    const PadSound sound{{0.08f, 0.4f, 0.7f, 0.3f}, 1.0046f, 1600.0f};
    for (std::size_t c = 0; c < kChords.size(); ++c) {
        const auto& tones = kChords[c].tones;
        const Stereo chord = PadChord({tones[0], tones[1], tones[2]}, grid.FrameOf(16.0f), sound, grid.sampleRate);
        for (auto bar = static_cast<std::int32_t>(c); bar < grid.bars; bar += 4) {
            const std::int64_t start = grid.FrameOf(static_cast<float>(bar * SongGrid::kStepsPerBar));
            AddWrapped(pad.left, chord.left, start, 1.0f);
            AddWrapped(pad.right, chord.right, start, 1.0f);
        }
    }
    return pad;
}

}  // namespace

AudioClip MusicGame(float rate) {
    const SongGrid grid{128.0f, 8, rate};
    const std::int64_t frames = grid.LoopFrames();
    const Parts parts = Compose(grid);

    // The parts are independent of each other: each renders on a thread of its own (one after
    // another where there are no threads).
    auto bassLater = std::async(kTaskLaunch, Part, grid, std::cref(parts.bass), Bass);
    auto arpLater = std::async(kTaskLaunch, Part, grid, std::cref(parts.arp), Arp);
    auto leadLater = std::async(kTaskLaunch, Part, grid, std::cref(parts.lead), Lead);
    auto padLater = std::async(kTaskLaunch, PadPart, grid);
    const Drums drums = DrumPart(grid);
    const Samples bassBus = bassLater.get();
    Samples arpBus = arpLater.get();
    const Samples leadBus = leadLater.get();
    const Stereo pad = padLater.get();

    Stereo mix(frames);
    const std::vector<float> pumpCurve = PumpCurve(grid.FrameOf(4.0f), rate);
    std::int32_t beat = 0;
    std::int64_t beatStart = 0, nextBeat = grid.FrameOf(4.0f);
    for (std::int64_t i = 0; i < frames; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (i == nextBeat) {
            beatStart = nextBeat;
            nextBeat = grid.FrameOf(4.0f * static_cast<float>(++beat + 1));
        }
        const float pump = pumpCurve[std::min(pumpCurve.size() - 1, static_cast<std::size_t>(i - beatStart))];
        const float middle = drums.centre[k] + 0.42f * bassBus[k] * (0.5f + 0.5f * pump) +
                             0.2f * arpBus[k] * (0.7f + 0.3f * pump) + 0.22f * leadBus[k];
        mix.left[k] = middle + 0.22f * drums.hats[k] + 0.1f * pad.left[k] * pump;
        mix.right[k] = middle + 0.3f * drums.hats[k] + 0.1f * pad.right[k] * pump;
    }

    // The arpeggio and the lead echo from side to side, three steps apart.
    // The echo send reuses the arpeggio's bus, which the mix above has finished with.
    for (std::size_t k = 0; k < arpBus.size(); ++k) arpBus[k] = 0.12f * arpBus[k] + 0.07f * leadBus[k];
    PingPongEcho echo(3.0f * grid.StepSeconds(), 0.38f, 3500.0f, rate);
    AddLoopEffect(echo, arpBus, 1.0f, mix.left, mix.right, static_cast<std::int64_t>(5.0f * rate));  // 60 dB down

    for (std::int64_t i = 0; i < frames; ++i) {
        const auto k = static_cast<std::size_t>(i);
        mix.left[k] = SoftClip(mix.left[k]);
        mix.right[k] = SoftClip(mix.right[k]);
    }
    RemoveLoopDc(mix.left, rate);
    RemoveLoopDc(mix.right, rate);
    const std::span<float> channels[] = {mix.left, mix.right};
    ScaleToPeak(channels, 0.5f);
    return AudioClip("music_game", static_cast<std::int32_t>(rate), mix.left, mix.right);
}

}  // namespace zo::clips
