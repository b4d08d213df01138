#include "input/input_components.h"

#include "input/input_controller.h"
#include "platform/core/scene_data.h"

namespace zo {

void RegisterInputControllerComponents() { RegisterComponent<InputController>(); }

}  // namespace zo
