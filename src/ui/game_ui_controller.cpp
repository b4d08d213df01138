#include "ui/game_ui_controller.h"

#include <utility>

#include "platform/core/world.h"
#include "platform/widgets/slider.h"
#include "platform/widgets/text.h"
#include "platform/widgets/ui_image.h"
#include "progress/control_mode_type.h"
#include "services/game_manager.h"
#include "ui/dialog_controller.h"
#include "ui/number_format.h"

namespace zo {

namespace {
/// The bar animation: short, springy, on game time (it stands still while the game is paused).
constexpr TweenOptions kBarTween{0.2f, Ease::Spring, false};
}  // namespace

void GameUIController::Reflect(FieldVisitor& v) {
    v.Field("ControlsPanel", ControlsPanel);
    v.Field("CoinsText", CoinsText);
    v.Field("ScoreText", ScoreText);
    v.Field("HealthSlider", HealthSlider);
    v.Field("ShieldSlider", ShieldSlider);
    v.Field("ShieldFill", ShieldFill);
    v.Field("WaveText", WaveText);
    v.Field("PauseDialog", PauseDialog);
    v.Field("GameOverDialog", GameOverDialog);
}

void GameUIController::Awake() {
    Instance = Ref<GameUIController>(this);
    SetJoystickActive(GameManager::Instance().GameSettings().ControlMode() == ControlModeType::joystick);
}

void GameUIController::UpdateCoinsText(std::int64_t coins) {
    if (Text* text = CoinsText.get()) text->text = FormatN0(coins);
}

void GameUIController::UpdateScoreText(std::int64_t score) {
    if (Text* text = ScoreText.get()) text->text = FormatScore(score);
}

void GameUIController::UpdateWaveText(std::int32_t wave) {
    if (Text* text = WaveText.get()) text->text = FormatPlain(wave);
}

void GameUIController::UpdateHealthSlider(float value) { AnimateSlider_(HealthSlider.get(), value); }

void GameUIController::UpdateShieldSlider(float value) { AnimateSlider_(ShieldSlider.get(), value); }

void GameUIController::AnimateSlider_(Slider* slider, float value) {
    if (!slider) return;
    if (value <= 0.0f) {
        // An emptied bar empties at once: the hull or the shield is gone, and a bar left part-full
        // (frozen with the game behind the game-over card) would say otherwise.
        world().tweens().CancelAll(slider->gameObject().id());
        slider->SetValue(0.0f);
        return;
    }
    // A tween still running is left alone: all last equally long, so the latest call ends last.
    const Ref<Slider> target(slider);
    world().tweens().Value(slider->gameObject(), slider->value(), value, kBarTween, [target](float eased) {
        if (Slider* s = target.get()) s->SetValue(eased);
    });
}

void GameUIController::SetShieldSliderColor(Color color) {
    if (UiImage* fill = ShieldFill.get()) fill->color = color.WithAlpha(1.0f);
}

void GameUIController::SetJoystickActive(bool active) {
    if (GameObject* panel = ControlsPanel.get()) panel->SetActive(active);
}

void GameUIController::ShowPauseDialog() {
    if (DialogController* dialog = PauseDialog.get()) dialog->Show();
}

void GameUIController::HidePauseDialog(std::function<void()> onComplete) {
    if (DialogController* dialog = PauseDialog.get())
        dialog->Hide(std::move(onComplete));
    else if (onComplete)
        onComplete();  // nothing to close: the game must not stay frozen
}

void GameUIController::ShowGameOverDialog() {
    if (DialogController* dialog = GameOverDialog.get()) dialog->Show();
}

void GameUIController::HideGameOverDialog() {
    if (DialogController* dialog = GameOverDialog.get()) dialog->Hide();
}

}  // namespace zo
