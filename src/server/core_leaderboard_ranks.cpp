/*
 * Builds leaderboard rows in two ways: ranked wholly in SQL, or from rows that an index has ranked
 * already. TopScores and ScoresAround put the same SQL prefix before their own query; it takes $1
 * as the leaderboard and $2 as the start of the span, so their own parameters begin at $3.
 * NamedEntries ranks nothing: it keeps the rank, score and time it is given and looks up only
 * names and runs.
 */
#include "server/core_leaderboard_ranks.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

namespace zo::server {

namespace {

// Each account's best in the span, ranked; `pos` is the place in the order the rows are shown in.
#define ZO_RANKED_SPAN                                                                                  \
    "WITH best AS (SELECT DISTINCT ON (account_id) account_id, score, reported_ms, run_id FROM scores " \
    "WHERE leaderboard_id = $1 AND reported_ms >= $2 ORDER BY account_id, score DESC, reported_ms), "   \
    "ranked AS (SELECT b.account_id, a.player_id, a.display_name, b.score, b.reported_ms, "             \
    "RANK() OVER (ORDER BY b.score DESC) AS rank, "                                                     \
    "ROW_NUMBER() OVER (ORDER BY b.score DESC, b.reported_ms, a.player_id COLLATE \"C\") AS pos, "      \
    "COALESCE(r.public_id, '') AS run "                                                                 \
    "FROM best b JOIN accounts a ON a.id = b.account_id LEFT JOIN runs r ON r.id = b.run_id) "

// Reads by position, so both ranked queries must select rank, player id, name, score, time and run
// in this order.
LeaderboardEntry Entry(const DbResult& r, int row) {
    return {static_cast<std::int32_t>(r.Int(row, 0)),
            r.Text(row, 1),
            r.Text(row, 2),
            r.Int(row, 3),
            r.Int(row, 4),
            r.Text(row, 5)};
}

}  // namespace

std::vector<LeaderboardEntry> TopScores(DbTransaction& tx, std::string_view leaderboardId, std::int64_t sinceMs,
                                        std::int32_t limit) {
    // The cut is made on pos, not on rank, so ties cannot exceed the limit: scores 90, 80, 80, 70
    // have ranks 1, 2, 2, 4 but places 1 to 4, and a limit of 2 gives two rows. A negative limit
    // counts as 0 and gives none.
    const DbResult r = tx.Exec(ZO_RANKED_SPAN
                               "SELECT rank, player_id, display_name, score, reported_ms, run FROM ranked "
                               "WHERE pos <= $3 ORDER BY pos",
                               {leaderboardId, sinceMs, std::max<std::int32_t>(limit, 0)});
    std::vector<LeaderboardEntry> out;
    for (int i = 0; i < r.Rows(); ++i) out.push_back(Entry(r, i));
    return out;
}

LeaderboardNeighbourhood ScoresAround(DbTransaction& tx, std::string_view leaderboardId, std::int64_t accountId,
                                      std::int64_t sinceMs, std::int32_t radius) {
    // An account without a score in the span leaves "me" empty, and the join then gives no rows at
    // all. Near an end the window is just shorter: place 1 with radius 2 gives places 1 to 3.
    const DbResult r = tx.Exec(ZO_RANKED_SPAN
                               ", me AS (SELECT pos FROM ranked WHERE account_id = $3) "
                               "SELECT r.rank, r.player_id, r.display_name, r.score, r.reported_ms, r.run, "
                               "r.account_id = $3 FROM ranked r, me "
                               "WHERE r.pos BETWEEN me.pos - $4 AND me.pos + $4 ORDER BY r.pos",
                               {leaderboardId, sinceMs, accountId, std::max<std::int32_t>(radius, 0)});
    LeaderboardNeighbourhood out;
    for (int i = 0; i < r.Rows(); ++i) {
        out.Rows.push_back(Entry(r, i));
        if (r.Bool(i, 6)) out.Me = out.Rows.back();
    }
    return out;
}

#undef ZO_RANKED_SPAN

std::vector<LeaderboardEntry> NamedEntries(DbTransaction& tx, std::string_view leaderboardId,
                                           const std::vector<IndexRow>& rows) {
    std::vector<LeaderboardEntry> out;
    // The array text below needs at least one id: with none, the closing brace would overwrite the
    // opening one.
    if (rows.empty()) return out;
    // An array of whole numbers as PostgreSQL reads one: the ids come from the index, never from
    // the request, and travel as a parameter all the same.
    std::string ids = "{";
    for (const IndexRow& row : rows) ids += std::to_string(row.accountId) + ",";
    // The last comma becomes the closing brace: ids 7 and 12 make "{7,12," and then "{7,12}".
    ids.back() = '}';
    const DbResult r = tx.Exec("SELECT id, player_id, display_name FROM accounts WHERE id = ANY($1::bigint[])", {ids});
    std::map<std::int64_t, std::pair<std::string, std::string>> names;
    for (int i = 0; i < r.Rows(); ++i) names[r.Int(i, 0)] = {r.Text(i, 1), r.Text(i, 2)};
    // Each row's run: the kept report of that account, score and time.
    const DbResult runs = tx.Exec(
        "SELECT s.account_id, s.score, s.reported_ms, r.public_id FROM scores s JOIN runs r ON r.id = s.run_id "
        "WHERE s.leaderboard_id = $1 AND s.account_id = ANY($2::bigint[])",
        {leaderboardId, ids});
    // Score and time are part of the key because an account can keep several reports on one board,
    // each with its own run.
    std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t>, std::string> runOf;
    for (int i = 0; i < runs.Rows(); ++i) runOf[{runs.Int(i, 0), runs.Int(i, 1), runs.Int(i, 2)}] = runs.Text(i, 3);
    for (const IndexRow& row : rows) {
        const auto found = names.find(row.accountId);
        // The ranks of the other rows are not closed up, so a skipped row can leave a gap in the
        // numbering.
        if (found == names.end()) continue;
        const auto run = runOf.find({row.accountId, row.score, row.reportedMs});
        out.push_back({row.rank, found->second.first, found->second.second, row.score, row.reportedMs,
                       run == runOf.end() ? std::string() : run->second});
    }
    return out;
}

}  // namespace zo::server
