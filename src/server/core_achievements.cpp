/*
 * Keeps one row per account and achievement, holding its steps and whether and when it was
 * unlocked. An unlock happens once, either directly or when added steps reach the total, and both
 * ways tell the caller whether this very call did it. The first unlock time is never overwritten.
 */
#include "server/core_achievements.h"

#include <algorithm>
#include <limits>

namespace zo::server {

std::vector<AchievementProgress> ReadAchievements(DbTransaction& tx, std::int64_t accountId) {
    // The "C" collation sorts by byte value, so the order doesn't depend on the database's locale.
    const DbResult r = tx.Exec(
        "SELECT achievement_id, unlocked, unlocked_ms, steps FROM achievements WHERE account_id = $1 "
        "ORDER BY achievement_id COLLATE \"C\"",
        {accountId});
    std::vector<AchievementProgress> out;
    for (int i = 0; i < r.Rows(); ++i)
        out.push_back({r.Text(i, 0), r.Bool(i, 1), r.Int(i, 2), static_cast<std::int32_t>(r.Int(i, 3))});
    return out;
}

bool UnlockAchievement(DbTransaction& tx, std::int64_t accountId, std::string_view achievementId, std::int64_t nowMs) {
    // For a row already unlocked the WHERE stops the update, so no row is affected and the call
    // returns false.
    const DbResult r = tx.Exec(
        "INSERT INTO achievements VALUES ($1, $2, true, $3, 0) ON CONFLICT (account_id, achievement_id) "
        "DO UPDATE SET unlocked = true, unlocked_ms = $3 WHERE achievements.unlocked = false",
        {accountId, achievementId, nowMs});
    return r.Affected() == 1;
}

bool AddAchievementSteps(DbTransaction& tx, std::int64_t accountId, std::string_view achievementId, std::int32_t steps,
                         std::int32_t totalSteps, std::int64_t nowMs) {
    // FOR UPDATE can only lock a row that exists, so an empty one is put in first. Calls at the
    // same time then wait for each other and no steps are lost.
    tx.Exec("INSERT INTO achievements VALUES ($1, $2, false, 0, 0) ON CONFLICT DO NOTHING", {accountId, achievementId});
    const DbResult held =
        tx.Exec("SELECT steps, unlocked FROM achievements WHERE account_id = $1 AND achievement_id = $2 FOR UPDATE",
                {accountId, achievementId});
    const std::int64_t cap = totalSteps > 0 ? totalSteps : std::numeric_limits<std::int32_t>::max();
    // Summed in 64 bits, so it can't overflow before the cap. Holding 8 of 10 and adding 5 gives
    // 13, stored as 10, and unlocks.
    const std::int64_t sum = std::min(held.Int(0, 0) + std::max<std::int64_t>(steps, 0), cap);
    const bool unlocked = held.Bool(0, 1);
    const bool unlocksNow = !unlocked && totalSteps > 0 && sum >= totalSteps;
    // The right-hand sides see the row as it was before the update, so the CASE keeps an earlier
    // unlock time.
    tx.Exec(
        "UPDATE achievements SET steps = $3, unlocked = unlocked OR $4, "
        "unlocked_ms = CASE WHEN unlocked THEN unlocked_ms WHEN $4 THEN $5 ELSE 0 END "
        "WHERE account_id = $1 AND achievement_id = $2",
        {accountId, achievementId, sum, unlocksNow, nowMs});
    return unlocksNow;
}

}  // namespace zo::server
