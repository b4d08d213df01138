#pragma once
/// Kept scores. Each account keeps, per leaderboard, the reports that no later report equals or
/// beats (a falling staircase), so that the best of any span that ends now is the best report
/// inside it. A report's score is kept only once its run is accepted (core_runs.h), which may be
/// after later reports were kept. The rank reads over them are in core_leaderboard_ranks.h.
#include <cstdint>
#include <optional>
#include <string_view>

#include "server/db.h"

namespace zo::server {

/// The largest score a report may carry: 2^53-1, what a JSON number holds exactly.
inline constexpr std::int64_t kMaxScore = 9'007'199'254'740'991;

/// Keeps `score`, reported at `reportedMs` with the run `runKey` (runs.id; nothing: no run), when
/// nothing the account kept from that UTC day on equals or beats it (else it is the best of no
/// span, and nothing changes); whether it was kept.
bool KeepScore(DbTransaction& tx, std::string_view leaderboardId, std::int64_t accountId, std::int64_t score,
               std::int64_t reportedMs, std::optional<std::int64_t> runKey);

}  // namespace zo::server
