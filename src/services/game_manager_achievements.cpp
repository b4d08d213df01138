// Achievements: unlocks by the achievement table, and increments.
#include <algorithm>
#include <vector>

#include "platform/core/log.h"
#include "progress/saturating.h"
#include "services/game_manager.h"

namespace zo {

void GameManager::UnlockAchievement(const AchievementConfig& achievement) {
    // The signed-out return comes before anything is recorded, so an achievement earned while
    // signed out is not marked and a later call after sign-in can still unlock it.
    if (!_authenticated || _unlockedAchievements.contains(achievement.Id)) return;
    Log::Info("UnlockAchievement: Type = {0}, Id = {1}, Value = {2}", achievement.Type, achievement.Id,
              achievement.Value);
    _client.ReportProgress(achievement.Id, 100.0, [](bool) {});
    // Recorded at once, whatever the report's result: nothing is retried in this run.
    _unlockedAchievements[achievement.Id] = true;
}

void GameManager::IncrementAchievement(std::string_view id, std::int32_t steps) {
    const auto it = _pendingIncrements.find(id);
    // Steps gather here whether or not the player is signed in. A new id stores its steps as
    // given; a known id adds to them, so 3 and then 4 wait as 7.
    if (it != _pendingIncrements.end())
        it->second = SaturatingAdd(it->second, steps);
    else
        _pendingIncrements.emplace(std::string(id), steps);
}

void GameManager::FlushAchievements() {
    if (!_authenticated) return;
    for (const auto& [id, steps] : _pendingIncrements) _client.IncrementAchievement(id, steps, [](bool) {});
    // Cleared without waiting for the results, so no steps are sent twice. The signed-out return
    // above skips this and keeps them for a later flush.
    _pendingIncrements.clear();
}

void GameManager::UnlockProgressBasedAchievements_() {
    std::vector<const AchievementConfig*> remaining;
    for (const AchievementConfig& row : _gameIds.Achievements())
        if (!_unlockedAchievements.contains(row.Id)) remaining.push_back(&row);
    if (remaining.empty()) {
        Log::Info("No more achievements left");
        return;
    }
    // One pass per total, in this order; each selects its rows before unlocking any of them.
    const struct {
        AchievementType type;
        std::int64_t total;
    } passes[] = {
        {AchievementType::Coins, _gameProgress.TotalCoins()},
        {AchievementType::Score, _gameProgress.Score()},
        {AchievementType::Enemies, _gameProgress.EnemiesKilled()},
        {AchievementType::Waves, static_cast<std::int64_t>(_gameProgress.TotalWaves())},
    };
    std::vector<const AchievementConfig*> selected;
    for (const auto& pass : passes) {
        selected.clear();
        // A total equal to the row's value counts, and one pass can select several rows: with 100
        // coins in total, coin rows of 50 and 100 are selected and one of 101 is not.
        std::copy_if(remaining.begin(), remaining.end(), std::back_inserter(selected),
                     [&](const AchievementConfig* row) { return row->Type == pass.type && pass.total >= row->Value; });
        // The list of remaining rows is not refreshed between passes; UnlockAchievement checks the
        // id again, so an id that appears in two rows is reported once.
        for (const AchievementConfig* row : selected) UnlockAchievement(*row);
    }
}

}  // namespace zo
