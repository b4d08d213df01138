#include "server/core_leaderboard.h"

#include "server/core_account.h"
#include "server/time_util.h"

namespace zo::server {

bool KeepScore(DbTransaction& tx, std::string_view leaderboardId, std::int64_t accountId, std::int64_t score,
               std::int64_t reportedMs, std::optional<std::int64_t> runKey) {
    LockAccount(tx, accountId);
    // Every span that holds the report holds the rest of its day: a report of that day or later
    // that equals or beats it is the better in each of them.
    const DbResult better = tx.Exec(
        "SELECT 1 FROM scores WHERE leaderboard_id = $1 AND account_id = $2 AND reported_ms >= $3 AND score >= $4 "
        "LIMIT 1",
        {leaderboardId, accountId, SpanStartMs(Span::Day, reportedMs), score});
    if (better.Rows() > 0) return false;
    // Earlier reports this one equals or beats can never be a span's best again (later ones can:
    // a span may begin after this report).
    tx.Exec("DELETE FROM scores WHERE leaderboard_id = $1 AND account_id = $2 AND score <= $3 AND reported_ms <= $4",
            {leaderboardId, accountId, score, reportedMs});
    tx.Exec("INSERT INTO scores (leaderboard_id, account_id, score, reported_ms, run_id) VALUES ($1, $2, $3, $4, $5)",
            {leaderboardId, accountId, score, reportedMs, runKey ? DbParam(*runKey) : DbParam::Null()});
    tx.Exec("INSERT INTO leaderboards VALUES ($1) ON CONFLICT DO NOTHING", {leaderboardId});
    return true;
}

}  // namespace zo::server
