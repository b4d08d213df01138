#include "server/core_leaderboard.h"

#include "server/core_account.h"
#include "server/time_util.h"

namespace zo::server {

bool ReportScore(DbTransaction& tx, std::string_view leaderboardId, std::int64_t accountId, std::int64_t score,
                 std::int64_t nowMs) {
    LockAccount(tx, accountId);
    const DbResult today = tx.Exec(
        "SELECT 1 FROM scores WHERE leaderboard_id = $1 AND account_id = $2 AND reported_ms >= $3 AND score >= $4 "
        "LIMIT 1",
        {leaderboardId, accountId, SpanStartMs(Span::Day, nowMs), score});
    if (today.Rows() > 0) return false;
    // Earlier reports this one beats can never be a span's best again.
    tx.Exec("DELETE FROM scores WHERE leaderboard_id = $1 AND account_id = $2 AND score <= $3",
            {leaderboardId, accountId, score});
    tx.Exec("INSERT INTO scores (leaderboard_id, account_id, score, reported_ms) VALUES ($1, $2, $3, $4)",
            {leaderboardId, accountId, score, nowMs});
    tx.Exec("INSERT INTO leaderboards VALUES ($1) ON CONFLICT DO NOTHING", {leaderboardId});
    return true;
}

}  // namespace zo::server
