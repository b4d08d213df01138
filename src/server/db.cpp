/*
 * Sends SQL through libpq without blocking, waits for answers against its own deadlines, and
 * shares a bounded set of connections between threads. A request leases a connection, opens a
 * transaction on it and runs statements; each is sent, awaited in Await_ and, if it failed, turned
 * into an exception by Fail_. A connection given up on becomes null, which Healthy reports and
 * which makes the pool drop it on return. One mutex guards the pool's idle list and counters. A
 * transaction must end before its lease, because the lease's destructor offers the connection to
 * the next request.
 */
#include "server/db.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace zo::server {

// ---- Results ----

DbResult::DbResult(pg_result* result) : _result(result) {}
// A moved-from result holds null, which PQclear ignores, so each pg_result is freed once.
DbResult::~DbResult() { PQclear(_result); }
DbResult::DbResult(DbResult&& other) noexcept : _result(other._result) { other._result = nullptr; }

int DbResult::Rows() const { return PQntuples(_result); }
std::int64_t DbResult::Affected() const {
    // libpq gives the count as text, empty for commands that have none (BEGIN, SET); those report
    // 0.
    const char* n = PQcmdTuples(_result);
    return n && *n ? std::strtoll(n, nullptr, 10) : 0;
}
bool DbResult::IsNull(int row, int column) const { return PQgetisnull(_result, row, column) != 0; }
// The length comes from libpq rather than from a terminator. SQL NULL reads as an empty string, so
// only IsNull tells the two apart.
std::string DbResult::Text(int row, int column) const {
    return std::string(PQgetvalue(_result, row, column), static_cast<std::size_t>(PQgetlength(_result, row, column)));
}
// SQL NULL reads as 0, because libpq hands back an empty string for it.
std::int64_t DbResult::Int(int row, int column) const {
    return std::strtoll(PQgetvalue(_result, row, column), nullptr, 10);
}
// PostgreSQL's text format writes booleans as "t" and "f"; SQL NULL gives an empty string and so
// reads as false.
bool DbResult::Bool(int row, int column) const { return PQgetvalue(_result, row, column)[0] == 't'; }
std::vector<std::uint8_t> DbResult::Bytes(int row, int column) const {
    std::size_t length = 0;
    // Results arrive in text format, so a bytea column is escaped text that must be decoded. libpq
    // allocates the decoded buffer, hence the copy and PQfreemem.
    unsigned char* raw =
        PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(_result, row, column)), &length);
    if (!raw) throw DbError("out of memory reading a bytea column");
    std::vector<std::uint8_t> out(raw, raw + length);
    PQfreemem(raw);
    return out;
}

// ---- Connections ----

DbConnection::DbConnection(const std::string& url, std::chrono::milliseconds connectTimeout,
                           std::chrono::milliseconds queryTimeout)
    : _queryTimeout(queryTimeout) {
    // Our defaults come first: what the URL says overrides them.
    const std::string seconds = std::to_string(std::max<std::int64_t>(1, (connectTimeout.count() + 999) / 1000));
    // Runs parallel to the values below: entry i here names entry i there, and both end with a
    // null pointer.
    const char* keywords[] = {"connect_timeout",  "application_name", "keepalives_idle", "keepalives_interval",
                              "keepalives_count", "tcp_user_timeout", "dbname",          nullptr};
    // The timeout is rounded up to whole seconds: 1500 ms becomes (1500 + 999) / 1000 = "2", and
    // anything shorter than a second becomes "1".
    const char* values[] = {seconds.c_str(), "zeltaorvo-server", "10", "5", "2", "5000", url.c_str(), nullptr};
    // Connects without blocking, so that the whole connect (libpq's own timeout counts whole
    // seconds, at least 2) keeps to the given time.
    _conn = PQconnectStartParams(keywords, values, /*expand_dbname=*/1);
    const auto deadline = std::chrono::steady_clock::now() + connectTimeout;
    // libpq asks callers to act as if the last poll had returned WRITING before the first
    // PQconnectPoll, so the loop first waits for the socket to be writable.
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    std::string why;
    while (_conn && PQstatus(_conn) != CONNECTION_BAD && polling != PGRES_POLLING_OK &&
           polling != PGRES_POLLING_FAILED) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            why = "no answer in " + std::to_string(connectTimeout.count()) + " ms";
            break;
        }
        // The socket is asked for on every pass, since libpq may switch to another one while
        // connecting, for example when it tries a further address.
        pollfd p{PQsocket(_conn), static_cast<short>(polling == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) break;
        // PQconnectPoll is called only once the socket is ready. A wait that ran out or was
        // interrupted goes round again, and the deadline check above decides.
        if (ready > 0) polling = PQconnectPoll(_conn);
    }
    if (!_conn || PQstatus(_conn) != CONNECTION_OK) {
        // libpq's message names the host and port, never the password.
        if (why.empty()) why = _conn ? PQerrorMessage(_conn) : "out of memory";
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        // The message is already copied into `why`; PQerrorMessage points into memory that
        // PQfinish frees.
        PQfinish(_conn);
        _conn = nullptr;
        throw DbUnavailable("cannot connect to the database: " + why);
    }
    // PostgreSQL's notices ("already exists, skipping") would reach standard error as plain text,
    // between the log's JSON lines; none of them needs telling.
    PQsetNoticeProcessor(
        _conn, [](void*, const char*) {}, nullptr);
    // Statements that run away are stopped by the server too; times are UTC.
    Run("SET statement_timeout = " + std::to_string(queryTimeout.count()) + "; SET lock_timeout = " +
        std::to_string(std::max<std::int64_t>(queryTimeout.count() / 2, 1)) + "; SET TIME ZONE 'UTC'");
}

DbConnection::~DbConnection() { PQfinish(_conn); }

// Tells what libpq knows locally and sends nothing: a connection the server closed while it was
// idle still looks healthy until its next use.
bool DbConnection::Healthy() const { return _conn && PQstatus(_conn) == CONNECTION_OK; }

// Takes ownership of `result`, which is null when the statement could not even be sent; the text
// then comes from the connection. Everything needed is copied before PQclear, since the fields
// point into the result.
void DbConnection::Fail_(pg_result* result, std::string_view what) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // The primary message only: its DETAIL may quote the values of a row.
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string message = primary ? primary : PQerrorMessage(_conn);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    const std::string sqlState = state ? state : "";
    PQclear(result);
    // Tested before the SQLSTATE, so that a lost connection is reported as DbUnavailable whatever
    // the statement's own error was.
    if (!Healthy()) throw DbUnavailable(std::string(what) + ": the connection to the database is lost: " + message);
    // A statement stopped by its time limit, or a lock not had in time: the database is overloaded.
    if (sqlState == "57014" || sqlState == "55P03") throw DbUnavailable(std::string(what) + ": " + message, sqlState);
    // Serialization failures (40001) and deadlocks (40P01) leave here with their SQLSTATE, which
    // DbPool::Transact reads to decide on another attempt.
    throw DbError(std::string(what) + ": " + message, sqlState);
}

// With `_conn` null, Run and Exec refuse further work and ~DbTransaction skips its ROLLBACK.
// `state` matters to Transact: kTimedOut rules out the second try that a reused connection
// otherwise gets.
void DbConnection::Abandon_(const std::string& why, const char* state) {
    PQfinish(_conn);
    _conn = nullptr;
    throw DbUnavailable(why, state);
}

pg_result* DbConnection::Await_(std::string_view what) {
    // One deadline covers all the results of a call, so a text with three statements gets no more
    // time than one.
    const auto deadline = std::chrono::steady_clock::now() + _queryTimeout;
    pg_result* kept = nullptr;
    for (;;) {
        while (PQisBusy(_conn)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                // `kept` belongs to this function and Abandon_ throws, so it is freed first.
                PQclear(kept);
                Abandon_(std::string(what) + ": the database did not answer in time", kTimedOut);
            }
            pollfd p{PQsocket(_conn), POLLIN, 0};
            // The remaining time was cut to whole milliseconds: with 1.7 ms left, `left` is 1 and
            // the wait is 2, so poll does not wake just before the deadline.
            const int ready = poll(&p, 1, static_cast<int>(left.count()) + 1);
            if (ready < 0 && errno != EINTR) {
                PQclear(kept);
                Abandon_(std::string(what) + ": cannot wait for the database", "");
            }
            if (ready > 0 && PQconsumeInput(_conn) == 0) break;  // the connection broke: PQgetResult says so
        }
        pg_result* next = PQgetResult(_conn);
        // Null marks the end of the command. libpq accepts no new command until it has been read,
        // so the loop goes on even after a failure.
        if (!next) return kept;
        const ExecStatusType status = PQresultStatus(next);
        const bool failed = status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
        const bool keptFailed =
            kept && PQresultStatus(kept) != PGRES_COMMAND_OK && PQresultStatus(kept) != PGRES_TUPLES_OK;
        // A later success does not hide an earlier failure; otherwise the newest result replaces
        // the kept one and the old one is freed.
        if (keptFailed && !failed) {
            PQclear(next);
        } else {
            PQclear(kept);
            kept = next;
        }
    }
}

void DbConnection::Run(const std::string& sql) {
    if (!_conn) throw DbUnavailable("the connection to the database is lost");
    pg_result* result = PQsendQuery(_conn, sql.c_str()) ? Await_("a statement failed") : nullptr;
    // PQresultStatus(nullptr) is PGRES_FATAL_ERROR, so a failed send takes the same path to Fail_
    // as a failed statement.
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail_(result, "a statement failed");
    PQclear(result);
}

DbResult DbConnection::Exec(const char* sql, const std::vector<DbParam>& params) {
    // Compares pointers, not text: `sql` must stay valid and unchanged for the connection's life,
    // as a string literal does.
    auto known = std::find_if(_prepared.begin(), _prepared.end(), [&](const auto& p) { return p.first == sql; });
    if (known == _prepared.end()) {
        if (!_conn) throw DbUnavailable("the connection to the database is lost");
        // The list only grows, so its size gives a fresh name: s0, s1, s2.
        std::string name = "s" + std::to_string(_prepared.size());
        pg_result* made =
            PQsendPrepare(_conn, name.c_str(), sql, 0, nullptr) ? Await_("a statement cannot be prepared") : nullptr;
        if (PQresultStatus(made) != PGRES_COMMAND_OK) Fail_(made, "a statement cannot be prepared");
        PQclear(made);
        // Recorded only after the server accepted it, so a failed prepare is tried again next
        // time. Prepared statements outlive a ROLLBACK, so the entry stays valid afterwards.
        _prepared.emplace_back(sql, std::move(name));
        // emplace_back may have moved the elements, which makes the earlier iterator unusable.
        known = _prepared.end() - 1;
    }
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const DbParam& p : params) {
        // These pointers borrow from `params`, which must stay alive until the send below. Null
        // stands for SQL NULL, while an empty string still has a valid pointer.
        values.push_back(p.null() ? nullptr : p.text().c_str());
        // libpq uses the length for binary values, which may contain zero bytes, and ignores it
        // for text.
        lengths.push_back(static_cast<int>(p.text().size()));
        formats.push_back(p.binary() ? 1 : 0);
    }
    // Needed again here: a statement found in the cache skipped the check above.
    if (!_conn) throw DbUnavailable("the connection to the database is lost");
    pg_result* result = PQsendQueryPrepared(_conn, known->second.c_str(), static_cast<int>(params.size()),
                                            values.data(), lengths.data(), formats.data(), 0)
                            ? Await_("a statement failed")
                            : nullptr;
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail_(result, "a statement failed");
    return DbResult(result);
}

// ---- Transactions ----

DbTransaction::DbTransaction(DbConnection& connection, Isolation isolation) : _connection(connection) {
    // If BEGIN throws, the object was never built and its destructor does not run, so no ROLLBACK
    // is sent.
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
    // Reached without `_done` when the work threw or COMMIT failed.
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
    // Set only after COMMIT succeeded; if it throws, the destructor still tries to roll back.
    _done = true;
}

// ---- The pool ----

DbPool::DbPool(Options options) : _options(std::move(options)) { _options.size = std::max(_options.size, 1); }
DbPool::~DbPool() = default;

DbPool::Lease::~Lease() {
    // A lease without a connection, whether moved from or never filled, returns nothing, so the
    // pool's counts change once per loan.
    if (pool && connection) pool->Release_(std::move(connection));
}

DbPool::Lease DbPool::Acquire_() {
    std::unique_lock lock(_mutex);
    const auto deadline = std::chrono::steady_clock::now() + _options.acquireTimeout;
    // `_open` counts idle and lent connections and those still being made. Waiting is needed only
    // when none is idle and no slot is left.
    if (_idle.empty() && _open >= _options.size) {
        ++_waits;
        // Wakes for a returned connection or for a slot freed by a broken one; the predicate also
        // covers spurious wake-ups.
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
        // Lets Transact tell a connection that may have gone stale while idle from a new one.
        lease.reused = true;
        ++_inUse;
        return lease;
    }
    if (_failed && std::chrono::steady_clock::now() - _failedAt < _options.retryAfterFailure)
        throw DbUnavailable("the database could not be reached a moment ago");
    // The slot is taken before unlocking, so the limit holds while connecting: with size 8 and 7
    // open, the first request makes it 8 and a second one waits.
    ++_open;
    ++_inUse;
    lock.unlock();
    try {
        lease.connection = std::make_unique<DbConnection>(_options.url, _options.connectTimeout, _options.queryTimeout);
    } catch (const DbError&) {
        // The reserved slot is given back under the lock, and the time noted makes requests that
        // need a new connection fail at once for `retryAfterFailure`.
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
    // Notified in both cases, since an idle connection and a free slot each let a waiter go on.
    _freed.notify_one();
}

DbPoolStats DbPool::Stats() const {
    std::lock_guard lock(_mutex);
    // The values follow the field order of DbPoolStats; the lock makes them one consistent
    // snapshot.
    return {_options.size, _inUse, _waits, _timeouts, _connects, _connectFailures};
}

}  // namespace zo::server
