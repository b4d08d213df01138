// Leaving a game: saving, reporting and the way back to the main scene, line by line.
#include "game_manager_fixture.h"

namespace zo::test {
namespace {

using Lines = std::vector<std::string>;

// Calls QuitToMainScene and compares the whole log in order, so a step that moves, repeats or
// disappears fails the test. The sequence is an auto-save, the report, a second auto-save and the
// scene load. An auto-save writes only a dirty record, first to disk and then, when signed in, to
// the cloud. Writing clears the flag, so the second auto-save logs nothing but its name.
TEST_F(GameManagerTest, QuitWithACleanRecordSavesNothingButStillReportsAndLoads) {
    // Creates the manager first, so that the lines of its start-up loads are cleared too.
    gm();
    log.Clear();
    gm().QuitToMainScene();
    EXPECT_EQ(log.Messages(),
              (Lines{"QuitToMainScene", "_AutoSave", "_ReportAllProgress",
                     "Not reporting score, auth = False score <= 0", "_AutoSave", "LoadScene: main_scene"}));
    EXPECT_EQ(log.lines[3].level, LogLevel::Warning);
    EXPECT_FALSE(store().HasKey(GameProgress::STORE_KEY));
    Frame();
    EXPECT_EQ(world.activeScene(), "main_scene");
    EXPECT_EQ(gm().CurrentScene(), Scenes::main_scene);
}

TEST_F(GameManagerTest, QuitWithADirtyRecordSavesOnceBeforeReporting) {
    gm().GameProgress().SetProgress(120, 15, 3, 9);
    log.Clear();
    gm().QuitToMainScene();

    const std::string text = Stored(GameProgress::STORE_KEY);
    // The stored text already says "Dirty":false although the record was dirty when the save
    // began, so loading it gives a clean record. The 15 coins count towards both Coins and
    // TotalCoins.
    EXPECT_EQ(text, R"({"Score":120,"TotalWaves":3,"Coins":15,"TotalCoins":15,"EnemiesKilled":9,"ShipCount":1,)"
                    R"("PlayingTime":"00:00:00","LoadedDate":"0001-01-01T00:00:00","Ships":[{"Id":"starter_ship",)"
                    R"("Name":"Starter Ship","Level":1,"Damage":10,"Health":100,"Shield":0}],"Dirty":false})");
    // The refusal to report reads the same with 120 points as with none; here it is the missing
    // sign-in that stops it.
    EXPECT_EQ(log.Messages(),
              (Lines{"QuitToMainScene", "_AutoSave",
                     "ToJson: GameProgress: Score = 120, Coins = 15, Waves = 3, ShipCount = 1",
                     "SaveToDisk: ZELTA_ORVO_GAME_PROGRESS = " + text, "_SaveToCloud",
                     "Saving to cloud aborter, not authenticated", "_ReportAllProgress",
                     "Not reporting score, auth = False score <= 0", "_AutoSave", "LoadScene: main_scene"}));
    EXPECT_TRUE(client.requests.empty());
    EXPECT_FALSE(gm().GameProgress().Dirty());
}

TEST_F(GameManagerTest, QuitSignedInWritesToTheCloudAndReports) {
    Configure(/*withLoader=*/true);
    SignIn();
    // Drops whatever the sign-in asked of the loader, so only the quit's own request is left.
    loaderCalls.clear();
    gm().GameProgress().SetProgress(120, 15, 3, 9);
    log.Clear();
    gm().QuitToMainScene();

    const std::string text = Stored(GameProgress::STORE_KEY);
    EXPECT_EQ(log.Messages(),
              (Lines{"QuitToMainScene", "_AutoSave",
                     "ToJson: GameProgress: Score = 120, Coins = 15, Waves = 3, ShipCount = 1",
                     "SaveToDisk: ZELTA_ORVO_GAME_PROGRESS = " + text, "_SaveToCloud",
                     "Saving progress to the cloud...", "_ReportAllProgress",
                     "UnlockAchievement: Type = Enemies, Id = " + ids.achievement_un_buen_inicio + ", Value = 1",
                     "PostToLeaderboard: 120", "_AutoSave", "LoadScene: main_scene"}));
    // No frame has run since the quit, so the open is still unanswered: the reports and the scene
    // load do not wait for the cloud write.
    EXPECT_EQ(client.requests, (Lines{"Open ZELTAORVO_SAVE_FILE ReadCacheOrNetwork UseLongestPlaytime",
                                      "ReportProgress " + ids.achievement_un_buen_inicio + " 100",
                                      "ReportScore 120 " + ids.leaderboard_el_mejor_de_los_mejores}));
    EXPECT_EQ(loaderCalls, std::vector<Scenes>{Scenes::main_scene});
}

}  // namespace
}  // namespace zo::test
