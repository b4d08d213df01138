#pragma once
/// The keys dialog, opened from the options: two keys for each action (move left, right, up and
/// down, fire, pause). A click on a key waits for the next key pressed and puts it there (Escape
/// keeps the old key, Backspace frees the slot); a key that two actions share is shown in red and
/// named on the status line, and the keys cannot be saved until no key is shared (one of the two
/// actions would never be played). Nothing changes for the game until the player saves; the defaults
/// button puts the usual keys back in the dialog. The bindings are stored under their own key,
/// beside the settings record.
///
/// Scene data: under the dialog's object, a row per action at "rows/<Action>" (MoveLeft, ...,
/// Pause) with a "label" text (the action's name as the player reads it) and the key buttons
/// "<Action>_key_0" and "<Action>_key_1", each with a "label" text; the buttons call ChangeKey with
/// 2 × action + slot.
#include <array>
#include <optional>
#include <string>

#include "platform/core/game_object.h"
#include "platform/input/key_bindings.h"

namespace zo {

class Button;
class DialogController;
class Text;

class ControlsController : public Component {
    ZO_COMPONENT(ControlsController, Component)
public:
    /// The line under the keys: what to do, or which key two actions share.
    Ref<Text> Status;
    /// The save button: not interactable while a key is shared.
    Ref<Button> SaveButton;

    void Reflect(FieldVisitor& v) override;
    void Awake() override;
    /// Takes the keys pressed while a slot waits for one.
    void Update() override;
    void OnDisable() override;

    /// Loads the keys in play and opens the dialog.
    void Show();
    /// Waits for a key for slot `slotIndex` = 2 × action + slot (0..11).
    void ChangeKey(std::int32_t slotIndex);
    /// Puts the default keys into the dialog (saved only with OnSave).
    void OnResetToDefaults();
    /// Plays with the keys in the dialog from now on, stores them and closes; does nothing while a
    /// key is shared (the status line says which).
    void OnSave();
    /// Closes without changing the keys in play.
    void OnCancel();

    /// The keys being edited.
    const KeyBindings& EditedBindings() const { return _edited; }

    static void Operations(OperationTable<ControlsController>& t) {
        t.Add<&ControlsController::Show>("Show");
        t.Add<&ControlsController::ChangeKey>("ChangeKey");
        t.Add<&ControlsController::OnResetToDefaults>("OnResetToDefaults");
        t.Add<&ControlsController::OnSave>("OnSave");
        t.Add<&ControlsController::OnCancel>("OnCancel");
    }

private:
    struct Slot {
        InputAction action;
        std::size_t slot;
    };
    void StopWaiting_();
    /// Shows every key (red where shared, a prompt where one is awaited) and the status line.
    void Refresh_();
    Text* KeyLabel_(InputAction action, std::size_t slot) const;
    /// The action's name as its row shows it ("MOVE LEFT").
    std::string ActionLabel_(InputAction action) const;
    DialogController* Dialog_();

    KeyBindings _edited = KeyBindings::Defaults();
    std::optional<Slot> _waiting;
    Ref<DialogController> _dialog;
};

}  // namespace zo
