// Sign-in, the platform's views and the leaderboard.
#include <limits>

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
    const std::int64_t score = _gameProgress.Score();
    if (_authenticated && score > _maxScorePosted) {
        Log::Info("PostToLeaderboard: {0}", score);
        _client.ReportScore(score, _ids.leaderboard_el_mejor_de_los_mejores, {}, [](bool) {});
        // Counted as posted whatever the report's result: nothing is retried in this run.
        _maxScorePosted = score;
    } else {
        Log::Warning("Not reporting score, auth = {0} score <= {1}", _authenticated, _maxScorePosted);
    }
}

}  // namespace zo
