#pragma once
/// Score reports. Each account keeps, per leaderboard, the reports that no later report equals or
/// beats (a falling staircase), so that the best of any span that ends now is the best report
/// inside it. The rank reads over them are in core_leaderboard_ranks.h.
#include <cstdint>
#include <string_view>

#include "server/db.h"

namespace zo::server {

/// The largest score a report may carry: 2^53-1, what a JSON number holds exactly.
inline constexpr std::int64_t kMaxScore = 9'007'199'254'740'991;

/// Keeps `score` when it beats the account's best of the UTC day of `nowMs` (else nothing
/// changes in any span); whether it was kept.
bool ReportScore(DbTransaction& tx, std::string_view leaderboardId, std::int64_t accountId, std::int64_t score,
                 std::int64_t nowMs);

}  // namespace zo::server
