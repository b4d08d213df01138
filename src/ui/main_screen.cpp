/*
 * Keeps the main screen in step with the player's record and passes its button presses on. Start
 * looks up three buttons by name, sets their visibility from the sign-in state and starts the
 * music if there is a sound manager; Update then formats coins and score anew each frame. Starting
 * a game hands the selected ship to the game manager before asking it for the endless scene.
 */
#include "ui/main_screen.h"

#include <string>

#include "audio/sound_manager.h"
#include "platform/core/world.h"
#include "platform/widgets/text.h"
#include "services/game_manager.h"
#include "ui/dialog_controller.h"
#include "ui/number_format.h"
#include "ui/ship_selector.h"

namespace zo {

namespace {
constexpr std::string_view kLeaderboardButtonName = "leaderboard_button";
constexpr std::string_view kAchievementsButtonName = "achievements_button";
constexpr std::string_view kRunsButtonName = "runs_button";

/// Sets the text only when it changes: the statistics are refreshed every frame.
void ShowText(Text* text, std::string value) {
    // The value is still formatted on each call; the comparison spares only the assignment to the
    // widget. A missing text is skipped.
    if (text && text->text != value) text->text = std::move(value);
}
}  // namespace

void MainScreen::Reflect(FieldVisitor& v) {
    v.Field("CoinsText", CoinsText);
    v.Field("ScoreText", ScoreText);
    v.Field("AboutDialog", AboutDialog);
}

void MainScreen::Start() {
    InitButtons_();
    LoadPlayerStats_();
    if (SoundManager* sound = SoundManager::Instance.get()) sound->PlayMusic();
}

void MainScreen::Update() { LoadPlayerStats_(); }

void MainScreen::InitButtons_() {
    _leaderboardButton = world().Find(kLeaderboardButtonName);
    _achievementsButton = world().Find(kAchievementsButtonName);
    _runsButton = world().Find(kRunsButtonName);
    ShowSignInButtons();
}

void MainScreen::ShowSignInButtons() {
    // InitButtons_ fills the references, so a call before Start finds them empty and changes
    // nothing. Each is tested on its own, so a scene may lack one button and still switch the
    // others.
    const bool signedIn = GameManager::Instance().Authenticated();
    if (GameObject* button = _leaderboardButton.get()) button->SetActive(signedIn);
    if (GameObject* button = _achievementsButton.get()) button->SetActive(signedIn);
    if (GameObject* button = _runsButton.get()) button->SetActive(!signedIn);
}

void MainScreen::LoadPlayerStats_() {
    const GameProgress& progress = GameManager::Instance().GameProgress();
    ShowText(CoinsText.get(), FormatN0(progress.Coins()));
    ShowText(ScoreText.get(), FormatScore(progress.Score()));
}

void MainScreen::LoadEndlessScene() {
    const ShipSelector* selector = ShipSelector::Instance.get();
    // Must come before the ownership test, which dereferences Selected.
    if (!selector || !selector->Selected) return;
    if (!IsShipOwned(*selector->Selected)) return;  // a ship that is not owned cannot be played
    GameManager& manager = GameManager::Instance();
    manager.SetSelectedShip(selector->Selected);
    manager.LoadScene(Scenes::endless_scene);
}

void MainScreen::ShowAchievementsUI() { GameManager::Instance().ShowAchievementsUI(); }

void MainScreen::ShowLeaderboardUI() { GameManager::Instance().ShowLeaderboardUI(); }

void MainScreen::ShowOwnRunsUI() { GameManager::Instance().ShowOwnRunsUI(); }

void MainScreen::ShowAbout() {
    if (DialogController* dialog = AboutDialog.get()) dialog->Show();
}

void MainScreen::HideAbout() {
    if (DialogController* dialog = AboutDialog.get()) dialog->Hide();
}

}  // namespace zo
