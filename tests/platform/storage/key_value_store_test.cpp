#include "platform/storage/key_value_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "support/temp_dir.h"

namespace zo {
namespace {

using test::TempDir;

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
    for (const auto& [key, value] : entries) ASSERT_TRUE(store.SetString(key, value)) << key;
    for (const auto& [key, value] : entries) {
        EXPECT_TRUE(store.HasKey(key)) << key;
        EXPECT_EQ(store.Find(key), value) << key;
    }

    EXPECT_FALSE(store.HasKey("Empty")) << "keys compare case-sensitively";
    ASSERT_TRUE(store.SetString("it's", "replaced"));
    EXPECT_EQ(store.GetString("it's"), "replaced");
    ASSERT_TRUE(store.DeleteKey("it's"));
    EXPECT_FALSE(store.HasKey("it's"));
    EXPECT_TRUE(store.DeleteKey("it's")) << "deleting an absent key is not an error";
    EXPECT_TRUE(store.HasKey("x'); DROP TABLE key_values; --"));
    EXPECT_TRUE(store.LastError().empty()) << store.LastError();
}

TEST(KeyValueStore, CreatesTheDirectoryAndKeepsValuesAcrossOpenings) {
    TempDir dir("kvs");
    const auto nested = dir / "a" / "b" / "zeltaorvo";
    {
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
    EXPECT_EQ(store.GetString("k"), "v3");
}

TEST(KeyValueStore, OpenFailuresNameThePath) {
    TempDir dir("kvs");
    std::string error;

    const auto file = dir / "plain_file";
    std::ofstream(file) << "not a directory";
    EXPECT_FALSE(KeyValueStore::Open(file, &error));
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;

    const auto garbage = dir / "garbage";
    std::filesystem::create_directory(garbage);
    std::ofstream(garbage / KeyValueStore::kFileName) << std::string(4096, '#');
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
        std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        error.clear();
        EXPECT_FALSE(KeyValueStore::Open(locked / "inner", &error));
        EXPECT_NE(error.find((locked / "inner").string()), std::string::npos) << error;
        std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    }
}

TEST(KeyValueStore, FailedWritesReportFailureAndKeepTheOldValue) {
    TempDir dir("kvs");
    std::optional<KeyValueStore> opened = KeyValueStore::Open(dir.path(), nullptr, {.busyTimeout = {}});
    ASSERT_TRUE(opened);
    KeyValueStore& store = *opened;
    ASSERT_TRUE(store.SetString("k", "old"));

    // Another connection holding the write lock makes the write fail; the failure must be reported,
    // logged and leave the old value in place.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((dir / KeyValueStore::kFileName).c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    LogCapture capture;
    EXPECT_FALSE(store.SetString("k", "new"));
    EXPECT_NE(store.LastError().find("\"k\""), std::string::npos) << store.LastError();
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0].level, LogLevel::Error);

    sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    EXPECT_EQ(store.GetString("k"), "old");
}

}  // namespace
}  // namespace zo
