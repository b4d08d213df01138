#pragma once
/// One row of the achievement table: which progress total an achievement is measured against and
/// the threshold that unlocks it.
#include <cstdint>
#include <string>
#include <string_view>

namespace zo {

/// The progress total an achievement is measured against.
enum class AchievementType : std::int32_t {
    /// TotalCoins.
    Coins = 0,
    /// TotalWaves.
    Waves = 1,
    /// Score.
    Score = 2,
    /// EnemiesKilled.
    Enemies = 3,
};
/// "Coins", "Waves", "Score" or "Enemies".
std::string_view EnumName(AchievementType type);

struct AchievementConfig {
    AchievementConfig() = default;
    AchievementConfig(std::string id, AchievementType type, std::int64_t value)
        : Id(std::move(id)), Type(type), Value(value) {}

    /// The achievement's game-services identifier.
    std::string Id;
    AchievementType Type = AchievementType::Coins;
    /// The threshold: a total equal to it unlocks.
    std::int64_t Value = 0;

    bool operator==(const AchievementConfig&) const = default;
};

}  // namespace zo
