/*
 * Enters InputController in the component registry, so that scene data can name it.
 */
#include "input/input_components.h"

#include "input/input_controller.h"
#include "platform/core/component_registry.h"

namespace zo {

void RegisterGameInputComponents() { RegisterComponent<InputController>(); }

}  // namespace zo
