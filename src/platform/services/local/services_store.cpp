/*
 * Holds the store rules that need no database: how a commit becomes a version, who wins a
 * conflict, how run statuses map to text, and a default neighbourhood query. A commit first goes
 * through IncomingSavedGame, and its result is then passed to SettleSavedGameCommit with the
 * current version. Neither writes anything; storing the outcome is left to the caller.
 */
#include "platform/services/local/services_store.h"

#include <algorithm>
#include <limits>

namespace zo {

namespace {

/// Whether `incoming` wins a conflict with `current` under `strategy`.
bool IncomingWins(ConflictResolutionStrategy strategy, const SavedGameVersion& current,
                  const SavedGameVersion& incoming) {
    switch (strategy) {
        case ConflictResolutionStrategy::UseLongestPlaytime:
            // A tie goes to the newer commit, as "most recently saved" would.
            return incoming.PlayedMs >= current.PlayedMs;
        case ConflictResolutionStrategy::UseMostRecentlySaved:
            return true;
        case ConflictResolutionStrategy::UseOriginal:
            return false;
    }
    // Reached only by a value outside the enumerators; the incoming commit then wins.
    return true;
}

}  // namespace

SavedGameVersion IncomingSavedGame(const SavedGameCommit& commit, std::int64_t newest, const SavedGameVersion* base) {
    SavedGameVersion incoming;
    incoming.Name = commit.Name;
    // Counting from the highest stored number keeps a conflict's loser from sharing one: with
    // current 3 and previous 4, the next is 5.
    incoming.Version = newest + 1;
    incoming.BaseVersion = commit.BaseVersion;
    incoming.Data = commit.Data;
    // Unset and empty differ: an unset cover is inherited from the base, while a set but empty one
    // clears it. The description works the same way.
    incoming.Cover = commit.Cover ? *commit.Cover : (base ? base->Cover : std::vector<std::uint8_t>());
    incoming.Description = commit.Description ? *commit.Description : (base ? base->Description : std::string());
    // A negative played time is stored as 0, so it cannot distort the longest-playtime comparison.
    incoming.PlayedMs = commit.PlayedMs ? std::max<std::int64_t>(*commit.PlayedMs, 0) : (base ? base->PlayedMs : 0);
    incoming.ModifiedMs = commit.ModifiedMs;
    return incoming;
}

SavedGameCommitResult SettleSavedGameCommit(const SavedGameCommit& commit,
                                            const std::optional<SavedGameVersion>& current,
                                            const SavedGameVersion& incoming) {
    SavedGameCommitResult result;
    // With current version 5, a commit based on 4 conflicts and one based on 5 does not. With no
    // current version there is never a conflict, whatever the base.
    result.Conflict = current.has_value() && current->Version != commit.BaseVersion;
    // The short circuit guards the dereference: a conflict implies that a current version exists.
    result.Won = !result.Conflict || IncomingWins(commit.Strategy, *current, incoming);
    result.Current = result.Won ? incoming : *current;
    return result;
}

std::string_view EnumName(RunStatus status) {
    switch (status) {
        case RunStatus::Pending:
            return "pending";
        case RunStatus::Accepted:
            return "accepted";
        case RunStatus::Rejected:
            return "rejected";
        case RunStatus::Unverifiable:
            return "unverifiable";
    }
    return "pending";
}

std::optional<RunStatus> ParseRunStatus(std::string_view text) {
    // The match is exact and case-sensitive. A new status must be added to this list as well as to
    // EnumName, or its text will not parse.
    for (const RunStatus s : {RunStatus::Pending, RunStatus::Accepted, RunStatus::Rejected, RunStatus::Unverifiable})
        if (EnumName(s) == text) return s;
    return std::nullopt;
}

LeaderboardNeighbourhood ServicesStore::ScoresAround(std::string_view leaderboardId, std::string_view playerId,
                                                     std::int64_t sinceMs, std::int32_t radius) {
    // The limit is the largest int32 so that a player far down the board is still found.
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
    // One past the last row, cut to the board's end. At index 1 of 10 with radius 3, the range is
    // 0 to 5, giving five rows: one above, the player's and three below.
    const std::ptrdiff_t last = std::min<std::ptrdiff_t>(at + r + 1, static_cast<std::ptrdiff_t>(all.size()));
    out.Rows.assign(all.begin() + first, all.begin() + last);
    return out;
}

}  // namespace zo
