/*
 * Forwards playback calls to the device's mixer under the id that AddVoice returned. The weak
 * pointer is locked for one call at a time, so a voice doesn't keep the mixer alive, and once it
 * is gone calls make no sound and queries answer false or 0. Clip and loop flag stay here until
 * Play hands them over, while volume and pause exemption are passed on when set.
 */
#include "platform/audio/audio_voice.h"

#include <algorithm>
#include <utility>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"

namespace zo {

// A voice is made to play: the device opens now if it has not yet.
AudioVoice::AudioVoice(AudioDevice& device) : _id(device.Mixer_().AddVoice()) { _mixer = device._mixer; }

AudioVoice::~AudioVoice() {
    if (auto mixer = _mixer.lock()) mixer->RemoveVoice(_id);
}

// The source is left with no mixer and id 0, so its destructor removes nothing.
AudioVoice::AudioVoice(AudioVoice&& other) noexcept
    : _mixer(std::move(other._mixer)),
      _id(std::exchange(other._id, 0)),
      _clip(std::move(other._clip)),
      _volume(other._volume),
      _loop(other._loop),
      _ignorePause(other._ignorePause) {}

AudioVoice& AudioVoice::operator=(AudioVoice&& other) noexcept {
    if (this == &other) return *this;
    // Must run before _id is overwritten, or the old voice would keep its channel with nobody left
    // to remove it.
    if (auto mixer = _mixer.lock()) mixer->RemoveVoice(_id);
    _mixer = std::move(other._mixer);
    _id = std::exchange(other._id, 0);
    _clip = std::move(other._clip);
    _volume = other._volume;
    _loop = other._loop;
    _ignorePause = other._ignorePause;
    return *this;
}

void AudioVoice::SetClip(std::shared_ptr<const AudioClip> clip) {
    if (clip == _clip) return;
    if (auto mixer = _mixer.lock()) mixer->StopClip(_id);  // one-shots are not tied to the clip
    _clip = std::move(clip);
}

void AudioVoice::SetVolume(float volume) {
    // For example, 1.5 becomes 1.0, and a voice already at 1.0 then returns without calling the
    // mixer.
    const float clamped = std::clamp(volume, 0.0f, 1.0f);
    if (clamped == _volume) return;  // every sound started applies the volume itself
    _volume = clamped;
    if (auto mixer = _mixer.lock()) mixer->SetVolume(_id, _volume);
}

void AudioVoice::SetIgnorePause(bool ignore) {
    _ignorePause = ignore;
    if (auto mixer = _mixer.lock()) mixer->SetIgnorePause(_id, ignore);
}

void AudioVoice::Play() {
    if (!_clip) return;
    if (auto mixer = _mixer.lock()) mixer->Play(_id, *_clip, _loop);
}

void AudioVoice::Stop() {
    if (auto mixer = _mixer.lock()) mixer->Stop(_id);
}

void AudioVoice::Pause() {
    if (auto mixer = _mixer.lock()) mixer->SetVoicePaused(_id, true);
}

void AudioVoice::UnPause() {
    if (auto mixer = _mixer.lock()) mixer->SetVoicePaused(_id, false);
}

bool AudioVoice::IsPlaying() const {
    auto mixer = _mixer.lock();
    return mixer && mixer->IsPlaying(_id);
}

void AudioVoice::PlayOneShot(const AudioClip& clip, float volumeScale) {
    if (auto mixer = _mixer.lock()) mixer->PlayOneShot(_id, clip, volumeScale);
}

std::int32_t AudioVoice::OneShotsPlaying() const {
    auto mixer = _mixer.lock();
    // The mixer reads id 0 as all voices, so a silent voice must answer 0 itself.
    return mixer && _id != 0 ? mixer->OneShotsPlaying(_id) : 0;
}

}  // namespace zo
