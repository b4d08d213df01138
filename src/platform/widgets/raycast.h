#pragma once
/// Which interface object a screen point touches: the topmost widget under it that catches
/// touches (a graphic marked as a raycast target, or an interactable button, toggle, slider or
/// joystick) on an active canvas.
#include "platform/core/math.h"

namespace zo {

class World;
class GameObject;
class Selectable;

/// The topmost object under `screenPoint` (play-field pixels, top-left origin) that catches
/// touches, or nullptr. Later canvases (by sorting order) lie above earlier ones; within a canvas,
/// later objects in hierarchy order lie above earlier ones.
GameObject* RaycastInterface(const World& world, Vec2 screenPoint);

/// Whether `screenPoint` lies over the interface (RaycastInterface finds something).
inline bool IsPointOverInterface(const World& world, Vec2 screenPoint) {
    return RaycastInterface(world, screenPoint) != nullptr;
}

/// The widget that handles touches on `object`: the first enabled button, toggle, slider or
/// joystick on it or on one of its parents up to its canvas, or nullptr.
Selectable* PointerHandlerFor(GameObject* object);

}  // namespace zo
