#pragma once
/// A toggle: a click flips `isOn`, shows or hides its check graphic and tells the operations bound
/// to it the new state. Setting the state from code notifies too (SetIsOnWithoutNotify does not).
#include <vector>

#include "platform/core/component_registry.h"
#include "platform/widgets/selectable.h"

namespace zo {

class Toggle : public Selectable {
    ZO_COMPONENT(Toggle, Selectable)
public:
    /// The mark shown while the toggle is on (hidden, not deactivated, while it is off).
    Ref<Graphic> graphic;
    /// Calls made with the new state as a bool argument whenever the state changes.
    std::vector<OperationBinding> onValueChanged;

    void Reflect(FieldVisitor& v) override;
    void Awake() override { UpdateVisuals(); }
    void UpdateVisuals() override;

    bool isOn() const { return _isOn; }
    /// Changes the state; when it differs, updates the mark and runs onValueChanged.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(const PointerEventData&) override;
    bool ScriptedClick(std::string* error) override;

private:
    bool _isOn = true;
};

}  // namespace zo
