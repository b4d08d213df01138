#include "platform/storage/key_value_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/core/log.h"

namespace zo {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS key_values ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " value TEXT NOT NULL"
    ") WITHOUT ROWID";

// A prepared statement, finalized with its owner.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(handle); }
};

// Resets a statement and drops its bindings when the scope ends, whatever the path out.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : _statement(statement) {}
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    ~StatementUse() {
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
    }

private:
    sqlite3_stmt* _statement;
};

int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // SQLITE_STATIC: the text outlives the step, which runs before the binding is cleared.
    return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

}  // namespace

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

struct KeyValueStore::Connection {
    // Declared before the statements so that it is closed after they are finalized: a connection
    // with live statements does not close.
    std::unique_ptr<sqlite3, DatabaseCloser> database;
    std::filesystem::path path;
    Statement select;
    Statement exists;
    Statement upsert;
    Statement remove;
    mutable std::string lastError;

    sqlite3* db() const { return database.get(); }
    std::string Describe(std::string_view what) const {
        return std::string(what) + " " + path.string() + ": " + sqlite3_errmsg(db());
    }
    void Fail(std::string message) const {
        lastError = std::move(message);
        Log::Error(lastError);
    }
};

std::optional<KeyValueStore> KeyValueStore::Open(const std::filesystem::path& dataDirectory, std::string* error,
                                                 KeyValueStoreOptions options) {
    auto fail = [&](std::string message) -> std::optional<KeyValueStore> {
        if (error != nullptr) *error = std::move(message);
        return std::nullopt;
    };
    if (dataDirectory.empty()) return fail("cannot open the key-value store: no data directory given");

    std::error_code ec;
    std::filesystem::create_directories(dataDirectory, ec);
    if (!std::filesystem::is_directory(dataDirectory)) {
        if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
        return fail("cannot create the data directory " + dataDirectory.string() + ": " + ec.message());
    }

    auto connection = std::make_unique<Connection>();
    connection->path = dataDirectory / kFileName;
    sqlite3* opened = nullptr;
    const int status = sqlite3_open_v2(connection->path.c_str(), &opened,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    connection->database.reset(opened);
    if (opened == nullptr) {
        return fail("cannot open the key-value store " + connection->path.string() + ": out of memory");
    }
    if (status != SQLITE_OK) return fail(connection->Describe("cannot open the key-value store"));
    sqlite3_extended_result_codes(opened, 1);
    sqlite3_busy_timeout(opened, static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(
                                     options.busyTimeout.count(), 0, std::numeric_limits<int>::max())));

    // Write-ahead logging commits with one sync; with synchronous=FULL a commit is on the disk before
    // it returns. Where the file system cannot share memory the mode stays the rollback journal, which
    // is just as safe with FULL. The first statement is also where a file that is not a database shows.
    const char* setup[] = {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", kSchema};
    for (const char* sql : setup) {
        if (sqlite3_exec(connection->db(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            return fail(connection->Describe("cannot open the key-value store"));
        }
    }

    const std::pair<Statement*, const char*> statements[] = {
        {&connection->select, "SELECT value FROM key_values WHERE key = ?1"},
        {&connection->exists, "SELECT 1 FROM key_values WHERE key = ?1"},
        {&connection->upsert,
         "INSERT INTO key_values (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
        {&connection->remove, "DELETE FROM key_values WHERE key = ?1"},
    };
    for (const auto& [statement, sql] : statements) {
        if (sqlite3_prepare_v3(connection->db(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement->handle, nullptr) !=
            SQLITE_OK) {
            return fail(connection->Describe("cannot prepare the key-value store"));
        }
    }
    return KeyValueStore(std::move(connection));
}

KeyValueStore::KeyValueStore(std::unique_ptr<Connection> connection) : _connection(std::move(connection)) {}
KeyValueStore::KeyValueStore(KeyValueStore&& other) noexcept = default;
KeyValueStore& KeyValueStore::operator=(KeyValueStore&& other) noexcept = default;
KeyValueStore::~KeyValueStore() = default;

std::optional<std::string> KeyValueStore::Find(std::string_view key, std::string* error) const {
    sqlite3_stmt* statement = _connection->select.handle;
    StatementUse use(statement);
    int result = BindText(statement, 1, key);
    if (result == SQLITE_OK) {
        result = sqlite3_step(statement);
        if (result == SQLITE_ROW) {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
            const int size = sqlite3_column_bytes(statement, 0);
            return bytes != nullptr ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
        }
        if (result == SQLITE_DONE) return std::nullopt;
    }
    _connection->Fail(_connection->Describe("cannot read key \"" + std::string(key) + "\" from"));
    if (error != nullptr) *error = _connection->lastError;
    return std::nullopt;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::optional<std::string> value = Find(key);
    return value ? std::move(*value) : std::string(defaultValue);
}

bool KeyValueStore::SetString(std::string_view key, std::string_view value) {
    sqlite3_stmt* statement = _connection->upsert.handle;
    StatementUse use(statement);
    if (BindText(statement, 1, key) == SQLITE_OK && BindText(statement, 2, value) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_DONE) {
        return true;
    }
    _connection->Fail(_connection->Describe("cannot write key \"" + std::string(key) + "\" to"));
    return false;
}

bool KeyValueStore::HasKey(std::string_view key) const {
    sqlite3_stmt* statement = _connection->exists.handle;
    StatementUse use(statement);
    if (BindText(statement, 1, key) == SQLITE_OK) {
        const int result = sqlite3_step(statement);
        if (result == SQLITE_ROW) return true;
        if (result == SQLITE_DONE) return false;
    }
    _connection->Fail(_connection->Describe("cannot read key \"" + std::string(key) + "\" from"));
    return false;
}

bool KeyValueStore::DeleteKey(std::string_view key) {
    sqlite3_stmt* statement = _connection->remove.handle;
    StatementUse use(statement);
    if (BindText(statement, 1, key) == SQLITE_OK && sqlite3_step(statement) == SQLITE_DONE) return true;
    _connection->Fail(_connection->Describe("cannot delete key \"" + std::string(key) + "\" from"));
    return false;
}

const std::filesystem::path& KeyValueStore::DatabasePath() const { return _connection->path; }
const std::string& KeyValueStore::LastError() const { return _connection->lastError; }

}  // namespace zo
