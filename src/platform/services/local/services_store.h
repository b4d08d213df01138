#pragma once
/// What the local game-services platform keeps, behind an interface: the store of one platform.
///
/// The local platform keeps its state in a SQLite file in the services folder (SqliteServicesStore).
/// A networked platform (a server for many players) would implement the same interface with calls
/// to its server; docs/architecture.md says how. Every operation is one atomic step: a process
/// killed at any moment leaves the state before it or the state after it.
///
/// Times are milliseconds since the Unix epoch (UTC). Failures return false or nothing and set
/// LastError().
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/game_services_types.h"

namespace zo {

/// A player's account on the platform.
struct PlayerProfile {
    /// Stable, never shown; the key of everything the player owns.
    std::string PlayerId;
    std::string DisplayName;
    std::int64_t CreatedMs = 0;
    bool operator==(const PlayerProfile&) const = default;
};

/// What the platform keeps per device.
struct DeviceState {
    /// The player dismissed the sign-in prompt here: a sign-in that may prompt only once does not
    /// show it again.
    bool PromptDismissed = false;
    /// The player signed in here and has not signed out: later sign-ins need no prompt.
    bool SignedIn = false;
    bool operator==(const DeviceState&) const = default;
};

/// One achievement of one player.
struct AchievementProgress {
    std::string AchievementId;
    bool Unlocked = false;
    /// When it was unlocked (0 while locked).
    std::int64_t UnlockedMs = 0;
    /// Steps of an incremental achievement so far.
    std::int32_t Steps = 0;
    bool operator==(const AchievementProgress&) const = default;
};

/// A player's best score on a leaderboard within a time span.
struct LeaderboardEntry {
    std::int32_t Rank = 0;
    std::string PlayerId;
    std::string DisplayName;
    std::int64_t Score = 0;
    /// When this best score was reported.
    std::int64_t ReportedMs = 0;
    /// The run that earned it (StoredRun::RunId); empty for a score kept without one.
    std::string RunId;
    bool operator==(const LeaderboardEntry&) const = default;
};

/// What became of a reported run. A store with verifiers keeps a run "pending" until one has
/// replayed it: "accepted" when the replay earned what the run claims (only then does its score
/// rank), "rejected" when it did not (with the first frame where it went another way), and
/// "unverifiable" when it was played by a build the verifiers do not hold (kept, never ranked).
enum class RunStatus : std::uint8_t { Pending, Accepted, Rejected, Unverifiable };
/// "pending", "accepted", "rejected", "unverifiable".
std::string_view EnumName(RunStatus status);
std::optional<RunStatus> ParseRunStatus(std::string_view text);

/// A reported run as the store keeps it.
struct StoredRun {
    /// The store's id of the run: 1 to 64 characters of [A-Za-z0-9_.-].
    std::string RunId;
    std::string LeaderboardId;
    /// Its owner, the player who reported it.
    std::string PlayerId;
    std::string DisplayName;
    std::int64_t Score = 0;
    RunStatus Status = RunStatus::Pending;
    /// A rejected run's first frame at which the replay went another way.
    std::optional<std::int64_t> FirstBadFrame;
    /// Why it is not accepted, in one line (empty otherwise).
    std::string Reason;
    std::int64_t ReportedMs = 0;
    /// The run file's bytes (the gzip-compressed text of app/run_file.h); empty in listings.
    std::vector<std::uint8_t> Data;
    bool operator==(const StoredRun&) const = default;
};

/// A player's own row on a leaderboard within a time span, and the rows around it.
struct LeaderboardNeighbourhood {
    /// The player's best score in the span, ranked among everyone's (nothing: no report in it).
    std::optional<LeaderboardEntry> Me;
    /// The player's row with up to `radius` rows above it and `radius` below, best first (empty
    /// without `Me`).
    std::vector<LeaderboardEntry> Rows;
    bool operator==(const LeaderboardNeighbourhood&) const = default;
};

/// One stored version of a saved game.
struct SavedGameVersion {
    std::string Name;
    /// Numbered from 1 per saved game, in commit order.
    std::int64_t Version = 0;
    /// The version the commit was based on (0: a saved game opened as new).
    std::int64_t BaseVersion = 0;
    std::vector<std::uint8_t> Data;
    std::vector<std::uint8_t> Cover;
    std::string Description;
    std::int64_t PlayedMs = 0;
    std::int64_t ModifiedMs = 0;
};

/// What a commit asks for: the new contents, and the metadata it changes (unset: kept from the
/// version it replaces).
struct SavedGameCommit {
    std::string Name;
    /// The version the game opened (0 when it opened the saved game as new).
    std::int64_t BaseVersion = 0;
    std::vector<std::uint8_t> Data;
    std::optional<std::vector<std::uint8_t>> Cover;
    std::optional<std::string> Description;
    std::optional<std::int64_t> PlayedMs;
    std::int64_t ModifiedMs = 0;
    /// How a conflict is settled: another commit on the same base got there first.
    ConflictResolutionStrategy Strategy = ConflictResolutionStrategy::UseLongestPlaytime;
};

/// What a commit did.
struct SavedGameCommitResult {
    /// The saved game's current version after the commit.
    SavedGameVersion Current;
    /// Another commit on the same base had been made: the two were settled by the strategy.
    bool Conflict = false;
    /// Whether this commit's contents became the current version (false: it lost the conflict and
    /// is kept as the previous version).
    bool Won = true;
};

/// The version a commit makes: numbered after `newest` (the highest version stored of its saved
/// game, current or previous), with the metadata the commit leaves unset taken from `base`, the
/// version it was based on (null: a new saved game, or a base no longer kept).
SavedGameVersion IncomingSavedGame(const SavedGameCommit& commit, std::int64_t newest, const SavedGameVersion* base);

/// What committing `incoming` does to a saved game whose current version is `current`: a conflict
/// when another commit replaced the version it was based on, settled by the commit's strategy. The
/// store then keeps the winner as the current version and the other as the previous one.
SavedGameCommitResult SettleSavedGameCommit(const SavedGameCommit& commit,
                                            const std::optional<SavedGameVersion>& current,
                                            const SavedGameVersion& incoming);

class ServicesStore {
public:
    virtual ~ServicesStore() = default;

    // ---- Accounts and devices ----
    /// The account of this platform: made with `defaultName` the first time.
    virtual std::optional<PlayerProfile> Profile(std::string_view defaultName) = 0;
    virtual bool SetDisplayName(std::string_view playerId, std::string_view displayName) = 0;
    /// What the platform knows of one device (an unknown device: all clear).
    virtual DeviceState Device(std::string_view deviceId) = 0;
    virtual bool SetDevice(std::string_view deviceId, const DeviceState& state) = 0;

    // ---- Achievements ----
    /// Every achievement the player has progress on.
    virtual std::vector<AchievementProgress> Achievements(std::string_view playerId) = 0;
    /// Unlocks once; returns whether this call unlocked it (false: already unlocked, or a failure).
    virtual bool Unlock(std::string_view playerId, std::string_view achievementId, std::int64_t nowMs,
                        bool* failed) = 0;
    /// Adds steps; with `totalSteps` > 0 the achievement unlocks when the steps reach it. Returns
    /// whether this call unlocked it.
    virtual bool AddSteps(std::string_view playerId, std::string_view achievementId, std::int32_t steps,
                          std::int32_t totalSteps, std::int64_t nowMs, bool* failed) = 0;

    // ---- Leaderboards ----
    /// Reports `score` with the run that earned it (`run`: the run file's bytes; empty: none). The
    /// score counts when it beats the player's best of that day: at once in a store that ranks
    /// what it is told, or once a verifier accepts the run in one that checks runs (a server's,
    /// which refuses a report without a run). False on a failure or a refusal.
    virtual bool ReportScore(std::string_view leaderboardId, std::string_view playerId, std::int64_t score,
                             std::int64_t nowMs, const std::vector<std::uint8_t>& run) = 0;
    /// Each player's best score reported at or after `sinceMs` (0: all time), best first, ranked
    /// (equal scores share a rank), at most `limit` entries.
    virtual std::vector<LeaderboardEntry> TopScores(std::string_view leaderboardId, std::int64_t sinceMs,
                                                    std::int32_t limit) = 0;
    /// The player's ranked best at or after `sinceMs` and up to `radius` rows on either side of it,
    /// ranked as TopScores ranks them. This default reads the whole span through TopScores; a store
    /// over many players answers it with an index.
    virtual LeaderboardNeighbourhood ScoresAround(std::string_view leaderboardId, std::string_view playerId,
                                                  std::int64_t sinceMs, std::int32_t radius);

    // ---- Runs ----
    /// One reported run with its bytes, as `viewerId` may see it: anyone (an empty viewer too) an
    /// accepted run, its owner their own in any status. Nothing for a run that is not there or
    /// not to be shown to the viewer, or on a failure (`failed` set).
    virtual std::optional<StoredRun> ReadRun(std::string_view runId, std::string_view viewerId, bool* failed) = 0;
    /// The player's own runs, newest first, at most `limit`, without their bytes; only those of
    /// `leaderboardId` when it is not empty.
    virtual std::vector<StoredRun> PlayerRuns(std::string_view playerId, std::string_view leaderboardId,
                                              std::int32_t limit) = 0;
    /// The public id of the device's session: 16 lower-case hex digits, random, made with the
    /// session (a new session, a new id), and no secret. A run names it as the session that played
    /// it. Empty on a failure.
    virtual std::string SessionId(std::string_view deviceId) = 0;

    // ---- Saved games ----
    /// The current version of the player's saved game `name`, or nothing when it was never
    /// committed (or on a failure: see `failed`).
    virtual std::optional<SavedGameVersion> CurrentSavedGame(std::string_view playerId, std::string_view name,
                                                             bool* failed) = 0;
    /// The version kept beside the current one: the loser of the last conflict, or the version the
    /// current one replaced.
    virtual std::optional<SavedGameVersion> PreviousSavedGame(std::string_view playerId, std::string_view name) = 0;
    /// Every saved game's current version, by name.
    virtual std::vector<SavedGameVersion> SavedGames(std::string_view playerId) = 0;
    /// Stores a new version in one transaction. Nothing on a failure.
    virtual std::optional<SavedGameCommitResult> Commit(std::string_view playerId, const SavedGameCommit& commit) = 0;

    virtual const std::string& LastError() const = 0;
};

}  // namespace zo
