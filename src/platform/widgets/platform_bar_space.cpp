/*
 * Moves a panel's edges in from covering bars by adjusting its offsets, measuring the overlap
 * afresh on each update.
 */
#include "platform/widgets/platform_bar_space.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/widgets/layout.h"
#include "platform/widgets/rect_transform.h"

namespace zo {

void PlatformBarSpace::Awake() {
    if (const auto* rect = gameObject().GetComponent<RectTransform>()) {
        _authoredMin = rect->offsetMin();
        _authoredMax = rect->offsetMax();
    }
}

void PlatformBarSpace::Update() {
    auto* rect = gameObject().GetComponent<RectTransform>();
    if (!rect) return;
    const ScreenInfo& screen = world().screen();
    const auto node = LayoutOf(gameObject(), screen);
    if (!node) return;
    const float perUnit = node->PixelsPerUnit().y;
    // A panel scaled to nothing has no size to measure, and the divisions below need a positive
    // scale.
    if (!(perUnit > 0.0f)) return;
    // The authored rectangle in screen pixels (y down): the current one without the insets.
    const Rect now = node->ScreenRect();
    // Without taking the present inset back out, the panel would jump in and out on alternate
    // updates. With a 100-pixel bottom bar on a 960-pixel screen at scale 1, the moved edge is at
    // 860; adding 100 gives 960 again, so the inset stays 100.
    const float authoredTop = now.y - _top * perUnit;
    const float authoredBottom = now.y + now.height + _bottom * perUnit;
    const float barTop = static_cast<float>(screen.height) - screen.coveredBottom;
    const float bottom = screen.coveredBottom > 0.0f ? std::max(0.0f, authoredBottom - barTop) / perUnit : 0.0f;
    const float top = screen.coveredTop > 0.0f ? std::max(0.0f, screen.coveredTop - authoredTop) / perUnit : 0.0f;
    if (bottom == _bottom && top == _top) return;
    _bottom = bottom;
    _top = top;
    rect->SetOffsetMin({_authoredMin.x, _authoredMin.y + bottom});
    rect->SetOffsetMax({_authoredMax.x, _authoredMax.y - top});
}

}  // namespace zo
