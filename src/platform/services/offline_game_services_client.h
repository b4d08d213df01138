#pragma once
/// The client used when no game-services platform is available, or the player has turned online
/// features off: nobody can sign in, so the game plays signed out.
#include "platform/core/platform_queue.h"
#include "platform/services/game_services_client.h"

namespace zo {

/// Answers every request at the end of the frame that made it (a request made by a result handler:
/// a frame later), as a real platform would, and always as signed out:
/// sign-in fails (Failed; AlreadyInProgress while another is still waiting), reports fail,
/// saved-game requests fail with AuthenticationError, and the views show nothing. With debug
/// logging on, each request also logs one "GameServices: ..." line.
class OfflineGameServicesClient final : public GameServicesClient {
public:
    /// Posts its results to `queue` (the world's platformQueue()).
    explicit OfflineGameServicesClient(PlatformQueue& queue) : _results(queue) {}

    void SetDebugLogging(bool enabled) override { _debug = enabled; }
    void Activate(const GameServicesConfiguration& configuration) override;
    void SetDefaultLeaderboardForUI(std::string_view leaderboardId) override;
    void SignIn(SignInInteractivity mode, SignInHandler onResult) override;
    void SignOut() override;
    bool IsSignedIn() const override { return false; }
    void ShowLeaderboardUI() override;
    void ShowAchievementsUI() override;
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
    /// Results posted and not delivered yet.
    std::size_t PendingResults() const { return _results.Pending(); }

private:
    template <class... A>
    void Debug_(std::string_view pattern, const A&... args) const;

    PlatformChannel _results;
    bool _debug = false;
    bool _signInWaiting = false;
};

}  // namespace zo
