#pragma once
/// Where interface objects are on the screen: the chain of layout rectangles from a root canvas
/// down to a widget, mapped to screen pixels.
///
/// Screen pixels are play-field pixels with the origin at the top-left corner and y down, the
/// same as touch positions, so a widget's screen rectangle can be hit-tested against a touch
/// directly.
#include <optional>

#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace zo {

class Canvas;
struct ScreenInfo;

/// One object of an interface, laid out.
struct LayoutNode {
    /// The object's rectangle in its own local coordinates (canvas units, y up, origin at its
    /// pivot; x, y are the lower-left corner).
    Rect rect{};
    /// The screen pixel of the local origin, and screen pixels per local unit along each axis
    /// (y is negative because screen y runs down; a zero scale makes the object vanish).
    Vec2 origin{};
    Vec2 scale{1.0f, -1.0f};

    Vec2 ToScreen(Vec2 local) const { return {origin.x + scale.x * local.x, origin.y + scale.y * local.y}; }
    /// The rectangle in screen pixels: x, y the top-left corner, width and height >= 0.
    Rect ScreenRect() const;
    /// Screen pixels per canvas unit of this object's content (>= 0).
    Vec2 PixelsPerUnit() const;
};

/// The root of a canvas: the whole screen.
LayoutNode CanvasRootNode(const Canvas& canvas, const ScreenInfo& screen);
/// A child of a laid-out object: placed by its RectTransform, or filling its parent's rectangle
/// when it has none; scaled by its local scale about its pivot.
LayoutNode ChildNode(const LayoutNode& parent, const GameObject& child);
/// The layout of any object inside a root canvas, or nothing when it is not inside one.
std::optional<LayoutNode> LayoutOf(const GameObject& object, const ScreenInfo& screen);

/// Strict hit test: the point lies inside a rectangle of positive size (right and bottom edges
/// excluded, so neighbouring widgets never both claim a pixel and a vanished widget claims none).
inline bool HitRect(const Rect& r, Vec2 p) {
    return r.width > 0.0f && r.height > 0.0f && p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

/// Calls `f(object, node)` for `object` and every active object below it, parents before their
/// children, children in order: the drawing order.
template <class F>
void VisitLayout(GameObject& object, const LayoutNode& node, F&& f) {
    f(object, node);
    for (GameObject* child : object.children())
        if (child->activeSelf()) VisitLayout(*child, ChildNode(node, *child), f);
}

}  // namespace zo
