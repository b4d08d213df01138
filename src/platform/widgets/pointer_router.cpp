/*
 * Turns each frame's touches into pointer calls on widgets. Process matches touches to held
 * presses by finger id: Begin_ hit-tests a new touch, records a press and counts it on the widget,
 * moves go to the recorded widget, and Release_ drops the press, uncounts it and may click.
 * Presses carry over between frames, so Process needs every current touch each time: a finger left
 * out counts as lifted.
 */
#include "platform/widgets/pointer_router.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/widgets/raycast.h"
#include "platform/widgets/selectable.h"

namespace zo {

namespace {
PointerEventData EventOf(const Touch& touch, Vec2 pressPosition) {
    PointerEventData e;
    e.fingerId = touch.fingerId;
    e.position = touch.position;
    e.pressPosition = pressPosition;
    e.delta = touch.deltaPosition;
    return e;
}
}  // namespace

Selectable* PointerRouter::PressedBy(std::int32_t fingerId) const {
    for (const Press& p : _presses)
        if (p.fingerId == fingerId) return p.target.get();
    return nullptr;
}

void PointerRouter::Process(World& world, std::span<const Touch> touches, std::optional<Vec2> hover) {
    _seen.clear();
    for (const Touch& touch : touches) {
        _seen.push_back(touch.fingerId);
        const auto it = std::find_if(_presses.begin(), _presses.end(),
                                     [&](const Press& p) { return p.fingerId == touch.fingerId; });
        // Release_ erases from _presses, which invalidates `it`, so releases go by index. With no
        // matching press the index equals the size and is not used.
        const std::size_t index = static_cast<std::size_t>(it - _presses.begin());
        switch (touch.phase) {
            case TouchPhase::Began:
                if (it != _presses.end()) Release_(index, nullptr, nullptr);  // a press whose end was lost
                Begin_(world, touch);
                break;
            case TouchPhase::Moved:
                if (it != _presses.end())
                    if (Selectable* s = it->target.get()) s->OnDrag(EventOf(touch, it->pressPosition));
                break;
            case TouchPhase::Stationary:
                break;
            case TouchPhase::Ended:
                if (it != _presses.end()) Release_(index, &touch, &world);
                break;
            case TouchPhase::Canceled:
                if (it != _presses.end()) Release_(index, &touch, nullptr);
                break;
        }
    }
    // Runs backwards because Release_ erases entry i: the entries still to check keep their
    // indices.
    for (std::size_t i = _presses.size(); i-- > 0;)
        if (std::find(_seen.begin(), _seen.end(), _presses[i].fingerId) == _seen.end()) Release_(i, nullptr, nullptr);

    Selectable* hovered = hover ? PointerHandlerFor(RaycastInterface(world, *hover)) : nullptr;
    if (Selectable* old = _hovered.get(); old != hovered) {
        if (old) old->_hovered = false;
        _hovered = hovered;
    }
    // Set even when the hovered widget has not changed, because assigning to a Selectable clears
    // the flag.
    if (hovered) hovered->_hovered = true;
}

void PointerRouter::Begin_(World& world, const Touch& touch) {
    Selectable* target = PointerHandlerFor(RaycastInterface(world, touch.position));
    // A widget that is not interactable still takes the hit, so nothing behind it gets the touch;
    // with no press recorded, the finger's later moves and end do nothing.
    if (!target || !target->isInteractable()) return;
    _presses.push_back({touch.fingerId, Ref<Selectable>(target), touch.position});
    ++target->_pressCount;
    target->OnPointerDown(EventOf(touch, touch.position));
}

void PointerRouter::Release_(std::size_t index, const Touch* touch, World* clickWorld) {
    // Copied and erased before any widget call, so PressedBy no longer finds this press inside
    // OnPointerUp.
    const Press press = _presses[index];
    _presses.erase(_presses.begin() + static_cast<std::ptrdiff_t>(index));
    Selectable* target = press.target.get();
    if (!target) return;
    // The count may already be 0, since assigning to a Selectable resets it while a finger is
    // down.
    if (target->_pressCount > 0) --target->_pressCount;
    Touch last;
    last.fingerId = press.fingerId;
    last.position = touch ? touch->position : press.pressPosition;
    if (touch) last.deltaPosition = touch->deltaPosition;
    const PointerEventData e = EventOf(last, press.pressPosition);
    target->OnPointerUp(e);
    // A click needs the release over the widget that was pressed; OnPointerUp may have changed
    // the interface, so the widget is looked up again.
    if (clickWorld && touch) {
        // The test on `under` keeps an empty spot from matching a pressed widget that is gone, as
        // both would be null.
        Selectable* under = PointerHandlerFor(RaycastInterface(*clickWorld, touch->position));
        if (under && under == press.target.get()) under->OnPointerClick(e);
    }
}

void PointerRouter::Reset() {
    while (!_presses.empty()) Release_(_presses.size() - 1, nullptr, nullptr);
    if (Selectable* h = _hovered.get()) h->_hovered = false;
    _hovered.reset();
}

}  // namespace zo
