#include "ui/ui_components.h"

#include "platform/core/scene_data.h"
#include "ui/dialog_controller.h"
#include "ui/game_ui_controller.h"
#include "ui/pause_shortcut.h"
#include "ui/safe_area.h"
#include "ui/text_mirror.h"

namespace zo {
void RegisterUiComponents() {
    RegisterComponent<DialogController>();
    RegisterComponent<GameUIController>();
    RegisterComponent<SafeArea>();
    RegisterComponent<PauseShortcut>();
    RegisterComponent<TextMirror>();
}
}  // namespace zo
