#pragma once
/// Achievements of one account: unlocked once with a time, steps that add up to a total.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/services/local/services_store.h"
#include "server/db.h"

namespace zo::server {

/// Every achievement the account has progress on, by id.
std::vector<AchievementProgress> ReadAchievements(DbTransaction& tx, std::int64_t accountId);
/// Unlocks once; whether this call unlocked it.
bool UnlockAchievement(DbTransaction& tx, std::int64_t accountId, std::string_view achievementId, std::int64_t nowMs);
/// Adds steps (negative steps count as none), capped at `totalSteps` when it is above 0 (and at
/// 2^31-1); reaching the total unlocks. Whether this call unlocked it.
bool AddAchievementSteps(DbTransaction& tx, std::int64_t accountId, std::string_view achievementId, std::int32_t steps,
                         std::int32_t totalSteps, std::int64_t nowMs);

}  // namespace zo::server
