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
    loaderCalls.clear();
    gm().GameProgress().SetProgress(120, 15, 3, 9);
    gm().SetGameScore(120);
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
    EXPECT_EQ(client.requests, (Lines{"Open ZELTAORVO_SAVE_FILE ReadCacheOrNetwork UseLongestPlaytime",
                                      "ReportProgress " + ids.achievement_un_buen_inicio + " 100",
                                      "ReportScore 120 " + ids.leaderboard_el_mejor_de_los_mejores}));
    EXPECT_EQ(loaderCalls, std::vector<Scenes>{Scenes::main_scene});
}

// Where the games are recorded, leaving a game only marks its report as due: the game's scene still
// runs behind the loading panel, and the report goes with the run once that has ended, with the
// run's own score.
TEST_F(GameManagerTest, ARecordedGameIsReportedWithItsRunOnceTheRunHasEnded) {
    SignIn();
    client.verifies = true;
    gm().SetRunsRecorded(true);
    const std::string board = ids.leaderboard_el_mejor_de_los_mejores;
    auto reports = [&] {
        Lines r;
        for (const std::string& line : client.requests)
            if (line.starts_with("ReportScore ")) r.push_back(line);
        return r;
    };
    gm().GameProgress().SetProgress(120, 15, 3, 9);
    gm().SetGameScore(120);
    gm().QuitToMainScene();
    EXPECT_TRUE(reports().empty()) << "nothing goes before the run has ended";
    EXPECT_TRUE(gm().RunReportDue());

    const std::vector<std::uint8_t> run{0x1f, 0x8b, 8, 0, 1, 2, 3};
    gm().RunEnded(125, run);  // a kill in the frames behind the loading panel
    EXPECT_EQ(reports(), Lines{"ReportScore 125 " + board});
    ASSERT_EQ(client.reportedRuns.size(), 1u);
    EXPECT_EQ(client.reportedRuns[0], run);
    EXPECT_EQ(gm().MaxScorePosted(), 125);
    Frame();
    EXPECT_EQ(notices, Lines{"Verifying your score | Your run of 125 is being replayed."});

    // A run that ends without a game left (the program quit in the middle of one) reports nothing.
    gm().RunEnded(900, run);
    EXPECT_EQ(reports().size(), 1u);

    // A run too large for a report is not sent; the player hears why.
    notices.clear();
    gm().SetGameScore(500);
    gm().QuitToMainScene();
    gm().RunEnded(500, std::vector<std::uint8_t>(GameManager::kMaxReportedRunBytes + 1, 0));
    EXPECT_EQ(reports().size(), 1u);
    EXPECT_TRUE(
        log.Contains("Not reporting score 500: its run takes 1048577 bytes, more than the 1048576 a report "
                     "may carry"));
    EXPECT_EQ(notices, Lines{"Score not sent | This game's recording is too long to be checked."});
    EXPECT_FALSE(gm().RunReportDue());
}

// On a platform that does not replay runs the board keeps lifetime totals: the run still goes with
// the report, which carries the progress record's total.
TEST_F(GameManagerTest, ARecordedGameOnALifetimeBoardReportsTheTotalWithItsRun) {
    SignIn();
    gm().SetRunsRecorded(true);
    gm().GameProgress().SetProgress(300, 15, 3, 9);
    gm().GameProgress().SetProgress(120, 4, 1, 2);
    gm().SetGameScore(120);
    gm().QuitToMainScene();
    const std::vector<std::uint8_t> run{0x1f, 0x8b, 8, 0, 4, 5, 6};
    gm().RunEnded(125, run);
    EXPECT_EQ(client.requests.back(), "ReportScore 420 " + ids.leaderboard_el_mejor_de_los_mejores);
    ASSERT_EQ(client.reportedRuns.size(), 1u);
    EXPECT_EQ(client.reportedRuns[0], run);
    EXPECT_EQ(gm().MaxScorePosted(), 420);
}

}  // namespace
}  // namespace zo::test
