#pragma once
/// The keyboard's way to pause: Escape or P pauses a running game and continues a paused one.
/// It calls whatever the scene binds to `OnPause` and `OnContinue` (the game controller's Pause
/// and Continue), and reads the two dialogs to know which one applies.
#include <vector>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"

namespace zo {

class DialogController;

class PauseShortcut : public Component {
    ZO_COMPONENT(PauseShortcut, Component)
public:
    /// Open (and not closing): the keys continue; otherwise they pause.
    Ref<DialogController> PauseDialog;
    /// While this dialog is shown the game is over: the keys do nothing.
    Ref<DialogController> GameOverDialog;
    std::vector<OperationBinding> OnPause;
    std::vector<OperationBinding> OnContinue;

    void Reflect(FieldVisitor& v) override;
    void Update() override;

    /// What one press of the keys does now.
    void Toggle();
};

}  // namespace zo
