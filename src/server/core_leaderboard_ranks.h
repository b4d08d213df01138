#pragma once
/// The leaderboards' rank reads: the top rows of a span, and a player's row with its neighbours.
/// Kept apart from the reports so that a rank index can answer them instead of PostgreSQL, which
/// stays the record of truth.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/services/local/services_store.h"
#include "server/db.h"
#include "server/rank_index.h"

namespace zo::server {

/// Each account's best reported at or after `sinceMs`, best first (equal scores: the earlier
/// report first), ranked with equal scores sharing a rank; at most `limit` rows.
std::vector<LeaderboardEntry> TopScores(DbTransaction& tx, std::string_view leaderboardId, std::int64_t sinceMs,
                                        std::int32_t limit);

/// The account's row in that ranking and up to `radius` rows on either side.
LeaderboardNeighbourhood ScoresAround(DbTransaction& tx, std::string_view leaderboardId, std::int64_t accountId,
                                      std::int64_t sinceMs, std::int32_t radius);

/// The rows of the rank index with their players' ids and names from PostgreSQL, in their order.
/// A row whose account is gone is left out.
/// With each row's run on `leaderboardId`.
std::vector<LeaderboardEntry> NamedEntries(DbTransaction& tx, std::string_view leaderboardId,
                                           const std::vector<IndexRow>& rows);

}  // namespace zo::server
