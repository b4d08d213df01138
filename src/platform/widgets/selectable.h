#pragma once
/// Base of the widgets a finger or the mouse works (buttons, toggles, sliders, the on-screen
/// joystick): whether they respond, the pointer steps the pointer router calls on them, and the
/// colour tint that shows their state on their target graphic.
#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace zo {

class Graphic;

/// One finger's (or the mouse's) part in a press, in screen pixels (top-left origin, y down).
struct PointerEventData {
    std::int32_t fingerId = 0;
    Vec2 position{};
    /// Where the press began.
    Vec2 pressPosition{};
    /// Movement since the previous frame.
    Vec2 delta{};
};

class Selectable : public Component {
    ZO_ABSTRACT_COMPONENT(Selectable, Component)
public:
    Selectable() = default;
    /// Copies (template copies, pooled objects) take the authored state only: a copy is never
    /// born pressed or hovered.
    Selectable(const Selectable& other) : Component(other) { CopyAuthored_(other); }
    Selectable& operator=(const Selectable& other) {
        Component::operator=(other);
        CopyAuthored_(other);
        _pressCount = 0;
        _hovered = false;
        return *this;
    }

    /// A widget that is not interactable ignores touches (they still stop on it) and shows
    /// `disabledColor`.
    bool interactable = true;
    /// The graphic tinted by the state; empty: the first graphic on this object.
    Ref<Graphic> targetGraphic;
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    void Reflect(FieldVisitor& v) override;

    /// Interactable, enabled and on an active object.
    bool isInteractable() const { return interactable && isActiveAndEnabled(); }
    /// Whether at least one finger holds the widget down.
    bool isPressed() const { return _pressCount > 0; }
    /// Whether the mouse rests over the widget.
    bool isHovered() const { return _hovered; }
    /// The tint of the current state: disabled, pressed, highlighted or normal.
    Color StateColor() const;
    /// The graphic the tint goes to (targetGraphic, or the first graphic on this object), or null.
    Graphic* TintTarget() const;
    /// Brings what the widget drives (the tint of its graphic, a check mark, a slider's fill) in
    /// line with its state. The canvas drawer calls it every frame before drawing; the widgets
    /// also call it when their state changes.
    virtual void UpdateVisuals();

    // Pointer steps, called by the pointer router whatever the interactable flag (each widget
    // checks it). A press that began on the widget keeps receiving the drag and the release even
    // when the finger leaves it.
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    /// Press and release both on this widget.
    virtual void OnPointerClick(const PointerEventData&) {}
    /// What a click by name (the runner's scenario "click NAME") does. False, with `error` set to
    /// one line, when the widget cannot be clicked now.
    virtual bool ScriptedClick(std::string* error);

private:
    friend class PointerRouter;
    // Router bookkeeping; not authored, not copied.
    std::int32_t _pressCount = 0;
    bool _hovered = false;

    void CopyAuthored_(const Selectable& o) {
        interactable = o.interactable;
        targetGraphic = o.targetGraphic;
        normalColor = o.normalColor;
        highlightedColor = o.highlightedColor;
        pressedColor = o.pressedColor;
        disabledColor = o.disabledColor;
    }
};

}  // namespace zo
