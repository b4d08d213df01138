/*
 * Converts the screen's safe area from pixels into anchor fractions for the panel. Awake finds the
 * layout rectangle before the first refresh, because the anchors are written through it.
 */
#include "ui/safe_area.h"

#include "platform/core/safe_area_insets.h"
#include "platform/core/world.h"
#include "platform/widgets/rect_transform.h"

namespace zo {

void SafeArea::Awake() {
    _rectTransform = Ref<RectTransform>(gameObject().GetComponent<RectTransform>());
    Refresh_();
}

void SafeArea::Refresh_() {
    const Rect area = GetSafeArea_();
    if (area == _safeArea) return;  // exact: the same area, nothing to move
    ApplySafeArea_(area);
}

Rect SafeArea::GetSafeArea_() const { return ScreenSafeArea(world().screen()); }

void SafeArea::ApplySafeArea_(Rect area) {
    _safeArea = area;
    RectTransform* rect = _rectTransform.get();
    const ScreenInfo& screen = world().screen();
    // The screen's size is a divisor below, so it must be positive.
    if (!rect || screen.width <= 0 || screen.height <= 0) return;
    const float width = static_cast<float>(screen.width), height = static_cast<float>(screen.height);
    // On a screen 1000 wide, an area with x 50 and width 900 gives anchors from 0.05 to 0.95.
    rect->anchorMin = {area.x / width, area.y / height};
    rect->anchorMax = {(area.x + area.width) / width, (area.y + area.height) / height};
}

}  // namespace zo
