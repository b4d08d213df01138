#pragma once
/// The key-value store of strings: one SQLite database file in the data directory.
///
/// Every write is its own transaction, committed with a full sync, so a process killed (or a machine
/// losing power) at any moment leaves each key at either its old or its new value. Keys and values
/// are arbitrary byte strings (UTF-8 by convention); keys compare exactly, case-sensitively. Keys and
/// values only ever reach SQLite as bound parameters of prepared statements.
///
/// Not thread-safe: one store is used from one thread (the frame loop's). Several processes may open
/// the same directory; a writer waits a while (KeyValueStoreOptions) for another's transaction to end.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zo {

/// How a store is opened.
struct KeyValueStoreOptions {
    /// How long an operation waits for another connection's transaction to end before it fails.
    std::chrono::milliseconds busyTimeout{5000};
    /// Only reads: the directory and the file must exist, nothing is created or written, and a
    /// folder that may not be written is no obstacle.
    bool readOnly = false;
    /// A file in the store's place that is not a database (truncated, overwritten) is renamed
    /// aside (see KeepAsideDamagedDatabase) and a fresh store is made, instead of failing.
    bool replaceDamaged = false;
};

/// One line for a person saying what a failed SQLite operation means: "the disk is full", "the
/// file is read-only", ... from SQLite's result code and the system's errno (0 when unknown).
std::string DescribeStoreFault(int sqliteCode, int systemErrno, std::string_view sqliteMessage);

class KeyValueStore {
public:
    /// Name of the database file inside the data directory.
    static constexpr std::string_view kFileName = "keyvalues.sqlite3";

    /// Opens (creating when needed) the data directory and the database in it. On failure returns
    /// nothing and, when `error` is given, sets it to one line naming the path and the cause. A
    /// store opened for writing that cannot be written (a read-only file, a file of another user)
    /// is a failure: the game would otherwise lose every save.
    static std::optional<KeyValueStore> Open(const std::filesystem::path& dataDirectory, std::string* error = nullptr,
                                             KeyValueStoreOptions options = {});

    /// A moved-from store may only be destroyed or assigned to.
    KeyValueStore(KeyValueStore&& other) noexcept;
    KeyValueStore& operator=(KeyValueStore&& other) noexcept;
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;
    ~KeyValueStore();

    /// The value stored under `key`, or nothing when the key is not stored. A failed read also
    /// returns nothing; then `error` (when given) and LastError() say why, and the failure is logged.
    std::optional<std::string> Find(std::string_view key, std::string* error = nullptr) const;
    /// The value stored under `key`, or `defaultValue` when there is none (or the read failed, which
    /// is logged at error level).
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    /// Stores `value` under `key`, replacing what was there, in one durable transaction. Returns false
    /// (logged, and LastError() set) when the write failed; the old value is then still in place.
    bool SetString(std::string_view key, std::string_view value);
    /// Whether a value is stored under `key` (false also when the read failed).
    bool HasKey(std::string_view key) const;
    /// Removes `key` and its value; removing an absent key succeeds. Returns false when the write
    /// failed (logged, LastError() set).
    bool DeleteKey(std::string_view key);

    /// The database file.
    const std::filesystem::path& DatabasePath() const;
    /// The database file in `dataDirectory`.
    static std::filesystem::path DatabasePathIn(const std::filesystem::path& dataDirectory);
    /// The cause of the last failed operation, empty when none has failed.
    const std::string& LastError() const;
    /// What the last failure means, in a person's words ("the disk is full"), without the path.
    const std::string& LastFault() const;

private:
    struct Connection;
    explicit KeyValueStore(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> _connection;
};

}  // namespace zo
