// The audio device and its voices, measured on SDL_mixer's real mixed output.
//
// Loudness is measured with the "disk" driver writing to /dev/null without pauses: SDL_mixer
// mixes as fast as the machine can, through exactly the path a sound card would get. Tests of
// what is playing when use the "dummy" driver, which mixes in real time like a sound card.
#include "platform/audio/audio_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "platform/audio/audio_voice.h"
#include "platform/audio/clip_library.h"
#include "platform/core/log.h"
#include "support/tone_stream.h"

namespace zo {
namespace {

using namespace std::chrono_literals;
// An upper bound for waits, not an expected duration: a mixer that stalls fails the test instead
// of hanging it.
constexpr auto kTimeout = 10s;

AudioDeviceOptions FastMixing() {
    AudioDeviceOptions options;
    options.driver = "disk";
    options.diskFile = "/dev/null";
    options.diskDelayMs = 0;
    return options;
}

AudioDeviceOptions RealTime() {
    AudioDeviceOptions options;
    options.driver = "dummy";
    return options;
}

// A 750 Hz tone: 64 samples a cycle at 48 kHz, so it loops without a seam and two copies a
// whole mixer buffer (1024 frames) apart stay in phase. `rampUp` makes it rise from silence
// to `amplitude` over its length.
std::shared_ptr<const AudioClip> Tone(float seconds, float amplitude, bool rampUp = false, std::int32_t rate = 48000) {
    const auto frames = static_cast<std::size_t>(seconds * static_cast<float>(rate));
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        // The ramp follows the position in the clip, so loudness tells how far playback has come:
        // half-way through a ramp to 0.9 the level is 0.45.
        const float level = rampUp ? amplitude * static_cast<float>(i) / static_cast<float>(frames) : amplitude;
        samples[i] = level * std::sin(6.28318530718f * 750.0f * static_cast<float>(i) / static_cast<float>(rate));
    }
    return std::make_shared<const AudioClip>("tone", rate, 1, std::move(samples));
}

// Records `frames` frames of the mix from the next buffer on.
MixedAudio CaptureNow(AudioDevice& device, std::int64_t frames = 4800) {
    device.BeginCapture(frames, CaptureStart::Now);
    auto mixed = device.EndCapture(kTimeout);
    // A fatal assertion cannot be used in a function that returns a value, so a timeout is
    // recorded as a failure here and the caller goes on with an empty mix.
    EXPECT_TRUE(mixed.has_value());
    return mixed.value_or(MixedAudio{});
}

template <class Condition>
bool Eventually(Condition condition) {
    // The steady clock keeps the deadline right even if the system time is changed during the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(AudioDevice, OneShotLoudnessIsTheVoiceVolumeTimesItsScale) {
    AudioDevice device(FastMixing());
    ASSERT_TRUE(device.IsOpen());
    EXPECT_EQ(device.SampleRate(), 48000);
    EXPECT_EQ(device.Channels(), 2);
    const auto coin = SynthesizeClip("coin");
    AudioVoice effects(device);

    // The whole one-shot, from the buffer it starts in.
    auto measure = [&](float volume, float scale) {
        effects.SetVolume(volume);
        // The capture is armed before the sound starts, because this device mixes so fast that the
        // beginning could otherwise be gone. Each measurement has the same length, so the silence
        // after the clip weighs equally in each RMS and the ratios stay comparable.
        device.BeginCapture(coin->Frames() + 4096, CaptureStart::FirstSound);
        effects.PlayOneShot(*coin, scale);
        auto mixed = device.EndCapture(kTimeout);
        EXPECT_TRUE(mixed.has_value());
        return mixed ? mixed->Measure() : Loudness{};
    };
    const Loudness full = measure(1.0f, 1.0f);
    // Fatal, since the ratios below divide by this level.
    ASSERT_GT(full.rms, 0.05f);
    EXPECT_NEAR(full.peak, MeasureLoudness(coin->Samples()).peak, 0.01f);

    struct Case {
        float volume, scale, ratio;
    };
    // Effects volume 0.5 as both the voice's volume and the scale: a quarter of the loudness.
    for (const Case c :
         {Case{1.0f, 0.5f, 0.5f}, Case{0.5f, 1.0f, 0.5f}, Case{0.5f, 0.5f, 0.25f}, Case{0.8f, 0.8f, 0.64f}}) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " scale " << c.scale);
        const Loudness level = measure(c.volume, c.scale);
        // Volume and scale multiply: 0.8 and 0.8 must give 0.64 of the full level, in RMS and in
        // peak alike.
        EXPECT_NEAR(level.rms / full.rms, c.ratio, 0.01f);
        EXPECT_NEAR(level.peak / full.peak, c.ratio, 0.01f);
    }

    // Volume 0 is silence.
    effects.SetVolume(0.0f);
    // The capture starts at once because a voice at volume 0 makes no first sound to wait for;
    // waiting for one would end in a timeout.
    device.BeginCapture(coin->Frames() + 4096, CaptureStart::Now);
    effects.PlayOneShot(*coin, 1.0f);
    auto silent = device.EndCapture(kTimeout);
    ASSERT_TRUE(silent.has_value());
    EXPECT_EQ(silent->Measure().peak, 0.0f);
}

TEST(AudioDevice, ConvertsClipsOfOtherRatesToTheDevice) {
    AudioDevice device(FastMixing());
    AudioVoice voice(device);
    // 0.1 s at 22050 Hz is 2205 frames. Played without conversion they would last 2205 device
    // frames instead of the 4800 expected below.
    const auto tone = Tone(0.1f, 0.5f, false, 22050);
    device.BeginCapture(9600, CaptureStart::FirstSound);
    voice.PlayOneShot(*tone);
    const auto mixed = device.EndCapture(kTimeout);
    ASSERT_TRUE(mixed.has_value());
    std::int64_t lastSound = 0;
    for (std::int64_t frame = 0; frame < mixed->Frames(); ++frame) {
        const float left = mixed->samples[static_cast<std::size_t>(2 * frame)];
        EXPECT_EQ(left, mixed->samples[static_cast<std::size_t>(2 * frame + 1)])
            << "a mono clip sounds the same on both sides";
        // The sine itself passes through zero, so a zero sample does not mark the end; the last
        // non-zero one does.
        if (left != 0.0f) lastSound = frame;
    }
    EXPECT_NEAR(static_cast<double>(lastSound), 4800.0, 100.0);  // 0.1 s at 48 kHz
    EXPECT_NEAR(mixed->Measure().peak, 0.5f, 0.02f);
}

TEST(AudioDevice, OneShotsOverlap) {
    // In real time the two-second tones are still sounding when they are counted; fast mixing
    // could finish them first.
    AudioDevice device(RealTime());
    AudioVoice effects(device);
    const auto tone = Tone(2.0f, 0.1f);
    // The three tones may start in different mixer buffers. Each buffer holds 16 whole cycles, so
    // they still add up in phase, and eight buffers leave time for all three to sound together.
    device.BeginCapture(8192, CaptureStart::FirstSound);
    for (int i = 0; i < 3; ++i) effects.PlayOneShot(*tone);
    EXPECT_EQ(effects.OneShotsPlaying(), 3);
    EXPECT_EQ(device.OneShotsPlaying(), 3);
    const auto mixed = device.EndCapture(kTimeout);
    ASSERT_TRUE(mixed.has_value());
    EXPECT_NEAR(mixed->Measure().peak, 0.3f, 0.01f);  // three tones summed in phase
}

TEST(AudioDevice, StealsTheOldestOneShotWhenEveryChannelIsBusy) {
    AudioDevice device(RealTime());
    AudioVoice first(device), second(device);
    // Long enough that no tone ends by itself during the test, and quiet enough that 32 of them
    // sum to 0.32, below full scale.
    const auto tone = Tone(5.0f, 0.01f);
    first.PlayOneShot(*tone);
    // With the one from `first`, these make 32 and fill the channels. The one-shot of `first` was
    // started earliest, so it is the one to be replaced.
    for (int i = 0; i < 31; ++i) second.PlayOneShot(*tone);
    EXPECT_EQ(device.OneShotsPlaying(), 32);
    second.PlayOneShot(*tone);
    EXPECT_EQ(first.OneShotsPlaying(), 0) << "the oldest one-shot gives way";
    EXPECT_EQ(second.OneShotsPlaying(), 32);
    // Now the oldest belongs to `second` itself: it loses one and gains one, and the total stays
    // at 32.
    second.PlayOneShot(*tone);
    EXPECT_EQ(device.OneShotsPlaying(), 32);
}

TEST(AudioVoice, PlayPauseAndStopFollowTheClip) {
    AudioDevice device(RealTime());
    AudioVoice voice(device);
    voice.Play();
    EXPECT_FALSE(voice.IsPlaying()) << "no clip, nothing to play";

    voice.SetClip(Tone(3.0f, 0.2f));
    voice.Play();
    EXPECT_TRUE(voice.IsPlaying());
    voice.Pause();
    EXPECT_FALSE(voice.IsPlaying());
    voice.UnPause();
    EXPECT_TRUE(voice.IsPlaying());
    // Play must lift the voice's own pause as well, without an UnPause in between.
    voice.Pause();
    voice.Play();
    EXPECT_TRUE(voice.IsPlaying()) << "Play after Pause starts again";

    // The caller's only pointer to this clip is gone after this statement, yet the one-shot must
    // still count as playing: callers need not keep a one-shot's clip alive.
    voice.PlayOneShot(*Tone(3.0f, 0.2f));
    EXPECT_EQ(voice.OneShotsPlaying(), 1);
    voice.Play();
    EXPECT_EQ(voice.OneShotsPlaying(), 1) << "restarting the clip leaves one-shots alone";
    voice.Stop();
    EXPECT_FALSE(voice.IsPlaying());
    EXPECT_EQ(voice.OneShotsPlaying(), 0) << "Stop silences the voice's one-shots too";

    voice.Play();
    voice.SetClip(Tone(1.0f, 0.2f));
    EXPECT_FALSE(voice.IsPlaying()) << "a new clip stops the old one";
}

TEST(AudioVoice, AShortClipEndsUnlessLooped) {
    AudioDevice device(RealTime());
    AudioVoice once(device), looped(device);
    const auto blip = Tone(0.05f, 0.2f);
    once.SetClip(blip);
    looped.SetClip(blip);
    looped.SetLoop(true);
    once.Play();
    looped.Play();
    // The end of a clip comes from the mixer's side, so it is polled for and not expected at a
    // fixed moment.
    EXPECT_TRUE(Eventually([&] { return !once.IsPlaying(); }));
    // The blip is 2400 frames long, so by 9600 mixed frames a voice that did not loop would have
    // ended.
    ASSERT_TRUE(device.WaitForMixedFrames(4 * blip->Frames(), kTimeout));
    EXPECT_TRUE(looped.IsPlaying());
}

// A streamed clip plays its pieces one after another without a gap or a repeated sample, wherever
// their joins fall in the mixer's buffers, and round to its first piece when it loops.
TEST(AudioVoice, PlaysAStreamedClipSeamlesslyPieceAfterPiece) {
    AudioDevice device(FastMixing());
    ASSERT_TRUE(device.IsOpen());
    // 1500 is not a multiple of the 1024-frame buffer, so the joins fall inside buffers and at
    // changing places. One pass is 4500 frames.
    constexpr std::int64_t kPiece = 1500, kPieces = 3;
    AudioVoice music(device);
    music.SetClip(test::ToneStream(kPiece, kPieces));
    music.SetLoop(true);
    // Three passes are recorded but two compared, which leaves room for the silence before the
    // tone in its first buffer.
    device.BeginCapture(3 * kPiece * kPieces, CaptureStart::FirstSound);
    music.Play();
    const auto mixed = device.EndCapture(kTimeout);
    ASSERT_TRUE(mixed.has_value());
    // The capture starts with the buffer the tone starts in; find the tone's first sample.
    std::size_t first = 0;
    while (first < mixed->samples.size() && mixed->samples[first] == 0.0f) first += 2;
    ASSERT_GE(first, 2u);  // the first sample of the tone is 0: the start is one frame earlier
    first -= 2;
    float worst = 0.0f;
    for (std::int64_t frame = 0; frame < 2 * kPiece * kPieces; ++frame) {
        const std::size_t at = first + 2 * static_cast<std::size_t>(frame);
        if (at + 1 >= mixed->samples.size()) break;
        // The remainder takes the expectation round the loop: frame 4500 must equal frame 0 again,
        // so a gap or repeated sample at the wrap shows as a mismatch from there on.
        const float expected = test::ToneStreamSample(frame % (kPiece * kPieces));
        // The right channel is the left one negated, hence the plus sign. Keeping only the worst
        // error gives one failure instead of thousands.
        worst =
            std::max({worst, std::fabs(mixed->samples[at] - expected), std::fabs(mixed->samples[at + 1] + expected)});
    }
    EXPECT_LT(worst, 3.0f / 32767.0f);
    EXPECT_TRUE(music.IsPlaying());

    // Stopped, it stays silent: the end of its piece does not start the next one.
    music.Stop();
    // 6000 frames are longer than a full pass, so a piece started after Stop would be heard.
    EXPECT_LE(CaptureNow(device, 4 * kPiece).Measure().peak, 0.0f);
}

// A streamed clip played during the device's pause waits for the resume, then plays on piece
// after piece.
TEST(AudioVoice, AStreamedClipPlayedDuringThePauseStartsAtTheResume) {
    AudioDevice device(FastMixing());
    AudioVoice music(device);
    music.SetClip(test::ToneStream(1500, 3));
    music.SetLoop(true);
    // The pause must come before Play: the test is about a stream that is started while the device
    // is held, not one that is interrupted.
    device.SetPaused(true);
    music.Play();
    EXPECT_TRUE(music.IsPlaying()) << "held, not dropped";
    EXPECT_EQ(CaptureNow(device).Measure().peak, 0.0f);
    device.SetPaused(false);
    // The target is a running total, so the current count is added to wait for 6000 more frames.
    // One pass is 4500, so by then the stream must have gone on past its first piece and round the
    // loop.
    ASSERT_TRUE(device.WaitForMixedFrames(device.MixedFrames() + 6000, kTimeout));  // past the first pass
    // 4500 frames cover a whole pass, so the peak is in the capture wherever in the loop it
    // begins.
    EXPECT_NEAR(CaptureNow(device, 4500).Measure().peak, 0.5f, 0.01f);
}

TEST(AudioVoice, AStreamedClipEndsAfterOnePassUnlessLooped) {
    AudioDevice device(RealTime());
    AudioVoice once(device);
    once.SetClip(test::ToneStream(1200, 2));
    once.Play();
    EXPECT_TRUE(once.IsPlaying());
    EXPECT_TRUE(Eventually([&] { return !once.IsPlaying(); }));
    // Two pieces of 1200 frames make 2400. A voice that reported its end after the first piece
    // would fail here.
    EXPECT_GE(device.MixedFrames(), 2400);
}

TEST(AudioVoice, PlayRestartsTheClipFromItsBeginning) {
    AudioDevice device(RealTime());
    AudioVoice music(device);
    music.SetClip(Tone(1.0f, 0.9f, /*rampUp=*/true));
    music.Play();
    ASSERT_TRUE(device.WaitForMixedFrames(24000, kTimeout));  // half-way up the ramp
    music.Play();
    // A restarted ramp gets to about 0.9 * 2400 / 48000 = 0.045 in this capture, while one that
    // played on would be above 0.45. The limit of 0.3 lies between them, with room for a few
    // buffers mixed before the capture begins.
    const MixedAudio start = CaptureNow(device, 2400);
    EXPECT_LT(start.Measure().peak, 0.3f) << "still near the quiet start of the ramp";
}

TEST(AudioVoice, VolumeChangesApplyToWhatIsPlaying) {
    AudioDevice device(RealTime());
    AudioVoice music(device), effects(device);
    music.SetClip(Tone(1.0f, 0.4f));
    music.SetLoop(true);
    music.Play();
    // A capture of 4800 frames is 75 whole cycles of the tone, so its RMS does not depend on the
    // phase it starts in and the two levels can be divided.
    const float before = CaptureNow(device).Measure().rms;
    music.SetVolume(0.5f);
    EXPECT_NEAR(CaptureNow(device).Measure().rms / before, 0.5f, 0.01f);
    // The music has to be silent before the one-shot is measured, or it would be part of both
    // levels.
    music.Stop();

    // The scale of 0.8 must survive the volume change: 0.4 * 0.8 = 0.32 falls to 0.16, a ratio of
    // 0.5. If the new volume replaced the scale, the level would be 0.2 and the ratio 0.625.
    effects.PlayOneShot(*Tone(5.0f, 0.4f), 0.8f);
    const float shot = CaptureNow(device).Measure().rms;
    effects.SetVolume(0.5f);
    EXPECT_NEAR(CaptureNow(device).Measure().rms / shot, 0.5f, 0.01f);
}

TEST(AudioDevice, PauseHoldsEverySoundButThoseThatIgnoreIt) {
    AudioDevice device(FastMixing());
    AudioVoice music(device), effects(device), interface(device);
    interface.SetIgnorePause(true);
    music.SetClip(Tone(1.0f, 0.3f));
    music.SetLoop(true);
    music.Play();
    ASSERT_GT(CaptureNow(device).Measure().peak, 0.25f);

    device.SetPaused(true);
    EXPECT_TRUE(device.IsPaused());
    EXPECT_EQ(CaptureNow(device).Measure().peak, 0.0f);
    EXPECT_TRUE(music.IsPlaying()) << "held, not stopped";
    effects.PlayOneShot(*Tone(1.0f, 0.3f));
    EXPECT_EQ(effects.OneShotsPlaying(), 0) << "a one-shot would be stale by the resume";
    effects.SetClip(Tone(1.0f, 0.3f));
    effects.SetLoop(true);
    effects.Play();
    EXPECT_TRUE(effects.IsPlaying());
    EXPECT_EQ(CaptureNow(device).Measure().peak, 0.0f) << "Play waits for the resume";

    // Waiting for the first sound works here because everything else is held: what opens the
    // capture is the interface voice.
    device.BeginCapture(4800, CaptureStart::FirstSound);
    interface.PlayOneShot(*Tone(0.5f, 0.3f));
    const auto click = device.EndCapture(kTimeout);
    ASSERT_TRUE(click.has_value());
    // A peak of 0.3 is this one tone alone; the held music leaking through would raise it.
    EXPECT_NEAR(click->Measure().peak, 0.3f, 0.01f) << "interface sounds play during the pause";

    AudioVoice pausedToo(device);
    pausedToo.SetClip(Tone(1.0f, 0.3f));
    pausedToo.Play();
    // This voice is paused by itself while the device is paused too. The two pauses are separate,
    // and the device's resume must lift only its own.
    pausedToo.Pause();
    EXPECT_FALSE(pausedToo.IsPlaying());

    device.SetPaused(false);
    ASSERT_TRUE(device.WaitForMixedFrames(48000, kTimeout));  // past the interface sound
    // Two tones of 0.3 in phase give 0.6; with the voice that is still paused it would be 0.9.
    EXPECT_NEAR(CaptureNow(device).Measure().peak, 0.6f, 0.02f) << "the music and the held clip both sound, "
                                                                   "not the clip paused on its voice";
    pausedToo.UnPause();
    EXPECT_TRUE(pausedToo.IsPlaying());
}

TEST(AudioDevice, RunsSilentlyWithoutADevice) {
    AudioDeviceOptions noSuchDriver;
    noSuchDriver.driver = "no-such-driver";
    AudioDeviceOptions off;
    off.enabled = false;
    for (const AudioDeviceOptions& options : {noSuchDriver, off}) {
        // Installed before the device is made, since the line it has to catch is logged during
        // construction.
        LogCapture log;
        auto device = std::make_unique<AudioDevice>(options);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].level, LogLevel::Info);
        EXPECT_NE(log.lines[0].message.find("running silently"), std::string::npos) << log.lines[0].message;
        EXPECT_FALSE(device->IsOpen());
        EXPECT_EQ(device->SampleRate(), 0);

        // From here on each call must be accepted without a device: nothing plays, nothing throws
        // and nothing more is logged.
        AudioVoice voice(*device);
        voice.SetClip(Tone(0.5f, 0.5f));
        voice.SetLoop(true);
        voice.Play();
        voice.PlayOneShot(*Tone(0.5f, 0.5f), 0.5f);
        voice.SetVolume(0.3f);
        voice.Pause();
        voice.UnPause();
        EXPECT_FALSE(voice.IsPlaying());
        EXPECT_EQ(voice.OneShotsPlaying(), 0);
        device->SetPaused(true);
        device->BeginCapture(100);
        // Without a device no frames are mixed, so the wait has to come back empty; the short
        // timeout keeps the test quick either way.
        EXPECT_FALSE(device->EndCapture(10ms).has_value());
        EXPECT_FALSE(device->WaitForMixedFrames(1, 10ms));
        EXPECT_EQ(log.lines.size(), 1u) << "one line, however many calls";
    }
}

TEST(AudioDevice, OpenedLaterOpensAtTheFirstSoundWithThePauseAskedBefore) {
    LogCapture log;
    AudioDeviceOptions options = FastMixing();
    options.openLater = true;
    auto device = std::make_unique<AudioDevice>(options);
    // Nothing opened yet: another device may still open, and a pause is only remembered.
    {
        // Only one device can be open at a time, so this one opening shows that the first has not
        // opened yet. The scope closes it again before the voice below opens the first.
        AudioDevice other(FastMixing());
        EXPECT_TRUE(other.IsOpen());
    }
    device->SetPaused(true);
    EXPECT_TRUE(device->IsPaused());
    EXPECT_EQ(device->MixedFrames(), 0);
    EXPECT_EQ(device->OneShotsPlaying(), 0);

    AudioVoice music(*device);  // a voice opens the device
    music.SetClip(Tone(1.0f, 0.3f));
    music.SetLoop(true);
    music.Play();
    EXPECT_TRUE(device->IsPaused());
    EXPECT_EQ(CaptureNow(*device).Measure().peak, 0.0f) << "the pause asked for before the device opened holds";
    device->SetPaused(false);
    EXPECT_GT(CaptureNow(*device).Measure().peak, 0.25f);
    device->Open();  // already open: nothing changes
    EXPECT_TRUE(device->IsOpen());
    // Falling back to silence is logged, so this shows that neither device was refused.
    EXPECT_FALSE(log.Contains("running silently"));
}

TEST(AudioDevice, OneDeviceAtATime) {
    LogCapture log;
    auto first = std::make_unique<AudioDevice>(FastMixing());
    ASSERT_TRUE(first->IsOpen());
    {
        // A second device is not an error for its owner: construction succeeds, and the object
        // stays closed and silent.
        AudioDevice second(FastMixing());
        EXPECT_FALSE(second.IsOpen());
        EXPECT_TRUE(log.Contains("Audio: another audio device is already open; this one runs silently"));
    }
    // Destroying the open device gives up its place, which lets the third one open.
    first.reset();
    AudioDevice third(FastMixing());
    EXPECT_TRUE(third.IsOpen());
}

TEST(AudioVoice, OutlivesItsDeviceSilently) {
    auto device = std::make_unique<AudioDevice>(FastMixing());
    AudioVoice voice(*device);
    voice.SetClip(Tone(0.5f, 0.5f));
    voice.Play();
    // The voice still has a clip playing when its device goes. Later calls must notice that and do
    // nothing, so owners may destroy the two in either order.
    device.reset();
    voice.Play();
    voice.PlayOneShot(*Tone(0.5f, 0.5f));
    voice.SetVolume(0.2f);
    EXPECT_FALSE(voice.IsPlaying());
    EXPECT_EQ(voice.OneShotsPlaying(), 0);
}

TEST(AudioVoice, AnEmptyClipPlaysNothing) {
    AudioDevice device(FastMixing());
    AudioVoice voice(device);
    // Zero samples are a whole number of frames for two channels, so the constructor accepts them
    // and the voice has to cope with a clip of no length.
    const auto empty = std::make_shared<const AudioClip>("empty", 48000, 2, std::vector<float>{});
    voice.SetClip(empty);
    voice.Play();
    voice.PlayOneShot(*empty);
    EXPECT_FALSE(voice.IsPlaying());
    EXPECT_EQ(voice.OneShotsPlaying(), 0);
}

}  // namespace
}  // namespace zo
