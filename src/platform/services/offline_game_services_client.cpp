/*
 * Each request that takes a handler becomes a posted failure: the method logs through Debug_,
 * captures by value what the answer needs and posts a closure to _results, so the handler runs
 * only after the call has returned. Activation, the default leaderboard, plain sign-out and the
 * two views have no handler and do nothing but log. The one piece of state that changes an answer
 * is _signInWaiting, which SignIn sets and its posted closure clears.
 */
#include "platform/services/offline_game_services_client.h"

#include <string>
#include <utility>

#include "platform/core/log.h"

namespace zo {

// Formats and logs only while debug logging is on. The template is defined here rather than in the
// header, so only the methods of this file can use it.
template <class... A>
void OfflineGameServicesClient::Debug_(std::string_view pattern, const A&... args) const {
    if (_debug) Log::Info(pattern, args...);
}

void OfflineGameServicesClient::Activate(const GameServicesConfiguration& configuration) {
    Debug_("GameServices: offline client active (saved games {0}); no game-services platform is available",
           configuration.enableSavedGames ? "enabled" : "disabled");
}

void OfflineGameServicesClient::SetDefaultLeaderboardForUI(std::string_view leaderboardId) {
    Debug_("GameServices: default leaderboard {0}", leaderboardId);
}

// The mode changes nothing but the log line. Two calls before the results are delivered answer
// Failed to the first and AlreadyInProgress to the second; a call after that delivery answers
// Failed again.
void OfflineGameServicesClient::SignIn(SignInInteractivity mode, SignInHandler onResult) {
    Debug_("GameServices: sign-in ({0}) cannot succeed offline", mode);
    const SignInStatus status = _signInWaiting ? SignInStatus::AlreadyInProgress : SignInStatus::Failed;
    // Only the attempt that answers Failed owns the flag; one turned away as AlreadyInProgress
    // must neither set nor clear it.
    if (status == SignInStatus::Failed) _signInWaiting = true;
    _results.Post([this, status, onResult = std::move(onResult)] {
        // Cleared before the handler runs, so that a handler which signs in again starts a new
        // attempt instead of being told one is in progress.
        if (status == SignInStatus::Failed) _signInWaiting = false;
        if (onResult) onResult(status);
    });
}

void OfflineGameServicesClient::SignOut() { Debug_("GameServices: sign-out (not signed in)"); }

void OfflineGameServicesClient::ShowLeaderboardUI() { Debug_("GameServices: no leaderboard view offline"); }

void OfflineGameServicesClient::ShowAchievementsUI() { Debug_("GameServices: no achievements view offline"); }

void OfflineGameServicesClient::SignOutEverywhere(ReportHandler onResult) {
    Debug_("GameServices: sign-out on every device (not signed in)");
    _results.Post([onResult = std::move(onResult)] {
        // The handler may be empty; its result is posted all the same and counts in PendingResults
        // until it is delivered.
        if (onResult) onResult(false);
    });
}

void OfflineGameServicesClient::ReportScore(std::int64_t score, std::string_view leaderboardId,
                                            std::vector<std::uint8_t> /*run*/, ReportHandler onResult) {
    Debug_("GameServices: score {0} for {1} not reported, not signed in", score, leaderboardId);
    _results.Post([onResult = std::move(onResult)] {
        if (onResult) onResult(false);
    });
}

void OfflineGameServicesClient::ReportProgress(std::string_view achievementId, double percent, ReportHandler onResult) {
    Debug_("GameServices: progress {0} of {1} not reported, not signed in", percent, achievementId);
    _results.Post([onResult = std::move(onResult)] {
        if (onResult) onResult(false);
    });
}

void OfflineGameServicesClient::IncrementAchievement(std::string_view achievementId, std::int32_t steps,
                                                     ReportHandler onResult) {
    Debug_("GameServices: {0} steps of {1} not reported, not signed in", steps, achievementId);
    _results.Post([onResult = std::move(onResult)] {
        if (onResult) onResult(false);
    });
}

void OfflineGameServicesClient::OpenWithAutomaticConflictResolution(std::string_view filename, DataSource,
                                                                    ConflictResolutionStrategy, OpenHandler onResult) {
    Debug_("GameServices: cannot open saved game {0}, not signed in", filename);
    // The answer carries metadata with only the file name filled in. The name is copied into a
    // string because the view may no longer be valid when the closure runs.
    SavedGameMetadata closed;
    closed.Filename = std::string(filename);
    _results.Post([closed = std::move(closed), onResult = std::move(onResult)] {
        if (onResult) onResult(SavedGameRequestStatus::AuthenticationError, closed);
    });
}

void OfflineGameServicesClient::ReadBinaryData(const SavedGameMetadata& game, ReadHandler onResult) {
    Debug_("GameServices: cannot read saved game {0}, not signed in", game.Filename);
    _results.Post([onResult = std::move(onResult)] {
        if (onResult) onResult(SavedGameRequestStatus::AuthenticationError, {});
    });
}

void OfflineGameServicesClient::CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate&,
                                             std::vector<std::uint8_t>, CommitHandler onResult) {
    Debug_("GameServices: cannot commit saved game {0}, not signed in", game.Filename);
    // The metadata is copied for the same reason, and handed back as the caller gave it: the
    // update and the data are ignored.
    _results.Post([game, onResult = std::move(onResult)] {
        if (onResult) onResult(SavedGameRequestStatus::AuthenticationError, game);
    });
}

}  // namespace zo
