// The program's wiring with the local game-services platform and nothing drawn: the autopilot
// signs in at the platform's prompt, plays until its fragile ship is lost and leaves; the
// platform then holds the game's score, its achievements and the saved record.
#include <gtest/gtest.h>

#include "e2e/assets_override.h"
#include "e2e/headless_game.h"
#include "platform/core/log.h"
#include "platform/services/local/sqlite_services_store.h"
#include "platform/storage/key_value_store.h"
#include "platform/widgets/notice_overlay.h"
#include "progress/game_progress.h"
#include "services/game_manager.h"
#include "support/temp_dir.h"

namespace zo::test {
namespace {

// Runs in two stages: an inner scope plays one game and destroys the runtime, then the platform's
// store is opened from the folder on its own, so the checks read what was stored rather than what
// the running game holds in memory.
TEST(GameServicesEndToEnd, TheAutopilotSignsInAtThePromptAndALeftGameReachesThePlatform) {
    TempDir dir("e2e_services");
    AssetsOverride assets(ZO_ASSETS_DIR, dir / "assets");
    assets.SetTemplateField("starter_ship", "Player", "MaxHealth", 10);
    assets.SetTemplateField("starter_ship", "Player", "Health", 10);
    assets.SetTemplateField("starter_ship", "Player", "Speed", 1.5);
    // Passed explicitly, because the headless settings default to OfflinePlatforms(), with which
    // the game plays signed out.
    PlatformOptions platforms;
    platforms.servicesDir = dir / "services";

    // Copied out before the game's scope closes, since the comparisons with the store come after
    // it is gone.
    std::int64_t score = -1;
    std::string leaderboard;
    {
        HeadlessGame game({.assetsDir = assets.path(), .dataDir = dir / "data", .seed = 1, .platforms = platforms});
        // A request for main_scene counts as leaving only once endless_scene has been asked for;
        // one made on the way from the splash screen to the game must not end the loop.
        bool inGame = false, leftGame = false;
        game.OnSceneRequest([&](std::string_view scene) {
            if (scene == "endless_scene") inGame = true;
            if (scene == "main_scene" && inGame) leftGame = true;
        });
        game.StartAtTheSplashScreen();
        // At 60 frames a second the limit is 72000 frames, 20 minutes of game time; a game still
        // going by then fails the assertion below instead of hanging the test.
        for (std::int64_t frame = 0; frame < 20 * 60 * 60 && !leftGame; ++frame) game.Frame();
        ASSERT_TRUE(leftGame) << "a game was played and left";
        EXPECT_TRUE(GameManager::Instance().Authenticated());
        for (int i = 0; i < 30; ++i) game.Frame();  // the cloud write's open and commit
        score = GameManager::Instance().GameProgress().Score();
        leaderboard = GameManager::Instance().Ids().leaderboard_el_mejor_de_los_mejores;
    }
    std::string error;
    auto platform = SqliteServicesStore::Open(dir / "services", &error, /*create=*/false);
    ASSERT_TRUE(platform) << error;
    const auto profile = platform->ExistingProfile();
    ASSERT_TRUE(profile);
    bool failed = false;
    const auto saved = platform->CurrentSavedGame(profile->PlayerId, "ZELTAORVO_SAVE_FILE", &failed);
    ASSERT_TRUE(saved);
    EXPECT_EQ(GameProgress::FromBytes(saved->Data).Score(), score);
    // Rules out a match of zero with zero in the comparison above.
    EXPECT_GT(score, 0);
    EXPECT_FALSE(platform->Achievements(profile->PlayerId).empty());
    const auto board = platform->TopScores(leaderboard, 0, 5);
    // Asserted rather than expected, because the next line indexes the first entry.
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].Score, score);
}

TEST(GameServicesEndToEnd, AStoreOfAnotherProgramLeavesTheGameSignedOutWithANoticeAndTheFileUntouched) {
    TempDir dir("e2e_services");
    std::filesystem::create_directories(dir / "services");
    const auto file = dir / "services" / SqliteServicesStore::kFileName;
    {  // a database whose tables are not the platform's: the key-value store's
        // The scope closes this store before its file is renamed and measured.
        auto other = KeyValueStore::Open(dir / "services", nullptr);
        other->SetString("profiles", "x");
    }
    std::filesystem::rename(dir / "services" / KeyValueStore::kFileName, file);
    const auto before = std::filesystem::file_size(file);
    PlatformOptions platforms;
    platforms.servicesDir = dir / "services";
    // Declared before the game, so it is already capturing while the runtime is built and started.
    LogCapture log;
    HeadlessGame game({.assetsDir = ZO_ASSETS_DIR, .dataDir = dir / "data", .seed = 1, .platforms = platforms});
    game.StartAtTheSplashScreen();
    // Four seconds at 60 frames a second; the notice is read only afterwards.
    for (int i = 0; i < 240; ++i) game.Frame();
    EXPECT_FALSE(GameManager::Instance().Authenticated());
    EXPECT_EQ(game.runtime().notice().title(), "Playing signed out");
    EXPECT_EQ(game.runtime().notice().detail(), "The game-services store is not one this game knows");
    const auto said = std::count_if(log.lines.begin(), log.lines.end(), [](const LogCapture::Line& l) {
        return l.level == LogLevel::Warning && l.message.starts_with("Game services are off");
    });
    // Exactly one warning over all those frames: the refusal must be logged, but not repeated.
    EXPECT_EQ(said, 1) << testing::PrintToString(log.Messages());
    EXPECT_EQ(std::filesystem::file_size(file), before);
}

}  // namespace
}  // namespace zo::test
