// The local platform's store: one account shared by the devices of a folder, achievements kept
// once, best scores by time span, saved-game versions with conflicts settled and the loser kept,
// and a kill during a commit.
#include "platform/services/local/sqlite_services_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "support/temp_dir.h"

namespace zo {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

class ServicesStoreTest : public ::testing::Test {
protected:
    // Each call opens another connection to the same "services" folder, so two stores in one test
    // stand for two devices sharing an account. A failed open is reported with its error, but null
    // is still returned and the caller goes on.
    std::unique_ptr<SqliteServicesStore> OpenStore() {
        std::string error;
        auto store = SqliteServicesStore::Open(dir.path() / "services", &error);
        EXPECT_TRUE(store) << error;
        return store;
    }
    // Builds a request without sending it. ModifiedMs grows with the base, so base 3 gives 1003
    // and counts as later than base 2 with 1002. Cover, Description and Strategy keep their
    // defaults unless the test sets them.
    SavedGameCommit Commit(std::int64_t base, std::string_view data, std::int64_t playedMs) {
        SavedGameCommit c;
        c.Name = "SAVE";
        c.BaseVersion = base;
        c.Data = Bytes(data);
        c.PlayedMs = playedMs;
        c.ModifiedMs = 1000 + base;
        return c;
    }

    // The order of these three members matters: the folder must exist before the store opens in
    // it, and the store before the account "Ana" is created. Destruction runs backwards, so the
    // store closes before its folder object goes.
    test::TempDir dir{"services_store"};
    std::unique_ptr<SqliteServicesStore> store = OpenStore();
    std::string player = store->Profile("Ana")->PlayerId;
};

TEST_F(ServicesStoreTest, TwoDevicesShareOneAccountButNotTheirDeviceState) {
    auto other = OpenStore();
    const auto seen = other->Profile("Someone else");
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->PlayerId, player);
    EXPECT_EQ(seen->DisplayName, "Ana") << "the name of the account's first use stays";
    EXPECT_TRUE(other->SetDisplayName(player, "Ana María"));
    EXPECT_EQ(store->Profile("x")->DisplayName, "Ana María");
    EXPECT_FALSE(store->SetDisplayName("no such player", "x"));

    // A device that was never written reads as the default state, not as an error.
    EXPECT_EQ(store->Device("phone-a"), DeviceState{});
    EXPECT_TRUE(store->SetDevice("phone-a", {.PromptDismissed = true, .SignedIn = false}));
    EXPECT_TRUE(other->Device("phone-a").PromptDismissed);
    EXPECT_FALSE(other->Device("phone-b").PromptDismissed);
}

TEST_F(ServicesStoreTest, AnAchievementUnlocksOnceAndKeepsItsTimeAndSteps) {
    // Starts as true so that the check below proves a successful call clears it. The return value
    // says only whether this call did the unlocking; `failed` is what separates "nothing new" from
    // a storage error.
    bool failed = true;
    EXPECT_TRUE(store->Unlock(player, "first", 5000, &failed));
    EXPECT_FALSE(failed);
    EXPECT_FALSE(store->Unlock(player, "first", 9000, &failed)) << "already unlocked";
    EXPECT_FALSE(failed);
    // The numbers are steps, total and time. The count goes to 3, the -5 leaves it there, and 3 +
    // 20 = 23 is cut to the total of 10 and unlocks at 7000. The call at 8000 then changes neither
    // steps nor time.
    EXPECT_FALSE(store->AddSteps(player, "steps", 3, 10, 6000, &failed));
    EXPECT_FALSE(store->AddSteps(player, "steps", -5, 10, 6000, &failed)) << "steps never go down";
    EXPECT_TRUE(store->AddSteps(player, "steps", 20, 10, 7000, &failed)) << "reaching the total unlocks";
    EXPECT_FALSE(store->AddSteps(player, "steps", 1, 10, 8000, &failed));
    const auto all = store->Achievements(player);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], (AchievementProgress{"first", true, 5000, 0}));
    EXPECT_EQ(all[1], (AchievementProgress{"steps", true, 7000, 10})) << "capped at the total, first unlock time";
    EXPECT_TRUE(store->Achievements("another player").empty());
}

TEST_F(ServicesStoreTest, TheLeaderboardRanksEachPlayersBestWithinASpan) {
    ASSERT_TRUE(store->ReportScore("board", player, 900, 1000, {}));
    ASSERT_TRUE(store->ReportScore("board", player, 400, 5000, {}));  // lower, later: today's best only
    ASSERT_TRUE(store->ReportScore("board", "p-bea", 900, 2000, {}));
    ASSERT_TRUE(store->ReportScore("board", "p-cai", 1200, 3000, {}));
    ASSERT_TRUE(store->ReportScore("other board", "p-cai", 99999, 3000, {}));

    // From time 0 each player counts once with their best: 1200 for p-cai, then 900 at time 1000
    // and 900 at time 2000. Equal scores share rank 2, and the 400 is hidden behind the same
    // player's 900.
    const auto all = store->TopScores("board", 0, 10);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], (LeaderboardEntry{1, "p-cai", "Player", 1200, 3000, ""})) << "no account: the fallback name";
    EXPECT_EQ(all[1], (LeaderboardEntry{2, player, "Ana", 900, 1000, ""})) << "a tie: the earlier first, same rank";
    EXPECT_EQ(all[2].Rank, 2);
    EXPECT_EQ(all[2].PlayerId, "p-bea");
    // The span is applied before the best is chosen. Only the 400 reported at 5000 is late enough,
    // so it ranks here although the player has a higher score from before.
    const auto recent = store->TopScores("board", 4000, 10);
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].Score, 400);
    EXPECT_EQ(store->TopScores("board", 0, 1).size(), 1u);
}

TEST_F(ServicesStoreTest, CommitsMakeVersionsAndAConflictKeepsTheLoserAsThePreviousVersion) {
    bool failed = false;
    // A name never committed gives an empty result with `failed` false, which lets a caller tell a
    // new game from a read error.
    EXPECT_FALSE(store->CurrentSavedGame(player, "SAVE", &failed));
    EXPECT_FALSE(failed);

    // Base 0 says the device knew of no earlier version, so this commit becomes version 1 without
    // a conflict.
    SavedGameCommit first = Commit(0, "v1", 60'000);
    first.Cover = Bytes("png");
    first.Description = "first";
    const auto one = store->Commit(player, first);
    ASSERT_TRUE(one);
    EXPECT_FALSE(one->Conflict);
    EXPECT_EQ(one->Current.Version, 1);

    // A commit that changes only the data keeps the cover and description of its base.
    const auto two = store->Commit(player, Commit(1, "v2", 120'000));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->Current.Version, 2);
    EXPECT_EQ(two->Current.Cover, Bytes("png"));
    EXPECT_EQ(two->Current.Description, "first");
    EXPECT_EQ(store->PreviousSavedGame(player, "SAVE")->Data, Bytes("v1"));

    // A second device opened version 2 too: its longer game wins, version 3 is kept beside it.
    ASSERT_TRUE(store->Commit(player, Commit(2, "v3 short", 150'000)));
    // Its base is 2 while the current version is already 3, which makes it a conflict. 400,000 ms
    // beats 150,000 ms, so it becomes current, and the previous slot takes the beaten version 3
    // instead of the common base 2.
    const auto longer = store->Commit(player, Commit(2, "v4 long", 400'000));
    ASSERT_TRUE(longer);
    EXPECT_TRUE(longer->Conflict);
    EXPECT_TRUE(longer->Won);
    EXPECT_EQ(store->CurrentSavedGame(player, "SAVE", &failed)->Data, Bytes("v4 long"));
    EXPECT_EQ(store->PreviousSavedGame(player, "SAVE")->Data, Bytes("v3 short"));

    // A conflicting commit with less played time loses, and is what is kept as the previous one.
    const auto shorter = store->Commit(player, Commit(3, "v5 shorter", 200'000));
    ASSERT_TRUE(shorter);
    EXPECT_TRUE(shorter->Conflict);
    EXPECT_FALSE(shorter->Won);
    EXPECT_EQ(shorter->Current.Data, Bytes("v4 long"));
    // The loser uses up a version number as well: it is stored as version 5 on base 3 while
    // version 4 stays current.
    const auto kept = store->PreviousSavedGame(player, "SAVE");
    EXPECT_EQ(kept->Data, Bytes("v5 shorter"));
    EXPECT_EQ(kept->Version, 5);
    EXPECT_EQ(kept->BaseVersion, 3);

    // With 1 ms played this would lose by playing time. Under the other strategy its ModifiedMs of
    // 1003 is compared with the 1002 of "v4 long", so it wins.
    SavedGameCommit recent = Commit(3, "v6 recent", 1);
    recent.Strategy = ConflictResolutionStrategy::UseMostRecentlySaved;
    EXPECT_TRUE(store->Commit(player, recent)->Won);
    EXPECT_EQ(store->SavedGames(player).size(), 1u);
}

TEST_F(ServicesStoreTest, AFolderThatCannotHoldTheStoreIsOneLine) {
    std::string error;
    { std::ofstream(dir.path() / "a file") << "x"; }
    EXPECT_FALSE(SqliteServicesStore::Open(dir.path() / "a file", &error));
    EXPECT_NE(error.find("a file"), std::string::npos) << error;
    // With create off, a missing folder must be reported and not made.
    EXPECT_FALSE(SqliteServicesStore::Open(dir.path() / "missing", &error, /*create=*/false));
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
    std::filesystem::create_directories(dir.path() / "broken");
    { std::ofstream(dir.path() / "broken" / SqliteServicesStore::kFileName) << "not a database at all, not at all"; }
    EXPECT_FALSE(SqliteServicesStore::Open(dir.path() / "broken", &error));
    EXPECT_NE(error.find("not a database"), std::string::npos) << error;
}

TEST_F(ServicesStoreTest, ANameThatBreaksTheRenameRuleReadsAsTheFallbackName) {
    // Written by something that kept no rule: every read applies it (a 20 MiB name slowed every
    // frame that drew the leaderboard, and the memory it took).
    ASSERT_TRUE(store->ReportScore("board", player, 10, 1000, {}));
    // One name for each way to break the rule: 20 MiB long, one letter past the limit of 64, a
    // control character, a byte that is not valid UTF-8, and names with nothing visible in them.
    for (const std::string& stored : {std::string(20 << 20, 'N'), std::string(65, 'a'), std::string("A\x1b[2JB"),
                                      std::string("bad\xff"), std::string("   "), std::string()}) {
        // Only the first 12 characters go into the trace, or a failure would print the 20 MiB
        // name.
        SCOPED_TRACE(testing::PrintToString(stored.substr(0, 12)));
        // The write succeeds even for a bad name, so the three reads below must each apply the
        // rule themselves: the existing account, the sign-in profile and the name joined to a
        // leaderboard row.
        ASSERT_TRUE(store->SetDisplayName(player, stored));
        EXPECT_EQ(store->ExistingProfile()->DisplayName, "Player");
        EXPECT_EQ(store->Profile("Bo")->DisplayName, "Player");
        EXPECT_EQ(store->TopScores("board", 0, 5).at(0).DisplayName, "Player");
    }
    // 64 letters is the longest name that passes, and it comes back unchanged from both reads.
    ASSERT_TRUE(store->SetDisplayName(player, std::string(64, 'a')));
    EXPECT_EQ(store->ExistingProfile()->DisplayName, std::string(64, 'a'));
    EXPECT_EQ(store->TopScores("board", 0, 5).at(0).DisplayName, std::string(64, 'a'));

    // A new account's name (the system's user name) meets the rule too.
    test::TempDir other("services_store");
    auto fresh = SqliteServicesStore::Open(other.path(), nullptr);
    EXPECT_EQ(fresh->Profile(std::string(100, 'u'))->DisplayName, "Player");
}

TEST_F(ServicesStoreTest, AKillDuringCommitsLeavesAWholeVersion) {
    // A child commits as fast as it can; it is killed at some moment in the middle.
    const std::string big(200'000, 'x');
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        // The child opens its own store because an SQLite connection must not be used across a
        // fork.
        auto own = SqliteServicesStore::Open(dir.path() / "services", &error);
        // _exit skips the destructors and test reporting copied from the parent. The exit code
        // also makes the WIFSIGNALED check fail, so a child that never opened the store cannot
        // pass for a killed one.
        if (!own) _exit(3);
        for (std::int64_t i = 0;; ++i) {
            const auto current = own->CurrentSavedGame(player, "SAVE", nullptr);
            SavedGameCommit c;
            c.Name = "SAVE";
            // Building on the current version each time avoids conflicts, so commit number i
            // becomes version i + 1.
            c.BaseVersion = current ? current->Version : 0;
            const std::string text = std::to_string(i) + ":" + big;
            c.Data.assign(text.begin(), text.end());
            own->Commit(player, c);
        }
    }
    usleep(300'000);
    kill(child, SIGKILL);
    int status = 0;
    // Waiting makes sure the child is gone, and its file locks with it, before the store is opened
    // again.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto after = OpenStore();
    bool failed = false;
    const auto current = after->CurrentSavedGame(player, "SAVE", &failed);
    ASSERT_FALSE(failed) << after->LastError();
    ASSERT_TRUE(current) << "the child committed at least once in 0.3 s";
    const std::string text(current->Data.begin(), current->Data.end());
    const auto colon = text.find(':');
    ASSERT_NE(colon, std::string::npos);
    EXPECT_EQ(text.substr(colon + 1), big) << "a whole version, never a part of one";
    // The number in the data and the version column must come from the same commit: data starting
    // with "41:" belongs to version 42.
    EXPECT_EQ(std::stoll(text.substr(0, colon)) + 1, current->Version);
}

}  // namespace
}  // namespace zo
