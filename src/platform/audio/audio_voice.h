#pragma once
/// A sound source on the audio device: one clip that it plays, stops, pauses and loops on a
/// channel of its own, at a volume; and any number of overlapping one-shots of other clips,
/// each at the source's volume times a scale. This is what a scene's audio source wraps.
#include <cstdint>
#include <memory>

#include "platform/audio/audio_clip.h"

namespace zo {

class AudioDevice;
namespace detail {
class Mixer;
}

class AudioVoice {
public:
    /// A voice on `device`. If the device closes first, the voice falls silent.
    explicit AudioVoice(AudioDevice& device);
    /// Stops everything this voice plays.
    ~AudioVoice();
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;
    AudioVoice(AudioVoice&& other) noexcept;
    AudioVoice& operator=(AudioVoice&& other) noexcept;

    /// The clip that Play plays. Setting a different clip stops the one playing.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    const std::shared_ptr<const AudioClip>& Clip() const { return _clip; }

    /// Volume 0..1 (clamped), applied at once to the clip and to the one-shots still sounding.
    void SetVolume(float volume);
    float Volume() const { return _volume; }

    /// Whether Play loops the clip; takes effect at the next Play.
    void SetLoop(bool loop) { _loop = loop; }
    bool Loop() const { return _loop; }

    /// Whether this voice keeps playing while the device is paused (interface sounds).
    void SetIgnorePause(bool ignore);
    bool IgnorePause() const { return _ignorePause; }

    /// Plays the clip from its beginning (restarting it if it is playing). No clip: nothing.
    void Play();
    /// Stops the clip and this voice's one-shots.
    void Stop();
    /// Pauses the clip and this voice's one-shots where they are; UnPause resumes them.
    void Pause();
    void UnPause();
    /// Whether the clip is playing: started, not finished, stopped or paused on this voice.
    /// A pause of the whole device does not change it.
    bool IsPlaying() const;

    /// Plays `clip` once, over whatever else plays, at Volume() × `volumeScale` (clamped to
    /// 0..1). The clip may be released right after the call.
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f);
    /// How many of this voice's one-shots are sounding.
    std::int32_t OneShotsPlaying() const;

private:
    std::weak_ptr<detail::Mixer> _mixer;
    std::uint32_t _id = 0;
    std::shared_ptr<const AudioClip> _clip;
    float _volume = 1.0f;
    bool _loop = false;
    bool _ignorePause = false;
};

}  // namespace zo
