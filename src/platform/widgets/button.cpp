#include "platform/widgets/button.h"

#include "platform/core/game_object.h"

namespace zo {

void Button::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v.Binding("onClick", onClick);
}

void Button::Press() {
    if (!IsInteractable()) return;
    InvokeAll(onClick);
}

bool Button::ScriptedClick(std::string* error) {
    if (!IsInteractable()) {
        if (error) *error = "the button '" + gameObject().name() + "' is not interactable";
        return false;
    }
    Press();
    return true;
}

}  // namespace zo
