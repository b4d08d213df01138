// A save that fails (a full disk, a store another program holds): the player is told, the record
// stays unsaved and the next save point writes it; the last save before the end reports failure.
#include <sqlite3.h>

#include "game_manager_fixture.h"
#include "progress/game_progress.h"

namespace zo::test {
namespace {

/// Holds the store's write lock from another connection, so that every write fails at once.
class WriteBlocker {
public:
    explicit WriteBlocker(const std::filesystem::path& dir) {
        sqlite3_open((dir / KeyValueStore::kFileName).c_str(), &_db);
        ok = sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteBlocker() {
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(_db);
    }
    bool ok = false;

private:
    sqlite3* _db = nullptr;
};

TEST_F(GameManagerTest, AFailedSaveIsShownKeptAndWrittenAtTheNextSavePoint) {
    gm().GameProgress().SetProgress(120, 15, 3, 9);
    std::optional<WriteBlocker> blocker(dir.path());
    ASSERT_TRUE(blocker->ok);
    gm().QuitToMainScene();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0],
              "Progress could not be saved | Another program is using the store. The game tries again at the next "
              "save.");
    EXPECT_TRUE(gm().GameProgress().Dirty()) << "still to be written";
    std::string why;
    EXPECT_FALSE(gm().SaveBeforeExit(&why));
    EXPECT_EQ(why, "another program is using the store");

    blocker.reset();
    gm().GameProgress().SetProgress(5, 0, 1, 0);  // the next game
    gm().QuitToMainScene();
    EXPECT_EQ(notices.size(), 1u) << "no notice for a save that worked";
    EXPECT_FALSE(gm().GameProgress().Dirty());
    const std::optional<GameProgress> stored = GameProgress::TryFromJson(Stored(GameProgress::STORE_KEY));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Score(), 125) << "both games are in the store";
    EXPECT_TRUE(gm().SaveBeforeExit(&why));
}

TEST_F(GameManagerTest, TheLastSaveWritesOnlyWhatIsNotStored) {
    std::string why;
    {
        WriteBlocker blocker(dir.path());
        ASSERT_TRUE(blocker.ok);
        EXPECT_TRUE(gm().SaveBeforeExit(&why)) << "nothing unsaved: nothing to write";
        EXPECT_FALSE(gm().SaveSettings());
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_TRUE(notices[0].starts_with("Settings could not be saved | ")) << notices[0];
    }
    gm().GameProgress().AddCoins(10);
    EXPECT_TRUE(gm().SaveBeforeExit(&why));
    EXPECT_FALSE(gm().GameProgress().Dirty());
    EXPECT_NE(Stored(GameProgress::STORE_KEY).find("\"Coins\":10"), std::string::npos);
}

}  // namespace
}  // namespace zo::test
