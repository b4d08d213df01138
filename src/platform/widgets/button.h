#pragma once
/// A button: a click (press and release both on the button) runs the operations bound to it in
/// the scene data, in order.
#include <vector>

#include "platform/core/component_registry.h"
#include "platform/widgets/selectable.h"

namespace zo {

class Button : public Selectable {
    ZO_COMPONENT(Button, Selectable)
public:
    /// The calls a click makes (scene data: "onClick": [{"object", "component", "operation"}]).
    std::vector<OperationBinding> onClick;

    void Reflect(FieldVisitor& v) override;
    /// Runs onClick when the button is interactable; does nothing otherwise.
    void Press();

    void OnPointerClick(const PointerEventData&) override { Press(); }
    bool ScriptedClick(std::string* error) override;
};

}  // namespace zo
