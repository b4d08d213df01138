#include "platform/services/local/services_store.h"

#include <algorithm>
#include <limits>

namespace zo {

LeaderboardNeighbourhood ServicesStore::ScoresAround(std::string_view leaderboardId, std::string_view playerId,
                                                     std::int64_t sinceMs, std::int32_t radius) {
    const std::vector<LeaderboardEntry> all =
        TopScores(leaderboardId, sinceMs, std::numeric_limits<std::int32_t>::max());
    LeaderboardNeighbourhood out;
    const auto me =
        std::find_if(all.begin(), all.end(), [&](const LeaderboardEntry& e) { return e.PlayerId == playerId; });
    if (me == all.end()) return out;
    out.Me = *me;
    const std::ptrdiff_t at = me - all.begin();
    const std::ptrdiff_t r = std::max<std::int32_t>(radius, 0);
    const std::ptrdiff_t first = std::max<std::ptrdiff_t>(at - r, 0);
    const std::ptrdiff_t last = std::min<std::ptrdiff_t>(at + r + 1, static_cast<std::ptrdiff_t>(all.size()));
    out.Rows.assign(all.begin() + first, all.begin() + last);
    return out;
}

}  // namespace zo
