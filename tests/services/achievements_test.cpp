// Achievements by the achievement table, increments, and the leaderboard rule.
#include "game_manager_fixture.h"

namespace zo::test {
namespace {

using Lines = std::vector<std::string>;

/// The ids of the ReportProgress requests, in order.
Lines Unlocked(const ScriptedGameServicesClient& client) {
    Lines out;
    // "ReportProgress " is 15 characters long, and the id runs from there to the last space. In
    // "ReportProgress a_ach 100" that space is at index 20, so 20 - 15 = 5 characters give
    // "a_ach".
    for (const std::string& r : client.requests)
        if (r.starts_with("ReportProgress ")) out.push_back(r.substr(15, r.rfind(' ') - 15));
    return out;
}

TEST_F(GameManagerTest, TheTableHasSixteenRowsAndNoScoreRow) {
    const auto& rows = gm().AchievementTable().Achievements();
    // Must stop the test on failure, because the lines below index up to row 15.
    ASSERT_EQ(rows.size(), 16u);
    EXPECT_EQ(rows[0], AchievementConfig(ids.achievement_un_buen_inicio, AchievementType::Enemies, 1));
    EXPECT_EQ(rows[6], AchievementConfig(ids.achievement_the_most_epir_super_mega_hyper_assasin,
                                         AchievementType::Enemies, 1000000));
    EXPECT_EQ(rows[7], AchievementConfig(ids.achievement_pequea_fortuna, AchievementType::Coins, 100));
    EXPECT_EQ(rows[10], AchievementConfig(ids.achievement_10_waves, AchievementType::Waves, 10));
    EXPECT_EQ(rows[15], AchievementConfig(ids.achievement_yolo_waves, AchievementType::Waves, 1000));
    EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [](const auto& r) { return r.Type == AchievementType::Score; }));
}

TEST_F(GameManagerTest, UnlocksGoOutCoinsThenEnemiesThenWaves) {
    SignIn();
    GameProgress& p = gm().GameProgress();
    p.SetTotalCoins(100);
    p.SetEnemiesKilled(1);
    p.SetTotalWaves(20);
    // Quitting to the main scene is what triggers the report; setting the totals sends nothing by
    // itself.
    gm().QuitToMainScene();

    // The sending order is by type and not by table row: the coins achievement is row 7, yet it
    // goes before the enemies one in row 0. A total of 20 waves passes two thresholds, so both go
    // out in one report.
    EXPECT_EQ(Unlocked(client), (Lines{ids.achievement_pequea_fortuna, ids.achievement_un_buen_inicio,
                                       ids.achievement_10_waves, ids.achievement_20_waves}));
    EXPECT_TRUE(
        log.Contains("UnlockAchievement: Type = Coins, Id = " + ids.achievement_pequea_fortuna + ", Value = 100"));
    EXPECT_TRUE(log.Contains("UnlockAchievement: Type = Waves, Id = " + ids.achievement_20_waves + ", Value = 20"));

    // Reported once per run: the next report sends only what is newly reached.
    client.requests.clear();
    p.SetEnemiesKilled(100);
    gm().QuitToMainScene();
    EXPECT_EQ(Unlocked(client), Lines{ids.achievement_noob_killer});
}

TEST_F(GameManagerTest, AThresholdUnlocksAtEqualityNotBelow) {
    SignIn();
    gm().GameProgress().SetTotalWaves(9);
    gm().QuitToMainScene();
    EXPECT_TRUE(Unlocked(client).empty());
    gm().GameProgress().SetTotalWaves(10);
    gm().QuitToMainScene();
    EXPECT_EQ(Unlocked(client), Lines{ids.achievement_10_waves});
}

TEST_F(GameManagerTest, OnceAllAreUnlockedReportsSayNoneAreLeft) {
    SignIn();
    GameProgress& p = gm().GameProgress();
    p.SetTotalCoins(1000000);
    p.SetEnemiesKilled(1000000);
    p.SetTotalWaves(1000);
    gm().QuitToMainScene();
    EXPECT_EQ(Unlocked(client).size(), 16u);
    // The report that unlocks the last achievements does not yet say that none are left; only the
    // next one, which finds nothing to do, logs it.
    EXPECT_FALSE(log.Contains("No more achievements left"));

    log.Clear();
    gm().QuitToMainScene();
    EXPECT_TRUE(log.Contains("No more achievements left"));
    // The requests were not cleared in between, so an unchanged count of 16 proves the second
    // report sent nothing.
    EXPECT_EQ(Unlocked(client).size(), 16u);
}

TEST_F(GameManagerTest, ReportsWhileSignedOutRecordNothing) {
    GameProgress& p = gm().GameProgress();
    p.SetTotalCoins(100);
    gm().QuitToMainScene();
    // An unlock must not be recorded while signed out. If it were, the report after signing in
    // would take it as done and never send it.
    EXPECT_FALSE(
        log.Contains("UnlockAchievement: Type = Coins, Id = " + ids.achievement_pequea_fortuna + ", Value = 100"));

    SignIn();  // later in the same run, nothing is held back
    gm().QuitToMainScene();
    EXPECT_EQ(Unlocked(client), Lines{ids.achievement_pequea_fortuna});
}

TEST_F(GameManagerTest, IncrementsWaitForASignedInFlush) {
    // Steps for one id add up, here 2 + 3 = 5 for "b_ach", and the flush sends them in id order
    // rather than call order.
    gm().IncrementAchievement("b_ach", 2);
    gm().IncrementAchievement("a_ach", 1);
    gm().IncrementAchievement("b_ach", 3);
    gm().FlushAchievements();  // signed out: the steps stay
    EXPECT_TRUE(client.requests.empty());

    SignIn();
    // Adding 5 to the largest 32-bit value must stay at 2147483647; a plain addition would
    // overflow.
    gm().IncrementAchievement("c_ach", std::numeric_limits<std::int32_t>::max());
    gm().IncrementAchievement("c_ach", 5);
    gm().FlushAchievements();
    EXPECT_EQ(client.requests, (Lines{"IncrementAchievement a_ach 1", "IncrementAchievement b_ach 5",
                                      "IncrementAchievement c_ach 2147483647"}));
    // Clearing the list separates the two flushes, so that any request seen afterwards would be a
    // repeat.
    client.requests.clear();
    gm().FlushAchievements();
    EXPECT_TRUE(client.requests.empty()) << "sent steps are not sent again";
}

// The board of a platform that does not replay runs holds lifetime totals; one that does ranks
// single games (what a run proves). Either way only a score above the best posted in the run goes.
class LeaderboardPosts : public GameManagerTest {
protected:
    /// Signs in and leaves games of 500, 300, 800 and 0; the reports sent.
    Lines LeaveGames(bool verifies) {
        client.verifies = verifies;
        SignIn();
        gm().PostToLeaderboard();  // a fresh run, no game left yet
        EXPECT_EQ(log.lines.back().level, LogLevel::Warning);
        EXPECT_EQ(log.lines.back().message, "Not reporting score, auth = True score <= 0");
        Lines posted;
        for (const std::int64_t gameScore : {500, 300, 800, 0}) {
            gm().GameProgress().SetProgress(gameScore, 0, 1, 0);
            gm().SetGameScore(gameScore);
            client.requests.clear();
            log.Clear();
            gm().QuitToMainScene();
            for (const std::string& r : client.requests)
                if (r.starts_with("ReportScore ")) posted.push_back(r);
        }
        EXPECT_EQ(gm().GameProgress().Score(), 1600);
        return posted;
    }
    const std::string board = ids.leaderboard_el_mejor_de_los_mejores;
};

TEST_F(LeaderboardPosts, ThePlatformsBoardGetsEachNewLifetimeTotalOnce) {
    // lifetime totals 500, 800, 1600, 1600: the game that scores nothing posts nothing
    EXPECT_EQ(LeaveGames(false),
              (Lines{"ReportScore 500 " + board, "ReportScore 800 " + board, "ReportScore 1600 " + board}));
    EXPECT_TRUE(log.Contains("Not reporting score, auth = True score <= 1600"));
}

TEST_F(LeaderboardPosts, AVerifyingPlatformGetsEachGameThatBeatsTheBestPosted) {
    EXPECT_EQ(LeaveGames(true), (Lines{"ReportScore 500 " + board, "ReportScore 800 " + board}));
    EXPECT_EQ(gm().MaxScorePosted(), 800);
}

}  // namespace
}  // namespace zo::test
