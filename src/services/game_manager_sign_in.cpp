// Sign-in, the platform's views and the leaderboard.
#include <fmt/format.h>

#include <limits>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "services/game_manager.h"

namespace zo {

void GameManager::Authenticate() { Authenticate_(SignInInteractivity::CanPromptOnce); }

void GameManager::AuthenticateWithPrompt() {
    if (_authenticated || _authenticating) {
        Log::Warning("Ignoring repeated call to Authenticate().");
        return;
    }
    _signInAskedByThePlayer = true;
    Authenticate_(SignInInteractivity::CanPromptAlways);
}

void GameManager::Authenticate_(SignInInteractivity mode) {
    if (_authenticated || _authenticating) {
        Log::Warning("Ignoring repeated call to Authenticate().");
        return;
    }
    if (_authenticateAttemps < std::numeric_limits<std::int32_t>::max()) ++_authenticateAttemps;
    _client.SetDebugLogging(GameConsts::PLAY_GAMES_DEBUG_ENABLED);
    _client.Activate(GameServicesConfiguration{.enableSavedGames = true});
    _client.SetDefaultLeaderboardForUI(_ids.leaderboard_el_mejor_de_los_mejores);
    _authenticating = true;
    _client.SignIn(mode, Handler_(&GameManager::SignInResult));
}

void GameManager::SignInResult(SignInStatus status) {
    _authenticating = false;
    _authenticated = status == SignInStatus::Success;
    if (!_authenticated) {
        Log::Warning("Failed to sign in with Google Play Games.");
    } else {
        Log::Info("Login successful!");
        LoadFromCloud();
    }
    // Only the start-up sign-in moves on from the splash screen: the player's own (the options
    // dialog's, on the main screen before any game, while CurrentScene still says splash_scene)
    // must not reload the scene the player is on.
    const bool askedByThePlayer = _signInAskedByThePlayer;
    _signInAskedByThePlayer = false;
    if (_currentScene != Scenes::splash_scene || askedByThePlayer) return;
    // Straight to the scene loader: CurrentScene stays splash_scene until the player first starts a
    // game. The splash scene is meant to hold a loader; without one the main scene loads at once
    // rather than the player being left on the splash screen.
    if (_loadThroughSceneLoader && _loadThroughSceneLoader(Scenes::main_scene)) return;
    _world.LoadScene(EnumName(Scenes::main_scene));
}

void GameManager::SignOut() {
    Log::Info("SignOut");
    _client.SignOut();
}

void GameManager::ShowLinkCodeUI() {
    if (_authenticated)
        _client.ShowLinkCodeUI();
    else
        Log::Info("Not uthenticated");
}

void GameManager::SignOutEverywhere() {
    Log::Info("SignOutEverywhere");
    if (!_authenticated) {
        Log::Info("Not uthenticated");
        return;
    }
    _client.SignOutEverywhere(Handler_(&GameManager::SignedOutEverywhere));
}

void GameManager::SignedOutEverywhere(bool success) {
    if (!success) {
        Log::Warning("Failed to sign out on every device.");
        return;
    }
    Log::Info("Signed out on every device.");
    // The platform ended this device's session too: the game plays signed out from now on, so that
    // nothing is sent in vain and the options offer the sign-in again.
    _authenticated = false;
}

void GameManager::ShowLeaderboardUI() {
    if (_authenticated)
        _client.ShowLeaderboardUI();
    else
        Log::Info("Not uthenticated");
}

void GameManager::ShowOwnRunsUI() {
    if (_showOwnRuns) _showOwnRuns();
}

void GameManager::ShowAchievementsUI() {
    if (_authenticated)
        _client.ShowAchievementsUI();
    else
        Log::Info("Not uthenticated");
}

void GameManager::PostToLeaderboard() {
    // A platform that replays each run ranks what a run can prove: the score of the game being
    // left. Any other platform's board holds the lifetime total of the progress record.
    const std::int64_t gameScore = std::exchange(_gameScore, 0);
    const std::int64_t score = _client.VerifiesRuns() ? gameScore : _gameProgress.Score();
    if (!_authenticated || score <= _maxScorePosted) {
        Log::Warning("Not reporting score, auth = {0} score <= {1}", _authenticated, _maxScorePosted);
        return;
    }
    Log::Info("PostToLeaderboard: {0}", score);
    // The game's run is still being recorded (its scene runs until the next one replaces it): the
    // score goes with the run once it has ended.
    if (_runsRecorded) {
        _runReportDue = true;
        _runReportScore = score;
        return;
    }
    ReportScore_(score, {});
}

void GameManager::RunEnded(std::int64_t runScore, std::vector<std::uint8_t> run) {
    if (!std::exchange(_runReportDue, false)) return;
    const std::int64_t score = _client.VerifiesRuns() ? runScore : _runReportScore;
    if (!_authenticated || score <= _maxScorePosted) {
        Log::Warning("Not reporting score, auth = {0} score <= {1}", _authenticated, _maxScorePosted);
        return;
    }
    if (run.size() > kMaxReportedRunBytes) {
        Log::Warning("Not reporting score {0}: its run takes {1} bytes, more than the {2} a report may carry", score,
                     run.size(), kMaxReportedRunBytes);
        if (_showNotice) _showNotice("Score not sent", "This game's recording is too long to be checked.");
        return;
    }
    Log::Info("Reporting score {0} with its run ({1} bytes)", score, run.size());
    ReportScore_(score, std::move(run));
}

void GameManager::ReportScore_(std::int64_t score, std::vector<std::uint8_t> run) {
    const bool checked = _client.VerifiesRuns();
    _client.ReportScore(
        score, _ids.leaderboard_el_mejor_de_los_mejores, std::move(run), [self = _self, score, checked](bool taken) {
            const auto manager = self.lock();
            if (!manager || !manager->_showNotice) return;
            if (!taken)
                manager->_showNotice("Score not sent", "The game services did not take it.");
            else if (checked)
                manager->_showNotice("Verifying your score", fmt::format("Your run of {} is being replayed.", score));
        });
    // Counted as posted whatever the report's result: nothing is retried in this run.
    _maxScorePosted = score;
}

}  // namespace zo
