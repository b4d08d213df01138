#pragma once
/// The game-services client: sign-in, achievements, the leaderboard and cloud saved games of the
/// game-services platform, as the game uses them.
///
/// Every request returns at once. Its result comes later, through the handler passed with it: the
/// client posts the result to its world's platform queue (platform/core/platform_queue.h), and
/// World::Step runs the due handlers in its platform-results phase. A handler is never called
/// inside the request that passes it, and is called exactly once, unless the client is destroyed
/// first (handlers still waiting are then dropped uncalled).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/game_services_types.h"
#include "platform/services/saved_game_metadata.h"

namespace zo {

/// What the platform's views may do with recorded games (runs): the game gives them.
struct RunHooks {
    /// Opens the game's list of the player's own last runs, kept on this device (may be empty).
    std::function<void()> showOwnRuns;
    /// Plays a run (its compressed bytes, as the platform keeps them) inside the game. Returns why
    /// it cannot, in a player's words ("it was played by another version of the game"), or empty
    /// when it starts. May be empty: runs cannot be watched.
    std::function<std::string(std::string_view runBytes)> watchRun;
};

class GameServicesClient {
public:
    using SignInHandler = std::function<void(SignInStatus)>;
    /// Gets whether the platform accepted the report; the game may ignore it.
    using ReportHandler = std::function<void(bool success)>;
    using OpenHandler = std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)>;
    /// Gets the saved game's bytes: empty when nothing was ever committed (or on failure).
    using ReadHandler = std::function<void(SavedGameRequestStatus, const std::vector<std::uint8_t>&)>;
    using CommitHandler = std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)>;

    virtual ~GameServicesClient() = default;

    // ---- Set-up ----
    /// Turns the client's own debug lines in the log on or off.
    virtual void SetDebugLogging(bool enabled) = 0;
    /// Configures and initialises the client and makes it the platform all later requests go to.
    virtual void Activate(const GameServicesConfiguration& configuration) = 0;
    /// The leaderboard the leaderboard view opens on.
    virtual void SetDefaultLeaderboardForUI(std::string_view leaderboardId) = 0;

    // ---- The player ----
    /// Signs the player in. The handler gets Success or the kind of failure.
    virtual void SignIn(SignInInteractivity mode, SignInHandler onResult) = 0;
    /// Signs the player out; later requests fail as not signed in.
    virtual void SignOut() = 0;
    /// Whether the player is signed in now.
    virtual bool IsSignedIn() const = 0;
    /// The signed-in player's id on the platform (what a recorded game names as its player), or
    /// empty while signed out or on a platform without ids.
    virtual std::string PlayerId() const { return {}; }
    /// The public id of this device's session with the platform (16 lower-case hex digits, no
    /// secret), what a recorded game names as its session; empty while signed out or on a
    /// platform without sessions.
    virtual std::string SessionId() const { return {}; }
    /// Show the platform's own views over the game.
    virtual void ShowLeaderboardUI() = 0;
    virtual void ShowAchievementsUI() = 0;
    /// What the views may do with runs (a leaderboard row's Watch, the player's own runs).
    virtual void SetRunHooks(RunHooks hooks) { (void)hooks; }

    // ---- One account on several devices ----
    /// Whether another device can join this account with a one-time link code: the sign-in prompt
    /// then offers "I have a code", and ShowLinkCodeUI shows a code.
    virtual bool SupportsLinkCodes() const = 0;
    /// Shows a fresh link code (or why there is none) over the game. Signed in only.
    virtual void ShowLinkCodeUI() = 0;
    /// Whether SignOutEverywhere can be asked for.
    virtual bool SupportsSignOutEverywhere() const = 0;
    /// Ends the session of every device of the account, this one's included: the player is signed
    /// out here, and other devices must join again. The handler gets whether the platform did it.
    virtual void SignOutEverywhere(ReportHandler onResult) = 0;
    /// Whether the platform checks the run that comes with a score before it ranks it (a services
    /// server replays it); a platform that does not ranks a report at once.
    virtual bool VerifiesRuns() const { return false; }

    // ---- Scores and achievements ----
    /// Reports a score with the run that earned it: `run` is the run file's bytes (the gzip text of
    /// app/run_file.h), empty when there is none. A platform that checks runs ranks the score only
    /// once the run is verified; success means the report was taken.
    virtual void ReportScore(std::int64_t score, std::string_view leaderboardId, std::vector<std::uint8_t> run,
                             ReportHandler onResult) = 0;
    /// Reports an achievement's progress in percent; 100 unlocks it.
    virtual void ReportProgress(std::string_view achievementId, double percent, ReportHandler onResult) = 0;
    /// Adds steps to an incremental achievement.
    virtual void IncrementAchievement(std::string_view achievementId, std::int32_t steps, ReportHandler onResult) = 0;

    // ---- Saved games ----
    /// Opens the saved game `filename`, resolving conflicts between versions with `strategy`. A
    /// saved game that does not exist yet is opened as a new, empty one. Needs saved games enabled
    /// (Activate) and a signed-in player.
    virtual void OpenWithAutomaticConflictResolution(std::string_view filename, DataSource source,
                                                     ConflictResolutionStrategy strategy, OpenHandler onResult) = 0;
    /// Reads the contents of a saved game that an open returned.
    virtual void ReadBinaryData(const SavedGameMetadata& game, ReadHandler onResult) = 0;
    /// Replaces the contents of an opened saved game with `data` and applies `update` to its
    /// metadata; the handler gets the new metadata.
    virtual void CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update,
                              std::vector<std::uint8_t> data, CommitHandler onResult) = 0;
};

}  // namespace zo
