#pragma once
/// Time-based effects for the synthesiser: a damped feedback echo, a stereo ping-pong echo and
/// a small stereo reverb. They process whole blocks (tight loops the compiler can keep in
/// registers) and are linear and time-invariant, which is what lets a music loop be rendered
/// in its steady state (AddLoopEffect below).
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/audio/synth_filter.h"

namespace zo::synth {

/// A delay line of whole samples: Tap() reads the sample written `delay` samples ago.
class DelayLine {
public:
    explicit DelayLine(std::int64_t delaySamples);
    float Tap() const { return _buffer[_position]; }
    void Push(float x) {
        _buffer[_position] = x;
        if (++_position == _buffer.size()) _position = 0;
    }

private:
    std::vector<float> _buffer;
    std::size_t _position = 0;
};

/// A mono echo: each repeat `feedback` quieter and a little darker than the one before.
class Echo {
public:
    Echo(float delaySeconds, float feedback, float dampingHz, float sampleRate);
    /// Returns the echoes of the signal so far (the wet part only) after feeding `x`.
    float Process(float x);

private:
    DelayLine _line;
    OnePoleLowPass _damping;
    float _feedback;
};

/// A stereo echo whose repeats alternate between left and right.
class PingPongEcho {
public:
    PingPongEcho(float delaySeconds, float feedback, float dampingHz, float sampleRate);
    /// Feeds `input` and adds the wet left and right outputs into `left` and `right`
    /// (all three the same length).
    void Process(std::span<const float> input, std::span<float> left, std::span<float> right);

private:
    DelayLine _left, _right;
    OnePoleLowPass _damping;
    float _feedback;
};

/// A small stereo reverb: parallel damped comb filters (shared by both sides) into series
/// all-passes of slightly different lengths left and right, which decorrelates the sides
/// into width at half the cost of two separate reverbs.
class Reverb {
public:
    /// `decay` 0..1 sets the tail length (0.85 is a large hall), `dampingHz` its darkness.
    Reverb(float decay, float dampingHz, float sampleRate);
    /// Feeds `input` and adds the wet left and right outputs into `left` and `right`.
    void Process(std::span<const float> input, std::span<float> left, std::span<float> right);

private:
    struct Line {
        std::vector<float> buffer;
        std::size_t position = 0;
        float damped = 0.0f;  // a comb's damping low-pass state
    };
    void ProcessCombs(std::span<const float> input, std::span<float> sum);
    static void ProcessAllPass(Line& pass, std::span<float> signal);

    std::array<Line, 4> _combs;
    std::vector<Line> _allPassesLeft, _allPassesRight;
    float _feedback;
    float _damping;  // one-pole coefficient
    std::vector<float> _sum, _side;
};

/// Runs `effect` (PingPongEcho, Reverb) over `input`, carrying on from where it was, and adds
/// `gain` × its output into `left` and `right` (null: the output is discarded). Works in
/// blocks, so the only buffers are the caller's.
template <class Effect>
void AddEffect(Effect& effect, std::span<const float> input, float gain, float* left, float* right) {
    constexpr std::size_t kBlock = 2048;
    std::array<float, kBlock> wetLeft{}, wetRight{};
    for (std::size_t start = 0; start < input.size(); start += kBlock) {
        const std::size_t count = std::min(kBlock, input.size() - start);
        std::fill_n(wetLeft.begin(), count, 0.0f);
        std::fill_n(wetRight.begin(), count, 0.0f);
        effect.Process(input.subspan(start, count), std::span(wetLeft).first(count), std::span(wetRight).first(count));
        if (left == nullptr) continue;
        for (std::size_t i = 0; i < count; ++i) {
            left[start + i] += gain * wetLeft[i];
            right[start + i] += gain * wetRight[i];
        }
    }
}

/// Runs `effect` over the loop `input` in its steady state and adds `gain` × its output into
/// `left` and `right`: first over the `warmupFrames` frames that precede the loop's start when
/// it repeats, with the output discarded (the tail the loop leaves ringing into its start),
/// then over the whole loop. The result joins end to start seamlessly.
template <class Effect>
void AddLoopEffect(Effect& effect, std::span<const float> input, float gain, std::span<float> left,
                   std::span<float> right, std::int64_t warmupFrames) {
    if (input.empty()) return;
    // The warm-up: the loop's tail, preceded by whole repeats of the loop if it is longer.
    auto warmup = static_cast<std::size_t>(std::max<std::int64_t>(0, warmupFrames));
    AddEffect(effect, input.last(warmup % input.size()), 0.0f, nullptr, nullptr);
    for (warmup -= warmup % input.size(); warmup > 0; warmup -= input.size())
        AddEffect(effect, input, 0.0f, nullptr, nullptr);
    AddEffect(effect, input, gain, left.data(), right.data());
}

}  // namespace zo::synth
