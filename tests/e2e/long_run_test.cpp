// A long autopilot game with a starter ship that takes no damage, so that the game never ends:
// after a warm-up (the later enemy kinds loaded, the pools grown to the field's size) the heap in
// use and the floor of the live object count stay flat. ./test plays four minutes of game time;
// ZO_LONG_RUN_MINUTES sets another length (the README's long run plays ten).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/memory_use.h"
#include "combat/player.h"
#include "e2e/assets_override.h"
#include "e2e/headless_game.h"
#include "gameplay/game_controller.h"
#include "support/temp_dir.h"

namespace zo::test {
namespace {

struct Sample {
    double seconds = 0.0;
    std::size_t heap = 0;
    std::size_t resident = 0;
    std::size_t liveObjects = 0;
    std::int32_t wave = 0;
};

/// The first wave that may hold every enemy kind.
constexpr std::int32_t kEveryKindWave = 12;

double RunMinutes() {
    const char* text = std::getenv("ZO_LONG_RUN_MINUTES");
    if (!text || !*text) return 4.0;
    char* end = nullptr;
    const double minutes = std::strtod(text, &end);
    return *end == '\0' && minutes >= 1.0 ? minutes : -1.0;
}

TEST(LongRun, ImmuneShipPlaysOnWithFlatMemory) {
    const double minutes = RunMinutes();
    ASSERT_GT(minutes, 0.0) << "ZO_LONG_RUN_MINUTES must be a number of minutes, 1 or more";
    TempDir dir("long_run");
    AssetsOverride assets(ZO_ASSETS_DIR, dir / "assets");
    assets.SetTemplateField("starter_ship", "Player", "Inmune", true);
    HeadlessGame game({.assetsDir = assets.path(), .dataDir = dir / "data"});
    game.StartEndlessGame();

    std::vector<Sample> samples;
    const auto frames = static_cast<std::int64_t>(minutes * 60.0 * 60.0);
    for (std::int64_t frame = 1; frame <= frames; ++frame) {
        game.Frame();
        if (frame % 60 != 0) continue;
        const GameController* controller = GameController::Instance.get();
        ASSERT_TRUE(controller && !controller->IsGameOver && game.world().AnyOfType<Player>())
            << "the immune ship's game ended at frame " << frame;
        samples.push_back({static_cast<double>(frame) / 60.0, HeapBytesInUse(), ResidentBytes(),
                           game.world().liveObjectCount(), controller->Waves});
    }
    // Warm-up: a quarter of the run, at least 30 seconds, and until a wave that may hold every
    // enemy kind has begun (their templates copied once, their pools made). The rest is split in
    // two halves.
    std::size_t everyKind = 0;
    while (everyKind < samples.size() && samples[everyKind].wave < kEveryKindWave) ++everyKind;
    const std::size_t warm = std::max({std::size_t{30}, samples.size() / 4, everyKind});
    ASSERT_LT(warm + 2, samples.size());
    const std::size_t middle = warm + (samples.size() - warm) / 2;
    const Sample& start = samples[warm];
    std::size_t heapPeak = 0, earlyFloor = SIZE_MAX, lateFloor = SIZE_MAX, ceiling = 0;
    for (std::size_t i = warm; i < samples.size(); ++i) {
        heapPeak = std::max(heapPeak, samples[i].heap);
        ceiling = std::max(ceiling, samples[i].liveObjects);
        std::size_t& floor = i < middle ? earlyFloor : lateFloor;
        floor = std::min(floor, samples[i].liveObjects);
    }
    const Sample& last = samples.back();
    std::printf(
        "long run: %.0f s of game time, wave %d; after %.0f s of warm-up: heap %.0f KiB -> %.0f KiB "
        "(peak %.0f KiB), resident %.0f KiB -> %.0f KiB, live objects between %zu and %zu "
        "(floor %zu, then %zu)\n",
        last.seconds, GameController::Instance->Waves, start.seconds, start.heap / 1024.0, last.heap / 1024.0,
        heapPeak / 1024.0, start.resident / 1024.0, last.resident / 1024.0, std::min(earlyFloor, lateFloor), ceiling,
        earlyFloor, lateFloor);
    // Pools still grow a little when a later wave is larger than any before it (by a quarter of
    // their copies, made as spares), and the enemies' fire grows denser with every wave up to the
    // thirties, so each wave's bullets may outnumber the last's: a fiftieth of the heap, and at
    // least 160 KiB, about 23 bytes a frame over the two minutes after the warm-up. A leak of a few
    // dozen bytes a frame goes beyond this.
    const std::size_t allowance = std::max<std::size_t>(start.heap / 50, 160 * 1024);
    EXPECT_LE(heapPeak - start.heap, allowance) << "the heap grows after the warm-up";
    // Between waves the field empties down to the scene, the ship and what is still falling or
    // fading; objects that are never destroyed raise that floor.
    EXPECT_LE(lateFloor, earlyFloor + earlyFloor / 2) << "objects pile up from wave to wave";
}

}  // namespace
}  // namespace zo::test
