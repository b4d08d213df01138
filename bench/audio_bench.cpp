// Start-up synthesis of the game's sound: every clip through ClipLibrary::Synthesize (the
// music loops on threads of their own, as at start-up; wall time), and each clip alone on
// one thread (CPU cost). Goal: all clips in under 100 ms of wall time in a release build.
// Reported: time per synthesis and heap allocations per synthesis (operator new).
// Links: zo_platform (zo_audio).
#include <benchmark/benchmark.h>

#include <string>

#include "alloc_counter.h"
#include "platform/audio/clip_library.h"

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

}  // namespace
}  // namespace zo::bench

BENCHMARK_MAIN();
