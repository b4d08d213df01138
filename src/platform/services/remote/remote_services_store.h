#pragma once
/// The services server as a ServicesStore, for code that may wait for the network: the device
/// commands (`zeltaorvo --services-url URL services ...`) and the tests that run the store's
/// table of cases against a live server. The game itself uses RemoteGameServicesClient, which
/// never waits.
///
/// One store is one device: its session token (made with the first request that needs one, and
/// kept in a SessionTokenFile when one is given) names the device and its account to the server.
/// So the ids the interface passes (a player, a device) are those of this session: a player id
/// other than the session's account is refused, and Device() and SetDevice() are this device's.
/// Times are the server's own (the `nowMs` given are not sent).
#include <memory>
#include <optional>
#include <string>

#include "platform/services/local/local_services_presenter.h"
#include "platform/services/local/services_store.h"
#include "platform/services/remote/http_services_transport.h"
#include "platform/services/remote/session_token.h"

namespace zo {

class RemoteServicesStore final : public ServicesStore {
public:
    /// `session` (may be null) keeps the device's token between runs.
    RemoteServicesStore(HttpServicesSettings settings, std::optional<SessionTokenFile> session);

    std::optional<PlayerProfile> Profile(std::string_view defaultName) override;
    /// The account of this device, or nothing (none yet: LastError() says so, and HasAccount is
    /// false rather than the request failing).
    std::optional<PlayerProfile> ExistingProfile(bool* failed = nullptr);
    bool SetDisplayName(std::string_view playerId, std::string_view displayName) override;
    DeviceState Device(std::string_view deviceId) override;
    bool SetDevice(std::string_view deviceId, const DeviceState& state) override;
    std::vector<AchievementProgress> Achievements(std::string_view playerId) override;
    bool Unlock(std::string_view playerId, std::string_view achievementId, std::int64_t nowMs, bool* failed) override;
    bool AddSteps(std::string_view playerId, std::string_view achievementId, std::int32_t steps,
                  std::int32_t totalSteps, std::int64_t nowMs, bool* failed) override;
    /// The server keeps the run pending until a verifier accepts it; only then does the score rank.
    bool ReportScore(std::string_view leaderboardId, std::string_view playerId, std::int64_t score, std::int64_t nowMs,
                     const std::vector<std::uint8_t>& run) override;
    /// `viewerId`: empty or this session's account (another viewer cannot be asked for).
    std::optional<StoredRun> ReadRun(std::string_view runId, std::string_view viewerId, bool* failed) override;
    std::vector<StoredRun> PlayerRuns(std::string_view playerId, std::string_view leaderboardId,
                                      std::int32_t limit) override;
    /// This session's id (the device id is not sent: a store is one device).
    std::string SessionId(std::string_view deviceId) override;
    /// `sinceMs` must be 0 (all time) or the start of this UTC week or day: the server's spans.
    std::vector<LeaderboardEntry> TopScores(std::string_view leaderboardId, std::int64_t sinceMs,
                                            std::int32_t limit) override;
    LeaderboardNeighbourhood ScoresAround(std::string_view leaderboardId, std::string_view playerId,
                                          std::int64_t sinceMs, std::int32_t radius) override;
    std::optional<SavedGameVersion> CurrentSavedGame(std::string_view playerId, std::string_view name,
                                                     bool* failed) override;
    std::optional<SavedGameVersion> PreviousSavedGame(std::string_view playerId, std::string_view name) override;
    std::vector<SavedGameVersion> SavedGames(std::string_view playerId) override;
    std::optional<SavedGameCommitResult> Commit(std::string_view playerId, const SavedGameCommit& commit) override;
    const std::string& LastError() const override { return _error; }

    // ---- Beyond the store: accounts on several devices ----
    /// A fresh one-time code that joins another device to this account.
    std::optional<LinkCode> MakeLinkCode();
    /// Joins this device to the account of `code`, and signs it in there.
    std::optional<PlayerProfile> Join(std::string_view code);
    /// Ends every session of the account; this device gets a new one, signed out.
    bool SignOutEverywhere();

    /// Whether this device has a session (a token) yet.
    bool HasSession() const { return !_token.empty(); }
    /// The HTTP status of the last answer (0: none came).
    std::int32_t LastStatus() const { return _lastStatus; }
    /// Requests that got no answer or a refusal other than 404 (nothing there), since the start.
    std::int32_t Failures() const { return _failures; }

private:
    /// Sends a request with this device's session (made first when there is none). Nothing, with
    /// LastError set, when no 2xx answer came; `status` gets the answer's status.
    std::optional<std::string> Call_(const std::string& method, const std::string& path, const std::string& body);
    bool EnsureSession_();
    bool IsMine_(std::string_view playerId);
    std::optional<std::string> SpanOf_(std::int64_t sinceMs);
    void Fail_(std::string_view what, const ServicesResponse& response);

    HttpServicesConnection _connection;
    std::optional<SessionTokenFile> _session;
    std::string _token;
    std::string _playerId;
    std::string _error;
    std::int32_t _lastStatus = 0;
    std::int32_t _failures = 0;
};

}  // namespace zo
