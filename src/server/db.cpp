#include "server/db.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>

namespace zo::server {

// ---- Results ----

DbResult::DbResult(pg_result* result) : _result(result) {}
DbResult::~DbResult() { PQclear(_result); }
DbResult::DbResult(DbResult&& other) noexcept : _result(other._result) { other._result = nullptr; }

int DbResult::Rows() const { return PQntuples(_result); }
std::int64_t DbResult::Affected() const {
    const char* n = PQcmdTuples(_result);
    return n && *n ? std::strtoll(n, nullptr, 10) : 0;
}
bool DbResult::IsNull(int row, int column) const { return PQgetisnull(_result, row, column) != 0; }
std::string DbResult::Text(int row, int column) const {
    return std::string(PQgetvalue(_result, row, column), static_cast<std::size_t>(PQgetlength(_result, row, column)));
}
std::int64_t DbResult::Int(int row, int column) const {
    return std::strtoll(PQgetvalue(_result, row, column), nullptr, 10);
}
bool DbResult::Bool(int row, int column) const { return PQgetvalue(_result, row, column)[0] == 't'; }
std::vector<std::uint8_t> DbResult::Bytes(int row, int column) const {
    std::size_t length = 0;
    unsigned char* raw =
        PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(_result, row, column)), &length);
    if (!raw) throw DbError("out of memory reading a bytea column");
    std::vector<std::uint8_t> out(raw, raw + length);
    PQfreemem(raw);
    return out;
}

// ---- Connections ----

DbConnection::DbConnection(const std::string& url, std::chrono::milliseconds timeout) {
    // Our defaults come first: what the URL says overrides them.
    const std::string seconds = std::to_string(std::max<std::int64_t>(1, (timeout.count() + 999) / 1000));
    const char* keywords[] = {"connect_timeout",  "application_name", "keepalives_idle", "keepalives_interval",
                              "keepalives_count", "tcp_user_timeout", "dbname",          nullptr};
    const char* values[] = {seconds.c_str(), "zeltaorvo-server", "10", "5", "2", "5000", url.c_str(), nullptr};
    _conn = PQconnectdbParams(keywords, values, /*expand_dbname=*/1);
    if (!_conn || PQstatus(_conn) != CONNECTION_OK) {
        // libpq's message names the host and port, never the password.
        std::string why = _conn ? PQerrorMessage(_conn) : "out of memory";
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        PQfinish(_conn);
        _conn = nullptr;
        throw DbUnavailable("cannot connect to the database: " + why);
    }
    // PostgreSQL's notices ("already exists, skipping") would reach standard error as plain text,
    // between the log's JSON lines; none of them needs telling.
    PQsetNoticeProcessor(
        _conn, [](void*, const char*) {}, nullptr);
    // Statements that run away are stopped by the server; times are UTC.
    Run("SET statement_timeout = '5s'; SET lock_timeout = '3s'; SET TIME ZONE 'UTC'");
}

DbConnection::~DbConnection() { PQfinish(_conn); }

bool DbConnection::Healthy() const { return _conn && PQstatus(_conn) == CONNECTION_OK; }

void DbConnection::Fail_(pg_result* result, std::string_view what) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // The primary message only: its DETAIL may quote the values of a row.
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string message = primary ? primary : PQerrorMessage(_conn);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    const std::string sqlState = state ? state : "";
    PQclear(result);
    if (!Healthy()) throw DbUnavailable(std::string(what) + ": the connection to the database is lost: " + message);
    throw DbError(std::string(what) + ": " + message, sqlState);
}

void DbConnection::Run(const std::string& sql) {
    pg_result* result = PQexec(_conn, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail_(result, "a statement failed");
    PQclear(result);
}

DbResult DbConnection::Exec(const char* sql, const std::vector<DbParam>& params) {
    auto known = std::find_if(_prepared.begin(), _prepared.end(), [&](const auto& p) { return p.first == sql; });
    if (known == _prepared.end()) {
        std::string name = "s" + std::to_string(_prepared.size());
        pg_result* made = PQprepare(_conn, name.c_str(), sql, 0, nullptr);
        if (PQresultStatus(made) != PGRES_COMMAND_OK) Fail_(made, "a statement cannot be prepared");
        PQclear(made);
        _prepared.emplace_back(sql, std::move(name));
        known = _prepared.end() - 1;
    }
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const DbParam& p : params) {
        values.push_back(p.null() ? nullptr : p.text().c_str());
        lengths.push_back(static_cast<int>(p.text().size()));
        formats.push_back(p.binary() ? 1 : 0);
    }
    pg_result* result = PQexecPrepared(_conn, known->second.c_str(), static_cast<int>(params.size()), values.data(),
                                       lengths.data(), formats.data(), 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail_(result, "a statement failed");
    return DbResult(result);
}

// ---- Transactions ----

DbTransaction::DbTransaction(DbConnection& connection, Isolation isolation) : _connection(connection) {
    switch (isolation) {
        case Isolation::ReadCommitted:
            _connection.Run("BEGIN ISOLATION LEVEL READ COMMITTED");
            break;
        case Isolation::RepeatableRead:
            _connection.Run("BEGIN ISOLATION LEVEL REPEATABLE READ");
            break;
        case Isolation::Serializable:
            _connection.Run("BEGIN ISOLATION LEVEL SERIALIZABLE");
            break;
    }
}

DbTransaction::~DbTransaction() {
    if (_done || !_connection.Healthy()) return;
    try {
        _connection.Run("ROLLBACK");
    } catch (const DbError&) {
        // The connection is dropped by the pool when it is no longer healthy.
    }
}

DbResult DbTransaction::Exec(const char* sql, const std::vector<DbParam>& params) {
    return _connection.Exec(sql, params);
}

void DbTransaction::Commit() {
    _connection.Run("COMMIT");
    _done = true;
}

// ---- The pool ----

DbPool::DbPool(Options options) : _options(std::move(options)) { _options.size = std::max(_options.size, 1); }
DbPool::~DbPool() = default;

DbPool::Lease::~Lease() {
    if (pool && connection) pool->Release_(std::move(connection));
}

DbPool::Lease DbPool::Acquire_() {
    std::unique_lock lock(_mutex);
    const auto deadline = std::chrono::steady_clock::now() + _options.acquireTimeout;
    if (_idle.empty() && _open >= _options.size) {
        ++_waits;
        if (!_freed.wait_until(lock, deadline, [&] { return !_idle.empty() || _open < _options.size; })) {
            ++_timeouts;
            throw DbUnavailable("no database connection came free in time");
        }
    }
    Lease lease;
    lease.pool = this;
    if (!_idle.empty()) {
        lease.connection = std::move(_idle.back());
        _idle.pop_back();
        lease.reused = true;
        ++_inUse;
        return lease;
    }
    if (_failed && std::chrono::steady_clock::now() - _failedAt < _options.retryAfterFailure)
        throw DbUnavailable("the database could not be reached a moment ago");
    ++_open;
    ++_inUse;
    lock.unlock();
    try {
        lease.connection = std::make_unique<DbConnection>(_options.url, _options.connectTimeout);
    } catch (const DbError&) {
        lock.lock();
        --_open;
        --_inUse;
        _failed = true;
        _failedAt = std::chrono::steady_clock::now();
        ++_connectFailures;
        lease.pool = nullptr;
        _freed.notify_one();
        throw;
    }
    lock.lock();
    _failed = false;
    ++_connects;
    return lease;
}

void DbPool::Release_(std::unique_ptr<DbConnection> connection) {
    std::lock_guard lock(_mutex);
    --_inUse;
    if (connection->Healthy()) {
        _idle.push_back(std::move(connection));
    } else {
        --_open;
    }
    _freed.notify_one();
}

DbPoolStats DbPool::Stats() const {
    std::lock_guard lock(_mutex);
    return {_options.size, _inUse, _waits, _timeouts, _connects, _connectFailures};
}

}  // namespace zo::server
