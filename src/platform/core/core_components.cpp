/*
 * Puts the built-in component types into the name registry; FindComponentType cannot find them
 * until this has run.
 */
#include "platform/core/core_components.h"

#include "platform/core/animation.h"
#include "platform/core/camera.h"
#include "platform/core/component_registry.h"
#include "platform/core/rigidbody.h"

namespace zo {
void RegisterCoreComponents() {
    RegisterComponent<Camera>();
    RegisterComponent<Animation>();
    RegisterComponent<Rigidbody2D>();
}
}  // namespace zo
