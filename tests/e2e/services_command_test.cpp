// `zeltaorvo services show | rename`: the platform's state as JSON, and one line with exit code 1
// for a folder that does not exist or holds no platform.
#include "app/services_command.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/services/local/sqlite_services_store.h"
#include "support/temp_dir.h"

namespace zo::test {
namespace {

// Runs the services command inside the test process against temporary folders, and checks its exit
// code, its output and its error text together. Services() hands RunServicesCommand two string
// streams, so successive runs share nothing but the folder on disk. The first test fills a store,
// closes it and reads the state back as JSON; the others pass refused names, folders without a
// store and databases with foreign tables. The expected codes are 0 for success, 2 for a bad
// command and 1 for a folder or store that cannot be used.
struct CommandRun {
    int code = 0;
    std::string out, err;
};

CommandRun Services(std::vector<std::string> words, const std::filesystem::path& folder) {
    std::ostringstream out, err;
    const int code = RunServicesCommand(words, {}, folder, ZO_ASSETS_DIR, out, err);
    return {code, out.str(), err.str()};
}

TEST(ServicesCommand, ShowsTheAccountItsAchievementsScoresAndSavedGamesWithTheVersionKeptBeside) {
    TempDir dir("services_command");
    const std::filesystem::path folder = dir / "services";
    {
        // The block ends the store's life before the command opens the same folder, so what `show`
        // prints has to come from disk.
        auto store = SqliteServicesStore::Open(folder, nullptr);
        const std::string player = store->Profile("Ana")->PlayerId;
        bool failed = false;
        // The time is in milliseconds since the Unix epoch: 1,766,600,000 s is 65,600 s into
        // 2025-12-24, which is the 18:13:20Z expected below.
        store->Unlock(player, "CgkIv5m2zoRtEAIQAQ", 1'766'600'000'000, &failed);
        store->ReportScore("CgkIv5m2zoRtEAIQEQ", player, 4321, 1'766'600'000'000, {});
        SavedGameCommit commit;
        commit.Name = "ZELTAORVO_SAVE_FILE";
        commit.Data = {'{', '}'};
        commit.PlayedMs = 5000;
        store->Commit(player, commit);
        // The second commit builds on version 1, so the two bytes "{}" move to the previous
        // version and the three bytes "[]!" become the current data. PlayedMs stays 5000 because
        // the same commit object is used again.
        commit.BaseVersion = 1;
        commit.Data = {'[', ']', '!'};
        store->Commit(player, commit);
    }
    ASSERT_EQ(Services({"services", "rename", "Ana María"}, folder).code, 0);
    const CommandRun shown = Services({"services", "show"}, folder);
    ASSERT_EQ(shown.code, 0) << shown.err;
    const auto doc = nlohmann::json::parse(shown.out);
    EXPECT_EQ(doc["profile"]["display_name"], "Ana María");
    // Locked achievements are listed as well: one was unlocked above, yet 16 entries are expected.
    ASSERT_EQ(doc["achievements"].size(), 16u);
    EXPECT_EQ(doc["achievements"][0]["unlocked"], true);
    EXPECT_EQ(doc["achievements"][0]["unlock_time"], "2025-12-24T18:13:20Z");
    EXPECT_EQ(doc["achievements"][1]["unlocked"], false);
    ASSERT_EQ(doc["leaderboard"].size(), 1u);
    EXPECT_EQ(doc["leaderboard"][0]["score"], 4321);
    // The score was reported while the player was still called "Ana", so the row must take its
    // name from the profile as it is now.
    EXPECT_EQ(doc["leaderboard"][0]["profile"], "Ana María");
    ASSERT_EQ(doc["saved_games"].size(), 1u);
    const auto& game = doc["saved_games"][0];
    EXPECT_EQ(game["name"], "ZELTAORVO_SAVE_FILE");
    EXPECT_EQ(game["data_bytes"], 3);
    EXPECT_EQ(game["played_time_ms"], 5000);
    EXPECT_EQ(game["previous_version"]["data"], "{}");
}

TEST(ServicesCommand, ANameThatCannotBeShownIsABadCommandAndKeepsTheOldOne) {
    TempDir dir("services_command");
    const std::filesystem::path folder = dir / "services";
    // The temporary store creates the platform and closes at the end of this statement, before the
    // first command runs.
    SqliteServicesStore::Open(folder, nullptr)->Profile("Ana");
    // One name for each way to be refused: empty, 65 bytes, only spaces, an escape character, a
    // tab, a byte that UTF-8 never uses, a lead byte with nothing after it, and a C1 control that
    // is valid UTF-8. The last literal is split because \x9b would otherwise take the following
    // "c" as another hex digit.
    for (const std::string& name : {std::string(), std::string(65, 'a'), std::string("   "), std::string("A\x1b[2JB"),
                                    std::string("tab\tname"), std::string("bad\xffutf8"), std::string("cut\xc3"),
                                    std::string("c1\xc2\x9b"
                                                "control")}) {
        const CommandRun run = Services({"services", "rename", name}, folder);
        SCOPED_TRACE(testing::PrintToString(name));
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.out.empty());
        EXPECT_NE(run.err.find("a display name is 1 to 64 bytes of UTF-8 text"), std::string::npos) << run.err;
    }
    EXPECT_EQ(Services({"services", "rename", std::string(64, 'a')}, folder).code, 0);
    // The accepted name is echoed with a newline. The limit of 64 counts bytes: "ë" takes two of
    // them and the rocket four.
    EXPECT_EQ(Services({"services", "rename", "Zoë 🚀 Orvo"}, folder).out, "Zoë 🚀 Orvo\n");
    const auto doc = nlohmann::json::parse(Services({"services", "show"}, folder).out);
    EXPECT_EQ(doc["profile"]["display_name"], "Zoë 🚀 Orvo");
}

TEST(ServicesCommand, AFolderWithoutAPlatformIsOneLineAndExitCodeOne) {
    TempDir dir("services_command");
    // The first folder does not exist; the second exists but is empty. Both must end in the same
    // way.
    for (const auto& folder : {dir / "missing", dir.path()}) {
        const CommandRun run = Services({"services", "show"}, folder);
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.out.empty());
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "missing")) << "show makes nothing";
    }
    // An unknown verb gives 2 even though this folder holds no platform, so the bad command
    // outranks the missing store.
    EXPECT_EQ(Services({"services", "delete"}, dir.path()).code, 2);
}

TEST(ServicesCommand, AStoreThisGameDoesNotKnowIsOneLineAndExitCodeOneAndIsLeftAsItIs) {
    TempDir dir("services_command");
    const std::filesystem::path folder = dir / "services";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / SqliteServicesStore::kFileName).string();
    // The first schema has a table called profiles with foreign columns, the second an unrelated
    // table, so a familiar table name alone must not pass for a known store.
    for (const char* schema : {"CREATE TABLE profiles (id TEXT, name TEXT)", "CREATE TABLE photos (id INTEGER)"}) {
        // Without the removal the second schema would be added to the first one's database.
        std::filesystem::remove(file);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        const auto size = std::filesystem::file_size(file);
        for (const auto& words : {std::vector<std::string>{"services", "show"}, {"services", "rename", "Ana"}}) {
            const CommandRun run = Services(words, folder);
            SCOPED_TRACE(std::string(schema) + ": " + words[1]);
            EXPECT_EQ(run.code, 1);
            EXPECT_TRUE(run.out.empty()) << run.out;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_NE(run.err.find("is not one this game knows"), std::string::npos) << run.err;
        }
        // Creating the game's own tables in this file would add pages, so an unchanged size after
        // both a reading and a renaming command shows that none were made.
        EXPECT_EQ(std::filesystem::file_size(file), size);
    }
}

}  // namespace
}  // namespace zo::test
