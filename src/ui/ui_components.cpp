#include "ui/ui_components.h"

#include "platform/core/scene_data.h"
#include "ui/dialog_controller.h"

namespace zo {
void RegisterUiComponents() {
    RegisterComponent<DialogController>();
}
}  // namespace zo
