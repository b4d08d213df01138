#pragma once
/// The component types scene data may name, and the calls an interface widget is bound to.
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace zo {

/// Registry of the component types scene data may name. Registration happens at start-up, from
/// each folder's Register...Components().
void RegisterComponentType(const TypeInfo& type);
template <class T>
void RegisterComponent() {
    RegisterComponentType(T::StaticType());
}
/// The registered type of this name, or nullptr.
const TypeInfo* FindComponentType(std::string_view name);

/// A widget's bound call: an operation of a component on a scene object, with an optional fixed
/// argument (without one, the widget passes its own value).
struct OperationBinding {
    Ref<GameObject> target;
    const TypeInfo* component = nullptr;
    const OperationInfo* operation = nullptr;
    bool hasArg = false;
    OperationArg arg;
    /// Runs the call on the target's component if the target still exists.
    void Invoke(const OperationArg& widgetValue) const;
};
/// Runs every call in order; a call may load a scene or destroy the widget that holds the list.
void InvokeAll(const std::vector<OperationBinding>& calls, const OperationArg& widgetValue = {});

}  // namespace zo
