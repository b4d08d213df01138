// The game's music: 32 bars at 128 beats a minute in A minor, a minute that loops, in four
// sections of eight bars: the groove (four-on-the-floor drums, a galloping bass, a sixteenth-
// note arpeggio with a ping-pong echo, a pumping pad), the lead (a melody over it), the
// breakdown (no kick, the bass held, the pad opened up, a snare roll building back) and the
// reprise (everything, the lead an octave higher). It is made a piece (a bar, or less) at a time as
// it plays.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/clip_music_loop.h"
#include "platform/audio/clip_recipes.h"
#include "platform/audio/clip_stream.h"
#include "platform/audio/synth_drums.h"
#include "platform/audio/synth_effects.h"
#include "platform/audio/synth_envelope.h"
#include "platform/audio/synth_filter.h"
#include "platform/audio/synth_oscillator.h"
#include "platform/audio/synth_pad.h"
#include "platform/audio/synth_piece.h"

namespace zo::clips {

using namespace synth;

namespace {

constexpr float kBpm = 128.0f;
constexpr std::int32_t kBars = 32;
constexpr std::int32_t kSteps = SongGrid::kStepsPerBar;

// The sections, by bar.
enum class Section : std::uint8_t { Groove, Lead, Breakdown, Reprise };
constexpr Section SectionOf(std::int32_t bar) { return static_cast<Section>(std::clamp(bar / 8, 0, 3)); }
constexpr bool LastBarOfSection(std::int32_t bar) { return bar % 8 == 7; }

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
// Am F G E round and round; the breakdown lingers: F G Am Am F G E E.
constexpr std::array<std::int32_t, 8> kBreakdownChords{1, 2, 0, 0, 1, 2, 3, 3};
const Chord& ChordOf(std::int32_t bar) {
    const std::int32_t index =
        SectionOf(bar) == Section::Breakdown ? kBreakdownChords[static_cast<std::size_t>(bar % 8)] : bar % 4;
    return kChords[static_cast<std::size_t>(index)];
}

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
constexpr std::array<std::int32_t, 16> kArpRolling{0, 1, 2, 3, 2, 1, 2, 3, 0, 1, 2, 3, 2, 1, 2, 3};
constexpr std::array<std::int32_t, 16> kArpClimbing{0, 2, 1, 3, 2, 4, 3, 5, 0, 2, 1, 3, 2, 4, 3, 5};
// The breakdown's arpeggio: eighth notes that climb an octave and a half.
constexpr std::array<std::int32_t, 8> kArpSparse{0, 1, 2, 3, 4, 5, 6, 5};

// The lead's two phrases of four bars (Am F G E): step, length, note.
using Phrase = std::array<std::array<float, 3>, 14>;
constexpr Phrase kPhraseCall{{{0, 6, 76},
                              {6, 2, 74},
                              {8, 4, 72},
                              {12, 4, 76},
                              {16, 6, 77},
                              {22, 2, 76},
                              {24, 8, 72},
                              {32, 6, 74},
                              {38, 2, 71},
                              {40, 4, 67},
                              {44, 4, 71},
                              {48, 8, 76},
                              {56, 4, 74},
                              {60, 4, 71}}};
constexpr Phrase kPhraseAnswer{{{0, 4, 81},
                                {4, 4, 79},
                                {8, 4, 76},
                                {12, 4, 72},
                                {16, 6, 77},
                                {22, 2, 76},
                                {24, 4, 74},
                                {28, 4, 72},
                                {32, 6, 74},
                                {38, 2, 76},
                                {40, 8, 79},
                                {48, 4, 80},
                                {52, 4, 76},
                                {56, 8, 71}}};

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

// The breakdown's bass: a held, darker note that swells in and out.
Samples HeldBass(float hz, std::int64_t gate, float rate) {
    Samples out(static_cast<std::size_t>(gate + static_cast<std::int64_t>(0.3f * rate)));
    Oscillator saw, sub;
    Adsr amp({0.25f, 0.4f, 0.7f, 0.3f}, rate);
    OnePoleLowPass first(500.0f, rate), second(500.0f, rate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (static_cast<std::int64_t>(i) == gate) amp.NoteOff();
        const float x = saw.Saw(hz / rate) + 0.8f * sub.Sine(0.5f * hz / rate);
        out[i] = second.Process(first.Process(x)) * amp.Next();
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

// Whether a bar has the kick (and so the pump): all but the quiet start of the breakdown.
bool HasKick(std::int32_t bar) { return SectionOf(bar) != Section::Breakdown || bar % 8 >= 6; }

// Every note of the loop, part by part.
struct Score {
    std::vector<NoteEvent> kicks, snares, hats, openHats, bass, heldBass, arp, lead;
};

void Append(std::vector<NoteEvent>& to, const std::vector<NoteEvent>& hits) {
    to.insert(to.end(), hits.begin(), hits.end());
}

void ComposeDrums(Score& score, std::int32_t bar) {
    const std::int32_t first = bar * kSteps;
    const Section section = SectionOf(bar);
    const bool fill = LastBarOfSection(bar);
    if (section == Section::Breakdown) {
        // Hats alone, then the kick back on the beat and a snare roll rising into the reprise.
        Append(score.hats, Hits("..o...x...o...x.", first, kSteps));
        if (bar % 8 == 6) {
            Append(score.kicks, Hits("x...x...x...x...", first, kSteps));
            Append(score.snares, Hits("o.o.o.o.x.x.x.x.", first, kSteps));
        } else if (bar % 8 == 7) {
            Append(score.kicks, Hits("X...X...X...X.x.", first, kSteps));
            Append(score.snares, Hits("xoxoxxxxXxXxXXXX", first, kSteps));
            Append(score.openHats, Hits("..............x.", first, kSteps));
        }
        return;
    }
    Append(score.kicks, Hits(fill ? "X...X...X...X.x." : "X...X...X...X...", first, kSteps));
    Append(score.snares, Hits(fill ? "....X.......xxXX" : "....X.......X...", first, kSteps));
    Append(score.hats, Hits(bar % 2 == 1 && fill ? "o.X.o.X.o.X.o..." : "o.X.o.X.o.X.o.X.", first, kSteps));
    if (bar % 2 == 1) Append(score.openHats, Hits("..............x.", first, kSteps));
}

void ComposeTonal(Score& score, std::int32_t bar) {
    const Chord& chord = ChordOf(bar);
    const Section section = SectionOf(bar);
    const auto base = static_cast<float>(bar * kSteps);
    if (section == Section::Breakdown) {
        score.heldBass.push_back({base, 15.0f, chord.bass + 12.0f, 0.9f});
        for (std::int32_t s = 0; s < 8; ++s) {
            const std::int32_t index = kArpSparse[static_cast<std::size_t>(s)];
            const float note = chord.tones[static_cast<std::size_t>(index % 4)] + 12.0f * static_cast<float>(index / 4);
            score.arp.push_back({base + 2.0f * static_cast<float>(s), 1.6f, note, s == 0 ? 0.9f : 0.6f});
        }
        return;
    }
    for (const BassHit& hit : kBassBar)
        score.bass.push_back({base + hit.step, hit.length, chord.bass + hit.interval, hit.step == 0 ? 1.0f : 0.8f});
    const auto& shape = section == Section::Groove ? kArpRolling : kArpClimbing;
    for (std::int32_t s = 0; s < kSteps; ++s) {
        const std::int32_t index = shape[static_cast<std::size_t>(s)];
        const float note = chord.tones[static_cast<std::size_t>(index % 4)] + 12.0f * static_cast<float>(1 + index / 4);
        score.arp.push_back({base + static_cast<float>(s), 0.6f, note, s % 4 == 0 ? 1.0f : 0.7f});
    }
}

// The lead: the call and its answer in the lead section; in the reprise the answer first, then
// the call an octave higher.
void ComposeLead(Score& score) {
    const auto add = [&](const Phrase& phrase, std::int32_t bar, float transpose, float velocity) {
        for (const auto& [step, length, note] : phrase)
            score.lead.push_back({static_cast<float>(bar * kSteps) + step, length, note + transpose, velocity});
    };
    add(kPhraseCall, 8, 0.0f, 1.0f);
    add(kPhraseAnswer, 12, 0.0f, 1.0f);
    add(kPhraseAnswer, 24, 0.0f, 0.9f);
    add(kPhraseCall, 28, 12.0f, 0.75f);
}

Score Compose() {
    Score score;
    for (std::int32_t bar = 0; bar < kBars; ++bar) {
        ComposeDrums(score, bar);
        ComposeTonal(score, bar);
    }
    ComposeLead(score);
    return score;
}

// The pad's gain in each section: under the groove, up front in the breakdown.
float PadGain(std::int32_t bar) { return SectionOf(bar) == Section::Breakdown ? 0.2f : 0.1f; }

// The mix peaks at about 0.5 of full scale (its RMS about 0.11) through this gain (measured over the whole loop).
constexpr float kMasterGain = 0.48f;

class GameMusic final : public PieceMaker {
public:
    GameMusic(float rate, std::int32_t stepsPerPiece)
        : _grid{kBpm, kBars, rate},
          _stepsPerPiece(stepsPerPiece),
          _score(std::make_shared<const Score>(Compose())),
          _pump(std::make_shared<const std::vector<float>>(PumpCurve(_grid.FrameOf(4.0f), rate))),
          _kick(std::make_shared<const Samples>(Kick(rate))),
          _snare(std::make_shared<const Samples>(Snare(rate))),
          _hat(std::make_shared<const Samples>(HiHat(0.05f, rate))),
          _openHat(std::make_shared<const Samples>(HiHat(0.3f, rate))),
          _echo(3.0f * _grid.StepSeconds(), 0.38f, 3500.0f, rate),
          _dcLeft(20.0f, rate),
          _dcRight(20.0f, rate) {}

    AudioClip Next(const std::atomic<bool>& stop) override {
        const float rate = _grid.sampleRate;
        const std::int32_t first = _piece * _stepsPerPiece, bar = first / kSteps;
        _piece = (_piece + 1) % (kBars * kSteps / _stepsPerPiece);
        const PieceSpan span =
            PieceSpan::Of(_grid, static_cast<float>(first), static_cast<float>(first + _stepsPerPiece));
        const auto frames = static_cast<std::size_t>(span.frames);
        const Score& score = *_score;

        // The pump over the piece: one curve from each beat's first frame on (a piece shorter than
        // a beat starts inside one).
        Samples pump(frames, 1.0f);
        if (HasKick(bar))
            for (std::int32_t beat = first / 4; beat * 4 < first + _stepsPerPiece; ++beat) {
                const auto step = static_cast<float>(4 * beat);
                const std::int64_t from = _grid.FrameOf(step) - span.start;
                const std::int64_t to = std::min<std::int64_t>(_grid.FrameOf(step + 4.0f) - span.start, span.frames);
                for (std::int64_t k = std::max<std::int64_t>(from, 0); k < to; ++k)
                    pump[static_cast<std::size_t>(k)] =
                        (*_pump)[std::min(_pump->size() - 1, static_cast<std::size_t>(k - from))];
            }
        // Each part is rendered and mixed in before the next, so one part's samples are held at a time.
        Stereo mix(span.frames);
        Samples part(frames), send(frames);
        const auto hit = [](const std::shared_ptr<const Samples>& sound) {
            return [sound](float, std::int64_t) { return *sound; };
        };
        const auto mixIn = [&](RingingBus& bus, float left, float right, const float* gains, float gainShare) {
            bus.Take(part);
            for (std::size_t k = 0; k < frames; ++k) {
                const float g = gains == nullptr ? 1.0f : 1.0f - gainShare + gainShare * gains[k];
                mix.left[k] += left * g * part[k];
                mix.right[k] += right * g * part[k];
            }
        };

        RenderPiece(_centre, _grid, span, score.kicks, hit(_kick));
        RenderPiece(_centre, _grid, span, score.snares, hit(_snare), 0.5f);
        mixIn(_centre, 1.0f, 1.0f, nullptr, 0.0f);
        RenderPiece(_hats, _grid, span, score.hats, hit(_hat));
        RenderPiece(_hats, _grid, span, score.openHats, hit(_openHat));
        mixIn(_hats, 0.22f, 0.3f, nullptr, 0.0f);
        if (stop) return Stopped();

        const auto instrument = [rate](Samples (*play)(float, std::int64_t, float)) {
            return [play, rate](float hz, std::int64_t gate) { return play(hz, gate, rate); };
        };
        RenderPiece(_bass, _grid, span, score.bass, instrument(Bass));
        RenderPiece(_bass, _grid, span, score.heldBass, instrument(HeldBass), 0.8f);
        mixIn(_bass, 0.42f, 0.42f, pump.data(), 0.5f);
        RenderPiece(_arp, _grid, span, score.arp, instrument(Arp));
        mixIn(_arp, 0.2f, 0.2f, pump.data(), 0.3f);
        for (std::size_t k = 0; k < frames; ++k) send[k] = 0.12f * part[k];
        if (stop) return Stopped();
        RenderPiece(_lead, _grid, span, score.lead, instrument(Lead));
        mixIn(_lead, 0.22f, 0.22f, nullptr, 0.0f);
        for (std::size_t k = 0; k < frames; ++k) send[k] += 0.07f * part[k];

        // The pad holds the bar's chord (its lowest three tones).
        const PadSound sound{{0.08f, 0.4f, 0.7f, 0.3f}, 1.0046f, 1600.0f};
        if (first % kSteps == 0) {
            const auto& tones = ChordOf(bar).tones;
            _pads.emplace_back(std::array{tones[0], tones[1], tones[2]}, _grid.FrameOf(16.0f), sound, rate);
        }
        const float padGain = PadGain(bar);
        Stereo pad(span.frames);
        AddChords(_pads, pad);
        for (std::size_t k = 0; k < frames; ++k) {
            mix.left[k] += padGain * pump[k] * pad.left[k];
            mix.right[k] += padGain * pump[k] * pad.right[k];
        }
        if (stop) return Stopped();

        // The arpeggio and the lead echo from side to side, three steps apart.
        AddEffect(_echo, send, 1.0f, mix.left.data(), mix.right.data());
        for (std::size_t k = 0; k < frames; ++k) {
            mix.left[k] = kMasterGain * _dcLeft.Process(SoftClip(mix.left[k]));
            mix.right[k] = kMasterGain * _dcRight.Process(SoftClip(mix.right[k]));
        }
        return AudioClip("music_game", static_cast<std::int32_t>(rate), mix.left, mix.right);
    }

private:
    AudioClip Stopped() const {
        return AudioClip("music_game", static_cast<std::int32_t>(_grid.sampleRate), 2, std::vector<float>{});
    }

    SongGrid _grid;
    std::int32_t _stepsPerPiece;
    std::shared_ptr<const Score> _score;
    std::shared_ptr<const std::vector<float>> _pump;
    std::shared_ptr<const Samples> _kick, _snare, _hat, _openHat;
    RingingBus _centre, _hats, _bass, _arp, _lead;
    std::vector<PadNotes> _pads;  // the bar's chord, and the one before it while it rings out
    PingPongEcho _echo;
    OnePoleHighPass _dcLeft, _dcRight;
    std::int32_t _piece = 0;
};

}  // namespace

AudioClip MusicGame(float rate) { return MusicGame(rate, kGameStepsPerPiece); }

AudioClip MusicGame(float rate, std::int32_t stepsPerPiece) {
    return StreamedMusicLoop("MusicGame", "music_game", {kBpm, kBars, rate}, stepsPerPiece,
                             [=] { return std::make_unique<GameMusic>(rate, stepsPerPiece); });
}

}  // namespace zo::clips
