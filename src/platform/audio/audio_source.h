#pragma once
/// An audio source component: a clip, a volume, play / stop / pause, looping, and one-shots that
/// overlap freely, each as loud as the source's volume times its own scale.
#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/core/asset.h"
#include "platform/core/component.h"

namespace zo {

/// The asset kind of clips: scene data names a synthesised clip ("coin", "music_game").
const AssetTypeInfo& AudioClipAssetType();

class AudioSource : public Component {
    ZO_COMPONENT(AudioSource, Component)
public:
    AudioSource() = default;
    AudioSource(const AudioSource& o);
    AudioSource& operator=(const AudioSource& o);
    ~AudioSource() override;

    std::shared_ptr<const AudioClip> clip;
    /// 0..1; changes apply to what is playing at once.
    float volume = 1.0f;
    bool loop = false;
    bool playOnAwake = false;

    void Reflect(FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
    void OnDisable() override;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const;
    /// Plays `oneShot` once over whatever else plays, at volume × `volumeScale`.
    void PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale = 1.0f);

private:
    std::int32_t _voice = -1;   // the mixer channel of the main clip, or -1
    float _appliedVolume = -1.0f;
};

}  // namespace zo
