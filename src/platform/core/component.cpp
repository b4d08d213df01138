/*
 * Passes enabling and coroutine requests on to the world, and looks up operations along the chain
 * of base types.
 */
#include "platform/core/component.h"

#include <utility>

#include "platform/core/world.h"

namespace zo {

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // Without a live object only the flag changes, and the world is not told.
    if (_object && _object->isLive()) _object->world().SetComponentEnabled_(*this, enabled);
}

bool Component::isActiveAndEnabled() const { return _enabled && _object && _object->activeInHierarchy(); }

RoutineId Component::StartCoroutine(Routine routine) { return world().routines().Start(*this, std::move(routine)); }
void Component::StopAllCoroutines() { world().routines().StopAll(*this); }

const OperationInfo* TypeInfo::FindOperation(std::string_view op) const {
    // Starts at the most derived type, so its operation wins over a base's of the same name.
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& o : t->operations)
            if (o.name == op) return &o;
    return nullptr;
}

std::uint32_t NextTypeId() {
    static std::uint32_t next = 0;
    return next++;
}

}  // namespace zo
