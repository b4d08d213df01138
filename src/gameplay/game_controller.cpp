/*
 * Keeps one game's counters and run state, stopping and starting play through the time scale.
 * Pause and GameOver set the scale to 0; Continue, Revive and ExitGame set it back to 1, Continue
 * by way of a callback handed to the closing dialog. The interface is looked up at each use, so
 * the state still changes when there is none.
 */
#include "gameplay/game_controller.h"

#include <vector>

#include "combat/bullet.h"
#include "gameplay/endless_screen.h"
#include "platform/core/world.h"
#include "progress/saturating.h"
#include "services/game_manager.h"
#include "ui/game_ui_controller.h"

namespace zo {

void GameController::Reflect(FieldVisitor& v) {
    v.Field("Waves", Waves);
    v.Field("Coins", Coins);
    v.Field("Score", Score);
    v.Field("EnemiesKilled", EnemiesKilled);
    v.Field("Paused", Paused);
    v.Field("IsGameOver", IsGameOver);
    v.Field("Coin", Coin);
    v.Field("HealItem", HealItem);
    v.Field("ShieldItem", ShieldItem);
    v.Field("UpgradeGunsItem", UpgradeGunsItem);
}

void GameController::Awake() {
    Instance = this;
    // Read before this game can record a score of its own, since GameOver may raise the stored
    // best and IsNewBest would then compare the score with itself. Without a manager the best
    // stays 0, so any positive score counts as new.
    if (GameManager::Exists()) _bestBeforeGame = GameManager::Instance().BestScore();
}

void GameController::Start() { StartGame(); }

void GameController::SetTimeScale_(float scale) { world().time().timeScale = scale; }

void GameController::StartGame() {
    IsGameOver = false;
    SetTimeScale_(1.0f);
}

void GameController::Pause() {
    SetTimeScale_(0.0f);
    Paused = true;
    if (GameUIController* ui = GameUIController::Instance.get()) ui->ShowPauseDialog();
}

void GameController::Continue() {
    const Ref<GameController> self(this);
    auto resume = [self] {
        // The dialog closes in real time; the scene may have gone in the meantime.
        if (GameController* controller = self.get()) {
            controller->SetTimeScale_(1.0f);
            controller->Paused = false;
        }
    };
    if (GameUIController* ui = GameUIController::Instance.get())
        ui->HidePauseDialog(resume);
    else
        resume();  // no dialog to wait for
}

void GameController::GameOver() {
    if (IsGameOver) return;
    SetTimeScale_(0.0f);
    // Set before the score is recorded and the dialog shown, so a further call during either
    // returns at the check above.
    IsGameOver = true;
    // Judged at every end: a revived game that ends again higher raises the best again.
    if (GameManager::Exists()) GameManager::Instance().RecordScore(Score);
    if (GameUIController* ui = GameUIController::Instance.get()) ui->ShowGameOverDialog();
}

void GameController::Revive() {
    std::vector<Bullet*> bullets;
    world().FindObjectsOfType(bullets);
    // The old bullets go before the new ship is created, so it does not start under the fire that
    // ended the last one.
    for (Bullet* bullet : bullets) world().Destroy(bullet->gameObject());
    GameUIController* ui = GameUIController::Instance.get();
    if (ui) ui->HideGameOverDialog();
    if (EndlessScreen* screen = EndlessScreen::Instance.get()) screen->SpawnPlayer();
    if (ui) ui->UpdateHealthSlider(1.0f);
    // Lets GameOver act again, so the next death records the score reached by then.
    IsGameOver = false;
    SetTimeScale_(1.0f);
}

void GameController::ExitGame() {
    if (_exited) return;
    _exited = true;
    // The game may be left while paused or over, when the scale is still 0.
    SetTimeScale_(1.0f);
    GameManager& manager = GameManager::Instance();
    manager.GameProgress().SetProgress(Score, static_cast<std::int64_t>(Coins), Waves, EnemiesKilled);
    manager.SetGameScore(Score);
    manager.QuitToMainScene();
}

void GameController::AddWave() {
    Waves = SaturatingAdd<std::int32_t>(Waves, 1);
    if (GameUIController* ui = GameUIController::Instance.get()) ui->UpdateWaveText(Waves);
}

void GameController::AddScore(std::int32_t score) {
    Score = SaturatingAdd<std::int64_t>(Score, score);
    if (GameUIController* ui = GameUIController::Instance.get()) ui->UpdateScoreText(Score);
}

void GameController::AddCoins(std::int32_t amount) {
    Coins = SaturatingAdd<std::int32_t>(Coins, amount);
    if (GameUIController* ui = GameUIController::Instance.get()) ui->UpdateCoinsText(static_cast<std::int64_t>(Coins));
}

void GameController::AddEnemyKilled(std::int32_t count) {
    EnemiesKilled = SaturatingAdd<std::int64_t>(EnemiesKilled, count);
}

}  // namespace zo
