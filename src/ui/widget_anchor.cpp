/*
 * Converts the centre of a laid-out widget from screen to world coordinates and moves the object
 * there.
 */
#include "ui/widget_anchor.h"

#include "platform/core/camera.h"
#include "platform/core/world.h"
#include "platform/widgets/layout.h"

namespace zo {

void WidgetAnchor::Reflect(FieldVisitor& v) {
    v.Field("Widget", Widget);
    v.Field("Offset", Offset);
}

void WidgetAnchor::Place() {
    const GameObject* widget = Widget.get();
    const Camera* camera = world().mainCamera();
    if (!widget || !camera) return;
    const auto node = LayoutOf(*widget, world().screen());
    if (!node) return;
    const Rect r = node->ScreenRect();
    // A rect at x 100 with width 50 gives screen x 125.
    const Vec3 at = camera->ScreenToWorldPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    // Only Offset's x and y count; its z is ignored.
    gameObject().SetPosition({at.x + Offset.x, at.y + Offset.y, gameObject().position().z});
}

}  // namespace zo
