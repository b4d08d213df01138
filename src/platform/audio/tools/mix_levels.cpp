// Measures the game's mix as a player hears it at the default volumes: every clip is played
// through SDL_mixer (its "disk" driver, as fast as the machine can) and the mixed output is
// recorded. The music plays as a scene's music source does (volume 0.5); each effect as a
// one-shot on an effect source at the default effects volume (0.5, scaled twice: 0.25).
//
// Prints the music's level (RMS over the whole loop), each effect's level (RMS of its loudest
// 50 ms, and over the whole clip) against it in dB, then the mean and the largest difference.
//
//   zo_mix_levels [MUSIC_VOLUME FX_VOLUME]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_voice.h"
#include "platform/audio/clip_library.h"

namespace {

using namespace std::chrono_literals;

float Decibels(float rms) { return 20.0f * std::log10(std::max(rms, 1e-6f)); }

/// RMS of the loudest window of `seconds` in the mix (all channels together).
float LoudestWindow(const zo::MixedAudio& mix, float seconds) {
    const auto frames = static_cast<std::size_t>(seconds * static_cast<float>(mix.sampleRate));
    const auto channels = static_cast<std::size_t>(mix.channels);
    const std::size_t window = frames * channels;
    if (mix.samples.size() < window || window == 0) return zo::MeasureLoudness(mix.samples).rms;
    double sum = 0.0, best = 0.0;
    for (std::size_t i = 0; i < mix.samples.size(); ++i) {
        sum += static_cast<double>(mix.samples[i]) * mix.samples[i];
        if (i >= window) sum -= static_cast<double>(mix.samples[i - window]) * mix.samples[i - window];
        if (i + 1 >= window) best = std::max(best, sum);
    }
    return static_cast<float>(std::sqrt(best / static_cast<double>(window)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 1 && argc != 3) {
        std::printf("usage: %s [MUSIC_VOLUME FX_VOLUME]   (defaults 0.5 0.5, the new player's volumes)\n", argv[0]);
        return 2;
    }
    const float musicVolume = argc == 3 ? std::strtof(argv[1], nullptr) : 0.5f;
    const float fxVolume = argc == 3 ? std::strtof(argv[2], nullptr) : 0.5f;
    zo::AudioDeviceOptions options;
    options.driver = "disk";
    options.diskFile = "/dev/null";
    options.diskDelayMs = 0;
    zo::AudioDevice device(options);
    if (!device.IsOpen()) {
        std::fprintf(stderr, "no audio device could be opened\n");
        return 1;
    }
    const zo::ClipLibrary library = zo::ClipLibrary::Synthesize();
    const auto capture = [&](float seconds, auto&& play) {
        device.BeginCapture(static_cast<std::int64_t>(seconds * static_cast<float>(device.SampleRate())),
                            zo::CaptureStart::FirstSound);
        play();
        return device.EndCapture(30s).value_or(zo::MixedAudio{});
    };

    std::printf("music volume %.2f, effects volume %.2f (one-shots at %.2f)\n", static_cast<double>(musicVolume),
                static_cast<double>(fxVolume), static_cast<double>(fxVolume * fxVolume));
    float musicDb = 0.0f;
    for (const char* name : {"music_game", "music_main"}) {
        const auto clip = library.Find(name);
        if (!clip) continue;
        zo::AudioVoice music(device);
        music.SetClip(clip);
        music.SetVolume(musicVolume);
        const zo::MixedAudio mix = capture(clip->Length(), [&] { music.Play(); });
        music.Stop();
        const float db = Decibels(mix.Measure().rms);
        if (std::string(name) == "music_game") musicDb = db;
        std::printf("  %-16s %6.1f s  %6.1f dBFS (RMS of the loop)\n", name, static_cast<double>(clip->Length()),
                    static_cast<double>(db));
    }
    std::printf("effects against the game's music:  loudest 50 ms   whole clip\n");
    std::vector<float> differences, averages;
    for (const auto& clip : library.All()) {
        if (clip->Name().rfind("music", 0) == 0) continue;
        zo::AudioVoice fx(device);
        fx.SetVolume(fxVolume);
        const zo::MixedAudio mix = capture(clip->Length() + 0.05f, [&] { fx.PlayOneShot(*clip, fxVolume); });
        const float db = Decibels(LoudestWindow(mix, 0.05f));
        const float whole = Decibels(LoudestWindow(mix, clip->Length()));
        differences.push_back(db - musicDb);
        averages.push_back(whole - musicDb);
        std::printf("  %-16s %6.1f dBFS %+6.1f dB   %+6.1f dB\n", clip->Name().c_str(), static_cast<double>(db),
                    static_cast<double>(db - musicDb), static_cast<double>(whole - musicDb));
    }
    if (differences.empty()) return 1;
    const auto mean = [](const std::vector<float>& v) {
        float sum = 0.0f;
        for (const float d : v) sum += d;
        return static_cast<double>(sum / static_cast<float>(v.size()));
    };
    std::printf(
        "effects against the music: loudest 50 ms mean %+.1f dB (largest %+.1f dB), whole clips mean %+.1f dB\n",
        mean(differences), static_cast<double>(*std::max_element(differences.begin(), differences.end())),
        mean(averages));
    return 0;
}
