/*
 * Puts the three collider types into the component registry, with one templated call for each
 * type.
 */
#include "platform/physics/physics_components.h"

#include "platform/core/component_registry.h"
#include "platform/physics/collider2d.h"

namespace zo {

void RegisterPhysicsComponents() {
    RegisterComponent<CircleCollider2D>();
    RegisterComponent<BoxCollider2D>();
    RegisterComponent<PolygonCollider2D>();
}

}  // namespace zo
