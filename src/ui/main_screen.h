#pragma once
/// The main screen, the hub between games: the player's coins and total score, the start of a
/// game with the ship shown in the selector, the game-services views for a signed-in player, the
/// about dialog, and the music.
#include "platform/core/game_object.h"

namespace zo {

class Text;
class DialogController;

class MainScreen : public Component {
    ZO_COMPONENT(MainScreen, Component)
public:
    /// The player's coins, in "N0".
    Ref<Text> CoinsText;
    /// The player's total score, with at least ten digits.
    Ref<Text> ScoreText;
    Ref<DialogController> AboutDialog;

    void Reflect(FieldVisitor& v) override;
    /// Decides the sign-in-only buttons, shows the statistics and starts the music.
    void Start() override;
    /// Shows the statistics again, so that they always follow the progress record.
    void Update() override;

    /// Starts a game with the ship shown in the selector, if the player owns it; otherwise does
    /// nothing.
    void LoadEndlessScene();
    /// The game-services views; while signed out the game manager only logs.
    void ShowAchievementsUI();
    void ShowLeaderboardUI();
    /// The player's own last runs on this device, to watch.
    void ShowOwnRunsUI();
    /// Opens the about dialog.
    void ShowAbout();
    /// Closes the about dialog (no completion step).
    void HideAbout();
    /// Shows the sign-in-only buttons while the player is signed in, and hides them otherwise (and
    /// "runs_button" the other way round: in their place, signed in the leaderboard leads to it): a
    /// sign-in (or a sign-out on every device) the player made on this screen, in the options
    /// dialog, shows (or hides) them at once.
    void ShowSignInButtons();

    static void Operations(OperationTable<MainScreen>& t) {
        t.Add<&MainScreen::LoadEndlessScene>("LoadEndlessScene");
        t.Add<&MainScreen::ShowAchievementsUI>("ShowAchievementsUI");
        t.Add<&MainScreen::ShowLeaderboardUI>("ShowLeaderboardUI");
        t.Add<&MainScreen::ShowOwnRunsUI>("ShowOwnRunsUI");
        t.Add<&MainScreen::ShowAbout>("ShowAbout");
        t.Add<&MainScreen::HideAbout>("HideAbout");
    }

private:
    /// Finds "leaderboard_button" and "achievements_button" and shows them only to a signed-in
    /// player, and "runs_button" only to a signed-out one. Decided once per visit of the main scene.
    void InitButtons_();
    /// Coins and score of the progress record into their texts.
    void LoadPlayerStats_();

    Ref<GameObject> _leaderboardButton;
    Ref<GameObject> _achievementsButton;
    Ref<GameObject> _runsButton;
};

}  // namespace zo
