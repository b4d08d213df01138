// The soak run: the program as built (zeltaorvo, headless, with the autopilot) plays game after game
// through the real screens — splash, main screen, game, game over, back to the main screen, play
// again — drawing as it goes, and writes its figures with --stats. The run passes when the figures
// show memory flat once warm (see soak_verdict.h), the stored record holds the sum of the games
// that were left, and the log has a scene change for each of them and no error.
//
// The starter ship is made fragile (one hit ends the game, and it is slow to dodge) so that the
// autopilot loses a game every minute or few instead of playing one game for the whole run.
//
// ./test runs three minutes of game time in the asan build. scripts/soak.sh runs thirty in a
// release build. The environment sets the run:
//   ZO_SOAK_SECONDS     game time (default 180)
//   ZO_SOAK_SHIP_SPEED  the fragile ship's speed (default 0.2: games of under a minute)
//   ZO_SOAK_DRAW_EVERY  draw every N-th frame (default 2)
//   ZO_SOAK_OUT         keep the figures, the log, the record and the screenshots in this folder
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "e2e/assets_override.h"
#include "platform/core/log.h"
#include "platform/storage/key_value_store.h"
#include "progress/game_progress.h"
#include "soak/soak_verdict.h"
#include "support/temp_dir.h"

extern char** environ;

namespace zo::test {
namespace {

namespace fs = std::filesystem;

struct SoakSettings {
    double seconds = 180.0;
    double shipSpeed = 0.5;
    int drawEvery = 2;
    fs::path keep;
};

/// The number in the environment variable `name`, `fallback` when unset; nothing when it is not a
/// number of at least `least`.
std::optional<double> Setting(const char* name, double fallback, double least) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (*end != '\0' || !(value >= least)) return std::nullopt;
    return value;
}

/// Runs `argv` and waits for it: its exit code, or 128 + the signal that ended it, or -1.
int RunProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

std::int32_t CountLines(const fs::path& file, const std::string& part) {
    std::ifstream in(file);
    std::int32_t n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
}

TEST(SoakRun, GamesInARowThroughTheScreensWithFlatMemory) {
    const auto seconds = Setting("ZO_SOAK_SECONDS", 180.0, 60.0);
    const auto speed = Setting("ZO_SOAK_SHIP_SPEED", 0.2, 0.1);
    const auto drawEvery = Setting("ZO_SOAK_DRAW_EVERY", 2.0, 1.0);
    ASSERT_TRUE(seconds && speed && drawEvery)
        << "ZO_SOAK_SECONDS (60 or more), ZO_SOAK_SHIP_SPEED (0.1 or more) and ZO_SOAK_DRAW_EVERY (1 or more) "
           "must be numbers";
    TempDir dir("soak");
    const char* keep = std::getenv("ZO_SOAK_OUT");
    const fs::path out = keep && *keep ? fs::path(keep) : dir.path();
    for (const char* old : {"data", "shots", "stats.txt", "run.log"}) fs::remove_all(out / old);
    fs::create_directories(out);

    AssetsOverride assets(ZO_ASSETS_DIR, dir / "assets");
    assets.SetTemplateField("starter_ship", "Player", "MaxHealth", 10);
    assets.SetTemplateField("starter_ship", "Player", "Health", 10);
    assets.SetTemplateField("starter_ship", "Player", "Speed", *speed);

    const std::vector<std::string> command = {
        // Without ads: each game is one life, so that the games come every minute or so.
        // A seed given: the games are the same in every run (a signed-in game's seed is otherwise
        // drawn afresh for each game, and the heap's figures with it).
        ZO_PROGRAM, "--headless", "--autopilot", "--quiet", "--ads", "off", "--seed", "1", "--seconds",
        std::to_string(*seconds), "--assets", assets.path(), "--data-dir", (out / "data").string(), "--log",
        (out / "run.log").string(), "--stats", (out / "stats.txt").string(), "--draw-every",
        std::to_string(static_cast<int>(*drawEvery)),
        // Every screen a second after it opens: the main screen between games shows the totals.
        "--scene-screenshots", "60", "--screenshot-dir", (out / "shots").string()};
    ASSERT_EQ(RunProgram(command), 0) << "the program failed; its log is " << (out / "run.log").string();

    std::ifstream statsFile(out / "stats.txt");
    std::string error;
    const auto stats = ReadRunStats(statsFile, &error);
    ASSERT_TRUE(stats) << error;
    const SoakVerdict verdict = JudgeSoak(*stats);
    const SoakFigures& f = verdict.figures;
    std::printf("%s", SoakReport(f).c_str());
    for (const std::string& problem : verdict.problems) ADD_FAILURE() << problem;
    EXPECT_GE(f.end.time, *seconds - 0.02) << "the run stopped early";
    RecordProperty("games", static_cast<int>(f.games.size()));
    RecordProperty("warm_heap_kib", std::to_string(f.warm.heapKib));
    RecordProperty("last_heap_kib", std::to_string(f.last.heapKib));
    RecordProperty("frame_ms_mean", std::to_string(f.frameMsMean));

    // Every game left reached the record exactly once: its totals are the games' sums.
    std::int64_t score = 0, coins = 0;
    std::int32_t waves = 0;
    for (const GameRecord& g : f.games) {
        score += g.score;
        coins += g.coins;
        waves += g.wave;
    }
    Log::SetConsole(false);  // reading the record logs it
    std::optional<KeyValueStore> store = KeyValueStore::Open(out / "data", &error);
    ASSERT_TRUE(store) << error;
    const GameProgress stored = GameProgress::LoadFromDisk(*store);
    Log::SetConsole(true);
    EXPECT_EQ(stored.Score(), score);
    EXPECT_EQ(stored.TotalCoins(), coins);
    EXPECT_EQ(stored.Coins(), coins);  // the autopilot buys nothing
    EXPECT_EQ(stored.TotalWaves(), waves);

    // One scene change back for every game left (and perhaps one more, still loading at the end).
    const auto backToMain = CountLines(out / "run.log", "LoadScene: main_scene");
    const auto games = static_cast<std::int32_t>(f.games.size());
    EXPECT_GE(backToMain, games);
    EXPECT_LE(backToMain, games + 1);
    EXPECT_EQ(CountLines(out / "run.log", "[Error]"), 0) << "see " << (out / "run.log").string();
}

}  // namespace
}  // namespace zo::test
