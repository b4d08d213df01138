#pragma once
/// An audio source component: a clip, a volume, play / stop / pause, looping, and one-shots that
/// overlap freely, each as loud as the source's volume times its own scale. Sources play on their
/// world's audio device (EngineSystems::audio), and clips are named from its clip library
/// (EngineSystems::clips).
#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_voice.h"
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
    /// 0..1; set it through SetVolume to change what is playing.
    float volume = 1.0f;
    void SetVolume(float v);
    bool loop = false;
    bool playOnAwake = false;

    /// Keeps playing while the game's sound is paused (interface sounds).
    bool ignoreListenerPause = false;

    void Reflect(FieldVisitor& v) override;
    void Awake() override;
    void OnDisable() override;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const;
    /// Plays `oneShot` once over whatever else plays, at volume × `volumeScale`.
    void PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale = 1.0f);

    /// Applies `volume`, `loop` and `clip` changed from code to what plays.
    void Apply();

private:
    AudioVoice* Voice_();
    std::unique_ptr<AudioVoice> _voice;  // made on first use, on the world's device
};

}  // namespace zo
