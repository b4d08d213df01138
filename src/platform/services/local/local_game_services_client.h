#pragma once
/// The game-services client of the local platform: the player's account, achievements, the
/// leaderboard and saved games kept in a ServicesStore (a SQLite file in the services folder),
/// with the platform's prompt, toast and views shown through a LocalServicesPresenter.
///
/// Sign-in: a device where the player signed in before signs in without a prompt. Otherwise the
/// prompt shows (CanPromptOnce: only while the player has not dismissed it on this device;
/// CanPromptAlways: every time; NoPrompt: never); a sign-in that may not prompt fails with
/// UiSignInRequired, and "Not now" fails it with Canceled. Signing out forgets the device's
/// sign-in, so the next sign-in asks again.
///
/// Saved games: an open reports the current version; a commit names the version it was opened at.
/// A commit on a version that another commit (another device) already replaced is a conflict,
/// settled by the open's strategy; the version that loses stays stored as the previous version.
///
/// Every result is posted to the world's platform queue, the request's latency in frames after the
/// request (ServicesFaults), never inside it. Faults from ServicesFaults replace the answers they name.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/platform_queue.h"
#include "platform/services/game_services_client.h"
#include "platform/services/local/local_services_presenter.h"
#include "platform/services/local/services_catalogue.h"
#include "platform/services/local/services_faults.h"
#include "platform/services/local/services_store.h"

namespace zo {

struct LocalServicesOptions {
    /// Names this installation to the platform (per-device state: a dismissed prompt).
    std::string deviceId;
    /// The display name of an account made on first use (the system's user name).
    std::string defaultDisplayName = "Player";
    ServicesFaults faults;
    /// Milliseconds since the Unix epoch; unset: the system clock. Unlock and save times only.
    std::function<std::int64_t()> nowMs;
    /// The start of today and of this week (Monday) for the leaderboard's spans, from a time;
    /// unset: local midnight.
    std::function<std::int64_t(std::int64_t nowMs, bool week)> spanStart;
};

class LocalGameServicesClient final : public GameServicesClient {
public:
    /// Posts its results to `queue` (the world's platformQueue(), which must outlive every request).
    /// `presenter` may be null: no prompt can show (as with NoPrompt) and nothing is shown.
    LocalGameServicesClient(PlatformQueue& queue, std::unique_ptr<ServicesStore> store, ServicesCatalogue catalogue,
                            std::unique_ptr<LocalServicesPresenter> presenter, LocalServicesOptions options);

    void SetDebugLogging(bool enabled) override { _debug = enabled; }
    void Activate(const GameServicesConfiguration& configuration) override;
    void SetDefaultLeaderboardForUI(std::string_view leaderboardId) override;
    void SignIn(SignInInteractivity mode, SignInHandler onResult) override;
    void SignOut() override;
    bool IsSignedIn() const override { return _player.has_value(); }
    std::string PlayerId() const override { return _player ? _player->PlayerId : std::string(); }
    /// The store's session id of this device (one per services folder and device).
    std::string SessionId() const override { return _player ? _store.SessionId(_options.deviceId) : std::string(); }
    void ShowLeaderboardUI() override;
    void ShowAchievementsUI() override;
    void SetRunHooks(RunHooks hooks) override {
        if (_presenter) _presenter->SetRunHooks(std::move(hooks));
    }
    /// One account per services folder: no other account to join, nor other sessions to end.
    bool SupportsLinkCodes() const override { return false; }
    void ShowLinkCodeUI() override {}
    bool SupportsSignOutEverywhere() const override { return false; }
    void SignOutEverywhere(ReportHandler onResult) override;
    void ReportScore(std::int64_t score, std::string_view leaderboardId, std::vector<std::uint8_t> run,
                     ReportHandler onResult) override;
    void ReportProgress(std::string_view achievementId, double percent, ReportHandler onResult) override;
    void IncrementAchievement(std::string_view achievementId, std::int32_t steps, ReportHandler onResult) override;
    void OpenWithAutomaticConflictResolution(std::string_view filename, DataSource source,
                                             ConflictResolutionStrategy strategy, OpenHandler onResult) override;
    void ReadBinaryData(const SavedGameMetadata& game, ReadHandler onResult) override;
    void CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update,
                      std::vector<std::uint8_t> data, CommitHandler onResult) override;

    /// The signed-in account, if any.
    const std::optional<PlayerProfile>& Player() const { return _player; }
    std::size_t PendingResults() const { return _results.Pending(); }

private:
    template <class... A>
    void Debug_(std::string_view pattern, const A&... args) const;
    template <class H, class... A>
    void Answer_(ServicesOperation op, H handler, A... args);
    std::int64_t Now_() const;
    void FinishSignIn_(SignInStatus status);
    SavedGameMetadata Metadata_(const SavedGameVersion& version, bool open) const;

    std::unique_ptr<ServicesStore> _ownedStore;
    ServicesStore& _store;
    const ServicesCatalogue _catalogue;
    std::unique_ptr<LocalServicesPresenter> _ownedPresenter;
    LocalServicesPresenter* _presenter;
    LocalServicesOptions _options;
    PlatformChannel _results;
    bool _debug = false;
    bool _savedGamesEnabled = false;
    std::string _defaultLeaderboard;
    std::optional<PlayerProfile> _player;
    SignInHandler _pendingSignIn;
    bool _signingIn = false;
    /// The strategy of the last open of each saved game, which its commit settles conflicts by.
    std::map<std::string, ConflictResolutionStrategy, std::less<>> _openStrategies;
};

}  // namespace zo
