/*
 * Holds an on/off state and shows it through the alpha of a graphic. Pointer and scripted clicks
 * check isInteractable and then go through SetIsOn, which stores the state and updates the mark
 * before the bound operations run. Setting the state from code skips that check.
 */
#include "platform/widgets/toggle.h"

#include "platform/core/game_object.h"
#include "platform/widgets/graphic.h"

namespace zo {

void Toggle::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v.Field("isOn", _isOn);
    v.Field("graphic", graphic);
    v.Binding("onValueChanged", onValueChanged);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    _isOn = on;
    UpdateVisuals();
}

void Toggle::SetIsOn(bool on) {
    // An operation that sets the same state again stops here instead of notifying once more.
    if (on == _isOn) return;
    SetIsOnWithoutNotify(on);
    OperationArg arg;
    arg.kind = OperationArg::Kind::Bool;
    arg.b = on;
    arg.f = on ? 1.0f : 0.0f;
    arg.i = on ? 1 : 0;
    InvokeAll(onValueChanged, arg);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (isInteractable()) SetIsOn(!_isOn);
}

bool Toggle::ScriptedClick(std::string* error) {
    if (!isInteractable()) {
        if (error) *error = "the toggle '" + gameObject().name() + "' is not interactable";
        return false;
    }
    SetIsOn(!_isOn);
    return true;
}

void Toggle::UpdateVisuals() {
    Selectable::UpdateVisuals();
    if (Graphic* g = graphic.get()) g->SetAlpha(_isOn ? 1.0f : 0.0f);
}

}  // namespace zo
