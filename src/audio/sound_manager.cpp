#include "audio/sound_manager.h"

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

void SoundManager::PlayFx(const std::shared_ptr<const AudioClip>& clip) {
    if (SoundManager* live = Instance.get()) live->PlayFx_(clip);
}

void SoundManager::PlayExplosion() {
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

void SoundManager::PlayFx_(const std::shared_ptr<const AudioClip>& clip) {
    AudioSource* fx = FxSource.get();
    if (!fx || !clip) return;
    fx->PlayOneShot(clip, FxVolume);
}

}  // namespace zo
