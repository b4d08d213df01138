#pragma once
/// The heads-up display of the endless scene: coin, score and wave counters, the health and
/// shield bars, the on-screen joystick controls and the two dialogs of a game (pause, game over).
/// Callers report changes through the update operations, which own the number formats and the
/// bar animation; there is no per-frame step.
#include <cstdint>
#include <functional>

#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace zo {

class Text;
class Slider;
class UiImage;
class DialogController;

class GameUIController : public Component {
    ZO_COMPONENT(GameUIController, Component)
public:
    /// The controller created last; set when it is created, never cleared.
    inline static Ref<GameUIController> Instance;

    /// The panel with the on-screen joystick and the fire button.
    Ref<GameObject> ControlsPanel;
    /// Coins collected in this game.
    Ref<Text> CoinsText;
    /// Score of this game.
    Ref<Text> ScoreText;
    /// The player's health as a fraction 0..1 (a slider running from 0 to 1).
    Ref<Slider> HealthSlider;
    /// The player's shield as a fraction 0..1 (a slider running from 0 to 1).
    Ref<Slider> ShieldSlider;
    /// The fill of the shield bar; it takes the colour of the player's ship.
    Ref<UiImage> ShieldFill;
    /// Number of the current wave.
    Ref<Text> WaveText;
    Ref<DialogController> PauseDialog;
    Ref<DialogController> GameOverDialog;

    void Reflect(FieldVisitor& v) override;
    /// Becomes Instance, then shows ControlsPanel in joystick control mode and hides it in touch
    /// mode (the control mode of the settings record). Texts and bars keep their authored values.
    void Awake() override;

    /// CoinsText shows `coins` in "N0" (1,234,567 in an English locale).
    void UpdateCoinsText(std::int64_t coins);
    /// ScoreText shows `score` with at least ten digits (0000001234).
    void UpdateScoreText(std::int64_t score);
    /// WaveText shows `wave` in plain digits.
    void UpdateWaveText(std::int32_t wave);
    /// Animates HealthSlider from its current value to `value` (0.2 s, spring easing, game time:
    /// the bar stands still while the time scale is 0). A running animation is not stopped; the
    /// one started last ends last, so the bar settles on the latest value. A value of 0 or less
    /// (the ship or the shield is gone) empties the bar at once, even while the game stands still.
    void UpdateHealthSlider(float value);
    /// As UpdateHealthSlider, for ShieldSlider. A hit larger than the remaining shield may pass a
    /// value below 0; the slider clamps it.
    void UpdateShieldSlider(float value);
    /// ShieldFill takes the red, green and blue of `color` at full opacity (its alpha is unused).
    void SetShieldSliderColor(Color color);
    /// Shows or hides ControlsPanel.
    void SetJoystickActive(bool active);
    void ShowPauseDialog();
    /// Closes the pause dialog; `onComplete` (may be empty) runs once it is closed and inactive.
    void HidePauseDialog(std::function<void()> onComplete = {});
    void ShowGameOverDialog();
    /// Closes the game-over dialog with no completion step.
    void HideGameOverDialog();

    static void Operations(OperationTable<GameUIController>& t) {
        t.Add<&GameUIController::SetJoystickActive>("SetJoystickActive");
        t.Add<&GameUIController::ShowPauseDialog>("ShowPauseDialog");
        t.Add<&GameUIController::HidePauseDialogFromButton_>("HidePauseDialog");
        t.Add<&GameUIController::ShowGameOverDialog>("ShowGameOverDialog");
        t.Add<&GameUIController::HideGameOverDialog>("HideGameOverDialog");
    }

private:
    void HidePauseDialogFromButton_() { HidePauseDialog(); }
    /// The bar animation shared by both sliders.
    void AnimateSlider_(Slider* slider, float value);
};

}  // namespace zo
