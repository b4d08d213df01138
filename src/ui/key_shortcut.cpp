#include "ui/key_shortcut.h"

#include <string_view>

#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "ui/dialog_controller.h"
#include "ui/loading_panel_controller.h"

namespace zo {

namespace {
/// How far an axis must be pushed to count as a press.
constexpr float kAxisPress = 0.5f;

bool DialogOpen(const DialogController& dialog) { return dialog.IsShown() && !dialog.IsClosing(); }

/// Calls `f` with each space-separated word of `list`.
template <class F>
void ForEachWord(std::string_view list, F&& f) {
    while (!list.empty()) {
        const std::size_t start = list.find_first_not_of(' ');
        if (start == std::string_view::npos) return;
        list.remove_prefix(start);
        const std::size_t end = list.find(' ');
        f(list.substr(0, end));
        if (end == std::string_view::npos) return;
        list.remove_prefix(end);
    }
}
}  // namespace

void KeyShortcut::Reflect(FieldVisitor& v) {
    v.Field("Keys", Keys);
    v.Field("Axis", Axis);
    v.Field("AxisDirection", AxisDirection);
    v.Field("Dialog", Dialog);
    v.Field("ArmDelay", ArmDelay);
    v.Binding("OnPress", OnPress);
}

bool KeyShortcut::InPlay() const {
    if (const LoadingPanelController* panel = LoadingPanelController::Instance.get();
        panel && panel->gameObject().activeInHierarchy())
        return false;
    if (Dialog) {
        // Only the dialog on top takes keys: one drawn over it (the keys dialog over the options)
        // has its own.
        if (!DialogOpen(*Dialog)) return false;
        bool seen = false, openAbove = false;
        world().ForEachOfType(DialogController::StaticType(), [&](Component* c) {
            if (c == Dialog.get())
                seen = true;
            else if (seen && DialogOpen(*static_cast<DialogController*>(c)))
                openAbove = true;
        });
        return !openAbove;
    }
    bool anyOpen = false;
    world().ForEachOfType(DialogController::StaticType(),
                          [&](Component* c) { anyOpen = anyOpen || DialogOpen(*static_cast<DialogController*>(c)); });
    return !anyOpen;
}

void KeyShortcut::ReadInput_(const InputSystem& input, bool& held, bool& pressed) {
    held = pressed = false;
    ForEachWord(Keys, [&](std::string_view key) {
        held = held || input.GetKey(key);
        pressed = pressed || input.GetKeyDown(key);
    });
    const bool axisPushed = !Axis.empty() && input.GetAxis(Axis) * AxisDirection > kAxisPress;
    held = held || axisPushed;
    pressed = pressed || (axisPushed && !_axisWasPushed);
    _axisWasPushed = axisPushed;
}

void KeyShortcut::Update() {
    const InputSystem* input = InputSystem::Of(world());
    if (!input) return;
    bool held = false, pressed = false;
    ReadInput_(*input, held, pressed);
    if (!InPlay()) {
        _armed = false;
        _inPlayFor = 0.0f;
        return;
    }
    if (_inPlayFor < ArmDelay) {
        _inPlayFor += world().time().unscaledDeltaTime;
        return;
    }
    if (!_armed) {
        // Whatever was held as the layer came into play (or through its deaf moment) must be let
        // go first.
        _armed = !held;
        return;
    }
    if (pressed) InvokeAll(OnPress);  // once per frame, however many of its keys went down
}

}  // namespace zo
