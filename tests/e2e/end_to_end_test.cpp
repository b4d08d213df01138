// A whole game from an empty data folder, played by the autopilot through the input facility until
// the ship is lost, left through the game-over dialog; the stored record must then hold exactly
// the game's counters.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string_view>

#include "e2e/assets_override.h"
#include "e2e/headless_game.h"
#include "gameplay/game_controller.h"
#include "platform/storage/key_value_store.h"
#include "progress/game_progress.h"
#include "services/game_manager.h"
#include "support/temp_dir.h"

namespace zo::test {
namespace {

/// The game's counters at the moment it asked for the main scene.
struct LeftGame {
    std::int32_t waves = 0;
    std::int32_t coins = 0;
    std::int64_t score = 0;
    std::int64_t enemiesKilled = 0;
    bool gameOver = false;
    bool paused = false;
};

TEST(EndToEnd, AutopilotGameFromAnEmptyDataFolderEndsUpInTheStoredRecord) {
    TempDir dir("e2e");
    // The real content with a slow starter ship that one bullet destroys, so that the autopilot
    // loses it within minutes of game time (as it is, it plays on for half an hour and more).
    AssetsOverride assets(ZO_ASSETS_DIR, dir / "assets");
    assets.SetTemplateField("starter_ship", "Player", "MaxHealth", 10);
    assets.SetTemplateField("starter_ship", "Player", "Health", 10);
    assets.SetTemplateField("starter_ship", "Player", "Speed", 1.5);

    std::optional<LeftGame> left;
    std::int64_t frames = 0;
    {
        // Seed 1's game strands the autopilot at the edge of the field below two scouts that never
        // come down, so it plays on for ever; seed 2's is lost in about three minutes.
        HeadlessGame game({.assetsDir = assets.path(), .dataDir = dir / "data", .seed = 2});
        game.OnSceneRequest([&](std::string_view scene) {
            const GameController* controller = GameController::Instance.get();
            if (scene != "main_scene" || left || !controller) return;
            left = LeftGame{controller->Waves,         controller->Coins,      controller->Score,
                            controller->EnemiesKilled, controller->IsGameOver, controller->Paused};
        });
        game.StartEndlessGame();
        const GameProgress& fresh = GameManager::Instance().GameProgress();
        ASSERT_EQ(fresh.Score(), 0);
        ASSERT_EQ(fresh.TotalCoins(), 0);

        constexpr std::int64_t kFrameLimit = 20 * 60 * 60;  // 20 minutes of game time
        while (!left && frames < kFrameLimit) {
            game.Frame();
            ++frames;
        }
    }
    ASSERT_TRUE(left) << "the game was not left within " << frames << " frames";
    EXPECT_TRUE(left->gameOver) << "left other than through the game-over dialog";
    EXPECT_FALSE(left->paused);
    EXPECT_GE(left->waves, 2);
    EXPECT_GT(left->enemiesKilled, 0);
    EXPECT_GT(left->score, 0);
    std::printf("game over after %lld frames at wave %d\n", static_cast<long long>(frames), left->waves);
    RecordProperty("frames", static_cast<int>(frames));
    RecordProperty("waves", left->waves);

    // Read back from the folder, as the next run of the program would.
    std::string error;
    std::optional<KeyValueStore> store = KeyValueStore::Open(dir / "data", &error);
    ASSERT_TRUE(store) << error;
    const GameProgress stored = GameProgress::LoadFromDisk(*store);
    EXPECT_EQ(stored.Score(), left->score);
    EXPECT_EQ(stored.TotalWaves(), left->waves);
    EXPECT_EQ(stored.EnemiesKilled(), left->enemiesKilled);
    EXPECT_EQ(stored.TotalCoins(), left->coins);
    EXPECT_EQ(stored.Coins(), left->coins);  // nothing was bought
    EXPECT_EQ(stored.ShipCount(), 1);
    EXPECT_FALSE(stored.Dirty());
}

}  // namespace
}  // namespace zo::test
