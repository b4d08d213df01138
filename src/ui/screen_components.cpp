/*
 * Hands the component types of the screens to the registry from one function, with no state of its
 * own.
 */
#include "ui/screen_components.h"

#include "platform/core/scene_data.h"
#include "ui/application_quit.h"
#include "ui/dont_destroy_on_load.h"
#include "ui/escape_shortcut.h"
#include "ui/key_shortcut.h"
#include "ui/loading_panel_controller.h"
#include "ui/main_screen.h"
#include "ui/options_controller.h"
#include "ui/pause_on_focus_loss.h"
#include "ui/scene_loader_controller.h"
#include "ui/ship_details_view.h"
#include "ui/ship_selector.h"
#include "ui/splash_screen.h"
#include "ui/widget_anchor.h"

namespace zo {
// A component type added to this list needs its full definition, so its header has to be included
// above as well.
void RegisterScreenComponents() {
    RegisterComponent<SceneLoaderController>();
    RegisterComponent<LoadingPanelController>();
    RegisterComponent<SplashScreen>();
    RegisterComponent<DontDestroyOnLoad>();
    RegisterComponent<MainScreen>();
    RegisterComponent<ShipSelector>();
    RegisterComponent<ShipDetailsView>();
    RegisterComponent<OptionsController>();
    RegisterComponent<EscapeShortcut>();
    RegisterComponent<KeyShortcut>();
    // No include carries this type's name; its declaration comes in through one of the other
    // headers.
    RegisterComponent<DialogCancel>();
    RegisterComponent<ApplicationQuit>();
    RegisterComponent<PauseOnFocusLoss>();
    RegisterComponent<WidgetAnchor>();
}
}  // namespace zo
