/*
 * Picks a widget's tint from its flags and the press and hover state the pointer router keeps, and
 * puts it on the target graphic.
 */
#include "platform/widgets/selectable.h"

#include "platform/core/game_object.h"
#include "platform/widgets/graphic.h"

namespace zo {

void Selectable::Reflect(FieldVisitor& v) {
    v.Field("interactable", interactable);
    v.Field("targetGraphic", targetGraphic);
    v.Field("normalColor", normalColor);
    v.Field("highlightedColor", highlightedColor);
    v.Field("pressedColor", pressedColor);
    v.Field("disabledColor", disabledColor);
}

// The order is the priority: a widget both pressed and hovered shows the pressed colour.
Color Selectable::StateColor() const {
    if (!isInteractable()) return disabledColor;
    if (isPressed()) return pressedColor;
    if (isHovered()) return highlightedColor;
    return normalColor;
}

Graphic* Selectable::TintTarget() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject().GetComponent<Graphic>();
}

void Selectable::UpdateVisuals() {
    // An inactive or disabled component gives white, not disabledColor, which is left for active
    // widgets with `interactable` off.
    if (Graphic* g = TintTarget()) g->SetTint(isActiveAndEnabled() ? StateColor() : Color::White());
}

bool Selectable::ScriptedClick(std::string* error) {
    if (error) *error = "'" + gameObject().name() + "' cannot be clicked";
    return false;
}

}  // namespace zo
