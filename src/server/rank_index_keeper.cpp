/*
 * Runs a loop on its own thread that brings the Redis index up to what PostgreSQL holds. Each
 * round takes or renews the lease, rebuilds the boards that are not built, then sends newer rows
 * of scores to ApplyMany in seq order. _mutex guards only the stop flag and a round runs without
 * it, so _cursor and _previousHead need KeepStep to have one caller at a time.
 */
#include "server/rank_index_keeper.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "server/json_log.h"
#include "server/time_util.h"

namespace zo::server {

namespace {
// A page shorter than this marks the end of the rows, so the queries' limit and the comparisons
// must share it.
constexpr std::int64_t kBatch = 20'000;
}  // namespace

RankIndexKeeper::RankIndexKeeper(DbPool& db, RankIndex& index) : _db(db), _index(index) {
    std::random_device random;
    _holder = std::to_string(random()) + "-" + std::to_string(random());
    // Started last, because Run_ uses _holder at once.
    _thread = std::thread([this] { Run_(); });
}

RankIndexKeeper::~RankIndexKeeper() {
    {
        std::lock_guard lock(_mutex);
        // Set under the mutex so that the wake cannot fall between the loop's test and its wait.
        _stopping = true;
    }
    _wake.notify_all();
    _thread.join();
}

void RankIndexKeeper::Run_() {
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        lock.unlock();
        try {
            KeepStep();
        } catch (const DbError&) {
            // The database is away: the next round tries again.
        }
        lock.lock();
        _wake.wait_for(lock, std::chrono::seconds(1), [this] { return _stopping; });
    }
}

void RankIndexKeeper::KeepStep() {
    if (!_index.HoldKeeperLease(_holder)) return;
    const std::vector<std::string> boards = _db.Transact(Isolation::ReadCommitted, [](DbTransaction& tx) {
        const DbResult r = tx.Exec("SELECT id FROM leaderboards ORDER BY id");
        std::vector<std::string> out;
        for (int i = 0; i < r.Rows(); ++i) out.push_back(r.Text(i, 0));
        return out;
    });
    for (const std::string& board : boards) {
        if (_index.IsBuilt(board) || !_index.TryLockRebuild(board)) continue;
        const auto started = std::chrono::steady_clock::now();
        const bool done = Rebuild(board);
        LogEvent(
            done ? LogLevel::Info : LogLevel::Warning, done ? "rank_index_rebuilt" : "rank_index_rebuild_failed",
            {{"leaderboard", board},
             {"ms", std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
                        .count()}});
    }
    CatchUp_();
}

bool RankIndexKeeper::Rebuild(const std::string& board) {
    if (!_index.Clear(board)) return false;
    std::int64_t after = 0;
    for (;;) {
        // Read again for each page, so a long rebuild follows the clock into a new day or week.
        const std::int64_t now = NowMs();
        std::vector<RankIndex::Report> reports;
        _db.Transact(Isolation::ReadCommitted, [&](DbTransaction& tx) {
            const DbResult r = tx.Exec(
                "SELECT account_id, score, reported_ms, seq FROM scores WHERE leaderboard_id = $1 AND seq > $2 "
                "ORDER BY seq LIMIT $3",
                {board, after, kBatch});
            for (int i = 0; i < r.Rows(); ++i) {
                reports.push_back({board, r.Int(i, 0), r.Int(i, 1), r.Int(i, 2)});
                after = r.Int(i, 3);
            }
        });
        // Outside the transaction, so waiting on Redis does not hold it open. On failure the lock
        // is left to expire, and a later round starts again.
        if (!_index.ApplyMany(reports, now)) return false;
        if (static_cast<std::int64_t>(reports.size()) < kBatch) break;
    }
    return _index.MarkBuilt(board);
}

void RankIndexKeeper::CatchUp_() {
    if (_cursor < 0) _cursor = _index.AppliedSeq();
    // Another node that caught up further saves this one the work.
    _cursor = std::max(_cursor, _index.AppliedSeq());
    const std::int64_t now = NowMs();
    std::int64_t head = 0;
    std::int64_t last = _cursor;
    std::vector<RankIndex::Report> reports;
    _db.Transact(Isolation::ReadCommitted, [&](DbTransaction& tx) {
        // Read before the rows: taken after them, it could count a report that the batch did not
        // see.
        head = tx.Exec("SELECT coalesce(max(seq), 0) FROM scores").Int(0, 0);
        const DbResult r = tx.Exec(
            "SELECT leaderboard_id, account_id, score, reported_ms, seq FROM scores WHERE seq > $1 ORDER BY seq "
            "LIMIT $2",
            {_cursor, kBatch});
        for (int i = 0; i < r.Rows(); ++i) {
            reports.push_back({r.Text(i, 0), r.Int(i, 1), r.Int(i, 2), r.Int(i, 3)});
            last = r.Int(i, 4);
        }
    });
    if (!_index.ApplyMany(reports, now)) return;
    // Everything up to the previous round's head is applied; what came after it is read again
    // next round, in case a report numbered below the head commits late.
    const std::int64_t next = static_cast<std::int64_t>(reports.size()) < kBatch ? std::min(head, _previousHead)
                                                                                 : std::min(last, _previousHead);
    // With _cursor 100, _previousHead 120, head 130 and a short batch, next is 120, so 121 to 130
    // are read again. In the first round _previousHead is 0 and the cursor stays.
    if (next > _cursor) {
        _cursor = next;
        _index.RaiseAppliedSeq(next);
    }
    _previousHead = head;
}

}  // namespace zo::server
