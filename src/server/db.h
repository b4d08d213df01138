#pragma once
/// PostgreSQL through libpq: a bounded pool of connections that reconnect by themselves, and
/// transactions whose statements are prepared once per connection and take their values only as
/// parameters (no SQL text is ever built from input).
///
/// Failures are exceptions: DbUnavailable when the database cannot be reached (or the pool has
/// no connection free in time), DbError for anything else. A transaction that PostgreSQL aborts
/// for a serialization conflict or a deadlock is run again, up to a few times.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace zo::server {

class DbError : public std::runtime_error {
public:
    DbError(const std::string& what, std::string sqlState = {})
        : std::runtime_error(what), _sqlState(std::move(sqlState)) {}
    const std::string& SqlState() const { return _sqlState; }

private:
    std::string _sqlState;
};

/// The database cannot be reached now; the request may be tried again later.
class DbUnavailable : public DbError {
public:
    using DbError::DbError;
};

/// The SqlState() of a DbUnavailable for a statement the database did not answer in time.
inline constexpr const char* kTimedOut = "zo-timeout";

/// One value bound to a statement: text, a 64-bit integer, a boolean or bytes (sent as binary).
class DbParam {
public:
    DbParam(std::string_view text) : _text(text) {}    // NOLINT(google-explicit-constructor): a parameter list
    DbParam(const char* text) : _text(text) {}         // NOLINT(google-explicit-constructor)
    DbParam(const std::string& text) : _text(text) {}  // NOLINT(google-explicit-constructor)
    DbParam(std::int64_t value) : _text(std::to_string(value)) {}  // NOLINT(google-explicit-constructor)
    DbParam(std::int32_t value) : _text(std::to_string(value)) {}  // NOLINT(google-explicit-constructor)
    DbParam(bool value) : _text(value ? "t" : "f") {}              // NOLINT(google-explicit-constructor)
    DbParam(const std::vector<std::uint8_t>& bytes)                // NOLINT(google-explicit-constructor)
        : _text(reinterpret_cast<const char*>(bytes.data()), bytes.size()), _binary(true) {}
    /// SQL NULL.
    static DbParam Null() {
        DbParam p(std::string_view{});
        p._null = true;
        return p;
    }

    const std::string& text() const { return _text; }
    bool binary() const { return _binary; }
    bool null() const { return _null; }

private:
    std::string _text;
    bool _binary = false;
    bool _null = false;
};

/// The rows a statement returned (text format).
class DbResult {
public:
    explicit DbResult(pg_result* result);
    ~DbResult();
    DbResult(DbResult&& other) noexcept;
    DbResult& operator=(DbResult&&) = delete;
    DbResult(const DbResult&) = delete;
    DbResult& operator=(const DbResult&) = delete;

    int Rows() const;
    /// Rows a statement changed (INSERT, UPDATE, DELETE).
    std::int64_t Affected() const;
    bool IsNull(int row, int column) const;
    std::string Text(int row, int column) const;
    std::int64_t Int(int row, int column) const;
    bool Bool(int row, int column) const;
    /// A bytea column.
    std::vector<std::uint8_t> Bytes(int row, int column) const;

private:
    pg_result* _result;
};

enum class Isolation { ReadCommitted, RepeatableRead, Serializable };

class DbConnection;

/// One transaction on one connection; rolled back unless committed.
class DbTransaction {
public:
    DbTransaction(DbConnection& connection, Isolation isolation);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    /// Runs `sql` (a string literal: the statement is prepared once per connection, keyed by it).
    DbResult Exec(const char* sql, const std::vector<DbParam>& params = {});
    void Commit();

private:
    DbConnection& _connection;
    bool _done = false;
};

/// A libpq connection with its prepared statements.
class DbConnection {
public:
    /// Connects within `connectTimeout`; throws DbUnavailable when it cannot. A statement whose
    /// answer takes longer than `queryTimeout` gives the connection up (DbUnavailable): a database
    /// that stopped answering holds no request for longer than that.
    DbConnection(const std::string& url, std::chrono::milliseconds connectTimeout,
                 std::chrono::milliseconds queryTimeout = std::chrono::seconds(2));
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    bool Healthy() const;
    /// Runs text with no parameters (several statements allowed): migrations and transaction control.
    void Run(const std::string& sql);
    DbResult Exec(const char* sql, const std::vector<DbParam>& params);

private:
    [[noreturn]] void Fail_(pg_result* result, std::string_view what);
    /// Waits for the answer of what was sent: the first failed result, or the last one.
    pg_result* Await_(std::string_view what);
    /// Drops a connection whose state is unknown (a statement sent and not answered).
    [[noreturn]] void Abandon_(const std::string& why, const char* state);
    pg_conn* _conn = nullptr;
    std::chrono::milliseconds _queryTimeout;
    std::vector<std::pair<const char*, std::string>> _prepared;
};

struct DbPoolStats {
    std::int32_t size = 0;
    std::int32_t inUse = 0;
    std::int64_t waits = 0;
    std::int64_t timeouts = 0;
    std::int64_t connects = 0;
    std::int64_t connectFailures = 0;
};

/// At most `size` connections, made when needed. A connection that broke is dropped when it comes
/// back, so the next request connects anew; after a failed connect, requests fail at once for a
/// moment instead of each waiting for its own connect to fail.
class DbPool {
public:
    struct Options {
        std::string url;
        std::int32_t size = 8;
        /// How long a request waits for a free connection, and for a connect.
        std::chrono::milliseconds acquireTimeout{1500};
        std::chrono::milliseconds connectTimeout{2000};
        std::chrono::milliseconds queryTimeout{2000};
        std::chrono::milliseconds retryAfterFailure{500};
    };
    explicit DbPool(Options options);
    ~DbPool();

    /// Runs `work` in one transaction at `isolation`, again when PostgreSQL aborted it for a
    /// serialization failure or a deadlock. Throws what `work` throws, or a DbError.
    template <class F>
    auto Transact(Isolation isolation, F&& work) -> decltype(work(std::declval<DbTransaction&>())) {
        for (int attempt = 1;; ++attempt) {
            Lease lease = Acquire_();
            try {
                DbTransaction tx(*lease.connection, isolation);
                if constexpr (std::is_void_v<decltype(work(tx))>) {
                    work(tx);
                    tx.Commit();
                    return;
                } else {
                    auto result = work(tx);
                    tx.Commit();
                    return result;
                }
            } catch (const DbUnavailable& e) {
                // A connection kept idle while the database restarted fails at its first use: one
                // more try connects anew. A database that did not answer in time is not asked again.
                if (attempt == 1 && lease.reused && e.SqlState() != kTimedOut) continue;
                throw;
            } catch (const DbError& e) {
                if (attempt < 5 && (e.SqlState() == "40001" || e.SqlState() == "40P01")) continue;
                throw;
            }
        }
    }
    DbPoolStats Stats() const;

private:
    struct Lease {
        DbPool* pool = nullptr;
        std::unique_ptr<DbConnection> connection;
        bool reused = false;
        Lease() = default;
        Lease(Lease&&) = default;
        Lease& operator=(Lease&&) = default;
        ~Lease();
    };
    Lease Acquire_();
    void Release_(std::unique_ptr<DbConnection> connection);

    Options _options;
    mutable std::mutex _mutex;
    std::condition_variable _freed;
    std::vector<std::unique_ptr<DbConnection>> _idle;
    std::int32_t _open = 0;
    std::int32_t _inUse = 0;
    std::chrono::steady_clock::time_point _failedAt{};
    bool _failed = false;
    std::int64_t _waits = 0, _timeouts = 0, _connects = 0, _connectFailures = 0;
};

}  // namespace zo::server
