// A process killed in the middle of a series of writes must leave every key at its old or its new
// value, never a torn or lost one, and the database must open afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <string>

#include "platform/core/log.h"
#include "platform/storage/key_value_store.h"
#include "support/temp_dir.h"

namespace zo {
namespace {

constexpr int kKeys = 6;

std::string KeyName(int key) { return "key" + std::to_string(key); }

// Values span several database pages, with sizes that change from write to write, so that a torn
// write would show as a value of the wrong length or content.
std::string ValueFor(int key, std::int64_t serial) {
    std::string value = KeyName(key) + "#" + std::to_string(serial) + ":";
    value.append(static_cast<std::size_t>(3000 + (serial * 7919) % 20000),
                 static_cast<char>('a' + (serial + key) % 26));
    return value + ":end";
}

// Write number n of a cycle goes to key n % kKeys, with serial base + n.
[[noreturn]] void WriteUntilKilled(const std::filesystem::path& dir, std::int64_t base, int ackFd) {
    Log::SetConsole(false);
    std::optional<KeyValueStore> store = KeyValueStore::Open(dir);
    if (!store) _exit(2);
    for (std::int64_t n = 0;; ++n) {
        if (!store->SetString(KeyName(static_cast<int>(n % kKeys)), ValueFor(static_cast<int>(n % kKeys), base + n))) {
            _exit(3);
        }
        const std::int64_t done = n + 1;
        if (write(ackFd, &done, sizeof done) != static_cast<ssize_t>(sizeof done)) _exit(4);
    }
}

std::string IntegrityCheck(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK) {
        sqlite3_exec(
            db, "PRAGMA integrity_check",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                return 0;
            },
            &result, nullptr);
    }
    sqlite3_close(db);
    return result;
}

TEST(KeyValueStoreDurability, KillDuringWritesLeavesOldOrNewValues) {
    test::TempDir dir("kvs-kill");
    std::map<int, std::string> state;  // what each key held after the previous cycle

    for (int cycle = 0; cycle < 12; ++cycle) {
        const std::int64_t base = static_cast<std::int64_t>(cycle) * 1'000'000;
        const std::int64_t killAfter = 3 + cycle * 5;
        // The kill lands at a different point of a write in every cycle: a write with its sync takes
        // a few milliseconds.
        const auto killDelayUs = static_cast<useconds_t>((cycle * 397) % 3000);

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            WriteUntilKilled(dir.path(), base, fds[1]);
        }
        close(fds[1]);

        std::int64_t acked = 0;
        std::int64_t value = 0;
        while (acked < killAfter && read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value))
            acked = value;
        usleep(killDelayUs);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        while (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) acked = value;
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with status " << status;
        ASSERT_GE(acked, killAfter);

        // Acknowledged writes are committed; the one write after them may or may not be.
        for (std::int64_t n = 0; n < acked; ++n)
            state[static_cast<int>(n % kKeys)] = ValueFor(static_cast<int>(n % kKeys), base + n);
        const int inFlightKey = static_cast<int>(acked % kKeys);
        const std::string inFlightValue = ValueFor(inFlightKey, base + acked);

        std::string error;
        std::optional<KeyValueStore> store = KeyValueStore::Open(dir.path(), &error);
        ASSERT_TRUE(store) << "cycle " << cycle << ": " << error;
        for (int key = 0; key < kKeys; ++key) {
            const std::optional<std::string> found = store->Find(KeyName(key));
            const auto expected = state.find(key);
            if (key == inFlightKey && found == inFlightValue) {
                state[key] = inFlightValue;
                continue;
            }
            if (expected == state.end()) {
                EXPECT_FALSE(found) << "cycle " << cycle << ", " << KeyName(key);
            } else {
                EXPECT_EQ(found, expected->second) << "cycle " << cycle << ", " << KeyName(key);
            }
        }
        store.reset();
        EXPECT_EQ(IntegrityCheck(dir / KeyValueStore::kFileName), "ok") << "cycle " << cycle;
    }
}

}  // namespace
}  // namespace zo
