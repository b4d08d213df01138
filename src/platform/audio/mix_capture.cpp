/*
 * Converts 16-bit mixer buffers to floats in storage that Arm sizes in advance, so Feed only
 * overwrites existing elements. Feed appends until that storage is full, and Take trims it to the
 * part written and moves it out, so a new capture has to begin with Arm.
 */
#include "platform/audio/mix_capture.h"

#include <algorithm>

namespace zo {

void MixCapture::Arm(std::int64_t frames, std::int32_t channels, CaptureStart start) {
    _samples.assign(static_cast<std::size_t>(std::max<std::int64_t>(0, frames) * channels), 0.0f);
    _written = 0;
    _state.store(start == CaptureStart::Now ? State::Recording : State::WaitingForSound, std::memory_order_release);
}

void MixCapture::Feed(const std::int16_t* samples, std::int64_t count) {
    State state = _state.load(std::memory_order_acquire);
    if (state == State::WaitingForSound) {
        // A silent buffer is dropped whole; the first with a non-zero sample is kept from its
        // start, leading zeros included.
        if (std::none_of(samples, samples + count, [](std::int16_t s) { return s != 0; })) return;
        state = State::Recording;
    }
    if (state != State::Recording) return;
    const auto take = std::min(static_cast<std::size_t>(count), _samples.size() - _written);
    for (std::size_t i = 0; i < take; ++i) _samples[_written + i] = static_cast<float>(samples[i]) / 32768.0f;
    _written += take;
    _state.store(_written == _samples.size() ? State::Full : State::Recording, std::memory_order_release);
}

std::vector<float> MixCapture::Take() {
    _samples.resize(_written);
    _written = 0;
    return std::move(_samples);
}

}  // namespace zo
