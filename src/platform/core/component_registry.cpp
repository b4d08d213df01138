/*
 * Maps type names to TypeInfo for scene data, and runs bound widget calls by looking up the live
 * target and its component at the moment of each call.
 */
#include "platform/core/component_registry.h"

#include <map>
#include <string>

#include "platform/core/game_object.h"

namespace zo {

namespace {
std::map<std::string, const TypeInfo*, std::less<>>& Registry() {
    static std::map<std::string, const TypeInfo*, std::less<>> registry;
    return registry;
}
}  // namespace

// The map keeps the address, so `type` must outlive it; a second type with the same name replaces
// the first.
void RegisterComponentType(const TypeInfo& type) { Registry()[std::string(type.name)] = &type; }

const TypeInfo* FindComponentType(std::string_view name) {
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second;
}

void OperationBinding::Invoke(const OperationArg& widgetValue) const {
    // Target or component may have gone since binding; the call is then dropped silently.
    GameObject* o = target.get();
    if (!o || !operation || !component) return;
    Component* c = o->GetComponent(*component);
    if (!c) return;
    operation->invoke(*c, hasArg ? arg : widgetValue);
}

void InvokeAll(const std::vector<OperationBinding>& calls, const OperationArg& widgetValue) {
    // A call may load a scene or destroy the widget: take a copy of the list first.
    const std::vector<OperationBinding> copy = calls;
    for (const auto& call : copy) call.Invoke(widgetValue);
}

}  // namespace zo
