/*
 * Checks the SQLite-backed key-value store against real files in temporary folders. The tests
 * write through the store, then reopen it, lock it from a second connection, take away permissions
 * or damage the file, and look at the values, error texts and log lines that result. A failed
 * operation has to say which path or key it concerns and leave stored data as it was. The last
 * test needs no file and checks only the wording chosen for a fault.
 */
#include "platform/storage/key_value_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "support/other_user.h"
#include "support/temp_dir.h"

namespace zo {
namespace {

using test::LetOthersRead;
using test::RunAsAnotherUser;
using test::TempDir;

// For tests in which opening is mere preparation. It aborts the whole test program on failure,
// because a function that returns a store by value has nothing to hand back without one; tests
// about opening itself call KeyValueStore::Open directly.
KeyValueStore OpenOrFail(const std::filesystem::path& dir) {
    std::string error;
    std::optional<KeyValueStore> store = KeyValueStore::Open(dir, &error);
    if (!store) {
        std::fprintf(stderr, "cannot open the store: %s\n", error.c_str());
        std::abort();  // every test here needs the store
    }
    return std::move(*store);
}

TEST(KeyValueStore, StoresReplacesAndDeletesValues) {
    TempDir dir("kvs");
    KeyValueStore store = OpenOrFail(dir.path());

    EXPECT_EQ(store.Find("missing"), std::nullopt);
    EXPECT_EQ(store.GetString("missing", "fallback"), "fallback");
    EXPECT_FALSE(store.HasKey("missing"));

    // Keys and values that would change a statement built by pasting text, and values that are not
    // plain text: all must come back byte for byte.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"ZELTA_ORVO_GAME_PROGRESS", R"({"Score":0})"},
        {"it's", "a 'quoted' \"value\""},
        {"x'); DROP TABLE key_values; --", "still here"},
        {"?1", "placeholder"},
        {"ünïcødé ключ", "значение ✓"},
        {"nul", std::string("a\0b", 3)},
        {"empty", ""},
        {"big", std::string(1 << 20, 'z')},
    };
    // All entries are written before any is read back, so a key that disturbed another entry would
    // show up in the second loop.
    for (const auto& [key, value] : entries) ASSERT_TRUE(store.SetString(key, value)) << key;
    for (const auto& [key, value] : entries) {
        EXPECT_TRUE(store.HasKey(key)) << key;
        // Find returns an optional, so the entry with the empty value must come back as a present
        // empty string and not as nullopt, which means a missing key.
        EXPECT_EQ(store.Find(key), value) << key;
    }

    EXPECT_FALSE(store.HasKey("Empty")) << "keys compare case-sensitively";
    ASSERT_TRUE(store.SetString("it's", "replaced"));
    EXPECT_EQ(store.GetString("it's"), "replaced");
    ASSERT_TRUE(store.DeleteKey("it's"));
    EXPECT_FALSE(store.HasKey("it's"));
    EXPECT_TRUE(store.DeleteKey("it's")) << "deleting an absent key is not an error";
    // The key that contains SQL text is still there after the replacement and deletions, so
    // neither its own text nor those calls harmed the table.
    EXPECT_TRUE(store.HasKey("x'); DROP TABLE key_values; --"));
    EXPECT_TRUE(store.LastError().empty()) << store.LastError();
}

TEST(KeyValueStore, CreatesTheDirectoryAndKeepsValuesAcrossOpenings) {
    TempDir dir("kvs");
    const auto nested = dir / "a" / "b" / "zeltaorvo";
    {
        // The block closes the first store before the folder is opened again, so the value read
        // below must come from disk. Of the two writes to the same key, the later one, v2, has to
        // survive.
        KeyValueStore store = OpenOrFail(nested);
        ASSERT_TRUE(store.SetString("k", "v1"));
        ASSERT_TRUE(store.SetString("k", "v2"));
        EXPECT_EQ(store.DatabasePath(), nested / KeyValueStore::kFileName);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(nested / KeyValueStore::kFileName));
    KeyValueStore store = OpenOrFail(nested);
    EXPECT_EQ(store.GetString("k"), "v2");

    // Two stores on one directory (the game and a command run beside it) see each other's writes.
    KeyValueStore other = OpenOrFail(nested);
    ASSERT_TRUE(other.SetString("k", "v3"));
    // The first store stays open while the other writes, so it must look the value up again and
    // not answer with the v2 it returned before.
    EXPECT_EQ(store.GetString("k"), "v3");
}

TEST(KeyValueStore, OpenFailuresNameThePath) {
    TempDir dir("kvs");
    std::string error;

    const auto file = dir / "plain_file";
    // A plain file stands where the store needs a folder, so the folder can be neither used nor
    // created.
    std::ofstream(file) << "not a directory";
    EXPECT_FALSE(KeyValueStore::Open(file, &error));
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;

    const auto garbage = dir / "garbage";
    std::filesystem::create_directory(garbage);
    // The file has the right name but consists of 4096 '#' characters, without the header that
    // begins an SQLite database.
    std::ofstream(garbage / KeyValueStore::kFileName) << std::string(4096, '#');
    // Cleared before each new attempt, so that text left from the previous failure cannot satisfy
    // the checks.
    error.clear();
    EXPECT_FALSE(KeyValueStore::Open(garbage, &error));
    EXPECT_NE(error.find((garbage / KeyValueStore::kFileName).string()), std::string::npos) << error;
    EXPECT_NE(error.find("not a database"), std::string::npos) << error;

    error.clear();
    EXPECT_FALSE(KeyValueStore::Open({}, &error));
    EXPECT_FALSE(error.empty());

    if (geteuid() != 0) {  // permissions do not stop root
        const auto locked = dir / "locked";
        std::filesystem::create_directory(locked);
        // The owner may list and enter the folder but not write to it, so creating "inner" inside
        // it has to fail.
        std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        error.clear();
        EXPECT_FALSE(KeyValueStore::Open(locked / "inner", &error));
        EXPECT_NE(error.find((locked / "inner").string()), std::string::npos) << error;
        std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    }
}

TEST(KeyValueStore, FailedWritesReportFailureAndKeepTheOldValue) {
    TempDir dir("kvs");
    // With no busy timeout the locked write fails at once. Waiting would be pointless, since this
    // same thread releases the lock only after SetString has returned.
    std::optional<KeyValueStore> opened = KeyValueStore::Open(dir.path(), nullptr, {.busyTimeout = {}});
    ASSERT_TRUE(opened);
    KeyValueStore& store = *opened;
    ASSERT_TRUE(store.SetString("k", "old"));

    // Another connection holding the write lock makes the write fail; the failure must be reported,
    // logged and leave the old value in place.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((dir / KeyValueStore::kFileName).c_str(), &raw), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock right away; a plain BEGIN would take none until its
    // first write, and the store's write would succeed.
    ASSERT_EQ(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    // Capturing starts only now, so the single line counted below can come only from the failed
    // write.
    LogCapture capture;
    EXPECT_FALSE(store.SetString("k", "new"));
    EXPECT_NE(store.LastError().find("\"k\""), std::string::npos) << store.LastError();
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0].level, LogLevel::Error);

    // Ending the transaction gives the lock back before the old value is read.
    sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    EXPECT_EQ(store.GetString("k"), "old");
}

TEST(KeyValueStore, AStoreFileThatCannotBeWrittenDoesNotOpenForWriting) {
    TempDir dir("kvs");
    // The store is a temporary that is destroyed at the end of this statement, so it is closed
    // before the permissions change.
    ASSERT_TRUE(OpenOrFail(dir.path()).SetString("k", "v"));
    const auto file = dir / KeyValueStore::kFileName;
    // Readable by all, writable by nobody but its owner; the check runs as another user when root.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                 std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_read |
                                                 std::filesystem::perms::others_exec);
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    LetOthersRead(dir.path());
    // The function reports by number, and the result compared below tells which step went wrong: 1
    // if the store opened for writing, 2 if the error lacks the path or the reason, 3 if reading
    // alone failed.
    const int result = RunAsAnotherUser([&] {
        std::string error;
        if (KeyValueStore::Open(dir.path(), &error)) return 1;  // opened as if it could be written
        if (error.find(file.string()) == std::string::npos || error.find("may not be written") == std::string::npos)
            return 2;
        // Reading alone works, also where the folder may not be written.
        std::optional<KeyValueStore> reader = KeyValueStore::Open(dir.path(), &error, {.readOnly = true});
        if (!reader || reader->GetString("k") != "v") return 3;
        return 0;
    });
    EXPECT_EQ(result, 0);
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
}

TEST(KeyValueStore, ADamagedStoreIsKeptAsideAndAFreshOneStarted) {
    TempDir dir("kvs");
    {
        KeyValueStore store = OpenOrFail(dir.path());
        ASSERT_TRUE(store.SetString("k", std::string(64 * 1024, 'v')));  // a few pages
    }
    const auto file = dir / KeyValueStore::kFileName;
    struct Case {
        const char* label;
        std::function<void()> damage;
    };
    // The first damage replaces the whole content. The second leaves 4196 bytes, far fewer than
    // the 65536 of the value alone, so most of the database is gone while its beginning is intact.
    const Case cases[] = {
        {"random bytes", [&] { std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(5000, '\x5a'); }},
        {"cut short", [&] { std::filesystem::resize_file(file, 4096 + 100); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        {
            // Each case starts from a sound store holding the value; in the second round this
            // opens the fresh store that the first one left. The block closes it before the damage
            // is done.
            KeyValueStore store = OpenOrFail(dir.path());
            ASSERT_TRUE(store.SetString("k", std::string(64 * 1024, 'v')));
        }
        c.damage();
        std::string error;
        EXPECT_FALSE(KeyValueStore::Open(dir.path(), &error)) << "without replaceDamaged it is a failure";
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;

        // The damaged bytes are read before the store is replaced, to be compared with the file
        // that is put aside.
        const std::string damagedBytes = [&] {
            std::ifstream in(file, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }();
        // Created after the refused opening, so only the replacement's one warning is counted. It
        // must name the file put aside, as that is how a user finds the old data.
        LogCapture log;
        std::optional<KeyValueStore> fresh = KeyValueStore::Open(dir.path(), &error, {.replaceDamaged = true});
        ASSERT_TRUE(fresh) << error;
        EXPECT_EQ(fresh->Find("k"), std::nullopt);
        const std::filesystem::path aside = file.string() + ".damaged";
        ASSERT_TRUE(std::filesystem::exists(aside));
        std::ifstream in(aside, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damagedBytes) << "kept byte for byte";
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].level, LogLevel::Warning);
        EXPECT_NE(log.lines[0].message.find(aside.string()), std::string::npos) << log.lines[0].message;
        // Without this cleanup the next case could pass its check for a kept file on the one left
        // by this case. Removing a name that does not exist is not an error.
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(aside.string() + suffix);
    }
}

TEST(KeyValueStore, FaultsAreDescribedInAPersonsWords) {
    struct Case {
        int code;
        int systemErrno;
        const char* words;
    };
    // The system error can decide over the SQLite code: SQLITE_CANTOPEN reads as a read-only mount
    // with EROFS but as a file that cannot be opened with EACCES, and a used-up quota (EDQUOT)
    // counts as a full disk. Where it is 0, the code alone picks the words.
    const Case cases[] = {
        {SQLITE_IOERR_WRITE, ENOSPC, "the disk is full"},
        {SQLITE_FULL, 0, "the disk is full"},
        {SQLITE_IOERR_FSYNC, EDQUOT, "the disk is full"},
        {SQLITE_CANTOPEN, EROFS, "the disk or folder is mounted read-only"},
        {SQLITE_READONLY, 0, "the file may not be written (it is read-only or belongs to another user)"},
        {SQLITE_CANTOPEN, EACCES, "the file cannot be opened (Permission denied)"},
        {SQLITE_NOTADB, 0, "the file is not a database"},
        {SQLITE_CORRUPT, 0, "the database file is damaged"},
        {SQLITE_BUSY, 0, "another program is using the store"},
        {SQLITE_IOERR_READ, EIO, "the disk could not be read or written (Input/output error)"},
        {SQLITE_MISUSE, 0, "library routine called out of sequence"},
    };
    // The library's own message is passed for each row, yet only SQLITE_MISUSE returns it: it is
    // the fallback for a code without wording of its own.
    for (const Case& c : cases)
        EXPECT_EQ(DescribeStoreFault(c.code, c.systemErrno, "library routine called out of sequence"), c.words)
            << c.code;
}

}  // namespace
}  // namespace zo
