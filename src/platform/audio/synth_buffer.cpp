/*
 * Does the plain arithmetic on sample buffers from which sounds are built and finished. AddWrapped
 * cuts its source into runs that fit the loop and passes each to AddAt, which does the mixing.
 * Everything but Silence changes the caller's samples in place.
 */
#include "platform/audio/synth_buffer.h"

#include <algorithm>
#include <cmath>

namespace zo::synth {

Samples Silence(float seconds, float sampleRate) {
    return Samples(static_cast<std::size_t>(std::max<std::int64_t>(0, std::llround(seconds * sampleRate))), 0.0f);
}

void AddAt(std::span<float> target, std::span<const float> source, std::int64_t offset, float gain) {
    const auto size = static_cast<std::int64_t>(target.size());
    // Both bounds index `source`: with a target of 10, a source of 8 and an offset of -3, source 3
    // to 7 lands on target 0 to 4.
    const std::int64_t begin = std::max<std::int64_t>(0, -offset);
    const std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(source.size()), size - offset);
    for (std::int64_t i = begin; i < end; ++i)
        target[static_cast<std::size_t>(offset + i)] += gain * source[static_cast<std::size_t>(i)];
}

void AddWrapped(std::span<float> target, std::span<const float> source, std::int64_t offset, float gain) {
    const auto size = static_cast<std::int64_t>(target.size());
    if (size == 0) return;
    // The remainder keeps the sign of `offset`: in a loop of 10, -3 stays -3 and then becomes 7.
    std::int64_t start = offset % size;
    if (start < 0) start += size;
    std::size_t done = 0;
    while (done < source.size()) {
        const auto run = std::min<std::size_t>(source.size() - done, static_cast<std::size_t>(size - start));
        AddAt(target, source.subspan(done, run), start, gain);
        done += run;
        start = 0;
    }
}

void Fade(std::span<float> samples, std::int64_t fadeIn, std::int64_t fadeOut) {
    const auto size = static_cast<std::int64_t>(samples.size());
    fadeIn = std::min(fadeIn, size);
    fadeOut = std::min(fadeOut, size);
    for (std::int64_t i = 0; i < fadeIn; ++i)
        samples[static_cast<std::size_t>(i)] *= static_cast<float>(i) / static_cast<float>(fadeIn);
    // Counts back from the end, so the last sample is multiplied by 0. Where the two fades
    // overlap, both factors apply.
    for (std::int64_t i = 0; i < fadeOut; ++i)
        samples[static_cast<std::size_t>(size - 1 - i)] *= static_cast<float>(i) / static_cast<float>(fadeOut);
}

void ScaleToPeak(std::span<const std::span<float>> channels, float peak) {
    float largest = 0.0f;
    for (std::span<float> channel : channels)
        for (float s : channel) largest = std::max(largest, std::fabs(s));
    if (largest <= 0.0f) return;
    // One gain for all channels keeps their balance: peaks of 0.5 and 0.25 scaled to 0.9 become
    // 0.9 and 0.45.
    const float gain = peak / largest;
    for (std::span<float> channel : channels)
        for (float& s : channel) s *= gain;
}

void ScaleToPeak(std::span<float> samples, float peak) {
    const std::span<float> one[] = {samples};
    ScaleToPeak(one, peak);
}

}  // namespace zo::synth
