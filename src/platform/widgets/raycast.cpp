/*
 * Finds what a point touches in two steps: RaycastInterface picks the topmost object that catches
 * touches, and PointerHandlerFor climbs from it to the widget that responds. A graphic inside a
 * button therefore leads to the button, while one outside any widget blocks what lies below it.
 */
#include "platform/widgets/raycast.h"

#include "platform/core/world.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/graphic.h"
#include "platform/widgets/layout.h"
#include "platform/widgets/selectable.h"

namespace zo {

namespace {

bool CatchesTouches(const GameObject& object) {
    for (const auto& c : object.components()) {
        if (!c->enabled()) continue;
        if (c->Is<Graphic>() && static_cast<const Graphic&>(*c).raycastTarget) return true;
        if (c->Is<Selectable>() && static_cast<const Selectable&>(*c).interactable) return true;
    }
    return false;
}

}  // namespace

GameObject* RaycastInterface(const World& world, Vec2 point) {
    GameObject* best = nullptr;
    std::int32_t bestOrder = 0;
    world.ForEachOfType(Canvas::StaticType(), [&](Component* component) {
        auto* canvas = static_cast<Canvas*>(component);
        if (!canvas->enabled() || RootCanvasOf(canvas->gameObject()) != canvas) return;
        // Canvases come in creation order; a later one with the same sorting order lies above.
        if (best && canvas->sortingOrder < bestOrder) return;
        GameObject* top = nullptr;
        VisitLayout(canvas->gameObject(), CanvasRootNode(*canvas, world.screen()),
                    [&](GameObject& object, const LayoutNode& node) {
                        // Each later hit replaces `top`, so the last catching object visited wins.
                        if (HitRect(node.ScreenRect(), point) && CatchesTouches(object)) top = &object;
                    });
        // A canvas without a hit leaves `best` alone and blocks nothing beneath it. With hits on
        // canvases of sorting orders 0, 5, 5 and 2, visited in that order, the third wins.
        if (top) {
            best = top;
            bestOrder = canvas->sortingOrder;
        }
    });
    return best;
}

Selectable* PointerHandlerFor(GameObject* object) {
    for (GameObject* o = object; o; o = o->parent()) {
        for (const auto& c : o->components())
            if (c->enabled() && c->Is<Selectable>()) return static_cast<Selectable*>(c.get());
        // Only a root canvas ends the climb; a nested one is passed through.
        if (o->GetComponent<Canvas>() && RootCanvasOf(*o) == o->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

}  // namespace zo
