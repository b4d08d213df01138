// zeltaorvo progress|settings export|import.
#include "services/records_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"
#include "platform/storage/data_directory_lock.h"
#include "platform/storage/key_value_store.h"
#include "support/other_user.h"
#include "support/temp_dir.h"

namespace zo::test {
namespace {

// The exact text of a record nobody has played on. Output is compared character by character, so
// member order, spacing and the starter ship's values are all part of the expectation.
constexpr std::string_view kNewProgress =
    R"({"Score":0,"TotalWaves":0,"Coins":0,"TotalCoins":0,"EnemiesKilled":0,"ShipCount":1,"PlayingTime":"00:00:00",)"
    R"("LoadedDate":"0001-01-01T00:00:00","Ships":[{"Id":"starter_ship","Name":"Starter Ship","Level":1,"Damage":10,)"
    R"("Health":100,"Shield":0}],"Dirty":false})";

class RecordsCommandTest : public ::testing::Test {
protected:
    // Import files live in a folder of their own, so the data folder contains just what the
    // command and the tests' stores put there.
    RecordsCommandTest() : dataDir("records_cli"), files("records_cli_files") {}

    struct Result {
        // 0 for success, 1 when a file, record or folder stops the command, 2 when the words
        // themselves are wrong.
        int code;
        std::string out;
        std::string err;
    };
    // Runs the command inside the test process with string streams in place of the console, so the
    // exit code and both outputs can be compared exactly.
    Result Run(std::vector<std::string> words) {
        std::ostringstream out, err;
        const int code = RunRecordsCommand(words, dataDir.path(), out, err);
        return {code, out.str(), err.str()};
    }
    // Binary mode keeps the bytes as given, including a byte-order mark. The temporary stream is
    // closed at the end of its statement, so the file is complete before the path is returned.
    // Reusing a name overwrites the earlier file.
    std::string File(std::string_view name, std::string_view text) {
        const std::string path = (files / std::string(name)).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    TempDir dataDir;
    TempDir files;
};

TEST_F(RecordsCommandTest, ExportOfAnEmptyDataDirectoryIsTheNewRecord) {
    const Result progress = Run({"progress", "export"});
    EXPECT_EQ(progress.code, 0);
    EXPECT_EQ(progress.out, std::string(kNewProgress) + "\n");
    EXPECT_EQ(progress.err, "") << "the game's log lines stay off the console";

    const Result settings = Run({"settings", "export"});
    EXPECT_EQ(settings.code, 0);
    EXPECT_EQ(settings.out, "{\"MusicVolume\":0.5,\"FxVolume\":0.5,\"ControlMode\":1}\n");
}

TEST_F(RecordsCommandTest, ImportStoresTheCanonicalText) {
    // Unknown members, a wrong ShipCount, spacing, a byte-order mark and "Dirty":true all go.
    const std::string file = File("backup.json",
                                  "\xEF\xBB\xBF{ \"Coins\": 1500, \"Foo\": 1, \"ShipCount\": 99,\n"
                                  " \"Ships\": [{\"Id\":\"starter_ship\",\"Name\":\"Starter Ship\",\"Level\":1},"
                                  " {\"Id\":\"hawk\",\"Name\":\"Hawk\"}], \"Dirty\": true }");
    // Missing ship members become 0 and are not filled from the starter ship's defaults: Damage is
    // 0 here, not 10, and the hawk's Level is 0. ShipCount is taken from the list, so 99 becomes
    // 2, while TotalCoins stays 0 despite the 1500 coins.
    const std::string canonical =
        R"({"Score":0,"TotalWaves":0,"Coins":1500,"TotalCoins":0,"EnemiesKilled":0,"ShipCount":2,"PlayingTime":"00:00:00",)"
        R"("LoadedDate":"0001-01-01T00:00:00","Ships":[{"Id":"starter_ship","Name":"Starter Ship","Level":1,"Damage":0,)"
        R"("Health":0,"Shield":0},{"Id":"hawk","Name":"Hawk","Level":0,"Damage":0,"Health":0,"Shield":0}],"Dirty":false})";
    const Result imported = Run({"progress", "import", file});
    EXPECT_EQ(imported.code, 0) << imported.err;
    EXPECT_EQ(imported.out, canonical + "\n");
    // A separate export shows that the text was stored and not merely echoed by the import.
    EXPECT_EQ(Run({"progress", "export"}).out, canonical + "\n");

    // Exporting and importing again changes nothing.
    EXPECT_EQ(Run({"progress", "import", File("again.json", canonical)}).out, canonical + "\n");

    // A partial file is accepted: FxVolume is absent and comes out as the default 0.5. The members
    // return in their fixed order, and the integer 1 is written as 1.0.
    const Result settings = Run({"settings", "import", File("settings.json", R"({"ControlMode":0,"MusicVolume":1})")});
    EXPECT_EQ(settings.code, 0) << settings.err;
    EXPECT_EQ(Run({"settings", "export"}).out, "{\"MusicVolume\":1.0,\"FxVolume\":0.5,\"ControlMode\":0}\n");
}

TEST_F(RecordsCommandTest, ABrokenFileExitsOneAndChangesNothing) {
    // Values other than the defaults are stored first; otherwise a failed import that reset a
    // record would go unnoticed.
    ASSERT_EQ(Run({"progress", "import", File("good.json", R"({"Coins":42})")}).code, 0);
    ASSERT_EQ(Run({"settings", "import", File("good_settings.json", R"({"FxVolume":0.25})")}).code, 0);
    const std::string progressBefore = Run({"progress", "export"}).out;
    const std::string settingsBefore = Run({"settings", "export"}).out;

    struct Case {
        const char* record;
        const char* text;
    };
    // The cases cover cut-off JSON, a wrong type, a null list, an empty file, a root that is not
    // an object and values out of range. 3000000000 exceeds the 32-bit maximum of 2147483647, and
    // the volumes 5 and -0.5 lie outside 0 to 1.
    for (const Case c : {Case{"progress", R"({"Coins":42)"}, Case{"progress", R"({"Coins":"many"})"},
                         Case{"progress", R"({"Ships":null})"}, Case{"progress", ""}, Case{"progress", "[]"},
                         Case{"progress", R"({"TotalWaves":3000000000})"}, Case{"settings", R"({"ControlMode":7})"},
                         Case{"settings", "not json"}, Case{"settings", R"({"MusicVolume":5})"},
                         Case{"settings", R"({"FxVolume":-0.5})"}}) {
        SCOPED_TRACE(std::string(c.record) + " " + c.text);
        const std::string file = File("broken.json", c.text);
        const Result r = Run({c.record, "import", file});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        // The message has to name both the file and the record; the reason after the colon is left
        // open, since it differs from case to case.
        EXPECT_TRUE(r.err.starts_with("zeltaorvo: " + file + " is not a valid " + c.record + " record: ")) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line";
    }
    EXPECT_EQ(Run({"progress", "export"}).out, progressBefore);
    EXPECT_EQ(Run({"settings", "export"}).out, settingsBefore);
}

TEST_F(RecordsCommandTest, BadCommandsAndMissingFiles) {
    const Result missing = Run({"progress", "import", (files / "nope.json").string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err,
              "zeltaorvo: " + (files / "nope.json").string() + ": cannot be read (No such file or directory)\n");
    // A folder exists but cannot be read as a file, so it fails like a missing file, with 1, and
    // is not treated as a usage error.
    EXPECT_EQ(Run({"progress", "import", files.path().string()}).code, 1);

    // In turn: no action, no file to import, one word too many, an unknown action and an unknown
    // record.
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{{"progress"},
                                                                                       {"progress", "import"},
                                                                                       {"settings", "export", "extra"},
                                                                                       {"progress", "delete"},
                                                                                       {"scores", "export"}}) {
        const Result r = Run(words);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.starts_with("zeltaorvo: usage: ")) << r.err;
    }
    EXPECT_TRUE(IsRecordsCommand({"settings", "import", "x"}));
    // An empty word list has to be answered with false, without looking at a first word.
    EXPECT_FALSE(IsRecordsCommand({}));
}

TEST_F(RecordsCommandTest, ExportOfAnUnreadableStoredRecordFailsAndWritesNothing) {
    ASSERT_EQ(Run({"progress", "import", File("good.json", R"({"Coins":42})")}).code, 0);
    {
        // Writing through the store directly goes around the checks of import, which would refuse
        // this text. The scope closes the store before the command runs.
        std::optional<KeyValueStore> store = KeyValueStore::Open(dataDir.path());
        ASSERT_TRUE(store);
        store->SetString("ZELTA_ORVO_GAME_PROGRESS", "{\"Coins\":");
    }
    const Result r = Run({"progress", "export"});
    EXPECT_EQ(r.code, 1) << "a backup script must not keep a blank record";
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("zeltaorvo: the stored progress record cannot be read")) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    std::optional<KeyValueStore> store = KeyValueStore::Open(dataDir.path());
    // The damaged text must still be there unchanged, so that it can be recovered by hand.
    EXPECT_EQ(store->Find("ZELTA_ORVO_GAME_PROGRESS"), "{\"Coins\":");
    EXPECT_FALSE(store->HasKey("ZELTA_ORVO_GAME_PROGRESS.corrupt")) << "export only reads";
}

TEST_F(RecordsCommandTest, ImportKeepsTheTextItReplaces) {
    // Over a full record, over a stored text that cannot be read, and not over nothing.
    const Result first = Run({"progress", "import", File("first.json", R"({"Coins":42,"Score":9})")});
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.err, "") << "nothing was replaced";
    // Drops the newline that the command adds to its output; the stored text has none.
    const std::string full = first.out.substr(0, first.out.size() - 1);

    // An empty object is a valid record, so this import succeeds and replaces 42 coins with a
    // blank record. That is the loss the backup guards against.
    const Result wipe = Run({"progress", "import", File("empty.json", "{}")});
    ASSERT_EQ(wipe.code, 0) << wipe.err;
    EXPECT_EQ(wipe.err,
              "zeltaorvo: the record it replaces is kept in the store under ZELTA_ORVO_GAME_PROGRESS.backup\n");
    // This store stays open to the end of the test, while the next import writes to the same file
    // through a store of its own.
    std::optional<KeyValueStore> store = KeyValueStore::Open(dataDir.path());
    EXPECT_EQ(store->Find("ZELTA_ORVO_GAME_PROGRESS.backup"), full);

    ASSERT_TRUE(store->SetString("ZELTA_ORVO_GAME_PROGRESS", "damaged {"));
    ASSERT_EQ(Run({"progress", "import", File("again.json", R"({"Coins":1})")}).code, 0);
    // There is one backup slot: the damaged text has taken the place of the full record kept
    // before. It is stored as it was, without having to parse.
    EXPECT_EQ(store->Find("ZELTA_ORVO_GAME_PROGRESS.backup"), "damaged {");
}

TEST_F(RecordsCommandTest, ImportRefusesNegativeCountsAndHugeFiles) {
    // -9223372036854775808 is the smallest 64-bit value: it still fits the type, so it has to be
    // refused for its sign and not as an overflow.
    for (const char* text : {R"({"Coins":-1,"Ships":[]})", R"({"Score":-5})", R"({"TotalWaves":-1})",
                             R"({"TotalCoins":-9223372036854775808})", R"({"EnemiesKilled":-2})"}) {
        SCOPED_TRACE(text);
        const Result r = Run({"progress", "import", File("negative.json", text)});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("a count cannot be negative"), std::string::npos) << r.err;
    }
    // 2 << 20 is 2097152, so the filler alone is twice the 1 MiB limit. The text is otherwise a
    // valid record with an unknown member, which leaves its size as the sole reason to refuse it.
    const std::string huge = File("huge.json", R"({"Coins":1,"Foo":")" + std::string(2 << 20, 'x') + "\"}");
    const Result big = Run({"progress", "import", huge});
    EXPECT_EQ(big.code, 1);
    EXPECT_EQ(big.err, "zeltaorvo: " + huge + ": larger than 1 MiB, the most it may hold\n");
    // The device reports no useful size, so the limit has to be applied to the bytes read and not
    // to a size asked for beforehand.
    const Result endless = Run({"progress", "import", "/dev/zero"});
    EXPECT_EQ(endless.code, 1) << "an endless file is read only up to the bound";
    EXPECT_EQ(Run({"progress", "export"}).out, std::string(kNewProgress) + "\n") << "nothing stored";
}

TEST_F(RecordsCommandTest, ARunningGameAllowsExportAndRefusesImport) {
    ASSERT_EQ(Run({"progress", "import", File("good.json", R"({"Coins":42})")}).code, 0);
    const std::string stored = Run({"progress", "export"}).out;
    {
        std::string error;
        // Takes the same lock a running game holds and keeps it to the end of the scope. Export
        // has to work beside it, as it changes nothing; import must not, since the game could
        // overwrite the new record with its own.
        const std::optional<DataDirectoryLock> game = DataDirectoryLock::Acquire(dataDir.path(), &error);
        ASSERT_TRUE(game) << error;
        EXPECT_EQ(Run({"progress", "export"}).out, stored);
        const Result refused = Run({"progress", "import", File("new.json", R"({"Coins":7})")});
        EXPECT_EQ(refused.code, 1);
        EXPECT_EQ(refused.err, "zeltaorvo: the data folder " + dataDir.path().string() +
                                   " is in use by another running zeltaorvo; nothing is imported\n");
        EXPECT_EQ(Run({"progress", "export"}).out, stored);
    }
    // The same import that was refused now succeeds, so the lock alone stood in its way.
    EXPECT_EQ(Run({"progress", "import", File("new.json", R"({"Coins":7})")}).code, 0) << "free again";
}

TEST_F(RecordsCommandTest, ExportWorksOnAFolderThatMayNotBeWritten) {
    ASSERT_EQ(Run({"progress", "import", File("good.json", R"({"Coins":42})")}).code, 0);
    const std::string stored = Run({"progress", "export"}).out;
    namespace fs = std::filesystem;
    // The file is made read-only before its folder. The folder keeps its execute bits, without
    // which the file inside could not be opened at all.
    fs::permissions(dataDir / KeyValueStore::kFileName, fs::perms::owner_read | fs::perms::others_read);
    fs::permissions(dataDir.path(),
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
    LetOthersRead(dataDir.path());
    // Another user is needed because permission bits do not hold back root, under which tests may
    // run.
    const int result = RunAsAnotherUser([&] {
        std::ostringstream out, err;
        const int code = RunRecordsCommand({"progress", "export"}, dataDir.path(), out, err);
        // Everything has to fit in one integer: 0 means all matched, 1 that the command succeeded
        // with the wrong output, and 2 or 3 that it exited with 1 or 2.
        return code == 0 && out.str() == stored && err.str().empty() ? 0 : 1 + code;
    });
    EXPECT_EQ(result, 0);
    // Gives the folder its write permission back; without it the files inside could not be deleted
    // when the temporary folder is cleaned up.
    fs::permissions(dataDir.path(), fs::perms::owner_all);
}

}  // namespace
}  // namespace zo::test
