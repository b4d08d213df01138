/*
 * Turns presses and drags on a stick into a deflection, shows it by moving the handle, and hands
 * stick and button states to the joystick axes. Pointer events reach Follow_ or Reset_, which
 * store the deflection in _value and redraw; Feed reads the same _value later, so the handle and
 * the axes agree. OnScreenControlsTop measures how far up the play field the enabled controls
 * reach.
 */
#include "platform/input/on_screen_controls.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/input/input_axes.h"
#include "platform/widgets/layout.h"
#include "platform/widgets/rect_transform.h"

namespace zo {

void OnScreenStick::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v.Field("handle", handle);
    v.Field("movementRange", movementRange);
    v.Field("horizontalAxisName", horizontalAxisName);
    v.Field("verticalAxisName", verticalAxisName);
}

// A movementRange of zero or less means half the smaller side, so a 200 by 120 rectangle gives 60
// units.
float OnScreenStick::RangeUnits_(const Rect& localRect) const {
    return movementRange > 0.0f ? movementRange : std::min(localRect.width, localRect.height) * 0.5f;
}

void OnScreenStick::Follow_(Vec2 screenPosition) {
    if (!isInteractable()) return;
    const auto node = LayoutOf(gameObject(), world().screen());
    if (!node) return;
    const float range = RangeUnits_(node->rect);
    const Vec2 ppu = node->PixelsPerUnit();
    // Written as negated comparisons so that NaN is turned away along with zero and negative
    // sizes; all three are divisors below.
    if (!(range > 0.0f) || !(ppu.x > 0.0f) || !(ppu.y > 0.0f)) return;
    const Vec2 centre =
        node->ToScreen({node->rect.x + node->rect.width * 0.5f, node->rect.y + node->rect.height * 0.5f});
    // Screen y runs down; the stick's up is +.
    Vec2 v{(screenPosition.x - centre.x) / (range * ppu.x), (centre.y - screenPosition.y) / (range * ppu.y)};
    // Beyond the range only the direction counts: (3, 4) becomes (0.6, 0.8), while shorter
    // deflections stay proportional.
    if (v.SqrLength() > 1.0f) v = v.Normalized();
    _value = v;
    UpdateVisuals();
}

void OnScreenStick::Reset_() {
    _value = {};
    UpdateVisuals();
}

void OnScreenStick::UpdateVisuals() {
    Selectable::UpdateVisuals();
    RectTransform* h = handle.get();
    if (!h) return;
    // The handle's offset in its parent's units: the stick's range there.
    float range = movementRange;
    if (!(range > 0.0f)) {
        const auto node = LayoutOf(gameObject(), world().screen());
        range = node ? RangeUnits_(node->rect) : 0.0f;
    }
    h->anchoredPosition = _value * range;
}

void OnScreenStick::Feed(InputAxes& axes) const {
    // Follow_ leaves _value as it was while the stick is not interactable, so this check keeps an
    // old deflection out of the axes.
    if (!isInteractable()) return;
    axes.AddJoystick(horizontalAxisName, _value.x);
    axes.AddJoystick(verticalAxisName, _value.y);
}

bool OnScreenStick::ScriptedClick(std::string* error) {
    if (error) *error = "the stick '" + gameObject().name() + "' is dragged with touches, not clicked";
    return false;
}

void OnScreenButton::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v.Field("axisName", axisName);
}

void OnScreenButton::Feed(InputAxes& axes) const { axes.AddJoystick(axisName, value()); }

bool OnScreenButton::ScriptedClick(std::string* error) {
    if (error)
        *error = "the button '" + gameObject().name() + "' is held with a touch (or an \"axis " + axisName +
                 "\" event), not clicked";
    return false;
}

float OnScreenControlsTop(const World& world) {
    const ScreenInfo& screen = world.screen();
    float top = 0.0f;
    auto reach = [&](Component* control) {
        if (!control->enabled()) return;
        const auto node = LayoutOf(control->gameObject(), screen);
        if (!node) return;
        const Rect r = node->ScreenRect();
        // Screen y runs down, so on a 960 pixel high screen a control whose top edge is at 700
        // reaches 260.
        if (r.width > 0.0f && r.height > 0.0f) top = std::max(top, static_cast<float>(screen.height) - r.y);
    };
    world.ForEachOfType(OnScreenStick::StaticType(), reach);
    world.ForEachOfType(OnScreenButton::StaticType(), reach);
    return std::clamp(top, 0.0f, static_cast<float>(std::max(0, screen.height)));
}

}  // namespace zo
