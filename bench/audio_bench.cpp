// Start-up synthesis of the game's sound: every clip through ClipLibrary::Synthesize (the
// effects and the first piece of each music loop, as at start-up; wall time), each clip alone
// on one thread (CPU cost), one whole pass of each music loop as it is made while it plays, and
// the costliest of its pieces in the desktop's and the browser's piece lengths.
// Goal: all clips in under 100 ms of wall time in a release build.
// Reported: time per synthesis and heap allocations per synthesis (malloc and its kin).
// Links: zo_platform (zo_audio).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "alloc_counter.h"
#include "platform/audio/clip_library.h"
#include "platform/audio/clip_recipes.h"
#include "platform/audio/clip_stream.h"

namespace zo::bench {
namespace {

void AllClipsAtStartUp(benchmark::State& state) {
    const std::uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(ClipLibrary::Synthesize());
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(AllocationCount() - allocationsBefore),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(AllClipsAtStartUp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void OneClip(benchmark::State& state, std::string name) {
    for (auto _ : state) benchmark::DoNotOptimize(SynthesizeClip(name));
}

void RegisterEachClip() {
    for (std::string_view name : GameClipNames())
        benchmark::RegisterBenchmark(("OneClip/" + std::string(name)).c_str(), OneClip, std::string(name))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}
const bool kRegistered = (RegisterEachClip(), true);

// A whole pass of a music loop, piece after piece: what playing it costs (divide by its length
// in seconds for the share of a core the music takes while it plays).
void MusicPass(benchmark::State& state, std::string name) {
    const auto clip = SynthesizeClip(name);
    for (auto _ : state) benchmark::DoNotOptimize(clip->Stream()->Whole(name));
    state.counters["seconds"] = static_cast<double>(clip->Length());
}
BENCHMARK_CAPTURE(MusicPass, music_main, std::string("music_main"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MusicPass, music_game, std::string("music_game"))->Unit(benchmark::kMillisecond);

// Each piece of a pass in pieces of `steps` steps, as a player makes them; longest_ms is the
// costliest one: in the browser (no threads) what one step of music between two frames costs.
void MusicPieces(benchmark::State& state, AudioClip (*recipe)(float, std::int32_t), std::int32_t steps) {
    const AudioClip clip = recipe(static_cast<float>(kSynthSampleRate), steps);
    const std::atomic<bool> never{false};
    double longest = 0.0;
    for (auto _ : state) {
        const std::unique_ptr<PieceMaker> maker = clip.Stream()->FromTop();
        for (std::int32_t piece = 0; piece < clip.Stream()->Pieces(); ++piece) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(maker->Next(never));
            longest = std::max(
                longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    state.counters["longest_ms"] = longest;
    state.counters["pieces"] = clip.Stream()->Pieces();
}
BENCHMARK_CAPTURE(MusicPieces, main_desktop, clips::MusicMain, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MusicPieces, main_browser, clips::MusicMain, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MusicPieces, main_two_steps, clips::MusicMain, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MusicPieces, game_desktop, clips::MusicGame, 16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MusicPieces, game_browser, clips::MusicGame, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MusicPieces, game_four_steps, clips::MusicGame, 4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zo::bench

BENCHMARK_MAIN();
