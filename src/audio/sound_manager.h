#pragma once
/// The scene's sound: one audio source for the music and one for the effects, and the clips of
/// the effects common to the whole game. Effects are one-shots on the effect source, so any
/// number of them overlap. An effect played while no live manager exists is skipped silently.
#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/core/game_object.h"

namespace zo {

class AudioSource;

class SoundManager : public Component {
    ZO_COMPONENT(SoundManager, Component)
public:
    /// The live manager that all calls go to: the first one created that still exists. A second
    /// manager does not replace it.
    inline static Ref<SoundManager> Instance;

    /// Volume of the music source, 0..1 (overwritten from the settings record on creation).
    float MusicVolume = 0.5f;
    Ref<AudioSource> MusicSource;
    /// The music of the scene; set as the music source's clip on creation, started by PlayMusic.
    std::shared_ptr<const AudioClip> Music;
    /// Volume of the effects, 0..1 (overwritten from the settings record on creation).
    float FxVolume = 0.5f;
    Ref<AudioSource> FxSource;
    std::shared_ptr<const AudioClip> CoinClip;
    std::shared_ptr<const AudioClip> HealClip;
    std::shared_ptr<const AudioClip> UpgradeClip;
    /// The explosion of a ship that has no explosion clip of its own.
    std::shared_ptr<const AudioClip> ExplosionClip;

    void Reflect(FieldVisitor& v) override;
    /// Becomes Instance if no live one exists; then, whether or not it did, takes both volumes
    /// from the settings record and gives the music source its clip (without starting it).
    void Awake() override;

    /// Plays `clip` once on the live Instance's effect source; nothing without a live Instance.
    /// The clip is scaled by FxVolume on top of the source's own volume (also FxVolume), so an
    /// effects volume of 0.5 plays at a quarter of the clip's loudness. `scale` lowers this one
    /// sound further (a preview's shots). A clip with other takes (the player's shot) plays them
    /// in turn, each a little softer or louder, so that a sound repeated several times a second
    /// does not drone.
    static void PlayFx(const std::shared_ptr<const AudioClip>& clip, float scale = 1.0f);
    /// PlayFx with the live Instance's ExplosionClip; nothing without a live Instance.
    static void PlayExplosion();
    /// PlayFx with this manager's CoinClip (played by the live Instance).
    void PlayCoin();
    void PlayHeal();
    void PlayUpgrade();
    /// Stops the music source and starts it again, so the music plays from its beginning.
    void PlayMusic();
    /// MusicVolume = value, applied to the music source at once.
    void SetMusicVolume(float value);
    /// FxVolume = value, applied to the effect source at once.
    void SetFxVolume(float value);

    static void Operations(OperationTable<SoundManager>& t) {
        t.Add<&SoundManager::PlayCoin>("PlayCoin");
        t.Add<&SoundManager::PlayHeal>("PlayHeal");
        t.Add<&SoundManager::PlayUpgrade>("PlayUpgrade");
        t.Add<&SoundManager::PlayMusic>("PlayMusic");
        t.Add<&SoundManager::SetMusicVolume>("SetMusicVolume");
        t.Add<&SoundManager::SetFxVolume>("SetFxVolume");
    }

private:
    /// Plays `clip` once on FxSource with FxVolume as the volume scale.
    void PlayFx_(const std::shared_ptr<const AudioClip>& clip, float scale);
    /// Counts the plays of clips with takes, to pick the next take and gain.
    std::uint32_t _takePlays = 0;
};

}  // namespace zo
