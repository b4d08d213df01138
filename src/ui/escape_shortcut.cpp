/*
 * Polls for Escape each frame and passes a press on to Press, which does nothing under an active
 * loading panel. Press gathers the scene's dialogs into _dialogs, and OpenDialog_ picks one from
 * that list. With no pick OnEscape runs; otherwise the dialog's bound cancel action or a plain
 * Hide does.
 */
#include "ui/escape_shortcut.h"

#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "ui/dialog_controller.h"
#include "ui/loading_panel_controller.h"

namespace zo {

void EscapeShortcut::Update() {
    const InputSystem* input = InputSystem::Of(world());
    if (input && input->GetKeyDown("Escape")) Press();
}

DialogController* EscapeShortcut::OpenDialog_() const {
    DialogController* open = nullptr;
    // No early exit, so the last match wins: with open dialogs at positions 0 and 2, the one at 2
    // is returned.
    for (DialogController* dialog : _dialogs)
        if (dialog->IsShown() && !dialog->IsClosing()) open = dialog;
    return open;
}

void EscapeShortcut::Press() {
    if (const LoadingPanelController* panel = LoadingPanelController::Instance.get();
        panel && panel->gameObject().activeInHierarchy())
        return;  // a scene change is under way
    world().FindObjectsOfType(_dialogs);
    DialogController* dialog = OpenDialog_();
    // Emptied before any binding runs, so no raw pointers are kept past this press.
    _dialogs.clear();
    if (!dialog) {
        InvokeAll(OnEscape);
        return;
    }
    const DialogCancel* cancel = dialog->gameObject().GetComponent<DialogCancel>();
    // An empty OnCancel counts as no DialogCancel at all, so Escape still closes the dialog.
    if (cancel && !cancel->OnCancel.empty())
        InvokeAll(cancel->OnCancel);
    else
        dialog->Hide();
}

}  // namespace zo
