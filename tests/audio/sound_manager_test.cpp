// The scene's sound manager, measured on the mixer's real output ("disk" driver, no pauses).
#include "audio/sound_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clip_library.h"
#include "platform/core/world.h"
#include "platform/services/offline_game_services_client.h"
#include "platform/storage/key_value_store.h"
#include "services/game_manager.h"
#include "support/temp_dir.h"

namespace zo {
namespace {

using namespace std::chrono_literals;

AudioDeviceOptions FastMixing() {
    AudioDeviceOptions options;
    options.driver = "disk";
    options.diskFile = "/dev/null";
    options.diskDelayMs = 0;
    return options;
}

// A world with the game manager over a fresh store, and the audio device the sources play on.
struct SoundFixture : ::testing::Test {
    test::TempDir dir{"sound"};
    std::optional<KeyValueStore> store = KeyValueStore::Open(dir.path());
    AudioDevice device{FastMixing()};
    World world;
    OfflineGameServicesClient client{world.platformQueue()};
    std::shared_ptr<const AudioClip> coin = SynthesizeClip("coin");
    std::shared_ptr<const AudioClip> music = SynthesizeClip("shield");  // a short stand-in for the music

    SoundFixture() { world.systems().audio = &device; }
    ~SoundFixture() override { GameManager::Shutdown(); }

    // Stores the player's settings before the manager reads them.
    void StoreSettings(float musicVolume, float fxVolume) {
        GameSettings settings;
        settings.SetMusicVolume(musicVolume);
        settings.SetFxVolume(fxVolume);
        ASSERT_TRUE(settings.SaveToDisk(*store));
    }
    // A sound manager object with its music and effect sources, created (Awake) at the end.
    SoundManager& MakeManager(const char* name = "sound_manager") {
        if (!GameManager::Exists()) GameManager::Configure(world, *store, client, {});
        GameObject& root = world.CreateObject(name);
        root.SetActive(false);
        auto& musicSource = world.CreateObject("music", &root).AddComponent<AudioSource>();
        musicSource.loop = true;
        auto& fxSource = world.CreateObject("fx", &root).AddComponent<AudioSource>();
        auto& manager = root.AddComponent<SoundManager>();
        manager.MusicSource = Ref<AudioSource>(&musicSource);
        manager.FxSource = Ref<AudioSource>(&fxSource);
        manager.Music = music;
        manager.CoinClip = coin;
        manager.ExplosionClip = SynthesizeClip("explosion_small");
        root.SetActive(true);
        return manager;
    }
    // The peak of the whole one-shot started by `play`, from the buffer it starts in (or, where
    // silence is expected, from the next buffer on).
    template <class Play>
    float MixedPeak(Play play, CaptureStart start = CaptureStart::FirstSound) {
        device.BeginCapture(coin->Frames() + 4096, start);
        play();
        auto mixed = device.EndCapture(10s);
        EXPECT_TRUE(mixed.has_value());
        return mixed ? mixed->Measure().peak : -1.0f;
    }
};

TEST_F(SoundFixture, VolumesComeFromTheSettingsRecordAndEffectsAreScaledTwice) {
    ASSERT_TRUE(device.IsOpen());
    StoreSettings(0.3f, 0.5f);
    SoundManager& manager = MakeManager();
    EXPECT_EQ(SoundManager::Instance.get(), &manager);
    EXPECT_FLOAT_EQ(manager.MusicVolume, 0.3f);
    EXPECT_FLOAT_EQ(manager.MusicSource->volume, 0.3f);
    EXPECT_FLOAT_EQ(manager.FxVolume, 0.5f);
    EXPECT_FLOAT_EQ(manager.FxSource->volume, 0.5f);
    EXPECT_EQ(manager.MusicSource->clip, music);
    EXPECT_FALSE(manager.MusicSource->isPlaying()) << "the music waits for PlayMusic";

    const float clipPeak = MeasureLoudness(coin->Samples()).peak;
    struct Case {
        float fxVolume, loudness;
    };
    for (const Case c : {Case{0.5f, 0.25f}, Case{0.8f, 0.64f}, Case{1.0f, 1.0f}, Case{0.0f, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << "effects volume " << c.fxVolume);
        manager.SetFxVolume(c.fxVolume);
        const CaptureStart start = c.loudness > 0.0f ? CaptureStart::FirstSound : CaptureStart::Now;
        EXPECT_NEAR(MixedPeak([&] { manager.PlayCoin(); }, start), clipPeak * c.loudness, 0.01f);
    }
}

TEST_F(SoundFixture, PlayMusicStartsTheSceneMusicFromItsBeginning) {
    // Music that grows louder over ten seconds: how loud it sounds says where it plays.
    const std::int64_t frames = 10 * static_cast<std::int64_t>(device.SampleRate());
    std::vector<float> ramp(static_cast<std::size_t>(frames * device.Channels()));
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 0.05f + 0.9f * static_cast<float>(i) / static_cast<float>(ramp.size());
    music = std::make_shared<const AudioClip>("ramp", device.SampleRate(), device.Channels(), std::move(ramp));
    SoundManager& manager = MakeManager();
    manager.SetMusicVolume(1.0f);
    manager.PlayMusic();
    EXPECT_TRUE(manager.MusicSource->isPlaying());
    ASSERT_TRUE(device.WaitForMixedFrames(device.MixedFrames() + frames / 4, 10s));  // a quarter in, at 0.27
    manager.PlayMusic();
    EXPECT_TRUE(manager.MusicSource->isPlaying());
    device.BeginCapture(1024, CaptureStart::Now);
    const std::optional<MixedAudio> restarted = device.EndCapture(10s);
    ASSERT_TRUE(restarted);
    EXPECT_LT(restarted->samples.front(), 0.15f) << "playing again from its beginning";
    manager.SetMusicVolume(0.2f);
    EXPECT_FLOAT_EQ(manager.MusicSource->volume, 0.2f);
}

TEST_F(SoundFixture, TheFirstLiveManagerStaysInCharge) {
    StoreSettings(0.4f, 0.6f);
    SoundManager& first = MakeManager("first");
    SoundManager& second = MakeManager("second");
    EXPECT_EQ(SoundManager::Instance.get(), &first);
    EXPECT_FLOAT_EQ(second.FxSource->volume, 0.6f) << "the second one still sets up its own sources";
    EXPECT_EQ(second.MusicSource->clip, music);

    // The second's clip plays on the first's effect source, scaled by the first's volume.
    first.SetFxVolume(1.0f);
    second.SetFxVolume(0.0f);
    EXPECT_NEAR(MixedPeak([&] { second.PlayCoin(); }), MeasureLoudness(coin->Samples()).peak, 0.01f);

    world.Destroy(first.gameObject());
    world.Step();
    EXPECT_FALSE(SoundManager::Instance);
    SoundManager& third = MakeManager("third");
    EXPECT_EQ(SoundManager::Instance.get(), &third) << "with the first gone, the next one created takes over";
}

TEST_F(SoundFixture, EffectsWithoutALiveManagerAreSkipped) {
    EXPECT_FALSE(SoundManager::Instance);
    EXPECT_EQ(MixedPeak(
                  [&] {
                      SoundManager::PlayFx(coin);
                      SoundManager::PlayExplosion();
                  },
                  CaptureStart::Now),
              0.0f);
}

}  // namespace
}  // namespace zo
