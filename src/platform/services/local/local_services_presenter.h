#pragma once
/// What the local game-services platform shows the player: its sign-in prompt, the toast of an
/// unlocked achievement and its two views. LocalServicesUi draws them on the platform layer; tests
/// may answer in their place.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/game_services_client.h"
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
    /// The top rows of each span.
    std::vector<LeaderboardEntry> AllTime, ThisWeek, Today;
    /// The player's own row with the rows around it, for each span where it is not among the top
    /// rows (empty otherwise): shown under them, after a gap.
    std::vector<LeaderboardEntry> AllTimeAround, ThisWeekAround, TodayAround;
    /// What became of the player's own runs that do not rank (RunNotices), shown above the rows.
    std::vector<std::string> Notices;
    /// The bytes of a run to watch, or nothing with why not in a player's words.
    using RunFetched = std::function<void(std::optional<std::vector<std::uint8_t>> run, std::string why)>;
    /// Fetches the run of a row (LeaderboardEntry::RunId); `done` is called once, now or later.
    /// Unset: rows have no Watch button.
    std::function<void(const std::string& runId, RunFetched done)> FetchRun;
};

/// What the leaderboard view says of one of the player's own runs that does not rank: "Your score
/// of 1,234 could not be verified: it was played by another version of the game", "... was
/// refused: the replay parted from it at 4:07", "... is being checked: ..."; empty for an accepted
/// run.
std::string RunNotice(const StoredRun& run);
/// The notices of the newest `most` of `runs` (newest first) that have one.
std::vector<std::string> RunNotices(const std::vector<StoredRun>& runs, std::size_t most = 3);

/// The player's answer to the sign-in prompt.
enum class PromptAnswer : std::uint8_t {
    SignIn,
    /// "Not now", or the prompt closed.
    NotNow,
    /// "I have a code": join the account of another device with its link code.
    HaveCode,
};

/// A one-time code that joins another device to this account.
struct LinkCode {
    std::string Code;
    /// When it stops working (ms since the Unix epoch).
    std::int64_t ExpiresMs = 0;
};

class LocalServicesPresenter {
public:
    virtual ~LocalServicesPresenter() = default;
    /// Shows the sign-in prompt with `profile` ("I have a code" too with `offerCode`); `onAnswer`
    /// is called once with the player's choice.
    virtual void ShowSignInPrompt(const PlayerProfile& profile, bool offerCode,
                                  std::function<void(PromptAnswer)> onAnswer) = 0;
    /// Shows the link-code entry. `onCode` gets each code the player submits; the entry then waits
    /// for FinishCodeEntry. `onBack` is called once if the player leaves it instead.
    virtual void ShowCodeEntry(std::function<void(std::string code)> onCode, std::function<void()> onBack) = 0;
    /// The answer to the code submitted: an empty `failure` closes the entry; otherwise it shows
    /// the failure and lets the player try again.
    virtual void FinishCodeEntry(std::string_view failure) = 0;
    /// Shows a link code for another device to enter, or why there is none (`failure` not empty).
    virtual void ShowLinkCode(const LinkCode& code, std::string_view failure) = 0;
    /// Shows the toast of a newly unlocked achievement for a few seconds.
    virtual void ShowUnlocked(const AchievementDefinition& achievement) = 0;
    virtual void ShowAchievements(std::vector<AchievementRow> rows) = 0;
    virtual void ShowLeaderboard(LeaderboardPage page) = 0;
    /// What the views may do with runs (see RunHooks).
    virtual void SetRunHooks(RunHooks hooks) { (void)hooks; }
};

}  // namespace zo
