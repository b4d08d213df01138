#pragma once
/// The options dialog: music and effects volumes on two sliders, heard at once while a slider
/// moves, and the control mode on a pair of toggles that behave as radio buttons. Nothing is
/// stored until the player saves; cancelling puts the volumes back to what they were when the
/// dialog opened. Sits beside the dialog's DialogController, which animates it.
#include "platform/core/game_object.h"
#include "progress/control_mode_type.h"

namespace zo {

class Slider;
class Toggle;
class DialogController;

class OptionsController : public Component {
    ZO_COMPONENT(OptionsController, Component)
public:
    /// The music volume being edited, 0..1 (loaded from the settings record before use).
    float MusicVolume = 0.0f;
    /// The music slider, running from 0 to 1.
    Ref<Slider> MusicSlider;
    /// The effects volume being edited, 0..1 (loaded from the settings record before use).
    float FxVolume = 0.0f;
    /// The effects slider, running from 0 to 1.
    Ref<Slider> FxSlider;
    /// On when the control mode is joystick.
    Ref<Toggle> JoystickToggle;
    /// On when the control mode is touch.
    Ref<Toggle> TouchToggle;

    void Reflect(FieldVisitor& v) override;
    /// Takes the dialog of its own object and loads the values.
    void Awake() override;

    /// Loads the values afresh from the settings record and opens the dialog.
    void Show();
    /// The music is heard at `value` at once; nothing is stored.
    void OnMusicVolumeChange(float value);
    /// The effects are heard at `value` at once; nothing is stored.
    void OnFxVolumeChange(float value);
    /// On selects joystick, off selects touch.
    void OnJoystickToggle(bool value);
    /// On selects touch, off selects joystick.
    void OnTouchToggle(bool value);
    /// Writes both volumes and the control mode into the settings record, stores it and closes.
    void OnSave();
    /// Puts both volumes back to their values when the dialog opened and closes; the settings
    /// record is not touched.
    void OnCancel();

    /// The control mode being edited.
    ControlModeType EditedControlMode() const { return _controlMode; }

    static void Operations(OperationTable<OptionsController>& t) {
        t.Add<&OptionsController::Show>("Show");
        t.Add<&OptionsController::OnMusicVolumeChange>("OnMusicVolumeChange");
        t.Add<&OptionsController::OnFxVolumeChange>("OnFxVolumeChange");
        t.Add<&OptionsController::OnJoystickToggle>("OnJoystickToggle");
        t.Add<&OptionsController::OnTouchToggle>("OnTouchToggle");
        t.Add<&OptionsController::OnSave>("OnSave");
        t.Add<&OptionsController::OnCancel>("OnCancel");
    }

private:
    /// Volumes (current and initial) and the control mode from the settings record, shown on the
    /// widgets.
    void LoadValues_();
    void SelectJoystikControlMode_();
    void SelectTouchControlMode_();
    /// The dialog of this object, looked up if it is still empty.
    DialogController* Dialog_();

    float _initialMusicVolume = 0.0f;
    float _initialFxVolume = 0.0f;
    ControlModeType _controlMode = ControlModeType::touch;
    Ref<DialogController> _dialog;
};

}  // namespace zo
