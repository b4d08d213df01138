#pragma once
/// Buffers of the synthesiser and the operations on them: mixing at an offset (clipped to the
/// buffer or wrapped round a loop), fades, peak scaling, soft clipping, stereo interleaving,
/// and running an effect over a loop in its steady state.
#include <cstdint>
#include <span>
#include <vector>

namespace zo::synth {

using Samples = std::vector<float>;

/// A planar stereo buffer.
struct Stereo {
    Samples left;
    Samples right;
    explicit Stereo(std::int64_t frames = 0)
        : left(static_cast<std::size_t>(frames), 0.0f), right(static_cast<std::size_t>(frames), 0.0f) {}
    std::int64_t Frames() const { return static_cast<std::int64_t>(left.size()); }
};

/// A buffer of `seconds` of silence.
Samples Silence(float seconds, float sampleRate);

/// Adds `gain` × `source` into `target` starting at frame `offset`; what falls outside
/// `target` is dropped.
void AddAt(std::span<float> target, std::span<const float> source, std::int64_t offset, float gain);

/// Adds `gain` × `source` into the loop `target` starting at `offset`, wrapping what runs past
/// the end round to the start, so a note that rings over the loop's end sounds at its start.
void AddWrapped(std::span<float> target, std::span<const float> source, std::int64_t offset, float gain);

/// Linear fade-in over the first `fadeIn` frames and fade-out over the last `fadeOut`.
void Fade(std::span<float> samples, std::int64_t fadeIn, std::int64_t fadeOut);

/// Scales every sample of every channel by one factor so that the largest magnitude becomes
/// `peak`. Silence stays silence.
void ScaleToPeak(std::span<const std::span<float>> channels, float peak);
void ScaleToPeak(std::span<float> samples, float peak);

/// A smooth saturator: about x for small x, approaching ±1 without a corner.
inline float SoftClip(float x) {
    if (x > 3.0f) return 1.0f;
    if (x < -3.0f) return -1.0f;
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

/// Calls `step(frame, record)` to run a stateful effect over a loop of `loopFrames` frames in
/// its steady state: first over the `warmupFrames` frames that precede the loop's start when
/// it repeats (its end, round as many times as needed) with record = false, which builds the
/// tail the loop leaves ringing into its start; then over every frame of the loop with
/// record = true. The recorded output then joins end to start seamlessly.
template <class Step>
void RunOverLoop(std::int64_t loopFrames, std::int64_t warmupFrames, Step&& step) {
    if (loopFrames <= 0) return;
    std::int64_t frame = (loopFrames - warmupFrames % loopFrames) % loopFrames;
    for (std::int64_t n = 0; n < warmupFrames; ++n) {
        step(frame, false);
        if (++frame == loopFrames) frame = 0;
    }
    for (std::int64_t i = 0; i < loopFrames; ++i) step(i, true);
}

/// Removes DC from a loop (a 20 Hz high-pass in its steady state), in place.
void RemoveLoopDc(std::span<float> loop, float sampleRate);

}  // namespace zo::synth
