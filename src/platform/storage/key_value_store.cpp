/*
 * Keeps strings under keys in one SQLite database, each read or write running a prepared statement
 * on a single connection. Open makes the folder, opens the file, runs setup statements that also
 * show whether it is readable, and prepares the statements; it can go round again with an
 * immutable open or after setting a damaged file aside. Later calls bind their texts, step, and
 * let a scope guard reset the statement. Their failures go through Connection, which words,
 * remembers and logs them, while Open reports through the caller's string because no store exists
 * yet.
 */
#include "platform/storage/key_value_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <span>
#include <system_error>
#include <utility>

#include "platform/core/log.h"
#include "platform/storage/database_files.h"
#include "platform/storage/persistence.h"

namespace zo {

namespace {

// IF NOT EXISTS lets every writing open run this, leaving a table that is already there as it is.
// The primary key is also what the upsert's conflict clause relies on.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS key_values ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " value TEXT NOT NULL"
    ") WITHOUT ROWID";

// A prepared statement, finalized with its owner.
struct Statement {
    // Stays null until Open prepares it. Finalizing null does nothing, so a connection given up
    // halfway through Open can be destroyed like any other.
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
    // The reset ends the read that a SELECT stopped at a row still has open, and makes the
    // statement ready for its next call. Clearing the bindings matters because they point into the
    // caller's text, which may be gone after the call.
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

// Whether the first statements failed because the file is not a database at all (or is damaged
// past reading), rather than because it could not be reached.
bool IsDamaged(int code) {
    // Extended result codes keep the primary code in their low byte, so the detailed variants of
    // corruption are recognised too.
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace

// Picks the sentence by cause, most telling first: the system's errno for a full or read-only disk
// comes before SQLite's own code, which may say only that input or output failed. For example
// SQLITE_IOERR_WRITE, 778, is 3 * 256 + 10, so its primary code is 10, SQLITE_IOERR; with ENOSPC
// the answer is still "the disk is full". Codes without a case fall back to SQLite's message.
std::string DescribeStoreFault(int sqliteCode, int systemErrno, std::string_view sqliteMessage) {
    const int primary = sqliteCode & 0xff;
    const auto withCause = [&](std::string text) {
        if (systemErrno != 0) text += std::string(" (") + std::strerror(systemErrno) + ")";
        return text;
    };
    if (systemErrno == ENOSPC || systemErrno == EDQUOT || primary == SQLITE_FULL) return "the disk is full";
    if (systemErrno == EROFS) return "the disk or folder is mounted read-only";
    switch (primary) {
        case SQLITE_READONLY:
            return "the file may not be written (it is read-only or belongs to another user)";
        case SQLITE_CANTOPEN:
            return withCause("the file cannot be opened");
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return "permission denied";
        case SQLITE_NOTADB:
            return "the file is not a database";
        case SQLITE_CORRUPT:
            return "the database file is damaged";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "another program is using the store";
        case SQLITE_IOERR:
            return withCause("the disk could not be read or written");
        case SQLITE_NOMEM:
            return "out of memory";
        default:
            return std::string(sqliteMessage);
    }
}

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

// Everything that belongs to one open database. It lives on the heap behind the store's pointer,
// so moving a store leaves the statements and the handle where they are.
struct KeyValueStore::Connection {
    // Declared before the statements so that it is closed after they are finalized: a connection
    // with live statements does not close.
    std::unique_ptr<sqlite3, DatabaseCloser> database;
    std::filesystem::path path;
    Statement select;
    Statement exists;
    Statement upsert;
    Statement remove;
    // Mutable because the const reads record their failures here as well. A later success does not
    // clear either text.
    mutable std::string lastError;
    mutable std::string lastFault;

    sqlite3* db() const { return database.get(); }
    // Reads the error state of the connection, so it has to run right after the failing call,
    // before another SQLite call replaces that state. It also sets lastFault, the same cause
    // without the path.
    std::string Describe(std::string_view what) const {
        lastFault =
            DescribeStoreFault(sqlite3_extended_errcode(db()), sqlite3_system_errno(db()), sqlite3_errmsg(db()));
        return std::string(what) + " " + path.string() + ": " + lastFault;
    }
    void Fail(std::string message) const {
        lastError = std::move(message);
        Log::Error(lastError);
    }
};

std::filesystem::path KeyValueStore::DatabasePathIn(const std::filesystem::path& dataDirectory) {
    return dataDirectory / kFileName;
}

std::optional<KeyValueStore> KeyValueStore::Open(const std::filesystem::path& dataDirectory, std::string* error,
                                                 KeyValueStoreOptions options) {
    auto fail = [&](std::string message) -> std::optional<KeyValueStore> {
        if (error != nullptr) *error = std::move(message);
        return std::nullopt;
    };
    if (dataDirectory.empty()) return fail("cannot open the key-value store: no data directory given");

    const std::filesystem::path path = DatabasePathIn(dataDirectory);
    std::error_code ec;
    // A reader must not create anything, so a missing file is reported here. The system's message
    // is used only when the lookup failed for another reason, such as a folder that may not be
    // searched.
    if (options.readOnly) {
        if (!std::filesystem::is_regular_file(path, ec))
            return fail("cannot read the key-value store " + path.string() + ": " +
                        (ec && ec != std::errc::no_such_file_or_directory ? ec.message() : "there is no such file"));
    } else {
        std::filesystem::create_directories(dataDirectory, ec);
        // Whether the folder is there now decides, not what create_directories returned, since an
        // existing folder is fine. If something else has the name and no error was set, one is
        // filled in so that the message has a cause.
        if (std::error_code isFolder; !std::filesystem::is_directory(dataDirectory, isFolder)) {
            if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
            return fail("cannot create the data directory " + dataDirectory.string() + ": " + ec.message());
        }
    }

    bool immutable = false;  // a reader in a folder it may not write (see ImmutableDatabaseUri)
    // Two cases repeat the loop: the switch to immutable, possible once because the flag stays
    // set, and the replacement of a damaged file, possible only on the first pass. So the loop
    // ends.
    for (int attempt = 0;; ++attempt) {
        auto connection = std::make_unique<Connection>();
        connection->path = path;
        sqlite3* opened = nullptr;
        // NOMUTEX leaves out SQLite's locking between threads, which holds only while the store
        // stays on one thread. The URI flag is needed for "?immutable=1" to be read as a parameter
        // rather than as part of a file name.
        const int flags = (options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                          SQLITE_OPEN_NOMUTEX | (immutable ? SQLITE_OPEN_URI : 0);
        const std::string name = immutable ? ImmutableDatabaseUri(path) : path.string();
        const int status = sqlite3_open_v2(name.c_str(), &opened, flags, nullptr);
        // Taken over before the status is checked: SQLite usually hands back a handle even when
        // opening fails, and it must be closed then too. Describe below also reads the error from
        // it. Only a lack of memory leaves it null.
        connection->database.reset(opened);
        if (opened == nullptr) {
            return fail("cannot open the key-value store " + connection->path.string() + ": out of memory");
        }
        if (status != SQLITE_OK) return fail(connection->Describe("cannot open the key-value store"));
        sqlite3_extended_result_codes(opened, 1);
        // Set before the setup statements, so that the commit creating the table is covered as
        // well.
        PersistEveryCommit(opened);
        // SQLite takes an int of milliseconds: the default 5000 passes unchanged, a negative
        // timeout becomes 0 (no waiting), and a huge one stops at the largest int instead of
        // wrapping.
        sqlite3_busy_timeout(opened, static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(
                                         options.busyTimeout.count(), 0, std::numeric_limits<int>::max())));
        // SQLite quietly opens a file it may not write read-only; every save would then fail.
        if (!options.readOnly && sqlite3_db_readonly(opened, "main") == 1) {
            return fail("cannot write the key-value store " + connection->path.string() +
                        ": the file may not be written (it is read-only or belongs to another user)");
        }

        // Write-ahead logging commits with one sync (the journal of a web page's data folder, see
        // persistence.h); with synchronous=FULL a commit is on the disk before it returns. Where the
        // file system cannot share memory the mode stays the rollback journal, which is just as safe
        // with FULL. The first statement is also where a file that is not a database shows; the
        // quick check finds one cut short.
        const char* writerSetup[] = {JournalModeStatement(), "PRAGMA synchronous=FULL", kSchema, "PRAGMA quick_check"};
        // A reader gets the check alone, because setting the journal mode and creating the table
        // can write to the file.
        const char* readerSetup[] = {"PRAGMA quick_check"};
        const std::span<const char* const> setup =
            options.readOnly ? std::span<const char* const>(readerSetup) : std::span<const char* const>(writerSetup);
        int failed = SQLITE_OK;
        for (const char* sql : setup) {
            bool checkPassed = true;
            // quick_check answers with a single row "ok" or with rows naming problems, and any
            // other text clears the flag. Returning 0 lets sqlite3_exec go on; another value would
            // abort the statement.
            const auto onRow = [](void* passed, int, char** values, char**) {
                if (values[0] == nullptr || std::strcmp(values[0], "ok") != 0) *static_cast<bool*>(passed) = false;
                return 0;
            };
            const int result = sqlite3_exec(connection->db(), sql, onRow, &checkPassed, nullptr);
            if (result != SQLITE_OK) {
                failed = sqlite3_extended_errcode(connection->db());
                break;
            }
            // The journal statement returns a row too ("wal", say), which clears the flag without
            // anything being wrong, so the flag counts for the check only.
            if (!checkPassed && std::strcmp(sql, "PRAGMA quick_check") == 0) {
                failed = SQLITE_CORRUPT;
                break;
            }
        }
        if (failed != SQLITE_OK) {
            // Problems that quick_check lists as rows are no error to SQLite: the statement
            // succeeded and the connection's code is SQLITE_OK. Describe would find no cause
            // there, so the sentence is written out.
            const std::string why =
                failed == SQLITE_CORRUPT && sqlite3_errcode(connection->db()) == SQLITE_OK
                    ? "cannot open the key-value store " + path.string() + ": the database file is damaged"
                    : connection->Describe("cannot open the key-value store");
            // A reader of a write-ahead database may need to create the shared-memory file, which
            // a folder without write permission prevents. Immutable opening does without it but
            // also without locks and change detection, so it is tried only after the ordinary way
            // failed.
            if (options.readOnly && !IsDamaged(failed) && !immutable && access(dataDirectory.c_str(), W_OK) != 0) {
                immutable = true;
                continue;
            }
            // Only damage justifies moving the file: a busy or unreachable store may hold good
            // data. A fresh file that fails in its turn is reported, not set aside as well.
            if (!options.replaceDamaged || !IsDamaged(failed) || attempt > 0) return fail(why);
            connection.reset();  // closed before its file moves
            std::string moveError;
            const std::optional<std::filesystem::path> aside = KeepAsideDamagedDatabase(path, moveError);
            if (!aside) return fail(why + "; " + moveError);
            Log::Warning("The store {0} is not a readable database; it is kept as {1} and a fresh store is started",
                         path.string(), aside->string());
            continue;
        }

        const std::pair<Statement*, const char*> statements[] = {
            {&connection->select, "SELECT value FROM key_values WHERE key = ?1"},
            {&connection->exists, "SELECT 1 FROM key_values WHERE key = ?1"},
            {&connection->upsert,
             "INSERT INTO key_values (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = "
             "excluded.value"},
            {&connection->remove, "DELETE FROM key_values WHERE key = ?1"},
        };
        // The statements are compiled once and reused for the life of the store, which the
        // PERSISTENT flag tells SQLite. A reader also reaches this point without the table having
        // been created, so a database lacking it fails here.
        for (const auto& [statement, sql] : statements) {
            if (sqlite3_prepare_v3(connection->db(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement->handle, nullptr) !=
                SQLITE_OK) {
                return fail(connection->Describe("cannot prepare the key-value store"));
            }
        }
        return KeyValueStore(std::move(connection));
    }
}

KeyValueStore::KeyValueStore(std::unique_ptr<Connection> connection) : _connection(std::move(connection)) {}
// Defaulted here and not in the header because the unique_ptr can destroy a Connection only where
// that type is complete.
KeyValueStore::KeyValueStore(KeyValueStore&& other) noexcept = default;
KeyValueStore& KeyValueStore::operator=(KeyValueStore&& other) noexcept = default;
KeyValueStore::~KeyValueStore() = default;

// Three outcomes: a row is the value, DONE means the key is not stored, and anything else is a
// failure. A caller who must tell the last two apart passes `error`, since both return nothing.
std::optional<std::string> KeyValueStore::Find(std::string_view key, std::string* error) const {
    sqlite3_stmt* statement = _connection->select.handle;
    StatementUse use(statement);
    int result = BindText(statement, 1, key);
    if (result == SQLITE_OK) {
        result = sqlite3_step(statement);
        if (result == SQLITE_ROW) {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
            const int size = sqlite3_column_bytes(statement, 0);
            // Copied by size, so zero bytes inside a value survive, and copied before the guard's
            // reset makes the pointer invalid. SQLite gives a null pointer for a value of length
            // 0, which still has to come back as a stored empty string.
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
    // A stored empty string counts as a value and wins over the default.
    return value ? std::move(*value) : std::string(defaultValue);
}

bool KeyValueStore::SetString(std::string_view key, std::string_view value) {
    sqlite3_stmt* statement = _connection->upsert.handle;
    StatementUse use(statement);
    // No transaction is opened around the step, so the statement commits by itself, and DONE means
    // that the commit has succeeded too.
    if (BindText(statement, 1, key) == SQLITE_OK && BindText(statement, 2, value) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_DONE) {
        return true;
    }
    _connection->Fail(_connection->Describe("cannot write key \"" + std::string(key) + "\" to"));
    return false;
}

bool KeyValueStore::HasKey(std::string_view key) const {
    // Selects a constant in place of the value, so a long value is not fetched just to learn that
    // it exists.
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
    // DONE comes whether or not a row matched, which is why deleting an absent key succeeds.
    if (BindText(statement, 1, key) == SQLITE_OK && sqlite3_step(statement) == SQLITE_DONE) {
        return true;
    }
    _connection->Fail(_connection->Describe("cannot delete key \"" + std::string(key) + "\" from"));
    return false;
}

// These references point into the connection and stay valid while it lives, even if the store is
// moved; the text behind the two error references changes with the next failure.
const std::filesystem::path& KeyValueStore::DatabasePath() const { return _connection->path; }
const std::string& KeyValueStore::LastError() const { return _connection->lastError; }
const std::string& KeyValueStore::LastFault() const { return _connection->lastFault; }

}  // namespace zo
