#pragma once
/// Draws every active root canvas after the world: canvases in sorting order, each one's objects
/// in hierarchy order (parents below their children), every enabled graphic in its layout
/// rectangle. Before drawing, each button, toggle and slider brings its visuals up to date.
#include <vector>

#include "platform/core/math.h"
#include "platform/widgets/shape_rows.h"

namespace zo {

class World;
class Draw2D;
class TextRenderer;
class Canvas;
class RenderSystem;

class CanvasDrawer {
public:
    /// Draws the interface into `playField` (target pixels) with `draw`; texts only when `text` is
    /// given. Leaves the clip at `playField`.
    void Draw(World& world, Draw2D& draw, TextRenderer* text, Rect playField);

private:
    std::vector<Canvas*> _canvases;
    ShapeScratch _scratch;
};

/// Adds the interface drawing to `renderer`'s overlays (drawn after the world's sprites).
void AddCanvasOverlay(RenderSystem& renderer);

}  // namespace zo
