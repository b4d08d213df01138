#pragma once
/// The desktop's Escape key (the phone's back button) on a screen: it closes the dialog that is
/// open, and with none open runs what the screen binds to OnEscape (the main screen asks before
/// quitting). Nothing happens while the loading panel covers the screen.
#include <vector>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"

namespace zo {

class DialogController;

/// On a dialog's object: what closing the dialog with Escape means (the options' cancel, the about
/// dialog's hide). A dialog without one is simply hidden.
class DialogCancel : public Component {
    ZO_COMPONENT(DialogCancel, Component)
public:
    /// Run by Escape while this dialog is the open one.
    std::vector<OperationBinding> OnCancel;

    void Reflect(FieldVisitor& v) override { v.Binding("OnCancel", OnCancel); }
};

class EscapeShortcut : public Component {
    ZO_COMPONENT(EscapeShortcut, Component)
public:
    /// Run by Escape while no dialog is open.
    std::vector<OperationBinding> OnEscape;

    void Reflect(FieldVisitor& v) override { v.Binding("OnEscape", OnEscape); }
    /// Watches for Escape.
    void Update() override;

    /// What one press of Escape does now.
    void Press();

private:
    /// The open dialog that was made last (drawn over the others), or nullptr. A dialog that is
    /// closing no longer counts.
    DialogController* OpenDialog_() const;
    std::vector<DialogController*> _dialogs;
};

}  // namespace zo
