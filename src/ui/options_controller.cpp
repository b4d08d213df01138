/*
 * Edits a working copy of the settings. Loading fills the volumes, their starting values and the
 * control mode from the settings record, the change handlers alter only the copy, and saving
 * writes it back. Volume changes also go straight to the sound manager, so cancelling has to send
 * the starting volumes there again. The control mode reaches nothing outside before a save, so
 * cancelling has nothing to undo for it.
 */
#include "ui/options_controller.h"

#include "audio/sound_manager.h"
#include "platform/widgets/slider.h"
#include "platform/widgets/toggle.h"
#include "services/game_manager.h"
#include "ui/dialog_controller.h"

namespace zo {

void OptionsController::Reflect(FieldVisitor& v) {
    v.Field("MusicVolume", MusicVolume);
    v.Field("MusicSlider", MusicSlider);
    v.Field("FxVolume", FxVolume);
    v.Field("FxSlider", FxSlider);
    v.Field("JoystickToggle", JoystickToggle);
    v.Field("TouchToggle", TouchToggle);
}

void OptionsController::Awake() {
    _dialog = gameObject().GetComponent<DialogController>();
    LoadValues_();
}

// Show can run before Awake has filled the reference, so the lookup is repeated while it is empty.
// The result may still be null, and callers check it.
DialogController* OptionsController::Dialog_() {
    if (!_dialog) _dialog = gameObject().GetComponent<DialogController>();
    return _dialog.get();
}

void OptionsController::LoadValues_() {
    const GameSettings& settings = GameManager::Instance().GameSettings();
    // The widgets are set without their notifications: those would only repeat the values
    // loaded here, one toggle's change re-entering the selection of the other.
    MusicVolume = _initialMusicVolume = settings.MusicVolume();
    if (Slider* slider = MusicSlider.get()) slider->SetValueWithoutNotify(MusicVolume);
    FxVolume = _initialFxVolume = settings.FxVolume();
    if (Slider* slider = FxSlider.get()) slider->SetValueWithoutNotify(FxVolume);
    _controlMode = settings.ControlMode();
    // A mode other than joystick is shown as touch.
    if (_controlMode == ControlModeType::joystick)
        SelectJoystikControlMode_();
    else
        SelectTouchControlMode_();
}

void OptionsController::Show() {
    DialogController* dialog = Dialog_();
    // Loading comes before the dialog opens, so edits left from a cancelled visit are replaced and
    // the starting volumes are those of this visit.
    LoadValues_();
    if (dialog) dialog->Show();
}

void OptionsController::OnMusicVolumeChange(float value) {
    MusicVolume = value;
    if (SoundManager* sound = SoundManager::Instance.get()) sound->SetMusicVolume(value);
}

void OptionsController::OnFxVolumeChange(float value) {
    FxVolume = value;
    if (SoundManager* sound = SoundManager::Instance.get()) sound->SetFxVolume(value);
}

// Switching one toggle off selects the other mode, so the pair cannot end with both off.
void OptionsController::OnJoystickToggle(bool value) {
    if (value)
        SelectJoystikControlMode_();
    else
        SelectTouchControlMode_();
}

void OptionsController::OnTouchToggle(bool value) {
    if (value)
        SelectTouchControlMode_();
    else
        SelectJoystikControlMode_();
}

void OptionsController::SelectJoystikControlMode_() {
    // Setting the toggles silently keeps this from calling back into the toggle handlers. The mode
    // is recorded below even if a toggle is not assigned.
    if (Toggle* toggle = JoystickToggle.get()) toggle->SetIsOnWithoutNotify(true);
    if (Toggle* toggle = TouchToggle.get()) toggle->SetIsOnWithoutNotify(false);
    _controlMode = ControlModeType::joystick;
}

void OptionsController::SelectTouchControlMode_() {
    if (Toggle* toggle = JoystickToggle.get()) toggle->SetIsOnWithoutNotify(false);
    if (Toggle* toggle = TouchToggle.get()) toggle->SetIsOnWithoutNotify(true);
    _controlMode = ControlModeType::touch;
}

void OptionsController::OnSave() {
    GameManager& manager = GameManager::Instance();
    GameSettings& settings = manager.GameSettings();
    // All three values go into the record before SaveSettings, so that one store covers them.
    settings.SetMusicVolume(MusicVolume);
    settings.SetFxVolume(FxVolume);
    settings.SetControlMode(_controlMode);
    manager.SaveSettings();
    if (DialogController* dialog = Dialog_()) dialog->Hide();
}

void OptionsController::OnCancel() {
    // The slider widgets and the edited control mode keep their last state here; the next Show
    // loads them again.
    MusicVolume = _initialMusicVolume;
    if (SoundManager* sound = SoundManager::Instance.get()) sound->SetMusicVolume(_initialMusicVolume);
    FxVolume = _initialFxVolume;
    if (SoundManager* sound = SoundManager::Instance.get()) sound->SetFxVolume(_initialFxVolume);
    if (DialogController* dialog = Dialog_()) dialog->Hide();
}

}  // namespace zo
