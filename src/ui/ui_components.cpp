/*
 * Hands the interface's component types to the component registry, one RegisterComponent call per
 * type, so that scene data can use them.
 */
#include "ui/ui_components.h"

#include "platform/core/component_registry.h"
#include "ui/account_status.h"
#include "ui/application_quit.h"
#include "ui/best_score_text.h"
#include "ui/controls_controller.h"
#include "ui/device_prompt.h"
#include "ui/dialog_controller.h"
#include "ui/dont_destroy_on_load.h"
#include "ui/escape_shortcut.h"
#include "ui/game_ui_controller.h"
#include "ui/key_shortcut.h"
#include "ui/loading_panel_controller.h"
#include "ui/main_screen.h"
#include "ui/options_controller.h"
#include "ui/pause_on_focus_loss.h"
#include "ui/pause_shortcut.h"
#include "ui/safe_area.h"
#include "ui/scene_loader_controller.h"
#include "ui/ship_details_view.h"
#include "ui/ship_selector.h"
#include "ui/splash_screen.h"
#include "ui/text_mirror.h"
#include "ui/widget_anchor.h"

namespace zo {

// The calls take the type as a template argument and pass no object, so nothing is created here. A
// further component needs both its header among the includes and a call in this list.
void RegisterUiComponents() {
    // The screens: scene loading, the splash, the main screen with the ship selector, the options,
    // and the desktop's shortcuts.
    RegisterComponent<SceneLoaderController>();
    RegisterComponent<LoadingPanelController>();
    RegisterComponent<SplashScreen>();
    RegisterComponent<DontDestroyOnLoad>();
    RegisterComponent<MainScreen>();
    RegisterComponent<ShipSelector>();
    // This card finds the selector through ShipSelector::Instance while running, so the two do not
    // depend on their order here.
    RegisterComponent<ShipDetailsView>();
    RegisterComponent<OptionsController>();
    RegisterComponent<AccountStatus>();
    RegisterComponent<EscapeShortcut>();
    RegisterComponent<KeyShortcut>();
    // No included header bears this type's name; it arrives through one of the others.
    RegisterComponent<DialogCancel>();
    RegisterComponent<ApplicationQuit>();
    // Does nothing when no GameController is live, so a scene without a game can hold it too.
    RegisterComponent<PauseOnFocusLoss>();
    RegisterComponent<WidgetAnchor>();
    // The game's interface: the in-game panel and the dialogs.
    RegisterComponent<DialogController>();
    RegisterComponent<GameUIController>();
    RegisterComponent<SafeArea>();
    RegisterComponent<PauseShortcut>();
    RegisterComponent<TextMirror>();
    RegisterComponent<BestScoreText>();
    RegisterComponent<ControlsController>();
    RegisterComponent<DevicePrompt>();
}

}  // namespace zo
