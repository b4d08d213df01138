/*
 * Plays the scene's music and sound effects through two audio sources. Awake claims Instance if it
 * is free, then applies the stored volumes and assigns the music clip. Effects go through the
 * static PlayFx to the live Instance, so its source and volume are used even when another manager
 * supplies the clip. The music and volume calls act on the manager they are called on.
 */
#include "audio/sound_manager.h"

#include <array>

#include "platform/audio/audio_source.h"
#include "services/game_manager.h"

namespace zo {

void SoundManager::Reflect(FieldVisitor& v) {
    v.Field("MusicVolume", MusicVolume);
    v.Field("MusicSource", MusicSource);
    v.AssetField("Music", &Music, AudioClipAssetType());
    v.Field("FxVolume", FxVolume);
    v.Field("FxSource", FxSource);
    v.AssetField("CoinClip", &CoinClip, AudioClipAssetType());
    v.AssetField("HealClip", &HealClip, AudioClipAssetType());
    v.AssetField("UpgradeClip", &UpgradeClip, AudioClipAssetType());
    v.AssetField("ExplosionClip", &ExplosionClip, AudioClipAssetType());
}

void SoundManager::Awake() {
    // The first live manager stays in charge; a later one still sets up its own sources.
    if (!Instance) Instance = Ref<SoundManager>(this);
    const GameSettings& settings = GameManager::Instance().GameSettings();
    SetMusicVolume(settings.MusicVolume());
    SetFxVolume(settings.FxVolume());
    if (AudioSource* music = MusicSource.get()) music->clip = Music;
}

void SoundManager::PlayFx(const std::shared_ptr<const AudioClip>& clip, float scale) {
    if (SoundManager* live = Instance.get()) live->PlayFx_(clip, scale);
}

void SoundManager::PlayExplosion() {
    // The clip is read from the live manager, so this needs the null check before PlayFx makes its
    // own.
    if (SoundManager* live = Instance.get()) PlayFx(live->ExplosionClip);
}

void SoundManager::PlayCoin() { PlayFx(CoinClip); }
void SoundManager::PlayHeal() { PlayFx(HealClip); }
void SoundManager::PlayUpgrade() { PlayFx(UpgradeClip); }

void SoundManager::PlayMusic() {
    if (AudioSource* music = MusicSource.get()) {
        music->Stop();
        music->Play();
    }
}

void SoundManager::SetMusicVolume(float value) {
    MusicVolume = value;
    if (AudioSource* music = MusicSource.get()) music->SetVolume(value);
}

void SoundManager::SetFxVolume(float value) {
    FxVolume = value;
    if (AudioSource* fx = FxSource.get()) fx->SetVolume(value);
}

void SoundManager::PlayFx_(const std::shared_ptr<const AudioClip>& clip, float scale) {
    AudioSource* fx = FxSource.get();
    if (!fx || !clip) return;
    const std::vector<std::shared_ptr<const AudioClip>>& takes = clip->Takes();
    // A clip without other takes plays at an even gain and leaves the take counter alone.
    if (takes.empty()) {
        fx->PlayOneShot(clip, FxVolume * scale);
        return;
    }
    // Takes and gains in two cycles of different lengths, so the pairs repeat only every 35 shots.
    static constexpr std::array<float, 7> kGains{1.0f, 0.84f, 0.93f, 0.88f, 0.97f, 0.8f, 0.91f};
    // One counter serves all clips with takes, so playing one of them also moves the others on.
    // Being unsigned, it wraps to 0 without harm.
    const std::uint32_t n = _takePlays++;
    // Take 0 is the clip itself and the listed takes follow. With four takes, n = 7 gives 7 % 5 =
    // 2, hence takes[1], at gain 7 % 7 = 0, hence 1.0. Five sounds and seven gains make the 35
    // pairs.
    const std::size_t take = n % (takes.size() + 1);
    fx->PlayOneShot(take == 0 ? clip : takes[take - 1], FxVolume * scale * kGains[n % kGains.size()]);
}

}  // namespace zo
