// Renders every game clip to <folder>/<name>.wav (default out/audio) and prints each
// clip's length and level, so the synthesised sound can be listened to and checked.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/audio/clip_library.h"
#include "platform/audio/clip_stream.h"
#include "platform/audio/wav_file.h"

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))) {
        std::printf("usage: %s [FOLDER]   writes every game clip as FOLDER/<name>.wav (default out/audio)\n", argv[0]);
        return argc > 2 ? 2 : 0;
    }
    const std::filesystem::path folder = argc == 2 ? argv[1] : "out/audio";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", folder.string().c_str(), error.message().c_str());
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const zo::ClipLibrary library = zo::ClipLibrary::Synthesize();
    const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
    std::printf("synthesised %zu clips in %.1f ms\n", library.All().size(), elapsed.count());
    int failures = 0;
    for (const auto& stored : library.All()) {
        // A streamed clip (the music) is made whole once, one pass, to be measured and written.
        const auto clip =
            stored->Stream() ? std::make_shared<const zo::AudioClip>(stored->Stream()->Whole(stored->Name())) : stored;
        const auto path = folder / (clip->Name() + ".wav");
        const zo::Loudness level = zo::MeasureLoudness(clip->Samples());
        std::printf("  %-16s %6.3f s  %d ch  peak %.3f  rms %.3f\n", clip->Name().c_str(),
                    static_cast<double>(clip->Length()), clip->Channels(), static_cast<double>(level.peak),
                    static_cast<double>(level.rms));
        if (!zo::WriteWav(path.string(), *clip)) ++failures;
    }
    return failures == 0 ? 0 : 1;
}
