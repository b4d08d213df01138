// The stored records: the progress record's JSON text both ways with 20 owned ships, its save to
// the SQLite key-value store (one durable transaction), and the settings text. Goals: each JSON
// operation under 20 µs, a save under 1 ms. Links zo_progress (through zo_game).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "alloc_counter.h"
#include "platform/core/log.h"
#include "platform/storage/key_value_store.h"
#include "progress/game_progress.h"
#include "progress/game_settings.h"

namespace {

using namespace zo;

// The records log every text they write or read; the benchmark measures the formatting but not the
// console.
struct QuietLog {
    QuietLog() { Log::SetConsole(false); }
};
const QuietLog kQuiet;

GameProgress RecordWithShips(int count) {
    GameProgress record;
    record.SetProgress(9'876'543, 123'456, 1'234, 56'789);
    for (int i = 1; i < count; ++i) {
        const std::string id = "ship_" + std::to_string(i);
        record.AddShip(std::make_shared<const ShipStats>(id, "Interceptor Mk " + std::to_string(i) + " «Ω»", i % 5 + 1,
                                                         10 + i, 100 + 5 * i, i * 3));
    }
    record.SetCurrentShip(*record.Ships()[count / 2]);
    record.SetPlayingTime({123'456'789'012});
    record.SetLoadedDate(*DateTime::FromParts(2024, 5, 17, 21, 3, 44, 1'234'500, DateTimeKind::Utc));
    return record;
}

void CountAllocations(benchmark::State& state, std::uint64_t before) {
    state.counters["allocs/op"] =
        benchmark::Counter(static_cast<double>(AllocationCount() - before), benchmark::Counter::kAvgIterations);
}

void BM_ProgressToJson(benchmark::State& state) {
    const GameProgress record = RecordWithShips(20);
    state.SetLabel(std::to_string(record.ToJson().size()) + " bytes");
    const std::uint64_t before = AllocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(record.ToJson());
    CountAllocations(state, before);
}
BENCHMARK(BM_ProgressToJson)->Unit(benchmark::kMicrosecond);

void BM_ProgressFromJson(benchmark::State& state) {
    const std::string text = RecordWithShips(20).ToJson();
    const std::uint64_t before = AllocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(GameProgress::TryFromJson(text));
    CountAllocations(state, before);
}
BENCHMARK(BM_ProgressFromJson)->Unit(benchmark::kMicrosecond);

void BM_ProgressSaveToDisk(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "zo-records-bench-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
        state.SkipWithError("cannot create a temporary directory");
        return;
    }
    std::string error;
    std::optional<KeyValueStore> store = KeyValueStore::Open(dir, &error);
    if (!store) {
        state.SkipWithError(error.c_str());
        return;
    }
    GameProgress record = RecordWithShips(20);
    for (auto _ : state) {
        record.SetProgress(1, 1, 1, 1);  // a changed record, as after every game
        if (!record.SaveToDisk(*store)) state.SkipWithError("save failed");
    }
    store.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ProgressSaveToDisk)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SettingsRoundTrip(benchmark::State& state) {
    GameSettings settings;
    settings.SetMusicVolume(0.3f * 3.0f);
    settings.SetFxVolume(0.25f);
    for (auto _ : state) benchmark::DoNotOptimize(GameSettings::TryFromJson(settings.ToJson()));
}
BENCHMARK(BM_SettingsRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
