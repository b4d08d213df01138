#include "ui/pause_on_focus_loss.h"

#include "gameplay/game_controller.h"
#include "ui/dialog_controller.h"
#include "ui/game_ui_controller.h"

namespace zo {

namespace {
/// The pause dialog is on its way out: the game resumes when its closing animation ends.
bool Resuming() {
    const GameUIController* ui = GameUIController::Instance.get();
    const DialogController* dialog = ui ? ui->PauseDialog.get() : nullptr;
    return dialog && dialog->IsClosing();
}
}  // namespace

void PauseOnFocusLoss::OnApplicationFocus(bool hasFocus) {
    if (hasFocus) return;
    GameController* game = GameController::Instance.get();
    if (!game || game->IsGameOver) return;
    // Pausing again while the dialog closes reopens it, and the pending resume is dropped with
    // the closing animation.
    if (!game->Paused || Resuming()) game->Pause();
}

}  // namespace zo
