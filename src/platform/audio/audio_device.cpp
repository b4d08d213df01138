#include "platform/audio/audio_device.h"

#include <thread>

#include "platform/audio/audio_mixer.h"

namespace zo {

AudioDevice::AudioDevice(const AudioDeviceOptions& options) : _mixer(std::make_shared<detail::Mixer>(options)) {}

AudioDevice::~AudioDevice() = default;

bool AudioDevice::IsOpen() const { return _mixer->IsOpen(); }
std::int32_t AudioDevice::SampleRate() const { return _mixer->SampleRate(); }
std::int32_t AudioDevice::Channels() const { return _mixer->Channels(); }
void AudioDevice::SetPaused(bool paused) { _mixer->SetPaused(paused); }
bool AudioDevice::IsPaused() const { return _mixer->IsPaused(); }
std::int32_t AudioDevice::OneShotsPlaying() const { return _mixer->OneShotsPlaying(0); }
std::int64_t AudioDevice::MixedFrames() const { return _mixer->MixedFrames(); }
bool AudioDevice::MakeStreamsAhead(bool spareTime) { return _mixer->MakeStreamsAhead(spareTime); }
std::int64_t AudioDevice::StreamGapFrames() const { return _mixer->StreamGapFrames(); }

bool AudioDevice::WaitForMixedFrames(std::int64_t frames, std::chrono::milliseconds timeout) const {
    if (!_mixer->IsOpen()) return false;
    const std::int64_t target = _mixer->MixedFrames() + frames;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (_mixer->MixedFrames() < target) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void AudioDevice::BeginCapture(std::int64_t frames, CaptureStart start) { _mixer->BeginCapture(frames, start); }

std::optional<MixedAudio> AudioDevice::EndCapture(std::chrono::milliseconds timeout) {
    return _mixer->EndCapture(timeout);
}

}  // namespace zo
