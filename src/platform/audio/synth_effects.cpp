/*
 * Implements echoes and a reverb on circular delay lines whose contents persist between calls, so
 * a signal may be fed in consecutive blocks. The mono echo returns its wet sample, while the
 * ping-pong echo and the reverb add wet output to the caller's buffers, which must be at least as
 * long as the input. In the reverb, four parallel combs build one shared tail, and each side then
 * passes its own copy through its own all-passes.
 */
#include "platform/audio/synth_effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace zo::synth {

namespace {
std::int64_t Samples(float seconds, float sampleRate) {
    // The minimum of one matters to the reverb: an empty line would give runs of length zero and a
    // remainder by zero when its position wraps.
    return std::max<std::int64_t>(1, std::llround(seconds * sampleRate));
}
}  // namespace

DelayLine::DelayLine(std::int64_t delaySamples)
    : _buffer(static_cast<std::size_t>(std::max<std::int64_t>(1, delaySamples)), 0.0f) {}

Echo::Echo(float delaySeconds, float feedback, float dampingHz, float sampleRate)
    : _line(Samples(delaySeconds, sampleRate)), _damping(dampingHz, sampleRate), _feedback(feedback) {}

float Echo::Process(float x) {
    // Tap comes before Push because both use the same slot; the other order would shorten the
    // delay by one sample. The first repeat is undamped, since the filter sits in the feedback
    // path, and feedback must stay below 1 in magnitude for the repeats to die away.
    const float wet = _line.Tap();
    _line.Push(x + _feedback * _damping.Process(wet));
    return wet;
}

PingPongEcho::PingPongEcho(float delaySeconds, float feedback, float dampingHz, float sampleRate)
    : _left(Samples(delaySeconds, sampleRate)),
      _right(Samples(delaySeconds, sampleRate)),
      _damping(dampingHz, sampleRate),
      _feedback(feedback) {}

void PingPongEcho::Process(std::span<const float> input, std::span<float> left, std::span<float> right) {
    for (std::size_t i = 0; i < input.size(); ++i) {
        // Both taps are read before either push, so each crossing takes one full delay D. An
        // impulse sounds left at D, right at 2D and left again at 3D. Feedback and damping apply
        // once per round trip, so the first left and right repeats are equally loud.
        const float wetLeft = _left.Tap();
        const float wetRight = _right.Tap();
        _left.Push(input[i] + _feedback * _damping.Process(wetRight));  // enters left, then bounces
        _right.Push(wetLeft);
        left[i] += wetLeft;
        right[i] += wetRight;
    }
}

// Comb and all-pass lengths in seconds: mutually prime-ish lengths in the range that rooms
// produce, so the echoes blur into a tail instead of ringing at one pitch.
namespace {
constexpr std::array<float, 4> kCombSeconds{0.02531f, 0.02694f, 0.02896f, 0.03075f};
constexpr std::array<float, 2> kAllPassSeconds{0.01261f, 0.01000f};
constexpr float kStereoSpreadSeconds = 0.00231f;
constexpr float kAllPassGain = 0.5f;
}  // namespace

// The feedback limit of 0.97 keeps the tail decaying even when decay is 1. The damping value is
// the share of new input in a one-pole low-pass, with the cutoff capped at 0.45 of the sample
// rate.
Reverb::Reverb(float decay, float dampingHz, float sampleRate)
    : _feedback(std::clamp(decay, 0.0f, 0.97f)),
      _damping(1.0f - std::exp(-6.28318530718f * std::min(dampingHz, 0.45f * sampleRate) / sampleRate)) {
    auto line = [sampleRate](float seconds) {
        return Line{std::vector<float>(static_cast<std::size_t>(Samples(seconds, sampleRate)), 0.0f)};
    };
    for (std::size_t c = 0; c < _combs.size(); ++c) _combs[c] = line(kCombSeconds[c]);
    for (float seconds : kAllPassSeconds) {
        _allPassesLeft.push_back(line(seconds));
        // At 48000 Hz the first pair of lines is 605 samples long on the left and 716 on the
        // right.
        _allPassesRight.push_back(line(seconds + kStereoSpreadSeconds));
    }
}

// Each stage runs over the whole block at once, in runs that end where a delay line wraps,
// so the inner loops carry no wrap test. The four combs share one loop: their feedback paths
// are independent, so the processor overlaps them.
void Reverb::ProcessCombs(std::span<const float> input, std::span<float> sum) {
    std::size_t i = 0;
    while (i < input.size()) {
        std::size_t run = input.size() - i;
        // The comb nearest its end sets the run. At 48000 Hz the lines hold 1215, 1293, 1390 and
        // 1476 samples, so a first block of 2048 splits into runs of 1215, 78, 97, 86 and 572.
        for (const Line& comb : _combs) run = std::min(run, comb.buffer.size() - comb.position);
        float* a = _combs[0].buffer.data() + _combs[0].position;
        float* b = _combs[1].buffer.data() + _combs[1].position;
        float* c = _combs[2].buffer.data() + _combs[2].position;
        float* d = _combs[3].buffer.data() + _combs[3].position;
        // The filter states live in locals during the run and must be stored back after it, or the
        // damping would restart from old values.
        float da = _combs[0].damped, db = _combs[1].damped, dc = _combs[2].damped, dd = _combs[3].damped;
        const float keep = 1.0f - _damping, take = _damping;
        for (std::size_t j = 0; j < run; ++j) {
            const float x = input[i + j];
            const float ya = a[j], yb = b[j], yc = c[j], yd = d[j];
            da = keep * da + take * ya;
            db = keep * db + take * yb;
            dc = keep * dc + take * yc;
            dd = keep * dd + take * yd;
            a[j] = x + _feedback * da;
            b[j] = x + _feedback * db;
            c[j] = x + _feedback * dc;
            d[j] = x + _feedback * dd;
            sum[i + j] += (ya + yb) + (yc + yd);
        }
        _combs[0].damped = da, _combs[1].damped = db, _combs[2].damped = dc, _combs[3].damped = dd;
        for (Line& comb : _combs) comb.position = (comb.position + run) % comb.buffer.size();
        i += run;
    }
}

void Reverb::ProcessAllPass(Line& pass, std::span<float> signal) {
    std::size_t i = 0;
    while (i < signal.size()) {
        const std::size_t run = std::min(signal.size() - i, pass.buffer.size() - pass.position);
        float* line = pass.buffer.data() + pass.position;
        for (std::size_t j = 0; j < run; ++j) {
            const float delayed = line[j];
            // With a gain of 0.5, an impulse of 1 gives -0.5 at once, 0.75 after one line length
            // and 0.375 after two. The squares of the whole response add up to 1, so the stage
            // smears the signal without changing its energy.
            const float fed = signal[i + j] + kAllPassGain * delayed;
            line[j] = fed;
            signal[i + j] = delayed - kAllPassGain * fed;
        }
        pass.position = (pass.position + run) % pass.buffer.size();
        i += run;
    }
}

void Reverb::Process(std::span<const float> input, std::span<float> left, std::span<float> right) {
    _sum.assign(input.size(), 0.0f);
    ProcessCombs(input, _sum);
    const float gain = 1.0f / static_cast<float>(kCombSeconds.size());
    for (auto [passes, output] : {std::pair{&_allPassesLeft, left}, std::pair{&_allPassesRight, right}}) {
        // The all-passes work in place, so each side starts from a fresh copy and the comb sum
        // stays intact for the other.
        _side = _sum;
        for (Line& pass : *passes) ProcessAllPass(pass, _side);
        for (std::size_t i = 0; i < input.size(); ++i) output[i] += gain * _side[i];
    }
}

}  // namespace zo::synth
