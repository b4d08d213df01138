// The main screen's music: 16 slow bars at 60 beats a minute, a little over a minute that
// loops, in four sections of four bars: the theme (Am9 Fmaj7 Cmaj7 G6: a wide detuned pad
// under a breathing filter, soft FM bells echoing between the sides, a soft bass, a faint
// wind), the drift (Dm9 Am9 Fmaj7 E7sus4, the bells sparser under a slow glass melody), the
// stillness (the theme's chords on the pad and the wind alone, a high bell now and then) and
// the return (the theme with the bells rippling and the melody an octave up), all in a large
// reverb. It is made a piece (half a bar, or less) at a time as it plays.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/clip_music_loop.h"
#include "platform/audio/clip_recipes.h"
#include "platform/audio/clip_stream.h"
#include "platform/audio/synth_effects.h"
#include "platform/audio/synth_envelope.h"
#include "platform/audio/synth_filter.h"
#include "platform/audio/synth_noise.h"
#include "platform/audio/synth_oscillator.h"
#include "platform/audio/synth_pad.h"
#include "platform/audio/synth_piece.h"

namespace zo::clips {

using namespace synth;

namespace {

constexpr float kBpm = 60.0f;
constexpr std::int32_t kBars = 16;
constexpr std::int32_t kSteps = SongGrid::kStepsPerBar;

enum class Section : std::uint8_t { Theme, Drift, Stillness, Return };
constexpr Section SectionOf(std::int32_t bar) { return static_cast<Section>(std::clamp(bar / 4, 0, 3)); }

struct Chord {
    float bass;
    std::array<float, 3> pad;
    std::array<float, 6> bells;
};
constexpr std::array<Chord, 4> kTheme{{
    {45.0f, {60.0f, 64.0f, 71.0f}, {81.0f, 76.0f, 83.0f, 84.0f, 88.0f, 83.0f}},  // Am9
    {41.0f, {60.0f, 64.0f, 69.0f}, {77.0f, 72.0f, 79.0f, 81.0f, 84.0f, 79.0f}},  // Fmaj7
    {48.0f, {59.0f, 64.0f, 67.0f}, {76.0f, 72.0f, 79.0f, 83.0f, 84.0f, 79.0f}},  // Cmaj7
    {43.0f, {59.0f, 62.0f, 64.0f}, {79.0f, 74.0f, 83.0f, 86.0f, 88.0f, 83.0f}},  // G6
}};
constexpr std::array<Chord, 4> kDrift{{
    {38.0f, {57.0f, 60.0f, 65.0f}, {77.0f, 74.0f, 81.0f, 84.0f, 86.0f, 81.0f}},  // Dm9
    {45.0f, {60.0f, 64.0f, 71.0f}, {81.0f, 76.0f, 83.0f, 84.0f, 88.0f, 83.0f}},  // Am9
    {41.0f, {60.0f, 64.0f, 69.0f}, {77.0f, 72.0f, 79.0f, 81.0f, 84.0f, 79.0f}},  // Fmaj7
    {40.0f, {59.0f, 62.0f, 69.0f}, {76.0f, 71.0f, 81.0f, 83.0f, 86.0f, 81.0f}},  // E7sus4
}};
const Chord& ChordOf(std::int32_t bar) {
    return (SectionOf(bar) == Section::Drift ? kDrift : kTheme)[static_cast<std::size_t>(bar % 4)];
}
// Where in each bar the bells strike: a lilting 3+3+2 feel; in the return, a ripple.
constexpr std::array<float, 6> kBellSteps{0, 3, 6, 8, 11, 14};
constexpr std::array<float, 6> kRippleSteps{0, 2, 4, 8, 10, 12};
// The glass melody of the drift (one phrase over its four bars): step, length, note.
constexpr std::array<std::array<float, 3>, 8> kMelody{
    {{0, 8, 74}, {8, 8, 77}, {16, 12, 76}, {28, 4, 72}, {32, 8, 69}, {40, 8, 72}, {48, 12, 71}, {60, 4, 69}}};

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

// A soft glassy tone: a sine with a faint octave and twelfth, a slow swell and a long release.
Samples Glass(float hz, std::int64_t gate, float rate) {
    Samples out(static_cast<std::size_t>(gate + static_cast<std::int64_t>(1.5f * rate)));
    Oscillator fundamental, octave, twelfth(0.25f);
    SineResonator vibrato(4.8f, rate);
    Adsr amp({0.35f, 0.8f, 0.7f, 1.5f}, rate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (static_cast<std::int64_t>(i) == gate) amp.NoteOff();
        const float f = hz * (1.0f + 0.003f * vibrato.Next()) / rate;
        const float x = fundamental.Sine(f) + 0.18f * octave.Sine(2.0f * f) + 0.06f * twelfth.Sine(3.0f * f);
        out[i] = x * amp.Next();
    }
    return out;
}

struct Score {
    std::vector<NoteEvent> bells, sub, melody;
};

Score Compose() {
    Score score;
    for (std::int32_t bar = 0; bar < kBars; ++bar) {
        const Chord& chord = ChordOf(bar);
        const Section section = SectionOf(bar);
        const auto base = static_cast<float>(bar * kSteps);
        if (section == Section::Stillness) {
            // A high bell on the first beat, another halfway through every other bar.
            score.bells.push_back({base, 1.0f, chord.bells[4], 0.55f});
            if (bar % 2 == 1) score.bells.push_back({base + 8.0f, 1.0f, chord.bells[3] + 12.0f, 0.35f});
            continue;
        }
        const auto& steps = section == Section::Return ? kRippleSteps : kBellSteps;
        for (std::size_t b = 0; b < steps.size(); ++b) {
            if (section == Section::Drift && b % 2 == 1) continue;  // the melody has room
            score.bells.push_back({base + steps[b], 1.0f, chord.bells[b], b % 2 == 0 ? 0.9f : 0.6f});
        }
        score.sub.push_back({base, 16.0f, chord.bass, 1.0f});
    }
    for (const auto& [step, length, note] : kMelody) {
        score.melody.push_back({4.0f * kSteps + step, length, note, 1.0f});
        score.melody.push_back({12.0f * kSteps + step, length, note + 12.0f, 0.55f});
    }
    return score;
}

// The pad's and the wind's gains by section: both come forward in the stillness.
float PadGain(std::int32_t bar) { return SectionOf(bar) == Section::Stillness ? 0.14f : 0.09f; }
float WindGain(std::int32_t bar) { return SectionOf(bar) == Section::Stillness ? 0.32f : 0.2f; }

// The mix peaks at about 0.46 of full scale (its RMS about 0.09) through this gain (measured over the whole loop).
constexpr float kMasterGain = 0.45f;

class MainMusic final : public PieceMaker {
public:
    MainMusic(float rate, std::int32_t stepsPerPiece)
        : _grid{kBpm, kBars, rate},
          _stepsPerPiece(stepsPerPiece),
          _score(std::make_shared<const Score>(Compose())),
          _echo(0.75f, 0.45f, 3000.0f, rate),
          _reverb(0.86f, 4500.0f, rate),
          _wind(900.0f, 4.0f, rate),
          _windLag(static_cast<std::int64_t>(0.013f * rate)),
          _padFilters{OnePoleLowPass(1000.0f, rate), OnePoleLowPass(1000.0f, rate), OnePoleLowPass(1000.0f, rate),
                      OnePoleLowPass(1000.0f, rate)},
          _dcLeft(20.0f, rate),
          _dcRight(20.0f, rate) {}

    AudioClip Next(const std::atomic<bool>& stop) override {
        const float rate = _grid.sampleRate;
        const std::int32_t piece = _piece, startStep = piece * _stepsPerPiece, bar = startStep / kSteps;
        _piece = (_piece + 1) % (kBars * kSteps / _stepsPerPiece);
        const auto firstStep = static_cast<float>(startStep);
        const PieceSpan span = PieceSpan::Of(_grid, firstStep, firstStep + static_cast<float>(_stepsPerPiece));
        const auto frames = static_cast<std::size_t>(span.frames);
        const Score& score = *_score;
        const float loopFrames = static_cast<float>(_grid.LoopFrames());
        const float sectionFrames = loopFrames / 4.0f;

        Stereo mix(span.frames);
        Samples part(frames), reverbSend(frames);
        const auto instrument = [rate](Samples (*play)(float, std::int64_t, float)) {
            return [play, rate](float hz, std::int64_t gate) { return play(hz, gate, rate); };
        };

        // The bells, dry in the middle and echoing between the sides.
        RenderPiece(_bells, _grid, span, score.bells, [rate](float hz, std::int64_t) { return Bell(hz, rate); });
        _bells.Take(part);
        Stereo echoes(span.frames);
        AddEffect(_echo, part, 0.35f, echoes.left.data(), echoes.right.data());
        for (std::size_t k = 0; k < frames; ++k) {
            mix.left[k] += 0.2f * part[k] + echoes.left[k];
            mix.right[k] += 0.2f * part[k] + echoes.right[k];
            reverbSend[k] = 0.25f * part[k] + 0.3f * (echoes.left[k] + echoes.right[k]);
        }
        echoes = Stereo();
        if (stop) return Stopped();

        RenderPiece(_glass, _grid, span, score.melody, instrument(Glass));
        _glass.Take(part);
        for (std::size_t k = 0; k < frames; ++k) {
            mix.left[k] += 0.1f * part[k];
            mix.right[k] += 0.1f * part[k];
            reverbSend[k] += 0.2f * part[k];
        }
        RenderPiece(_sub, _grid, span, score.sub, instrument(Sub));
        _sub.Take(part);
        for (std::size_t k = 0; k < frames; ++k) {
            mix.left[k] += 0.3f * part[k];
            mix.right[k] += 0.3f * part[k];
        }
        if (stop) return Stopped();

        // The pad holds the bar's chord under a low-pass that breathes once a section.
        const PadSound sound{{1.2f, 1.5f, 0.8f, 1.4f}, 1.0035f, 0.0f};
        if (startStep % kSteps == 0) _pads.emplace_back(ChordOf(bar).pad, _grid.FrameOf(16.0f), sound, rate);
        const float padGain = PadGain(bar);
        Stereo pad(span.frames);
        AddChords(_pads, pad);
        for (std::int32_t side = 0; side < 2; ++side) {
            const Samples& chord = side == 0 ? pad.left : pad.right;
            OnePoleLowPass& first = _padFilters[static_cast<std::size_t>(2 * side)];
            OnePoleLowPass& second = _padFilters[static_cast<std::size_t>(2 * side + 1)];
            float* out = side == 0 ? mix.left.data() : mix.right.data();
            for (std::size_t k = 0; k < frames; ++k) {
                const auto frame = static_cast<float>(span.start + static_cast<std::int64_t>(k));
                if ((span.start + static_cast<std::int64_t>(k)) % 32 == 0) {
                    const float cutoff = 1100.0f + 600.0f * SinTurns(frame / sectionFrames);
                    first.SetCutoff(cutoff, rate);
                    second.SetCutoff(cutoff, rate);
                }
                const float filtered = second.Process(first.Process(chord[k]));
                out[k] += padGain * filtered;
                reverbSend[k] += 0.05f * filtered;
            }
        }
        if (stop) return Stopped();

        AddEffect(_reverb, reverbSend, 1.0f, mix.left.data(), mix.right.data());

        // The wind: noise through a resonant band-pass that sweeps twice a section; its right
        // side lags its left a little, which spreads it without a second filter.
        const float windGain = WindGain(bar);
        for (std::size_t k = 0; k < frames; ++k) {
            const std::int64_t frame = span.start + static_cast<std::int64_t>(k);
            if (frame % 32 == 0)
                _wind.Set(900.0f + 600.0f * SinTurns(2.0f * static_cast<float>(frame) / sectionFrames), 4.0f, rate);
            const float band = _wind.BandPass(IndexedNoise(static_cast<std::uint32_t>(frame), 0x57A1u));
            mix.left[k] += windGain * band;
            mix.right[k] += windGain * _windLag.Tap();
            _windLag.Push(band);
        }

        for (std::size_t k = 0; k < frames; ++k) {
            mix.left[k] = kMasterGain * _dcLeft.Process(mix.left[k]);
            mix.right[k] = kMasterGain * _dcRight.Process(mix.right[k]);
        }
        return AudioClip("music_main", static_cast<std::int32_t>(rate), mix.left, mix.right);
    }

private:
    AudioClip Stopped() const {
        return AudioClip("music_main", static_cast<std::int32_t>(_grid.sampleRate), 2, std::vector<float>{});
    }

    SongGrid _grid;
    std::int32_t _stepsPerPiece;
    std::shared_ptr<const Score> _score;
    RingingBus _bells, _glass, _sub;
    std::vector<PadNotes> _pads;  // the bar's chord, and the one before it while it rings out
    PingPongEcho _echo;
    Reverb _reverb;
    StateVariableFilter _wind;
    DelayLine _windLag;
    std::array<OnePoleLowPass, 4> _padFilters;
    OnePoleHighPass _dcLeft, _dcRight;
    std::int32_t _piece = 0;
};

}  // namespace

AudioClip MusicMain(float rate) { return MusicMain(rate, kMainStepsPerPiece); }

AudioClip MusicMain(float rate, std::int32_t stepsPerPiece) {
    return StreamedMusicLoop("MusicMain", "music_main", {kBpm, kBars, rate}, stepsPerPiece,
                             [=] { return std::make_unique<MainMusic>(rate, stepsPerPiece); });
}

}  // namespace zo::clips
