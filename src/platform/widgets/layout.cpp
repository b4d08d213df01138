/*
 * Maps nested interface rectangles to screen pixels. A root node covers the screen, and each child
 * node is derived from its parent's, so a single object's layout is found by climbing to the root
 * canvas and composing nodes on the way back down.
 */
#include "platform/widgets/layout.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/rect_transform.h"

namespace zo {

Rect LayoutNode::ScreenRect() const {
    // Two opposite corners are mapped, then sorted: the negative y scale puts the local lower-left
    // corner at the larger screen y, and a negative local scale can mirror either axis.
    const Vec2 a = ToScreen({rect.x, rect.y});
    const Vec2 b = ToScreen({rect.x + rect.width, rect.y + rect.height});
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

Vec2 LayoutNode::PixelsPerUnit() const { return {std::fabs(scale.x), std::fabs(scale.y)}; }

LayoutNode CanvasRootNode(const Canvas& canvas, const ScreenInfo& screen) {
    const float k = canvas.ScaleFactor(screen);
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    LayoutNode node;
    // Dividing by the scale makes the rectangle cover the screen exactly: 1080 pixels at 2 pixels
    // per unit are 540 units.
    node.rect = {0.0f, 0.0f, w / k, h / k};
    node.origin = {0.0f, h};  // canvas origin: the screen's lower-left corner
    node.scale = {k, -k};
    return node;
}

LayoutNode ChildNode(const LayoutNode& parent, const GameObject& child) {
    RectPlacement placed;
    if (const RectTransform* t = child.GetComponent<RectTransform>())
        placed = PlaceRect(parent.rect, *t);
    else
        placed = {parent.rect, {parent.rect.x + parent.rect.width * 0.5f, parent.rect.y + parent.rect.height * 0.5f}};
    const Vec3 s = child.localScale();
    LayoutNode node;
    node.origin = parent.ToScreen(placed.pivotPosition);
    node.scale = {parent.scale.x * s.x, parent.scale.y * s.y};
    // Moves the origin to the pivot, so the child's scale leaves the pivot's screen position where
    // it is.
    node.rect = {placed.rect.x - placed.pivotPosition.x, placed.rect.y - placed.pivotPosition.y, placed.rect.width,
                 placed.rect.height};
    return node;
}

namespace {
// The node of `object`, laid out from the root canvas object `root` down.
LayoutNode NodeOf(const GameObject& object, const GameObject& root, const Canvas& canvas, const ScreenInfo& screen) {
    if (&object == &root || !object.parent()) return CanvasRootNode(canvas, screen);
    return ChildNode(NodeOf(*object.parent(), root, canvas, screen), object);
}
}  // namespace

std::optional<LayoutNode> LayoutOf(const GameObject& object, const ScreenInfo& screen) {
    const Canvas* canvas = RootCanvasOf(object);
    if (!canvas) return std::nullopt;
    return NodeOf(object, canvas->gameObject(), *canvas, screen);
}

}  // namespace zo
