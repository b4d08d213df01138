/*
 * Edits a private copy of the key bindings, which reaches the game only through OnSave. Show
 * copies the keys in play, ChangeKey starts a capture for one slot, a later Update puts the
 * captured key into the copy, and Refresh_ redraws the labels and looks for shared keys. The
 * waiting slot and the input system's capture belong together, so operations that replace, save or
 * leave the copy call StopWaiting_ first.
 */
#include "ui/controls_controller.h"

#include "platform/input/input_system.h"
#include "platform/widgets/button.h"
#include "platform/widgets/text.h"
#include "services/game_manager.h"
#include "ui/dialog_controller.h"

namespace zo {

namespace {

constexpr Color kKeyColor{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kSharedKeyColor{1.0f, 0.36f, 0.36f, 1.0f};
constexpr Color kWaitingColor{1.0f, 0.85f, 0.3f, 1.0f};
constexpr const char* kNoKey = "\xE2\x80\x94";  // an em dash

// Changes ASCII letters only; other bytes, such as those of UTF-8 sequences, pass through
// unchanged.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

void ControlsController::Reflect(FieldVisitor& v) {
    v.Field("Status", Status);
    v.Field("SaveButton", SaveButton);
}

void ControlsController::Awake() {
    _dialog = gameObject().GetComponent<DialogController>();
    if (const InputSystem* input = InputSystem::Of(world())) _edited = input->keyBindings();
    Refresh_();
}

// Without this the input system would be left capturing a key for a dialog that is no longer
// active.
void ControlsController::OnDisable() { StopWaiting_(); }

// Looks the dialog up again while the reference is empty, so callers do not depend on Awake having
// found it.
DialogController* ControlsController::Dialog_() {
    if (!_dialog) _dialog = gameObject().GetComponent<DialogController>();
    return _dialog.get();
}

void ControlsController::Show() {
    StopWaiting_();
    // Overwrites edits left from an earlier opening, which is why OnCancel need not undo them.
    if (const InputSystem* input = InputSystem::Of(world())) _edited = input->keyBindings();
    Refresh_();
    if (DialogController* dialog = Dialog_()) dialog->Show();
}

void ControlsController::ChangeKey(std::int32_t slotIndex) {
    if (slotIndex < 0 || slotIndex >= static_cast<std::int32_t>(kInputActionCount * KeyBindings::kKeysPerAction))
        return;
    InputSystem* input = InputSystem::Of(world());
    if (!input) return;
    // Slot index 7 gives action 3, slot 1. The literal 2 must match kKeysPerAction, which the
    // range check above uses.
    _waiting = Slot{static_cast<InputAction>(slotIndex / 2), static_cast<std::size_t>(slotIndex % 2)};
    input->BeginKeyCapture();
    Refresh_();
}

void ControlsController::Update() {
    if (!_waiting) return;
    InputSystem* input = InputSystem::Of(world());
    if (!input) return;
    const std::optional<std::string> key = input->TakeCapturedKey();
    // With no key yet, the slot keeps waiting and the next Update asks again.
    if (!key) return;
    // Copied first, because the reset destroys the stored slot.
    const Slot slot = *_waiting;
    _waiting.reset();
    // Backspace and Escape are commands here, so a capture can never bind either of them.
    if (*key == "Backspace")
        _edited.SetKey(slot.action, slot.slot, "");
    else if (*key != "Escape")  // Escape keeps the old key
        _edited.SetKey(slot.action, slot.slot, *key);
    Refresh_();
}

void ControlsController::StopWaiting_() {
    // Cancels a capture only if this dialog is waiting for one.
    if (!_waiting) return;
    _waiting.reset();
    if (InputSystem* input = InputSystem::Of(world())) input->CancelKeyCapture();
}

void ControlsController::OnResetToDefaults() {
    StopWaiting_();
    _edited = KeyBindings::Defaults();
    Refresh_();
}

void ControlsController::OnSave() {
    StopWaiting_();
    // Checked here too, not just through the disabled button, so calling the operation directly
    // cannot save shared keys. The refresh also removes a prompt that StopWaiting_ has just ended.
    if (_edited.HasConflicts()) {
        Refresh_();
        return;
    }
    GameManager::Instance().SaveKeyBindings(_edited);
    if (DialogController* dialog = Dialog_()) dialog->Hide();
}

void ControlsController::OnCancel() {
    StopWaiting_();
    if (DialogController* dialog = Dialog_()) dialog->Hide();
}

// Tries the possible parents in order and takes the first object found, even if it has no Text;
// the result may be null.
Text* ControlsController::KeyLabel_(InputAction action, std::size_t slot) const {
    const std::string path = "rows/" + std::string(ActionName(action)) + "/" + std::string(ActionName(action)) +
                             "_key_" + std::to_string(slot) + "/label";
    // The keys' rows sit inside the dialog's animated content.
    for (const char* root : {"content/safe_area/panel/", "content/panel/", ""})
        if (GameObject* o = gameObject().FindPath(root + path)) return o->GetComponent<Text>();
    return nullptr;
}

std::string ControlsController::ActionLabel_(InputAction action) const {
    const std::string path = "rows/" + std::string(ActionName(action)) + "/label";
    for (const char* root : {"content/safe_area/panel/", "content/panel/", ""})
        if (GameObject* o = gameObject().FindPath(root + path))
            if (const Text* text = o->GetComponent<Text>()) return text->text;
    // Without a row label the action's own name is used, so "MoveLeft" becomes "MOVELEFT".
    return Upper(std::string(ActionName(action)));
}

void ControlsController::Refresh_() {
    std::optional<std::string> shared;  // the status line for the first key two actions share
    for (std::size_t a = 0; a < kInputActionCount; ++a) {
        const auto action = static_cast<InputAction>(a);
        for (std::size_t slot = 0; slot < KeyBindings::kKeysPerAction; ++slot) {
            Text* label = KeyLabel_(action, slot);
            const bool waiting = _waiting && _waiting->action == action && _waiting->slot == slot;
            const std::string& key = _edited.Key(action, slot);
            const std::optional<InputAction> other = _edited.ConflictOf(action, slot);
            // Only the first conflict is put into words, but every shared key still gets the red
            // color below.
            if (other && !shared)
                shared = Upper(key) + " plays both " + ActionLabel_(action) + " and " + ActionLabel_(*other) +
                         ": choose another key for one of them.";
            // Skipped only after the conflict check, so a shared key without a label still blocks
            // saving.
            if (!label) continue;
            label->text = waiting ? "PRESS\xE2\x80\xA6" : key.empty() ? kNoKey : Upper(key);
            label->color = waiting ? kWaitingColor : other ? kSharedKeyColor : kKeyColor;
        }
    }
    if (Button* save = SaveButton.get()) save->interactable = !shared;
    Text* status = Status.get();
    if (!status) return;
    // The prompt takes precedence over the conflict message; the save button stays disabled
    // meanwhile if a key is shared.
    if (_waiting) {
        status->text = "Press the new key for " + ActionLabel_(_waiting->action) +
                       ". Escape keeps the old one, Backspace clears it.";
        status->color = kWaitingColor;
    } else if (shared) {
        status->text = *shared;
        status->color = kSharedKeyColor;
    } else {
        status->text = "Click a key to change it. Escape always pauses the game and goes back.";
        status->color = Color{0.55f, 0.62f, 0.8f, 1.0f};
    }
}

}  // namespace zo
