#include "ui/pause_shortcut.h"

#include "platform/input/input_system.h"
#include "ui/dialog_controller.h"

namespace zo {

void PauseShortcut::Reflect(FieldVisitor& v) {
    v.Field("PauseDialog", PauseDialog);
    v.Field("GameOverDialog", GameOverDialog);
    v.Binding("OnPause", OnPause);
    v.Binding("OnContinue", OnContinue);
}

void PauseShortcut::Update() {
    const InputSystem* input = InputSystem::Of(world());
    // Escape is the fixed back key (also a pad's Start and B); the pause keys are the player's.
    if (input && (input->GetKeyDown("Escape") || input->GetActionDown(InputAction::Pause))) Toggle();
}

void PauseShortcut::Toggle() {
    if (const DialogController* over = GameOverDialog.get(); over && over->IsShown()) return;
    const DialogController* pause = PauseDialog.get();
    // A pause dialog that is closing counts as gone: a press then pauses again.
    const bool open = pause && pause->IsShown() && !pause->IsClosing();
    InvokeAll(open ? OnContinue : OnPause);
}

}  // namespace zo
