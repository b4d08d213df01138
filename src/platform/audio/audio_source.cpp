/*
 * Keeps the public fields as the settings and pushes them into an AudioVoice made on the first
 * Play or PlayOneShot, so a source that never sounds takes no voice. Both go through Voice_(),
 * which applies the fields again each time, while the other controls act only on a voice that
 * already exists. In a world without an audio device no voice is made, and the calls do nothing.
 */
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_device.h"
#include "platform/audio/clip_library.h"
#include "platform/core/world.h"

namespace zo {

const AssetTypeInfo& AudioClipAssetType() {
    static const AssetTypeInfo info = MakeAssetTypeInfo<AudioClip>(
        "AudioClip", "clips",
        [](World& world, std::string_view name, std::string& error) -> std::shared_ptr<const void> {
            const ClipLibrary* library = world.systems().clips;
            if (!library) {
                error = "no sound clips are available";
                return nullptr;
            }
            auto clip = library->Find(name);
            if (!clip) error = "no sound clip named '" + std::string(name) + "'";
            return clip;
        });
    return info;
}

// The copy takes the settings but not the voice: it starts silent and makes its own when first
// played.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip(o.clip),
      volume(o.volume),
      loop(o.loop),
      playOnAwake(o.playOnAwake),
      ignoreListenerPause(o.ignoreListenerPause) {}

AudioSource& AudioSource::operator=(const AudioSource& o) {
    Component::operator=(o);
    clip = o.clip;
    volume = o.volume;
    loop = o.loop;
    playOnAwake = o.playOnAwake;
    ignoreListenerPause = o.ignoreListenerPause;
    // This source keeps its own voice, silenced; the new settings reach it at the next Apply.
    if (_voice) _voice->Stop();
    return *this;
}

AudioSource::~AudioSource() = default;

void AudioSource::Reflect(FieldVisitor& v) {
    v.AssetField("clip", &clip, AudioClipAssetType());
    v.Field("volume", volume);
    v.Field("loop", loop);
    v.Field("playOnAwake", playOnAwake);
    v.Field("ignoreListenerPause", ignoreListenerPause);
}

AudioVoice* AudioSource::Voice_() {
    if (!_voice)
        if (AudioDevice* device = world().systems().audio) _voice = std::make_unique<AudioVoice>(*device);
    if (_voice) Apply();
    return _voice.get();
}

void AudioSource::Apply() {
    if (!_voice) return;
    if (_voice->Clip() != clip) _voice->SetClip(clip);
    _voice->SetVolume(volume);
    _voice->SetLoop(loop);
    _voice->SetIgnorePause(ignoreListenerPause);
}

void AudioSource::SetVolume(float v) {
    // The field keeps the raw value and the voice clamps it: 1.5 stays 1.5 here but sounds as 1.0.
    volume = v;
    if (_voice) _voice->SetVolume(v);
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    if (_voice) _voice->Stop();
}

void AudioSource::Play() {
    if (AudioVoice* v = Voice_()) v->Play();
}
void AudioSource::Stop() {
    if (_voice) _voice->Stop();
}
void AudioSource::Pause() {
    if (_voice) _voice->Pause();
}
void AudioSource::UnPause() {
    if (_voice) _voice->UnPause();
}
bool AudioSource::isPlaying() const { return _voice && _voice->IsPlaying(); }

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) return;
    // Voice_() applies the fields first, so a `clip` changed since the last play stops the old
    // clip even when only a one-shot is asked for.
    if (AudioVoice* v = Voice_()) v->PlayOneShot(*oneShot, volumeScale);
}

}  // namespace zo
