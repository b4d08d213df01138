#pragma once
/// Records what SDL_mixer mixed, fed from its post-mix hook on the audio thread, so tests and
/// tools can measure the real output of the mixer (every channel volume applied, every
/// overlap summed and clipped as the player hears it).
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace zo {

/// A stretch of the mixer's output: interleaved float samples.
struct MixedAudio {
    std::int32_t sampleRate = 0;
    std::int32_t channels = 0;
    std::vector<float> samples;

    std::int64_t Frames() const { return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0; }
    Loudness Measure() const { return MeasureLoudness(samples); }
};

/// When a capture starts recording.
enum class CaptureStart : std::uint8_t {
    Now,         ///< with the next mixed buffer
    FirstSound,  ///< with the first mixed buffer that is not silence
};

/// A one-at-a-time recorder of mixed 16-bit buffers. `Feed` runs on the audio thread and
/// never allocates or blocks; everything else runs on the main thread while the audio
/// thread is held off (see detail::Mixer::SyncWithAudioThread).
class MixCapture {
public:
    /// Prepares to record `frames` frames of `channels` channels.
    void Arm(std::int64_t frames, std::int32_t channels, CaptureStart start);
    /// Called with every mixed buffer (interleaved signed 16-bit samples).
    void Feed(const std::int16_t* samples, std::int64_t count);
    bool Full() const { return _state.load(std::memory_order_acquire) == State::Full; }
    /// Stops recording: Feed ignores every buffer from its next call on.
    void Stop() { _state.store(State::Idle, std::memory_order_release); }
    /// Hands over what was recorded; only after Stop, once no Feed is running.
    std::vector<float> Take();

private:
    enum class State : std::uint8_t { Idle, WaitingForSound, Recording, Full };
    std::vector<float> _samples;
    std::size_t _written = 0;
    std::atomic<State> _state{State::Idle};
};

}  // namespace zo
