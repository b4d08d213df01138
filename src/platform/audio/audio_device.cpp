/*
 * Passes each call on to a single mixer, created at once or on first need. Opening, format
 * queries, waiting and captures create it if it is missing. Pausing and the counters do not:
 * without a mixer they use the remembered pause flag or report zero.
 */
#include "platform/audio/audio_device.h"

#include <thread>

#include "platform/audio/audio_mixer.h"

namespace zo {

AudioDevice::AudioDevice(const AudioDeviceOptions& options) : _options(options) {
    if (!options.openLater) Open();
}

AudioDevice::~AudioDevice() = default;

void AudioDevice::Open() { Mixer_(); }

// Const because plain queries such as SampleRate() can be the call that creates the mixer.
detail::Mixer& AudioDevice::Mixer_() const {
    if (!_mixer) {
        _mixer = std::make_shared<detail::Mixer>(_options);
        // Hands over a pause requested before the mixer existed; from then on the mixer holds the
        // pause state and _paused is no longer read.
        if (_paused) _mixer->SetPaused(true);
    }
    return *_mixer;
}

bool AudioDevice::IsOpen() const { return Mixer_().IsOpen(); }
std::int32_t AudioDevice::SampleRate() const { return Mixer_().SampleRate(); }
std::int32_t AudioDevice::Channels() const { return Mixer_().Channels(); }
void AudioDevice::SetPaused(bool paused) {
    if (_mixer)
        _mixer->SetPaused(paused);
    else
        _paused = paused;
}
bool AudioDevice::IsPaused() const { return _mixer ? _mixer->IsPaused() : _paused; }
std::int32_t AudioDevice::OneShotsPlaying() const { return _mixer ? _mixer->OneShotsPlaying(0) : 0; }
std::int64_t AudioDevice::MixedFrames() const { return _mixer ? _mixer->MixedFrames() : 0; }
bool AudioDevice::MakeStreamsAhead(bool spareTime) { return _mixer && _mixer->MakeStreamsAhead(spareTime); }
std::int64_t AudioDevice::StreamGapFrames() const { return _mixer ? _mixer->StreamGapFrames() : 0; }

bool AudioDevice::WaitForMixedFrames(std::int64_t frames, std::chrono::milliseconds timeout) const {
    // Also makes sure _mixer exists for the direct uses below.
    if (!Mixer_().IsOpen()) return false;
    // Counts from this call: with 48000 frames mixed and 1024 asked for, it waits for 49024.
    const std::int64_t target = _mixer->MixedFrames() + frames;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (_mixer->MixedFrames() < target) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void AudioDevice::BeginCapture(std::int64_t frames, CaptureStart start) { Mixer_().BeginCapture(frames, start); }

std::optional<MixedAudio> AudioDevice::EndCapture(std::chrono::milliseconds timeout) {
    return Mixer_().EndCapture(timeout);
}

}  // namespace zo
