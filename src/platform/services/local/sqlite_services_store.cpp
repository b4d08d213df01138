/*
 * Keeps one folder's profiles, device states, achievements, leaderboard scores, reported runs and
 * saved games in a SQLite database. Open settles the folder, checks the file for damage and
 * compares its tables with kTables before it creates or changes anything; a store object exists
 * once all of that has passed. The methods then share that one connection: each builds a Query,
 * binds its values in order and reads rows, and those that must read and write as one step wrap
 * the work in a Transaction. Failures go through Connection::Fail, which leaves its text for
 * LastError, while the return value alone often cannot tell a failure from an absent row.
 */
#include "platform/services/local/sqlite_services_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <random>
#include <system_error>
#include <utility>

#include "platform/core/file_text.h"
#include "platform/core/log.h"
#include "platform/services/display_name.h"
#include "platform/storage/database_files.h"
#include "platform/storage/key_value_store.h"
#include "platform/storage/persistence.h"

namespace zo {

namespace {

// Run in order at each writable opening; IF NOT EXISTS makes that harmless for tables already
// there, and completes a store whose creation was cut off half way. It does not alter an existing
// table, so a changed column list here must be matched in kTables, or a store made with it is
// refused at its next opening.
constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS profiles ("
    " player_id TEXT PRIMARY KEY NOT NULL, display_name TEXT NOT NULL, created_ms INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS devices ("
    " device_id TEXT PRIMARY KEY NOT NULL, prompt_dismissed INTEGER NOT NULL, signed_in INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS achievements ("
    " player_id TEXT NOT NULL, achievement_id TEXT NOT NULL, unlocked INTEGER NOT NULL,"
    " unlocked_ms INTEGER NOT NULL, steps INTEGER NOT NULL, PRIMARY KEY (player_id, achievement_id))",
    // A player's reports that no later report beats: a falling staircase, one row for a score that
    // only grows. Any time span's best is the best row reported inside it.
    "CREATE TABLE IF NOT EXISTS scores ("
    " leaderboard_id TEXT NOT NULL, player_id TEXT NOT NULL, score INTEGER NOT NULL,"
    " reported_ms INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS scores_by_board ON scores (leaderboard_id, player_id)",
    // The current version of each saved game and the one kept beside it (the version it replaced,
    // or the loser of a conflict).
    "CREATE TABLE IF NOT EXISTS saved_games ("
    " player_id TEXT NOT NULL, name TEXT NOT NULL, role TEXT NOT NULL CHECK (role IN ('current', 'previous')),"
    " version INTEGER NOT NULL, base_version INTEGER NOT NULL, data BLOB NOT NULL, cover BLOB NOT NULL,"
    " description TEXT NOT NULL, played_ms INTEGER NOT NULL, modified_ms INTEGER NOT NULL,"
    " PRIMARY KEY (player_id, name, role))",
    // The runs reported with scores (their file's bytes). This platform holds only this machine's
    // players and no verifier: a run is accepted as it is reported. A score's run is the run of
    // the same board, player, score and time.
    "CREATE TABLE IF NOT EXISTS runs ("
    " run_id TEXT PRIMARY KEY NOT NULL, leaderboard_id TEXT NOT NULL, player_id TEXT NOT NULL,"
    " score INTEGER NOT NULL, reported_ms INTEGER NOT NULL, status TEXT NOT NULL, data BLOB NOT NULL)",
    "CREATE INDEX IF NOT EXISTS runs_by_player ON runs (player_id, reported_ms)",
    "CREATE INDEX IF NOT EXISTS runs_by_score ON runs (leaderboard_id, player_id, score, reported_ms)",
    // The public id of each device's session.
    "CREATE TABLE IF NOT EXISTS device_sessions (device_id TEXT PRIMARY KEY NOT NULL, session_id TEXT NOT NULL)",
};

// One table's expected shape, compared as plain text by SchemaProblem. The INSERT statements below
// give values by position without naming columns, so column order matters as much as the names.
struct TableColumns {
    std::string_view table;
    // Names joined by commas without spaces, in the order the table declares them.
    std::string_view columns;
    /// Added after the first stores were made: a store opened only to be read may lack it.
    bool later = false;
};

/// The columns of each table, in order: a database whose tables differ is not this program's.
constexpr TableColumns kTables[] = {
    {"profiles", "player_id,display_name,created_ms"},
    {"devices", "device_id,prompt_dismissed,signed_in"},
    {"achievements", "player_id,achievement_id,unlocked,unlocked_ms,steps"},
    {"scores", "leaderboard_id,player_id,score,reported_ms"},
    {"saved_games", "player_id,name,role,version,base_version,data,cover,description,played_ms,modified_ms"},
    {"runs", "run_id,leaderboard_id,player_id,score,reported_ms,status,data", true},
    {"device_sessions", "device_id,session_id", true},
};

/// What SchemaProblem says of a database without any of the tables.
constexpr std::string_view kNoTables = "no tables";

/// Runs one statement; a quick check that finds damage fails as SQLITE_CORRUPT. SQLITE_OK or the
/// extended code of the failure.
int RunCheck(sqlite3* db, const char* sql) {
    // Stays true for statements other than the quick check, which are judged by their result code
    // alone.
    bool passed = true;
    // quick_check reports damage as rows of text while the statement itself succeeds, so its rows
    // have to be read; an undamaged file gives the single row "ok". Returning 0 lets the remaining
    // rows come, where another value would abort the statement with an error of its own.
    const auto onRow = [](void* ok, int, char** values, char** /*names*/) {
        if (values[0] == nullptr || std::string_view(values[0]) != "ok") *static_cast<bool*>(ok) = false;
        return 0;
    };
    const bool check = std::string_view(sql) == "PRAGMA quick_check";
    // The plus turns the captureless lambda into a plain function pointer, which the conditional
    // needs to find a common type with nullptr.
    if (sqlite3_exec(db, sql, check ? +onRow : nullptr, &passed, nullptr) != SQLITE_OK)
        return sqlite3_extended_errcode(db);
    // Damage found through rows leaves the connection's own error code at SQLITE_OK. Open relies
    // on that difference to choose its message.
    return passed ? SQLITE_OK : SQLITE_CORRUPT;
}

/// Why the database's tables are not the ones this program keeps, or nothing when they are. With
/// `allowMissing`, a table that is not there is no problem (it is to be made); kNoTables when none is.
std::optional<std::string> SchemaProblem(sqlite3* db, bool allowMissing) {
    // Counts the tables of kTables that are absent, later ones included; when it reaches the full
    // number, the question becomes whose database this is.
    std::size_t missing = 0;
    // Holds the first difference found; later ones do not replace it.
    std::string problem;
    for (const auto& [table, expected, later] : kTables) {
        sqlite3_stmt* stmt = nullptr;
        const std::string sql = "SELECT name FROM pragma_table_info(?1) ORDER BY cid";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            return std::string("its tables cannot be read (") + sqlite3_errmsg(db) + ")";
        // SQLITE_STATIC makes no copy, which is right here because the names are string literals
        // that outlive the statement.
        sqlite3_bind_text(stmt, 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
        std::string columns;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            if (!columns.empty()) columns += ',';
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            columns += text ? text : "";
        }
        sqlite3_finalize(stmt);
        // An existing table has at least one column, so an empty list means the table is absent. A
        // later table may be absent even when allowMissing is false, as in an older store opened
        // for reading.
        if (columns.empty()) {
            ++missing;
            if (problem.empty() && !allowMissing && !later) problem = "it has no table " + std::string(table);
        } else if (columns != expected && problem.empty()) {
            // The column names come from the file, so they are cut to 200 bytes and passed through
            // VisibleText before they enter a message.
            problem = "its table " + std::string(table) + " has the columns (" + VisibleText(columns.substr(0, 200)) +
                      "), not (" + std::string(expected) + ")";
        }
    }
    if (missing == std::size(kTables)) {
        // A database with tables, none of them ours, is another program's: nothing is added to it.
        sqlite3_stmt* stmt = nullptr;
        // Kept apart from the text in problem, which may already say that the first table is
        // absent; with no tables of any kind that text gives way to kNoTables.
        bool others = false;
        if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table' LIMIT 1", -1, &stmt, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            // The text is copied into problem before the statement is finalized, since SQLite owns
            // the column's memory until then.
            problem = "it holds the table " + VisibleText(std::string(text ? text : "").substr(0, 100)) +
                      " and none of the platform's";
            others = true;
        }
        sqlite3_finalize(stmt);
        if (others) return problem;
        // An empty database is fine for a writer, which is about to fill it. A reader gets
        // kNoTables, which Open compares by value to report Missing instead of UnknownSchema.
        return allowMissing ? std::nullopt : std::optional<std::string>(kNoTables);
    }
    if (!problem.empty()) return problem;
    return std::nullopt;
}

// sqlite3_close refuses to close a connection that still has unfinalized statements, so each
// statement must be gone before the connection is. Query's scope takes care of that.
struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

/// One statement: prepared, bound, stepped, finalized with its scope.
class Query {
public:
    // A failed prepare leaves _stmt null and _ok false. Row then refuses to step, so callers may
    // bind and run without a check after construction and look at the outcome once.
    Query(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) _ok = false;
    }
    // A copy would finalize the same statement twice.
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    ~Query() { sqlite3_finalize(_stmt); }

    // Each Bind fills the next parameter, so the calls must follow the numbering ?1, ?2 and so on.
    // A number used twice in the SQL is still bound once.
    Query& Bind(std::string_view text) {
        // SQLITE_TRANSIENT: SQLite copies the text, so temporaries may be bound.
        Check_(sqlite3_bind_text64(_stmt, ++_index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
        return *this;
    }
    Query& Bind(const std::vector<std::uint8_t>& bytes) {
        // An empty vector may hand out a null pointer, which SQLite would bind as NULL and the NOT
        // NULL blob columns would reject. A zero-length blob keeps empty data distinct from NULL.
        Check_(bytes.empty() ? sqlite3_bind_zeroblob(_stmt, ++_index, 0)
                             : sqlite3_bind_blob64(_stmt, ++_index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
        return *this;
    }
    Query& Bind(std::int64_t value) {
        Check_(sqlite3_bind_int64(_stmt, ++_index, value));
        return *this;
    }
    /// Steps once: true while there is a row.
    bool Row() {
        // False means either the end of the rows or a failure; Ok tells which. Once any step or
        // bind has failed, the query stays failed.
        if (!_ok) return false;
        const int status = sqlite3_step(_stmt);
        if (status == SQLITE_ROW) return true;
        if (status != SQLITE_DONE) _ok = false;
        return false;
    }
    /// Runs a statement that returns no rows.
    bool Run() {
        Row();
        return _ok;
    }
    bool Ok() const { return _ok; }

    std::int64_t Int(int column) const { return sqlite3_column_int64(_stmt, column); }
    std::string Text(int column) const {
        // The text is asked for before its byte count because the first call may convert the value
        // to UTF-8, and the count must be that of the converted text. Using the count also keeps
        // any zero bytes inside the text. NULL reads as an empty string.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(_stmt, column))) : std::string();
    }
    std::vector<std::uint8_t> Blob(int column) const {
        // SQLite returns a null pointer for a zero-length blob as well as for NULL; both read as
        // an empty vector. The bytes are copied, since SQLite's buffer lasts only until the next
        // step or finalize.
        const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(_stmt, column));
        const int n = sqlite3_column_bytes(_stmt, column);
        return p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>();
    }

private:
    void Check_(int status) {
        if (status != SQLITE_OK) _ok = false;
    }
    sqlite3_stmt* _stmt = nullptr;
    // The parameter bound last; SQLite counts parameters from 1, so it is raised before each use.
    int _index = 0;
    bool _ok = true;
};

/// BEGIN IMMEDIATE ... COMMIT, rolled back unless committed.
class Transaction {
public:
    // IMMEDIATE takes the write lock at the start, waiting up to the busy timeout, so what is read
    // inside the transaction cannot be changed by another process before the write. Callers must
    // check begun, because without it their statements would commit one by one. Transactions do
    // not nest: a second BEGIN on the connection fails.
    explicit Transaction(sqlite3* db) : _db(db), _begun(Exec("BEGIN IMMEDIATE")) {}
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction() {
        // Also runs after a failed COMMIT, which can leave the transaction open. Queries declared
        // after the Transaction are destroyed, and so finalized, before this.
        if (_begun && !_done) Exec("ROLLBACK");
    }
    bool begun() const { return _begun; }
    bool Commit() {
        _done = Exec("COMMIT");
        return _done;
    }

private:
    bool Exec(const char* sql) { return sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    // Must stay declared before _begun, whose initializer already runs Exec through this pointer.
    sqlite3* _db;
    bool _begun;
    bool _done = false;
};

// Appends one hexadecimal digit, worth 4 bits, per round: 20 digits carry 80 bits and 16 carry 64.
// No check for a collision is made here; the primary keys would reject a duplicate.
std::string RandomHex(std::string prefix, int digits) {
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    for (int i = 0; i < digits; ++i) prefix += "0123456789abcdef"[digit(device)];
    return prefix;
}

// For example "p" followed by 20 digits, 21 characters in all.
std::string NewPlayerId() { return RandomHex("p", 20); }

/// A profile's display name as read (profiles as p): a stored name longer than a display name may
/// be never leaves SQLite whole; it reads as '' and shows as the fallback (ShownDisplayName).
constexpr const char* kBoundedName =
    "CASE WHEN length(CAST(p.display_name AS BLOB)) <= 64 THEN p.display_name ELSE '' END";
// The bound stands as a literal inside the SQL text, so a change of the constant has to stop the
// build until the text is changed too. The cast to BLOB makes length count bytes: 30 characters of
// three bytes each are 90 bytes and read as ''. A player without a profile row gives NULL, which
// also falls to the ELSE branch.
static_assert(kMaxDisplayNameBytes == 64, "kBoundedName's bound");

// Includes the FROM clause, so callers append their WHERE directly. The order must match the
// column numbers in ReadVersion.
constexpr const char* kVersionColumns =
    "name, version, base_version, data, cover, description, played_ms, modified_ms FROM saved_games";

// Expects a query that stands on a row and selects kVersionColumns; each column is read by its
// position from 0 to 7.
SavedGameVersion ReadVersion(const Query& q) {
    SavedGameVersion v;
    v.Name = q.Text(0);
    v.Version = q.Int(1);
    v.BaseVersion = q.Int(2);
    v.Data = q.Blob(3);
    v.Cover = q.Blob(4);
    v.Description = q.Text(5);
    v.PlayedMs = q.Int(6);
    v.ModifiedMs = q.Int(7);
    return v;
}

}  // namespace

// What the store's methods share: the handle, the file's path for messages and the text of the
// last failure.
struct SqliteServicesStore::Connection {
    std::unique_ptr<sqlite3, DatabaseCloser> database;
    std::filesystem::path path;
    // Written by Fail and not cleared by a later success.
    std::string lastError;

    sqlite3* db() const { return database.get(); }
    /// Records why the last operation failed; returns `result` for the caller to return.
    template <class R>
    R Fail(std::string_view what, R result) {
        // sqlite3_errmsg describes the connection's most recent call, so Fail must run before
        // another statement does. In a return statement it runs before the local Transaction rolls
        // back, so the ROLLBACK cannot replace the cause.
        lastError = std::string(what) + " " + path.string() + ": " + sqlite3_errmsg(db());
        return result;
    }
    bool Exec(const char* sql) { return sqlite3_exec(db(), sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
};

std::unique_ptr<SqliteServicesStore> SqliteServicesStore::Open(const std::filesystem::path& folder, std::string* error,
                                                               bool create, std::chrono::milliseconds busyTimeout) {
    // The options not set here keep their defaults, and the kind of failure is not passed on, only
    // its message.
    ServicesStoreOpenOptions options;
    options.create = create;
    options.busyTimeout = busyTimeout;
    return Open(folder, error, options);
}

std::unique_ptr<SqliteServicesStore> SqliteServicesStore::Open(const std::filesystem::path& folder, std::string* error,
                                                               const ServicesStoreOpenOptions& options,
                                                               ServicesStoreFault* fault) {
    // Both outputs are optional. The message is moved into place and the null result returned, so
    // each early exit below is one line.
    auto fail = [&](ServicesStoreFault why, std::string message) -> std::unique_ptr<SqliteServicesStore> {
        if (error) *error = std::move(message);
        if (fault) *fault = why;
        return nullptr;
    };
    if (fault) *fault = ServicesStoreFault::None;
    if (folder.empty()) return fail(ServicesStoreFault::Folder, "no services folder given");
    // Replacing a damaged file needs creation as well, since the file is gone once it has been
    // moved aside. readOnly overrules both.
    const bool create = (options.create || options.replaceDamaged) && !options.readOnly;
    const std::string where = "the services folder " + folder.string();
    // Kept apart from ec because a failed creation does not decide anything by itself: if the
    // folder is there after all, the error is ignored.
    std::error_code made;
    if (create) std::filesystem::create_directories(folder, made);
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(folder, ec);
    if (!std::filesystem::is_directory(status)) {
        // An error other than absence, such as a parent folder that may not be entered, leaves it
        // unknown whether the folder exists, so it is reported as such and not as missing.
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
            return fail(ServicesStoreFault::Folder, where + " cannot be reached: " + ec.message());
        if (std::filesystem::exists(status)) return fail(ServicesStoreFault::Folder, where + " is not a folder");
        if (!create) return fail(ServicesStoreFault::Folder, where + " does not exist");
        // A folder that may not be made (read-only, a full disk) leaves the store unwritable; one
        // that cannot be made where a file stands in the path is no folder at all.
        const bool unwritable = made && made != std::errc::not_a_directory && made != std::errc::file_exists;
        return fail(unwritable ? ServicesStoreFault::Unwritable : ServicesStoreFault::Folder,
                    where + " cannot be made: " + (made ? made.message() : std::string("not a directory")));
    }
    const std::filesystem::path file = folder / kFileName;
    // Without creation an absent file is told apart here, as Missing, before SQLite would report
    // it as a general failure to open. With creation SQLite makes the file itself.
    if (!create) {
        const std::filesystem::file_status fileStatus = std::filesystem::status(file, ec);
        if (!std::filesystem::exists(fileStatus))
            return fail(ServicesStoreFault::Missing, where + " holds no " + std::string(kFileName));
        if (!std::filesystem::is_regular_file(fileStatus))
            return fail(ServicesStoreFault::Folder, file.string() + " is not a file");
    }

    bool immutable = false;  // a reader in a folder it may not write (see ImmutableDatabaseUri)
    // Runs again for two reasons, each limited to once: a reader switches to the immutable form,
    // or a damaged file is moved aside on attempt 0. The connection is made anew each time, so
    // nothing of the failed opening carries over.
    for (int attempt = 0;; ++attempt) {
        auto c = std::make_unique<Connection>();
        c->path = file;
        // Reads the cause from the open handle, so it has to be called while c still holds it.
        const auto failHere = [&](ServicesStoreFault why, const std::string& what) {
            const sqlite3* db = c->db();
            const std::string cause = db ? DescribeStoreFault(sqlite3_extended_errcode(c->db()),
                                                              sqlite3_system_errno(c->db()), sqlite3_errmsg(c->db()))
                                         : std::string("out of memory");
            return fail(why, what + " " + file.string() + ": " + cause);
        };
        sqlite3* opened = nullptr;
        // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not use
        // one store at the same time. URI handling is asked for when the name really is a URI.
        const int flags = (options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                          (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX | (immutable ? SQLITE_OPEN_URI : 0);
        const std::string name = immutable ? ImmutableDatabaseUri(file) : file.string();
        const int opening = sqlite3_open_v2(name.c_str(), &opened, flags, nullptr);
        // Taken over before the result is checked, because SQLite usually returns a handle even
        // when opening fails, and that handle must be closed too. A null handle means there was no
        // memory for one.
        c->database.reset(opened);
        if (!opened) return fail(ServicesStoreFault::Unwritable, "cannot open " + file.string() + ": out of memory");
        if (opening != SQLITE_OK) return failHere(ServicesStoreFault::Unwritable, "cannot open");
        // From here results carry detail in their upper bits, which is why the primary code is
        // masked out further down.
        sqlite3_extended_result_codes(opened, 1);
        if (!options.readOnly) PersistEveryCommit(opened);
        // SQLite takes the timeout as an int. A negative value becomes 0, which means no waiting,
        // and one above 2147483647 ms becomes that maximum instead of wrapping round.
        sqlite3_busy_timeout(opened, static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(
                                         options.busyTimeout.count(), 0, std::numeric_limits<int>::max())));
        // SQLite quietly opens a file it may not write read-only; every unlock would then fail.
        if (!options.readOnly && sqlite3_db_readonly(opened, "main") == 1)
            return fail(ServicesStoreFault::Unwritable,
                        "cannot write " + file.string() +
                            ": the file may not be written (it is read-only or belongs to another user)");
        // The quick check is the first statement: where a file that is not a database shows, and one
        // cut short. Nothing is written before the tables are known to be this program's.
        int failed = RunCheck(opened, "PRAGMA quick_check");
        // Set when the file is a sound database whose tables do not fit; damage and input errors
        // are held in failed instead.
        std::optional<std::string> unknown;
        if (failed == SQLITE_OK) {
            // A writer may find tables absent, since it makes them just below; a reader cannot
            // make them.
            unknown = SchemaProblem(opened, /*allowMissing=*/!options.readOnly);
            if (!unknown && !options.readOnly) {
                // Once a statement has failed the rest are skipped, so failed keeps the first
                // cause and the connection's error text still belongs to it.
                for (const char* sql : {JournalModeStatement(), "PRAGMA synchronous=FULL"})
                    if (failed == SQLITE_OK) failed = RunCheck(opened, sql);
                for (const char* sql : kSchema)
                    if (failed == SQLITE_OK) failed = RunCheck(opened, sql);
            }
        }
        if (failed != SQLITE_OK) {
            // The low byte is the primary code. SQLITE_IOERR_READ, for example, is 266, and 266 &
            // 0xff is 10, SQLITE_IOERR. Only the two codes that speak of the file's content count
            // as damage; a busy or unreadable file must not be moved aside.
            const int primary = failed & 0xff;
            const bool damaged = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
            // Reading a database in WAL mode can require side files next to it, which a folder
            // without write permission does not allow. The second attempt opens it as immutable,
            // and the flag keeps this from repeating. A damaged file is excluded, as another way
            // of opening would not mend it.
            if (options.readOnly && !damaged && !immutable && access(folder.c_str(), W_OK) != 0) {
                immutable = true;
                continue;
            }
            // When quick_check found the damage through its rows, the connection holds no error to
            // describe, so the message is written here.
            const std::string why =
                failed == SQLITE_CORRUPT && sqlite3_errcode(opened) == SQLITE_OK
                    ? "cannot open " + file.string() + ": the database file is damaged"
                    : "cannot open " + file.string() + ": " +
                          DescribeStoreFault(failed, sqlite3_system_errno(opened), sqlite3_errmsg(opened));
            if (!damaged) return fail(ServicesStoreFault::Unwritable, why);
            // A fresh file that also turns out damaged ends the attempts, so files are not moved
            // aside over and over.
            if (!options.replaceDamaged || attempt > 0) return fail(ServicesStoreFault::Damaged, why);
            c.reset();  // closed before its file moves
            std::string moveError;
            const std::optional<std::filesystem::path> aside = KeepAsideDamagedDatabase(file, moveError);
            // If the file cannot be moved it stays in use as Damaged, and the message gives both
            // the damage and the reason the move failed.
            if (!aside) return fail(ServicesStoreFault::Damaged, why + "; " + moveError);
            Log::Warning(
                "The services store {0} is not a readable database; it is kept as {1} and a fresh one is "
                "started",
                file.string(), aside->string());
            continue;
        }
        // A database with other tables is refused and left in place even when replaceDamaged is
        // set; only damage leads to a move.
        if (unknown) {
            const bool empty = *unknown == kNoTables;
            return fail(empty ? ServicesStoreFault::Missing : ServicesStoreFault::UnknownSchema,
                        empty ? where + " holds no services store yet (" + file.string() + " has no tables)"
                              : "the services store " + file.string() + " is not one this game knows: " + *unknown);
        }
        return std::unique_ptr<SqliteServicesStore>(new SqliteServicesStore(std::move(c)));
    }
}

SqliteServicesStore::SqliteServicesStore(std::unique_ptr<Connection> connection) : _c(std::move(connection)) {}
// Defaulted here and not where the class is declared, because destroying the unique_ptr needs the
// complete Connection type.
SqliteServicesStore::~SqliteServicesStore() = default;

// The reference stays valid as long as the store, but its text changes with the next failure. Read
// it after a call has reported one, since success does not empty it.
const std::string& SqliteServicesStore::LastError() const { return _c->lastError; }

// A failed query also answers false, so a caller treats an unreadable schema like an absent table.
bool SqliteServicesStore::HasTable_(std::string_view table) const {
    Query q(_c->db(), "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1");
    q.Bind(table);
    return q.Row();
}
const std::filesystem::path& SqliteServicesStore::DatabasePath() const { return _c->path; }

// Takes the oldest profile; rowid settles profiles made in the same millisecond value, so the
// choice is the same at each call. Nothing is returned both when there is no profile and when
// reading fails, but only a failure sets the last error.
std::optional<PlayerProfile> SqliteServicesStore::ExistingProfile() {
    Query q(_c->db(), (std::string("SELECT player_id, ") + kBoundedName +
                       ", created_ms FROM profiles p ORDER BY "
                       "created_ms, rowid LIMIT 1")
                          .c_str());
    if (q.Row()) return PlayerProfile{q.Text(0), ShownDisplayName(q.Text(1)), q.Int(2)};
    if (!q.Ok()) return _c->Fail("cannot read the profile from", std::optional<PlayerProfile>());
    return std::nullopt;
}

// Looks first without a transaction, so a start with a profile already there takes no write lock.
// The second look, under the lock, is the one that decides whether a profile is made.
std::optional<PlayerProfile> SqliteServicesStore::Profile(std::string_view defaultName) {
    if (auto existing = ExistingProfile()) return existing;
    // Two devices starting at once: the second waits for the first's transaction and finds its
    // profile instead of making another.
    Transaction t(_c->db());
    if (!t.begun()) return _c->Fail("cannot make the profile in", std::optional<PlayerProfile>());
    if (auto existing = ExistingProfile()) return existing;
    // The 0 is not stored: the INSERT takes the time from SQLite in whole seconds times 1000, and
    // the final ExistingProfile reads the row back with it.
    PlayerProfile made{NewPlayerId(), ShownDisplayName(defaultName), 0};
    Query q(_c->db(), "INSERT INTO profiles VALUES (?1, ?2, CAST(strftime('%s','now') AS INTEGER) * 1000)");
    q.Bind(made.PlayerId).Bind(made.DisplayName);
    if (!q.Run() || !t.Commit()) return _c->Fail("cannot make the profile in", std::optional<PlayerProfile>());
    return ExistingProfile();
}

// The name is stored as given; its length is bounded when it is read. False without a new last
// error means that no profile has this id. Giving a profile the name it already has still counts
// as one changed row.
bool SqliteServicesStore::SetDisplayName(std::string_view playerId, std::string_view displayName) {
    Query q(_c->db(), "UPDATE profiles SET display_name = ?2 WHERE player_id = ?1");
    q.Bind(playerId).Bind(displayName);
    if (!q.Run()) return _c->Fail("cannot rename the profile in", false);
    return sqlite3_changes(_c->db()) == 1;
}

// An unknown device and a failed read both give the default state; the failure shows only in
// LastError. The 0 handed to Fail is a result nobody uses.
DeviceState SqliteServicesStore::Device(std::string_view deviceId) {
    Query q(_c->db(), "SELECT prompt_dismissed, signed_in FROM devices WHERE device_id = ?1");
    q.Bind(deviceId);
    if (q.Row()) return {q.Int(0) != 0, q.Int(1) != 0};
    if (!q.Ok()) _c->Fail("cannot read the device's state from", 0);
    return {};
}

bool SqliteServicesStore::SetDevice(std::string_view deviceId, const DeviceState& state) {
    // Replaces the whole row, so the caller must pass both flags, including the one that did not
    // change.
    Query q(_c->db(), "INSERT OR REPLACE INTO devices VALUES (?1, ?2, ?3)");
    q.Bind(deviceId).Bind(std::int64_t{state.PromptDismissed}).Bind(std::int64_t{state.SignedIn});
    return q.Run() || _c->Fail("cannot keep the device's state in", false);
}

// Gives a device the same random id at every call once it has been stored. On a store opened only
// for reading, a device without an id gets an empty string, because the insert fails.
std::string SqliteServicesStore::SessionId(std::string_view deviceId) {
    {
        Query q(_c->db(), "SELECT session_id FROM device_sessions WHERE device_id = ?1");
        q.Bind(deviceId);
        if (q.Row()) return q.Text(0);
    }
    // Two processes asking at once: the second's insert is ignored and both read the first's.
    Query insert(_c->db(), "INSERT OR IGNORE INTO device_sessions VALUES (?1, ?2)");
    insert.Bind(deviceId).Bind(RandomHex("", 16));
    if (!insert.Run()) return _c->Fail("cannot keep the device's session in", std::string());
    // Reads the table again instead of returning the id just generated, since the insert may have
    // been ignored in favour of another process's id.
    Query q(_c->db(), "SELECT session_id FROM device_sessions WHERE device_id = ?1");
    q.Bind(deviceId);
    if (q.Row()) return q.Text(0);
    return _c->Fail("cannot read the device's session from", std::string());
}

// A failure part way returns the rows read until then and sets the last error, so an empty or
// short list alone does not prove that nothing more is stored.
std::vector<AchievementProgress> SqliteServicesStore::Achievements(std::string_view playerId) {
    Query q(_c->db(),
            "SELECT achievement_id, unlocked, unlocked_ms, steps FROM achievements WHERE player_id = ?1 "
            "ORDER BY achievement_id");
    q.Bind(playerId);
    std::vector<AchievementProgress> out;
    while (q.Row()) out.push_back({q.Text(0), q.Int(1) != 0, q.Int(2), static_cast<std::int32_t>(q.Int(3))});
    if (!q.Ok()) _c->Fail("cannot read the achievements from", 0);
    return out;
}

// True only when this call unlocked the achievement. The WHERE on the update leaves an unlocked
// row alone, so its first unlock time stays and no change is counted. False then means either
// already unlocked or a failure, and failed tells which. Steps counted earlier are kept.
bool SqliteServicesStore::Unlock(std::string_view playerId, std::string_view achievementId, std::int64_t nowMs,
                                 bool* failed) {
    if (failed) *failed = false;
    Query q(_c->db(),
            "INSERT INTO achievements VALUES (?1, ?2, 1, ?3, 0) ON CONFLICT (player_id, achievement_id) "
            "DO UPDATE SET unlocked = 1, unlocked_ms = ?3 WHERE unlocked = 0");
    q.Bind(playerId).Bind(achievementId).Bind(nowMs);
    if (!q.Run()) {
        if (failed) *failed = true;
        return _c->Fail("cannot unlock an achievement in", false);
    }
    return sqlite3_changes(_c->db()) == 1;
}

// Returns true only for the call that reaches the total. For example, with 7 steps held, 5 added
// and a total of 10, the sum 12 is cut to 10 and the achievement unlocks. A total of 0 or less
// means no total: the steps are counted but unlock nothing.
bool SqliteServicesStore::AddSteps(std::string_view playerId, std::string_view achievementId, std::int32_t steps,
                                   std::int32_t totalSteps, std::int64_t nowMs, bool* failed) {
    if (failed) *failed = false;
    // The sum is worked out here and not in SQL, so the read and the write must share one
    // transaction, or two callers could each add to the same old value and lose one addition.
    Transaction t(_c->db());
    auto fail = [&] {
        if (failed) *failed = true;
        return _c->Fail("cannot add achievement steps in", false);
    };
    if (!t.begun()) return fail();
    std::int64_t held = 0;
    bool unlocked = false;
    {
        Query q(_c->db(), "SELECT steps, unlocked FROM achievements WHERE player_id = ?1 AND achievement_id = ?2");
        q.Bind(playerId).Bind(achievementId);
        if (q.Row()) {
            held = q.Int(0);
            unlocked = q.Int(1) != 0;
        } else if (!q.Ok()) {
            return fail();
        }
    }
    // Steps never go down and never pass the total (or 32 bits).
    std::int64_t sum = held + std::max<std::int64_t>(steps, 0);
    // The sum is held in 64 bits, so adding cannot overflow before the cap is applied; without a
    // total the cap is 2147483647, which fits the 32-bit value Achievements returns.
    const std::int64_t cap = totalSteps > 0 ? totalSteps : std::numeric_limits<std::int32_t>::max();
    sum = std::min(sum, cap);
    const bool unlocksNow = !unlocked && totalSteps > 0 && sum >= totalSteps;
    // An achievement unlocked earlier keeps its unlock time.
    Query q(_c->db(),
            "INSERT INTO achievements VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (player_id, achievement_id) DO UPDATE "
            "SET unlocked = excluded.unlocked, steps = excluded.steps, unlocked_ms = CASE WHEN "
            "achievements.unlocked = 1 THEN achievements.unlocked_ms ELSE excluded.unlocked_ms END");
    // The old unlocked flag is carried over, so adding steps to an achievement that is already
    // unlocked cannot lock it again.
    q.Bind(playerId).Bind(achievementId).Bind(std::int64_t{unlocked || unlocksNow});
    // The 0 stands for no unlock time. For a row unlocked earlier the CASE above ignores it and
    // keeps the stored time.
    q.Bind(unlocksNow ? nowMs : std::int64_t{0}).Bind(sum);
    if (!q.Run() || !t.Commit()) return fail();
    return unlocksNow;
}

// The score, the removal of beaten ones and the run are committed together or not at all. An empty
// run means that none was reported, and only the score is stored.
bool SqliteServicesStore::ReportScore(std::string_view leaderboardId, std::string_view playerId, std::int64_t score,
                                      std::int64_t nowMs, const std::vector<std::uint8_t>& run) {
    Transaction t(_c->db());
    if (!t.begun()) return _c->Fail("cannot report a score to", false);
    // Earlier reports that this one equals or beats can never be a span's best again.
    Query prune(_c->db(), "DELETE FROM scores WHERE leaderboard_id = ?1 AND player_id = ?2 AND score <= ?3");
    // Reports of 50, 80, 60 and 70 leave 80 and 70: 80 removes 50, 60 stays below 80, and 70
    // removes 60. A span that begins after the 80 then still finds its best, 70. An equal score
    // replaces the earlier one and so takes the later time.
    prune.Bind(leaderboardId).Bind(playerId).Bind(score);
    Query insert(_c->db(), "INSERT INTO scores VALUES (?1, ?2, ?3, ?4)");
    insert.Bind(leaderboardId).Bind(playerId).Bind(score).Bind(nowMs);
    if (!prune.Run() || !insert.Run()) return _c->Fail("cannot report a score to", false);
    if (!run.empty()) {
        Query keep(_c->db(), "INSERT INTO runs VALUES (?1, ?2, ?3, ?4, ?5, 'accepted', ?6)");
        // Score and time are the same values as in the scores row, which is how TopScores finds
        // the run again. Runs are not pruned with the scores, so those of beaten scores stay
        // readable.
        keep.Bind(RandomHex("r", 20)).Bind(leaderboardId).Bind(playerId).Bind(score).Bind(nowMs).Bind(run);
        if (!keep.Run()) return _c->Fail("cannot keep a run in", false);
    }
    if (!t.Commit()) return _c->Fail("cannot report a score to", false);
    return true;
}

// Returns nothing for an unknown id, for a run the viewer may not see and for a failure; failed is
// set for the last alone.
std::optional<StoredRun> SqliteServicesStore::ReadRun(std::string_view runId, std::string_view viewerId, bool* failed) {
    if (failed) *failed = false;
    Query q(_c->db(), (std::string("SELECT r.run_id, r.leaderboard_id, r.player_id, ") + kBoundedName +
                       ", r.score, r.status, r.reported_ms, r.data FROM runs r "
                       "LEFT JOIN profiles p ON p.player_id = r.player_id WHERE r.run_id = ?1")
                          .c_str());
    q.Bind(runId);
    if (!q.Row()) {
        if (!q.Ok()) {
            if (failed) *failed = true;
            return _c->Fail("cannot read a run from", std::optional<StoredRun>());
        }
        return std::nullopt;
    }
    StoredRun run;
    run.RunId = q.Text(0);
    run.LeaderboardId = q.Text(1);
    run.PlayerId = q.Text(2);
    run.DisplayName = ShownDisplayName(q.Text(3));
    run.Score = q.Int(4);
    // A status that cannot be parsed counts as Pending, so by the check below only the run's own
    // player can see it.
    run.Status = ParseRunStatus(q.Text(5)).value_or(RunStatus::Pending);
    run.ReportedMs = q.Int(6);
    run.Data = q.Blob(7);
    // A run that is not accepted looks to other players exactly like one that does not exist.
    if (run.Status != RunStatus::Accepted && run.PlayerId != viewerId) return std::nullopt;
    return run;
}

// Newest first, with later inserted rows first among equal times. An empty leaderboardId selects
// all boards. Runs of any status are listed, and their data is not read, so a long list stays
// small; ReadRun fetches it for one run.
std::vector<StoredRun> SqliteServicesStore::PlayerRuns(std::string_view playerId, std::string_view leaderboardId,
                                                       std::int32_t limit) {
    Query q(_c->db(), (std::string("SELECT r.run_id, r.leaderboard_id, r.player_id, ") + kBoundedName +
                       ", r.score, r.status, r.reported_ms FROM runs r "
                       "LEFT JOIN profiles p ON p.player_id = r.player_id "
                       "WHERE r.player_id = ?1 AND (?2 = '' OR r.leaderboard_id = ?2) "
                       "ORDER BY r.reported_ms DESC, r.rowid DESC LIMIT ?3")
                          .c_str());
    // SQLite takes a negative LIMIT as no limit, so a negative value is raised to 0 and gives an
    // empty list.
    q.Bind(playerId).Bind(leaderboardId).Bind(std::int64_t{std::max(limit, 0)});
    std::vector<StoredRun> out;
    while (q.Row()) {
        StoredRun run;
        run.RunId = q.Text(0);
        run.LeaderboardId = q.Text(1);
        run.PlayerId = q.Text(2);
        run.DisplayName = ShownDisplayName(q.Text(3));
        run.Score = q.Int(4);
        run.Status = ParseRunStatus(q.Text(5)).value_or(RunStatus::Pending);
        run.ReportedMs = q.Int(6);
        out.push_back(std::move(run));
    }
    if (!q.Ok()) _c->Fail("cannot read the runs from", 0);
    return out;
}

std::vector<LeaderboardEntry> SqliteServicesStore::TopScores(std::string_view leaderboardId, std::int64_t sinceMs,
                                                             std::int32_t limit) {
    // SQLite fills the bare column reported_ms from the row that holds the MAX.
    // A store made before runs were kept has no runs table when it is opened only to be read.
    const bool withRuns = HasTable_("runs");
    // One row per player, the best score reported at or after sinceMs. The inner query uses that
    // row's score and time to find its run; MIN picks one if several match. Without a match, or
    // without the runs table, the column is NULL and reads as an empty run id.
    Query q(_c->db(), (std::string("SELECT s.player_id, ") + kBoundedName + ", MAX(s.score) AS best, s.reported_ms, " +
                       (withRuns ? "(SELECT MIN(r.run_id) FROM runs r WHERE r.leaderboard_id = s.leaderboard_id "
                                   "AND r.player_id = s.player_id AND r.score = s.score AND "
                                   "r.reported_ms = s.reported_ms)"
                                 : "NULL") +
                       " FROM scores s LEFT JOIN profiles p ON p.player_id = s.player_id "
                       "WHERE s.leaderboard_id = ?1 AND s.reported_ms >= ?2 GROUP BY s.player_id "
                       "ORDER BY best DESC, s.reported_ms ASC, s.player_id LIMIT ?3")
                          .c_str());
    q.Bind(leaderboardId).Bind(sinceMs).Bind(std::int64_t{std::max(limit, 0)});
    std::vector<LeaderboardEntry> out;
    while (q.Row()) {
        // Rows come best first, which the ranking depends on. Scores of 90, 80, 80 and 70 get the
        // ranks 1, 2, 2 and 4; among the two equal scores the earlier report is listed first.
        LeaderboardEntry e{0, q.Text(0), ShownDisplayName(q.Text(1)), q.Int(2), q.Int(3), q.Text(4)};
        // Equal scores share a rank; the next score's rank counts everyone above it.
        e.Rank =
            !out.empty() && out.back().Score == e.Score ? out.back().Rank : static_cast<std::int32_t>(out.size()) + 1;
        out.push_back(std::move(e));
    }
    if (!q.Ok()) _c->Fail("cannot read the leaderboard from", 0);
    return out;
}

// Commit calls this inside its transaction and needs to tell a game without a current version from
// a failed read, which is what failed is for.
std::optional<SavedGameVersion> SqliteServicesStore::CurrentSavedGame(std::string_view playerId, std::string_view name,
                                                                      bool* failed) {
    if (failed) *failed = false;
    Query q(_c->db(),
            (std::string("SELECT ") + kVersionColumns + " WHERE player_id = ?1 AND name = ?2 AND role = 'current'")
                .c_str());
    q.Bind(playerId).Bind(name);
    if (q.Row()) return ReadVersion(q);
    if (!q.Ok()) {
        if (failed) *failed = true;
        return _c->Fail("cannot read a saved game from", std::optional<SavedGameVersion>());
    }
    return std::nullopt;
}

// Returns the version kept beside the current one, or nothing. Unlike CurrentSavedGame it records
// no error when the read fails.
std::optional<SavedGameVersion> SqliteServicesStore::PreviousSavedGame(std::string_view playerId,
                                                                       std::string_view name) {
    Query q(_c->db(),
            (std::string("SELECT ") + kVersionColumns + " WHERE player_id = ?1 AND name = ?2 AND role = 'previous'")
                .c_str());
    q.Bind(playerId).Bind(name);
    if (q.Row()) return ReadVersion(q);
    return std::nullopt;
}

// One entry per name, in name order, each with its full data and cover.
std::vector<SavedGameVersion> SqliteServicesStore::SavedGames(std::string_view playerId) {
    Query q(_c->db(),
            (std::string("SELECT ") + kVersionColumns + " WHERE player_id = ?1 AND role = 'current' ORDER BY name")
                .c_str());
    q.Bind(playerId);
    std::vector<SavedGameVersion> out;
    while (q.Row()) out.push_back(ReadVersion(q));
    return out;
}

// Reads what is stored, lets IncomingSavedGame build the new version and SettleSavedGameCommit
// decide the winner, then writes the outcome. All of it runs in one transaction, so the decision
// cannot rest on a version that another process has replaced meanwhile. Nothing is returned only
// on failure; a commit that loses is still a result.
std::optional<SavedGameCommitResult> SqliteServicesStore::Commit(std::string_view playerId,
                                                                 const SavedGameCommit& commit) {
    const auto fail = [&] { return _c->Fail("cannot commit a saved game to", std::optional<SavedGameCommitResult>()); };
    Transaction t(_c->db());
    if (!t.begun()) return fail();
    bool failed = false;
    const std::optional<SavedGameVersion> current = CurrentSavedGame(playerId, commit.Name, &failed);
    if (failed) return fail();
    std::int64_t newest = 0;
    {
        // Looks at both roles, since the previous row may be the loser of a conflict and not
        // merely an older version. For a new name COALESCE gives 0, so a row always comes back and
        // its absence means a failure.
        Query q(_c->db(), "SELECT COALESCE(MAX(version), 0) FROM saved_games WHERE player_id = ?1 AND name = ?2");
        q.Bind(playerId).Bind(commit.Name);
        if (!q.Row()) return fail();
        newest = q.Int(0);
    }
    // What the commit does not change comes from the version it was based on.
    const SavedGameVersion* base = current && current->Version == commit.BaseVersion ? &*current : nullptr;
    // Declared outside the block because base may point into it until IncomingSavedGame has run.
    std::optional<SavedGameVersion> baseVersion;
    if (!base && commit.BaseVersion > 0) {
        baseVersion = PreviousSavedGame(playerId, commit.Name);
        // If neither stored version is the one the commit names, base stays null: that version is
        // no longer kept.
        if (baseVersion && baseVersion->Version == commit.BaseVersion) base = &*baseVersion;
    }
    const SavedGameVersion incoming = IncomingSavedGame(commit, newest, base);
    const SavedGameCommitResult result = SettleSavedGameCommit(commit, current, incoming);

    // The primary key includes the role, so storing a version replaces the row of the same role,
    // and a name has at most two rows.
    auto put = [&](const SavedGameVersion& v, const char* role) {
        Query q(_c->db(), "INSERT OR REPLACE INTO saved_games VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
        q.Bind(playerId).Bind(v.Name).Bind(std::string_view(role)).Bind(v.Version).Bind(v.BaseVersion);
        q.Bind(v.Data).Bind(v.Cover).Bind(v.Description).Bind(v.PlayedMs).Bind(v.ModifiedMs);
        return q.Run();
    };
    // The loser of a conflict, or the version replaced, stays readable as the previous version.
    bool stored = true;
    if (result.Won) {
        // The old current version is copied into the previous row, replacing what was there,
        // before the new one takes its place. A first commit has nothing to move.
        if (current) stored = put(*current, "previous");
        stored = stored && put(incoming, "current");
    } else {
        // The current row is left untouched when the incoming version loses; the incoming one
        // takes the previous row instead.
        stored = put(incoming, "previous");
    }
    if (!stored || !t.Commit()) return fail();
    return result;
}

}  // namespace zo
