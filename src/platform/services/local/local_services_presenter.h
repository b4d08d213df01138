#pragma once
/// What the local game-services platform shows the player: its sign-in prompt, the toast of an
/// unlocked achievement and its two views. LocalServicesUi draws them on the platform layer; tests
/// may answer in their place.
#include <functional>
#include <string>
#include <vector>

#include "platform/services/local/services_catalogue.h"
#include "platform/services/local/services_store.h"

namespace zo {

/// One row of the achievements view.
struct AchievementRow {
    AchievementDefinition Definition;
    AchievementProgress Progress;
};

/// The leaderboard view's contents: the three time spans, best first.
struct LeaderboardPage {
    std::string LeaderboardName;
    /// The row of this player is marked.
    std::string PlayerId;
    std::vector<LeaderboardEntry> AllTime, ThisWeek, Today;
};

class LocalServicesPresenter {
public:
    virtual ~LocalServicesPresenter() = default;
    /// Shows the sign-in prompt with `profile`; `onAnswer` is called once, with true when the player
    /// signs in and false when they choose "Not now" (or close it).
    virtual void ShowSignInPrompt(const PlayerProfile& profile, std::function<void(bool signIn)> onAnswer) = 0;
    /// Shows the toast of a newly unlocked achievement for a few seconds.
    virtual void ShowUnlocked(const AchievementDefinition& achievement) = 0;
    virtual void ShowAchievements(std::vector<AchievementRow> rows) = 0;
    virtual void ShowLeaderboard(LeaderboardPage page) = 0;
};

}  // namespace zo
