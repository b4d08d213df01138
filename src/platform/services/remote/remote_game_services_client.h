#pragma once
/// The game-services client of a services server (zeltaorvo-server, docs/services-api.md): the
/// same behaviour as the local platform's client, with the account, achievements, leaderboards and
/// saved games kept by the server, and the same prompt, toast and views (a LocalServicesPresenter).
///
/// Every request goes through a ServicesTransport, so no frame ever waits for the network; while
/// any is under way the client polls the transport once a frame in the platform-results phase,
/// and hands each result to the game there. Failures map to the results the game handles (see the
/// API's "Client mapping"): no answer, a timeout or a 5xx is a network failure (sign-in
/// NetworkError, saved games TimeoutError, reports false); 401 is NotAuthenticated or
/// AuthenticationError; any other refusal InternalError or BadInputError. Each failure logs one
/// warning; nothing is retried.
///
/// The device's session token lives in a file of the data folder (SessionTokenFile); it is made
/// at the first sign-in and replaced when the server no longer knows it. Beyond the local platform,
/// the prompt offers "I have a code" (join another device's account with its link code), a
/// signed-in player can show a link code, and sign out on every device.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/platform_queue.h"
#include "platform/services/game_services_client.h"
#include "platform/services/local/local_services_presenter.h"
#include "platform/services/local/services_catalogue.h"
#include "platform/services/remote/services_transport.h"
#include "platform/services/remote/session_token.h"

namespace zo {

struct RemoteServicesOptions {
    /// The display name of an account made on first sign-in (the system's user name).
    std::string defaultDisplayName = "Player";
    /// The device's session file.
    std::filesystem::path sessionFile;
    /// Top rows of the leaderboard view, and rows shown above and below the player's own.
    std::int32_t leaderboardRows = 10;
    std::int32_t aroundRows = 3;
};

class RemoteGameServicesClient final : public GameServicesClient {
public:
    /// Posts to `queue` (the world's platformQueue(), which must outlive the client). `presenter`
    /// may be null: no prompt can show (sign-ins that need it fail with UiSignInRequired).
    RemoteGameServicesClient(PlatformQueue& queue, std::unique_ptr<ServicesTransport> transport,
                             ServicesCatalogue catalogue, std::unique_ptr<LocalServicesPresenter> presenter,
                             RemoteServicesOptions options);
    ~RemoteGameServicesClient() override;

    void SetDebugLogging(bool enabled) override { _debug = enabled; }
    void Activate(const GameServicesConfiguration& configuration) override;
    void SetDefaultLeaderboardForUI(std::string_view leaderboardId) override;
    void SignIn(SignInInteractivity mode, SignInHandler onResult) override;
    void SignOut() override;
    bool IsSignedIn() const override { return _player.has_value(); }
    std::string PlayerId() const override { return _player ? _player->PlayerId : std::string(); }
    /// The server's public id of this device's session (GET /v1/device), while signed in.
    std::string SessionId() const override { return _player ? _sessionId : std::string(); }
    void ShowLeaderboardUI() override;
    void ShowAchievementsUI() override;
    void SetRunHooks(RunHooks hooks) override {
        if (_presenter) _presenter->SetRunHooks(std::move(hooks));
    }
    bool SupportsLinkCodes() const override { return true; }
    void ShowLinkCodeUI() override;
    bool SupportsSignOutEverywhere() const override { return true; }
    void SignOutEverywhere(ReportHandler onResult) override;
    /// The server replays each reported run before the score ranks.
    bool VerifiesRuns() const override { return true; }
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
    /// Requests under way, and results waiting for the platform phase.
    std::size_t Pending() const { return _transport->InFlight() + _results.Pending(); }

private:
    using Then = std::function<void(const ServicesResponse&)>;
    struct OpenGame {
        ConflictResolutionStrategy strategy = ConflictResolutionStrategy::UseLongestPlaytime;
        DataSource source = DataSource::ReadCacheOrNetwork;
        /// The contents the open read (the cache of ReadCacheOrNetwork).
        std::vector<std::uint8_t> data;
    };

    template <class... A>
    void Debug_(std::string_view pattern, const A&... args) const;
    /// Posts `handler(args...)` to the next platform phase.
    template <class H, class... A>
    void Answer_(H handler, A... args);
    void Send_(std::string method, std::string path, std::string body, Then then, bool withToken = true);
    void Pump_();
    /// One line on a failed request for the log: what was asked and what came back.
    static std::string Describe_(std::string_view what, const ServicesResponse& response);
    /// Fetches a leaderboard row's run for the view's Watch.
    void FetchRun_(const std::string& runId, const LeaderboardPage::RunFetched& done);
    /// A 401 outside a sign-in: the server ended this device's session (signed out elsewhere).
    void SessionEnded_();

    // The sign-in's steps.
    void WithSession_(std::function<void(bool ok, SignInStatus failure)> then);
    void CheckDevice_(bool renewed);
    void AskPlayer_(PlayerProfile shown);
    void SignedIn_(PlayerProfile profile);
    void SetDevice_(DeviceState state);
    void EnterCode_(PlayerProfile shown);
    void FinishSignIn_(SignInStatus status);

    PlatformChannel _results;
    std::unique_ptr<ServicesTransport> _transport;
    const ServicesCatalogue _catalogue;
    std::unique_ptr<LocalServicesPresenter> _presenter;
    RemoteServicesOptions _options;
    SessionTokenFile _session;
    std::string _token;
    std::string _sessionId;  // public, no secret: what the device's runs name as their session
    bool _pumping = false;
    bool _debug = false;
    bool _savedGamesEnabled = false;
    std::string _defaultLeaderboard;
    std::optional<PlayerProfile> _player;
    SignInHandler _pendingSignIn;
    SignInInteractivity _signInMode = SignInInteractivity::CanPromptOnce;
    bool _signingIn = false;
    std::map<std::string, OpenGame, std::less<>> _open;
};

}  // namespace zo
