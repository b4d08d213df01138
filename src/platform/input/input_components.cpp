/*
 * Adds the on-screen stick and button component types to the component registry.
 */
#include "platform/input/input_components.h"

#include "platform/core/component_registry.h"
#include "platform/input/on_screen_controls.h"

namespace zo {

void RegisterInputComponents() {
    RegisterComponent<OnScreenStick>();
    RegisterComponent<OnScreenButton>();
}

}  // namespace zo
