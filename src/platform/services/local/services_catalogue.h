#pragma once
/// What the platform knows of the game: its achievements (name, description, icon) and its
/// leaderboards, as a developer would have entered them in the platform's console.
///
/// The file (assets/services/catalogue.json) names each entry by the key the game's identifiers
/// file gives it; the platform's identifier of each comes from that file, so the two cannot drift:
///     {"achievements": [{"key": "achievement_un_buen_inicio", "name": "Un buen inicio",
///                        "description": "Destroy your first enemy ship.",
///                        "icon": "achievements/kills_1", "steps": 0}, ...],
///      "leaderboards": [{"key": "leaderboard_el_mejor_de_los_mejores", "name": "..."}]}
/// "steps" (optional, default 0) makes an achievement incremental with that many steps.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zo {

struct AchievementDefinition {
    std::string Id;
    std::string Key;
    std::string Name;
    std::string Description;
    /// The sprite of its icon (a name in the sprite folder).
    std::string Icon;
    /// More than 0: incremental, unlocked when the steps reach this.
    std::int32_t TotalSteps = 0;
};

struct LeaderboardDefinition {
    std::string Id;
    std::string Key;
    std::string Name;
};

struct ServicesCatalogue {
    /// In the order the views list them.
    std::vector<AchievementDefinition> Achievements;
    std::vector<LeaderboardDefinition> Leaderboards;

    const AchievementDefinition* FindAchievement(std::string_view id) const;
    const LeaderboardDefinition* FindLeaderboard(std::string_view id) const;

    /// Reads a catalogue's text; `idsByKey` gives the platform identifier of each key (every key
    /// must have one, and no key may appear twice). On a fault returns nothing with `error` set to
    /// one line naming `fileName` and the entry.
    static std::optional<ServicesCatalogue> Parse(std::string_view text, std::string_view fileName,
                                                  const std::map<std::string, std::string, std::less<>>& idsByKey,
                                                  std::string* error);
    static std::optional<ServicesCatalogue> Load(const std::filesystem::path& path,
                                                 const std::map<std::string, std::string, std::less<>>& idsByKey,
                                                 std::string* error);
};

}  // namespace zo
