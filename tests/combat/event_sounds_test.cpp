// Which clip each gameplay event plays, heard on the mixer's real output: every clip here is a
// tone of its own loudness, so the loudness of what is mixed tells the clip apart.
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "audio/sound_manager.h"
#include "battle_fixture.h"
#include "combat/enemy.h"
#include "combat/gun.h"
#include "combat/player.h"
#include "gameplay/coin.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"

namespace zo::test {
namespace {

using namespace std::chrono_literals;

class EventSounds : public Battle {
protected:
    EventSounds() : device(Options()) {
        world.systems().audio = &device;
        Manager();
        GameObject& root = world.CreateObject("sound_manager");
        root.SetActive(false);
        auto& fx = world.CreateObject("fx", &root).AddComponent<AudioSource>();
        sound = &root.AddComponent<SoundManager>();
        sound->FxSource = Ref<AudioSource>(&fx);
        sound->CoinClip = Tone("coin", 0.1f);
        sound->HealClip = Tone("heal", 0.2f);
        sound->UpgradeClip = Tone("upgrade", 0.3f);
        sound->ExplosionClip = Tone("explosion", 0.4f);
        root.SetActive(true);
        sound->SetFxVolume(1.0f);
    }
    ~EventSounds() override { world.systems().audio = nullptr; }

    static AudioDeviceOptions Options() {
        AudioDeviceOptions options;
        options.driver = "disk";
        options.diskFile = "/dev/null";
        options.diskDelayMs = 0;
        return options;
    }
    std::shared_ptr<const AudioClip> Tone(const char* name, float level) {
        std::vector<float> samples(4096 * static_cast<std::size_t>(device.Channels()), level);
        return std::make_shared<const AudioClip>(name, device.SampleRate(), device.Channels(), std::move(samples));
    }
    /// The loudness of what `event` makes the mixer play (0 for silence). A sound that is expected
    /// is captured from its first sample on, so that a busy machine that lets the mixer run ahead
    /// of the test cannot fill the capture with the silence before it.
    template <class Event>
    float Heard(Event event, CaptureStart start) {
        device.BeginCapture(8192, start);
        event();
        world.Step();
        const std::optional<MixedAudio> mixed = device.EndCapture(10s);
        EXPECT_TRUE(mixed.has_value());
        return mixed ? mixed->Measure().peak : -1.0f;
    }

    AudioDevice device;
    SoundManager* sound = nullptr;
};

TEST_F(EventSounds, EachEventPlaysItsOwnClip) {
    ASSERT_TRUE(device.IsOpen());
    Player& player = ShipTemplate<Player>("player", "Player", "Player");
    GameObject& gun = world.CreateTemplate("gun", &player.gameObject());
    gun.AddComponent<Gun>().MaxLevel = 5;
    player.HurtCip = Tone("player_hurt", 0.5f);
    player.ExplodeClip = Tone("player_explode", 0.6f);
    Enemy& enemy = ShipTemplate<Enemy>("enemy", "Enemy", "Enemy");
    enemy.HurtCip = Tone("enemy_hurt", 0.7f);
    Enemy& plainEnemy = ShipTemplate<Enemy>("plain_enemy", "Enemy", "Enemy");  // no clips of its own

    Player& livePlayer = *world.Instantiate(player.gameObject()).GetComponent<Player>();
    Enemy& liveEnemy = *world.Instantiate(enemy.gameObject(), Vec3{3.0f, 3.0f, 0.0f}, 0.0f).GetComponent<Enemy>();
    Enemy& livePlain = *world.Instantiate(plainEnemy.gameObject(), Vec3{-3.0f, 3.0f, 0.0f}, 0.0f).GetComponent<Enemy>();
    world.Step();

    GameObject& coinObject = world.CreateObject("coin");
    Coin& coin = coinObject.AddComponent<Coin>();
    struct Case {
        const char* event;
        std::function<void()> happen;
        float loudness;
    };
    const Case cases[] = {
        {"coin", [&] { coin.OnTriggerEnter2D(livePlayer.gameObject()); }, 0.1f},
        {"heal", [&] { livePlayer.RestoreHealth(); }, 0.2f},
        {"upgrade", [&] { livePlayer.UpgradeGuns(); }, 0.3f},
        {"the player's hit", [&] { livePlayer.TakeDamage(10.0f); }, 0.5f},
        {"an enemy's hit", [&] { liveEnemy.TakeDamage(10.0f); }, 0.7f},
        {"an enemy without a hit clip", [&] { livePlain.TakeDamage(10.0f); }, 0.0f},
        {"an enemy's explosion, without a clip of its own", [&] { livePlain.TakeDamage(1000.0f); }, 0.4f},
        {"the player's own explosion", [&] { livePlayer.TakeDamage(1000.0f); }, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        EXPECT_NEAR(Heard(c.happen, c.loudness > 0.0f ? CaptureStart::FirstSound : CaptureStart::Now), c.loudness,
                    0.01f);
        // The one-shot ends before the next event, so that no two overlap in a capture.
        for (int i = 0; i < 2000 && device.OneShotsPlaying() > 0; ++i) std::this_thread::sleep_for(1ms);
    }
}

}  // namespace
}  // namespace zo::test
