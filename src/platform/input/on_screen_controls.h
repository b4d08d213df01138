#pragma once
/// The on-screen joystick: a stick area and a fire button that a finger or the mouse works. They
/// feed the joystick axes of the input facility, which add to the device axes of the same names.
/// Scene data places them like any widget, on an interface canvas.
#include <string>

#include "platform/core/math.h"
#include "platform/widgets/selectable.h"

namespace zo {

class RectTransform;
class InputAxes;
class World;

/// A stick: pressing inside its rectangle and dragging deflects it from the rectangle's centre.
/// The deflection, as a fraction of `movementRange`, is kept inside the unit circle and feeds
/// the axes `horizontalAxisName` (right +) and `verticalAxisName` (up +). Letting go, or hiding
/// the stick, puts it back to the centre. The `handle` (usually a child anchored at the centre)
/// follows the finger.
class OnScreenStick : public Selectable {
    ZO_COMPONENT(OnScreenStick, Selectable)
public:
    Ref<RectTransform> handle;
    /// How far the stick goes, canvas units; 0: half the smaller side of its rectangle.
    float movementRange = 0.0f;
    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";

    void Reflect(FieldVisitor& v) override;
    void OnDisable() override { Reset_(); }
    void UpdateVisuals() override;

    void OnPointerDown(const PointerEventData& e) override { Follow_(e.position); }
    void OnDrag(const PointerEventData& e) override { Follow_(e.position); }
    void OnPointerUp(const PointerEventData&) override { Reset_(); }
    bool ScriptedClick(std::string* error) override;

    /// The deflection, each component -1..1, its length at most 1.
    Vec2 value() const { return _value; }
    /// Adds the deflection to the joystick axes.
    void Feed(InputAxes& axes) const;

private:
    void Follow_(Vec2 screenPosition);
    void Reset_();
    /// The range in the stick's own units.
    float RangeUnits_(const Rect& localRect) const;
    Vec2 _value{};
};

/// A button held down by a finger or the mouse: its axis (`axisName`, "Jump" by default) reads 1
/// while it is held and 0 otherwise.
class OnScreenButton : public Selectable {
    ZO_COMPONENT(OnScreenButton, Selectable)
public:
    std::string axisName = "Jump";

    void Reflect(FieldVisitor& v) override;
    bool ScriptedClick(std::string* error) override;
    float value() const { return isInteractable() && isPressed() ? 1.0f : 0.0f; }
    void Feed(InputAxes& axes) const;
};

/// How far up from the bottom of the play field the on-screen controls reach while they show:
/// the top edge of the highest active stick or button, in screen pixels, 0 while none shows.
/// The player's ship keeps above it, so a thumb on the controls never hides the ship.
float OnScreenControlsTop(const World& world);

}  // namespace zo
