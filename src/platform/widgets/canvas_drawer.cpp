/*
 * Paints the interface in one pass per frame: it gathers the enabled root canvases, sorts them,
 * then walks each one's layout and lets every enabled graphic draw itself. The canvas list and the
 * shape scratch are members, so their storage is reused between frames.
 */
#include "platform/widgets/canvas_drawer.h"

#include <memory>
#include <utility>

#include "platform/core/world.h"
#include "platform/render/draw2d.h"
#include "platform/render/render_system.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/graphic.h"
#include "platform/widgets/layout.h"
#include "platform/widgets/selectable.h"

namespace zo {

void CanvasDrawer::Draw(World& world, Draw2D& draw, TextRenderer* text, Rect playField) {
    // Refilled on each draw, so no canvas pointer from an earlier frame is used.
    _canvases.clear();
    world.ForEachOfType(Canvas::StaticType(), [&](Component* c) {
        auto* canvas = static_cast<Canvas*>(c);
        // A nested canvas is left out here because the walk of its outer canvas already reaches
        // its objects; listing it too would draw them twice.
        if (canvas->enabled() && RootCanvasOf(canvas->gameObject()) == canvas) _canvases.push_back(canvas);
    });
    // A stable insertion sort: there are only a few canvases, and unlike std::stable_sort it
    // needs no scratch memory.
    for (std::size_t i = 1; i < _canvases.size(); ++i)
        for (std::size_t j = i; j > 0 && _canvases[j - 1]->sortingOrder > _canvases[j]->sortingOrder; --j)
            std::swap(_canvases[j - 1], _canvases[j]);

    WidgetDrawContext context{draw, text, playField, _scratch};
    for (Canvas* canvas : _canvases) {
        VisitLayout(canvas->gameObject(), CanvasRootNode(*canvas, world.screen()),
                    [&](GameObject& object, const LayoutNode& node) {
                        // Widgets first, so that a tint set here shows on this frame's graphics.
                        for (const auto& c : object.components())
                            if (c->enabled() && c->Is<Selectable>()) static_cast<Selectable&>(*c).UpdateVisuals();
                        for (const auto& c : object.components())
                            if (c->enabled() && c->Is<Graphic>())
                                static_cast<const Graphic&>(*c).DrawWidget(context, node);
                    });
    }
}

void AddCanvasOverlay(RenderSystem& renderer) {
    // The callback shares ownership, which keeps the drawer and its buffers alive for as long as
    // the callback exists.
    auto drawer = std::make_shared<CanvasDrawer>();
    renderer.AddOverlay([drawer](World& world, Draw2D& draw, TextRenderer* text, Rect playField) {
        drawer->Draw(world, draw, text, playField);
    });
}

}  // namespace zo
