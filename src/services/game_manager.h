#pragma once
/// The application-wide manager: the one object that lives for the whole run, outside every scene.
/// It owns the live progress and settings records, remembers the ship chosen for the next game,
/// buys ships, switches scenes and decides when progress is saved; it also signs the player in to
/// the game-services platform, reports achievements and the leaderboard score, and keeps the
/// progress record in a cloud saved game.
///
/// Set-up: the program calls GameManager::Configure once, before anything asks for Instance(), with
/// the engine world, the key-value store and the game-services client (all of which must outlive
/// the manager), and the links below (GameRuntime does). Every result handler of this class runs in
/// the platform-results phase of World::Step, where the client's results are delivered.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/key_bindings.h"
#include "platform/render/image.h"
#include "platform/services/game_services_client.h"
#include "progress/game_progress.h"
#include "progress/game_settings.h"
#include "progress/ship_info.h"
#include "services/achievement_config.h"
#include "services/game_ids.h"
#include "services/gpgs_ids.h"
#include "services/scenes.h"

namespace zo {

class World;
class KeyValueStore;

/// What the manager reaches beyond the world, the store and the client.
struct GameManagerLinks {
    /// The game-services identifiers (see LoadServiceIds).
    GPGSIds Ids;
    /// Loads `scene` through the live scene loader (SceneLoaderController.Instance, which shows the
    /// loading panel) and returns true; returns false when no live loader exists. Unset: there is
    /// never a loader, and scenes load at once by name.
    std::function<bool(Scenes scene)> LoadThroughSceneLoader;
    /// The screen's current pixels, at the screen's size (the renderer's capture). Unset, or an
    /// empty picture: there is no screen to capture, and cloud saves go without a cover image.
    std::function<Image()> CaptureScreen;
    /// Shows the player a short notice over the screen (a title and why). Unset: only the log
    /// hears of it.
    std::function<void(std::string_view title, std::string_view detail)> ShowNotice;
    /// Opens the list of the player's own last runs on this device. Unset: there is none to show.
    std::function<void()> ShowOwnRuns;
};

class GameManager {
public:
    /// Name of the cloud saved game that holds the progress record.
    static constexpr std::string_view ZELTAORVO_SAVE_FILE_ = "ZELTAORVO_SAVE_FILE";

    /// Gives the manager what it needs; call before the first Instance(). The references must stay
    /// valid until Shutdown() (or the end of the program). Configuring again after the instance
    /// exists changes nothing for it; call Shutdown() first.
    static void Configure(World& world, KeyValueStore& store, GameServicesClient& client, GameManagerLinks links);
    /// The single instance, made the first time it is asked for: it caps the frame rate at 60 and
    /// reads both records from the key-value store. Throws std::logic_error before Configure.
    static GameManager& Instance();
    /// Whether the instance has been made.
    static bool Exists();
    /// Ends the instance and forgets the configuration (at the end of the program, or of a test).
    /// Results that arrive for the ended instance are dropped.
    static void Shutdown();

    /// The instance and its configuration set aside while another game runs in the same program (a
    /// run watched from the menu, on records of its own): from construction on there is no instance
    /// and no configuration, so the other game's runtime configures and makes its own; destruction
    /// shuts that one down and puts these back as they were. Results that arrive for the set-aside
    /// instance meanwhile still reach it.
    class SetAside {
    public:
        SetAside();
        ~SetAside();
        SetAside(const SetAside&) = delete;
        SetAside& operator=(const SetAside&) = delete;

    private:
        std::shared_ptr<GameManager> _instance;
        std::shared_ptr<void> _configuration;
    };

    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;
    ~GameManager();

    // ---- State (changed only by the manager's own operations) ----
    /// The live progress record, for the whole run.
    zo::GameProgress& GameProgress() { return _gameProgress; }
    const zo::GameProgress& GameProgress() const { return _gameProgress; }
    /// The live settings record, for the whole run.
    zo::GameSettings& GameSettings() { return _gameSettings; }
    const zo::GameSettings& GameSettings() const { return _gameSettings; }
    /// The best score of a single game on this device, kept under its own key (0 before any).
    std::int64_t BestScore() const { return _bestScore; }
    /// A game has ended with `score`: a score above the best becomes the best and is stored at
    /// once (a store that cannot write is logged and shown in a notice; the best still counts for
    /// the run). Returns whether the best was raised.
    bool RecordScore(std::int64_t score);
    /// A sign-in is under way.
    bool Authenticating() const { return _authenticating; }
    /// The player is signed in; never cleared once set.
    bool Authenticated() const { return _authenticated; }
    /// Sign-ins started in this run.
    std::int32_t AuthenticateAttemps() const { return _authenticateAttemps; }
    /// What the next opened saved game is for: set, a write; clear, a read.
    bool Saving() const { return _saving; }
    /// The scene last asked for through LoadScene (splash_scene until then).
    Scenes CurrentScene() const { return _currentScene; }
    /// The cover image of cloud saves, captured by the first cloud write of the run.
    const std::optional<Image>& Screenshot() const { return _screenshot; }
    /// The score last posted to the leaderboard in this run.
    std::int64_t MaxScorePosted() const { return _maxScorePosted; }
    /// The catalogue entry of the ship for the next game; null until one is chosen.
    const std::shared_ptr<const ShipInfo>& SelectedShipInfo() const { return _selectedShipInfo; }
    /// A purchase is under way (only inside BuyShip).
    bool BuyingShip() const { return _buyingShip; }
    /// The achievement table.
    const GameIds& AchievementTable() const { return _gameIds; }
    const GPGSIds& Ids() const { return _ids; }

    // ---- Ships, scenes and saving ----
    /// Chooses the ship for the next game. An entry with the selected entry's id leaves the earlier
    /// entry selected. A null entry is refused with a warning.
    void SetSelectedShip(std::shared_ptr<const ShipInfo> shipInfo);
    /// Remembers `scene` as the current one and loads it through the live scene loader, or at once
    /// (at the end of this frame) by name when no loader is live.
    void LoadScene(Scenes scene);
    /// Leaving a game: saves a dirty record (locally, then to the cloud when signed in), reports
    /// achievements and the leaderboard score, and loads the main scene.
    void QuitToMainScene();
    /// Writes the progress record and starts a cloud write, dirty or not.
    void SaveProgress();
    /// Buys a catalogue entry with coins (equal coins are enough) and saves at once. An owned ship
    /// or too few coins is refused with a log line; a call made while a purchase is under way is
    /// ignored.
    void BuyShip(const ShipInfo& shipInfo);
    /// Writes the live settings record to the key-value store (the options dialog's save). Returns
    /// false, logged by the record and shown in a notice, when the store cannot write.
    bool SaveSettings();
    /// The last save before the program ends: writes the progress record when it holds what is not
    /// yet stored (an earlier save failed). False, with the cause in a person's words in `why`,
    /// when it still cannot be written; the player's last progress is then lost.
    bool SaveBeforeExit(std::string* why);
    /// The keys the game is played with from now on, stored under their own key (the controls
    /// dialog's save). Returns false, logged, when the store cannot write; the keys apply anyway.
    bool SaveKeyBindings(const KeyBindings& bindings);

    // ---- Sign-in, achievements and the leaderboard ----
    /// Starts the sign-in (prompting at most once). Refused with a warning while signed in or
    /// signing in. Its result arrives in SignInResult.
    void Authenticate();
    /// Starts a sign-in that may always show the platform's prompt: the player asked for it (the
    /// options dialog's sign-in button). Refused like Authenticate; its result arrives in
    /// SignInResult too, which then loads no scene: the player stays where they asked.
    void AuthenticateWithPrompt();
    /// Handler of the sign-in result: a success starts the cloud read; in the splash scene either
    /// result then loads the main scene.
    void SignInResult(SignInStatus status);
    void SignOut();
    /// Whether the platform lets another device join this account with a link code, and end the
    /// sessions of every device (a services server does; the local platform has one account per
    /// folder).
    bool OffersLinkCodes() const { return _client.SupportsLinkCodes(); }
    bool OffersSignOutEverywhere() const { return _client.SupportsSignOutEverywhere(); }
    /// Shows a link code for another device; while signed out it only logs.
    void ShowLinkCodeUI();
    /// Ends the session of every device of the account (the options' "Sign out on every device").
    /// Once the platform has done it, this device plays signed out until the player signs in again.
    void SignOutEverywhere();
    /// Its handler.
    void SignedOutEverywhere(bool success);
    /// The platform's views; while signed out they only log.
    void ShowLeaderboardUI();
    void ShowAchievementsUI();
    /// The player's own last runs on this device, to watch: signed in or not.
    void ShowOwnRunsUI();
    /// Posts a score when signed in and it is above the last score posted in this run: on a
    /// platform that verifies runs (VerifiesRuns) the score of the game being left (SetGameScore),
    /// which its run proves; on any other the lifetime total of the progress record. Where the games' runs are recorded
    /// (SetRunsRecorded) the report waits for the game's run to end and goes with it (RunEnded).
    void PostToLeaderboard();
    /// The score of the game being left, which PostToLeaderboard reports (GameController::ExitGame
    /// sets it before QuitToMainScene; each report takes it, so it is 0 again after).
    void SetGameScore(std::int64_t score) { _gameScore = score; }
    /// Whether the program records each game as a run (app/run_recorder.h) and hands it to RunEnded.
    void SetRunsRecorded(bool recorded) { _runsRecorded = recorded; }
    /// Whether a game left signed in waits for its run to be reported.
    bool RunReportDue() const { return _runReportDue; }
    /// The run of a game has ended: `score` is what it claims and `run` its file's bytes (the gzip
    /// text of app/run_file.h). A report that waits for it goes now with the run, and with the
    /// run's own score where the platform verifies runs (the lifetime total elsewhere); one whose run is larger than
    /// kMaxReportedRunBytes is not sent (logged and shown).
    void RunEnded(std::int64_t score, std::vector<std::uint8_t> run);
    /// The most a report's run may take, compressed: a services server refuses a larger one.
    static constexpr std::size_t kMaxReportedRunBytes = std::size_t{1} << 20;
    /// Unlocks one achievement, once per run; does nothing while signed out.
    void UnlockAchievement(const AchievementConfig& achievement);
    /// Adds steps to send with the next FlushAchievements (the sum stops at the type's maximum).
    void IncrementAchievement(std::string_view id, std::int32_t steps);
    /// Sends the pending steps (in the order of their ids) when signed in.
    void FlushAchievements();

    // ---- Cloud save ----
    /// Starts reading the cloud saved game; its contents are merged into the live record.
    void LoadFromCloud();
    /// Handler of an open: writes the record (write mode) or reads the saved game (read mode),
    /// whichever Saving says when the result arrives.
    void SavedGameOpened(SavedGameRequestStatus status, const SavedGameMetadata& game);
    /// Handler of a read: merges what was read into the live record.
    void SavedGameLoaded(SavedGameRequestStatus status, std::span<const std::uint8_t> data);
    /// Handler of a commit: only logs.
    void SavedGameWritten(SavedGameRequestStatus status, const SavedGameMetadata& game);
    /// Copies the screen into Screenshot and returns it (empty when there is no screen to capture).
    const std::optional<Image>& CaptureScreenshot();

private:
    GameManager(World& world, KeyValueStore& store, GameServicesClient& client, GameManagerLinks links);

    void Authenticate_(SignInInteractivity mode);
    void ReportAllProgress_();
    /// Sends the report (with the run's bytes, or none) and tells the player what became of it.
    void ReportScore_(std::int64_t score, std::vector<std::uint8_t> run);
    void AutoSave_();
    /// Writes the progress record; a failure is shown to the player, and the record stays dirty so
    /// that the next save point writes it.
    void SaveProgressToDisk_();
    /// Tells the player (notice and log) that `what` could not be saved, why, and what happens next.
    void ShowSaveFault_(std::string_view what, std::string_view next);
    void UnlockProgressBasedAchievements_();
    void SaveToCloud_();
    void ProcessCloudData_(std::span<const std::uint8_t> cloudData);
    /// Opens the cloud saved game with the one handler both modes share.
    void OpenSaveFile_();
    /// Makes a handler that calls `method` on the instance if it still exists when the result comes.
    template <class... A>
    std::function<void(A...)> Handler_(void (GameManager::*method)(A...));

    World& _world;
    KeyValueStore& _store;
    GameServicesClient& _client;
    GPGSIds _ids;
    GameIds _gameIds;
    std::function<bool(Scenes)> _loadThroughSceneLoader;
    std::function<Image()> _captureScreen;
    std::function<void(std::string_view, std::string_view)> _showNotice;
    std::function<void()> _showOwnRuns;
    std::int64_t _lastNoticeFrame = -1;
    std::weak_ptr<GameManager> _self;

    zo::GameProgress _gameProgress;
    zo::GameSettings _gameSettings;
    std::int64_t _bestScore = 0;
    bool _authenticating = false;
    bool _authenticated = false;
    std::int32_t _authenticateAttemps = 0;
    bool _saving = false;
    Scenes _currentScene = Scenes::splash_scene;
    std::optional<Image> _screenshot;
    std::int64_t _maxScorePosted = 0;
    std::int64_t _gameScore = 0;
    std::int64_t _runReportScore = 0;  // what a report waiting for its run posts on an unverifying platform
    bool _runsRecorded = false;
    bool _runReportDue = false;
    /// The sign-in under way is the player's own (AuthenticateWithPrompt), not the start-up one.
    bool _signInAskedByThePlayer = false;
    /// Real time of the run (ms) already counted into a cloud save's played time.
    std::int64_t _playedMsSaved = 0;
    std::shared_ptr<const ShipInfo> _selectedShipInfo;
    bool _buyingShip = false;
    std::map<std::string, bool, std::less<>> _unlockedAchievements;
    std::map<std::string, std::int32_t, std::less<>> _pendingIncrements;
};

template <class... A>
std::function<void(A...)> GameManager::Handler_(void (GameManager::*method)(A...)) {
    return [self = _self, method](A... args) {
        if (const std::shared_ptr<GameManager> manager = self.lock()) ((*manager).*method)(args...);
    };
}

}  // namespace zo
