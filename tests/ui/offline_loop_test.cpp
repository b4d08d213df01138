// The whole offline game through its real screens and buttons, from an empty data directory:
// splash, main screen, a game to its end, back to the main screen with the game's totals; then,
// with coins granted by an imported progress file, buying the second ship, a game with it, and
// the stored record and the log afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "combat/enemy.h"
#include "combat/player.h"
#include "game_run.h"
#include "gameplay/game_controller.h"
#include "platform/core/log.h"
#include "platform/widgets/button.h"
#include "services/records_command.h"
#include "support/temp_dir.h"
#include "ui/number_format.h"

namespace zo {
namespace {

using test::GameRun;

// Plays the game twice on one data directory, the second run starting from the record the first
// one left. The steering helper drives a run through input events and returns the score and coins
// read from the game controller; the test carries these two numbers forward as the expected values
// for the main screen and the stored record. Between the runs the import helper changes the
// progress on disk, after the first GameRun has gone out of scope and before the second is
// created. One log capture spans both runs, so their scene changes are compared as a single list.
// Distances are left squared, which is enough for comparing them.
float Distance2(Vec3 a, Vec3 b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

/// Steers the ship, through the input axes, into the nearest enemy until the ship is lost (an
/// enemy that rams it takes 50 of its health); then leaves through the game-over dialog. Returns
/// the game's score and coins.
std::pair<std::int64_t, std::int32_t> PlayToTheEndAndLeave(GameRun& run) {
    bool over = false;
    std::vector<Enemy*> enemies;
    std::vector<Player*> players;
    // The bound is 36,000 frames, ten minutes at 60 frames a second; without it a ship that
    // survives would keep the test running forever.
    for (int frame = 0; frame < 60 * 600 && !over; ++frame) {
        Vec2 steer{};
        // Both lists are fetched again in each frame, because enemies and the ship can be
        // destroyed between frames and an old pointer must not be followed.
        run.world.FindObjectsOfType(enemies);
        run.world.FindObjectsOfType(players);
        if (!players.empty() && !enemies.empty()) {
            const Vec3 me = players[0]->gameObject().position();
            Vec3 target = enemies[0]->gameObject().position();
            for (const Enemy* e : enemies)
                if (Distance2(e->gameObject().position(), me) < Distance2(target, me))
                    target = e->gameObject().position();
            // Each axis is limited to the range -1 to 1. A target 3 to the right and 0.4 below
            // gives (1, -0.4): full speed from afar, easing off within one unit so that the ship
            // settles on the enemy.
            steer = {Clamp(target.x - me.x, -1.0f, 1.0f), Clamp(target.y - me.y, -1.0f, 1.0f)};
        }
        // Pushed even when there is no target: steer is then zero, which replaces the direction of
        // the frame before.
        run.input.Push(InputEvent::AxisValue("Horizontal", steer.x));
        run.input.Push(InputEvent::AxisValue("Vertical", steer.y));
        run.Frame();
        over = GameController::Instance && GameController::Instance->IsGameOver;
    }
    // The axes go back to zero so that the last steering value does not stay in force while the
    // dialog is used.
    for (const char* axis : {"Vertical", "Horizontal"}) run.input.Push(InputEvent::AxisValue(axis, 0.0f));
    EXPECT_TRUE(over) << "the ship was not lost in ten minutes of play";
    // The totals are copied before the leave button is clicked, so nothing is read through this
    // pointer after the scene has changed. Without a controller the result is zero for both.
    const GameController* game = GameController::Instance.get();
    const std::pair<std::int64_t, std::int32_t> result{game ? game->Score : 0, game ? game->Coins : 0};
    run.Frames(20);  // the dialog opens
    run.Click("leave_button");
    EXPECT_TRUE(run.InScene("main_scene"));
    return result;
}

struct OfflineLoop : ::testing::Test {
    test::TempDir data{"offline_loop"};
    LogCapture log;

    /// Adds `coins` to the stored progress through the records' export and import commands.
    void GrantCoinsByImport(std::int64_t coins) {
        std::ostringstream exported, err;
        ASSERT_EQ(RunRecordsCommand({"progress", "export"}, data.path(), exported, err), 0) << err.str();
        nlohmann::json record = nlohmann::json::parse(exported.str());
        // The rest of the exported record goes back unchanged. With 30 coins stored and 450
        // granted, the imported file says 480.
        record["Coins"] = record["Coins"].get<std::int64_t>() + coins;
        const std::filesystem::path file = data / "granted.json";
        // The stream is a temporary, destroyed at the end of this statement; that flushes and
        // closes the file before the import reads it.
        std::ofstream(file) << record.dump();
        std::ostringstream imported;
        ASSERT_EQ(RunRecordsCommand({"progress", "import", file.string()}, data.path(), imported, err), 0) << err.str();
    }
    std::vector<std::string> SceneChanges() const {
        // Keeps the order of the log. The quit message must match whole, while the other two are
        // matched by their beginning because a scene name or the ship's details follow.
        std::vector<std::string> lines;
        for (const std::string& m : log.Messages())
            if (m.starts_with("LoadScene: ") || m == "QuitToMainScene" || m.starts_with("Buying ship"))
                lines.push_back(m);
        return lines;
    }
};

TEST_F(OfflineLoop, FromSplashToAGameAndBackThenBuyingAndFlyingTheSecondShip) {
    std::int64_t score = 0;
    std::int32_t coins = 0;
    {
        GameRun run(data.path());
        ASSERT_TRUE(run.InScene("main_scene", 60)) << "the offline sign-in fails and the main scene follows";
        EXPECT_EQ(run.TextOf("coins_text"), "0");
        EXPECT_EQ(run.TextOf("score_text"), "0000000000");
        EXPECT_FALSE(run.world.Find("leaderboard_button")) << "signed out";
        EXPECT_FALSE(run.world.Find("achievements_button"));

        run.Click("play_button");
        ASSERT_TRUE(run.InScene("endless_scene"));
        ASSERT_TRUE(run.world.Find("starter_ship(Clone)"));
        std::tie(score, coins) = PlayToTheEndAndLeave(run);
        EXPECT_GT(score, 0) << "the waves were fought";
        // The record started at zero, so the totals on the main screen equal the result of this
        // one game.
        EXPECT_EQ(run.TextOf("score_text"), FormatScore(score));
        EXPECT_EQ(run.TextOf("coins_text"), FormatN0(coins));
    }

    constexpr std::int64_t kTwinViperValue = 450;  // its price in the catalogue
    // The grant is exactly the price, so buying the ship brings the balance back to what the first
    // game earned: 30 coins become 480 and then 30 again.
    GrantCoinsByImport(kTwinViperValue);
    {
        GameRun run(data.path());
        ASSERT_TRUE(run.InScene("main_scene", 60));
        EXPECT_EQ(run.TextOf("coins_text"), FormatN0(coins + kTwinViperValue));
        run.Click("next_button");
        EXPECT_EQ(run.TextOf("ship_name_text"), "Twin Viper");
        EXPECT_EQ(run.TextOf("ship_value_text"), FormatN0(kTwinViperValue));
        EXPECT_FALSE(run.world.Find("play_button")->GetComponent<Button>()->interactable) << "not owned yet";
        run.Click("buy_button");
        EXPECT_TRUE(run.world.Find("buy_button")) << "a click asks first";
        EXPECT_EQ(run.TextOf("coins_text"), FormatN0(coins + kTwinViperValue));
        run.Click("confirm_buy_button");
        EXPECT_FALSE(run.world.Find("buy_button")) << "a bought ship has no buy button";
        // The buy button is checked straight after the click, but the coin text gets one more
        // frame to catch up with the new balance.
        run.Frame();
        EXPECT_EQ(run.TextOf("coins_text"), FormatN0(coins));

        run.Click("play_button");
        ASSERT_TRUE(run.InScene("endless_scene"));
        EXPECT_TRUE(run.world.Find("twin_viper(Clone)")) << "the game is flown with the bought ship";
        run.Frames(120);
        // This game is left through the pause dialog, with the ship still flying, where the first
        // was left through the game-over dialog.
        run.Click("pause_button");
        run.Frames(20);
        run.Click("leave_button");
        ASSERT_TRUE(run.InScene("main_scene"));
    }

    std::string error;
    std::optional<KeyValueStore> store = KeyValueStore::Open(data.path(), &error);
    ASSERT_TRUE(store) << error;
    const GameProgress stored = GameProgress::LoadFromDisk(*store);
    EXPECT_EQ(stored.ShipCount(), 2);
    EXPECT_TRUE(std::any_of(stored.Ships().begin(), stored.Ships().end(),
                            [](const ShipStatsRef& s) { return s->Id() == "twin_viper"; }));
    // Lower bounds, because the two seconds of the second game may have added to both totals.
    EXPECT_GE(stored.Score(), score);
    EXPECT_GE(stored.Coins(), coins);
    // The list starts with the endless scene: going from the splash to the main scene adds no
    // entry in either run.
    const std::vector<std::string> expected = {
        "LoadScene: endless_scene", "QuitToMainScene",
        "LoadScene: main_scene",    "Buying ship: ShipInfo: Id = twin_viper, Name = Twin Viper, Value = 450",
        "LoadScene: endless_scene", "QuitToMainScene",
        "LoadScene: main_scene",
    };
    EXPECT_EQ(SceneChanges(), expected);
}

}  // namespace
}  // namespace zo
