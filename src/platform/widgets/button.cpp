/*
 * Turns clicks into the operations bound in scene data: pointer and scripted clicks both end in
 * Press(), and the scripted path checks interactability first so that it can report a refusal.
 */
#include "platform/widgets/button.h"

#include "platform/core/game_object.h"

namespace zo {

void Button::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v.Binding("onClick", onClick);
}

void Button::Press() {
    if (!isInteractable()) return;
    InvokeAll(onClick);
}

bool Button::ScriptedClick(std::string* error) {
    if (!isInteractable()) {
        if (error) *error = "the button '" + gameObject().name() + "' is not interactable";
        return false;
    }
    Press();
    return true;
}

}  // namespace zo
