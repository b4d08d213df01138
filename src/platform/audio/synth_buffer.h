#pragma once
/// Buffers of the synthesiser and the operations on them: mixing at an offset (clipped to the
/// buffer or wrapped round a loop), fades, peak scaling and soft clipping.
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

}  // namespace zo::synth
