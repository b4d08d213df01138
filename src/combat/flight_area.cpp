#include "combat/flight_area.h"

#include <algorithm>

#include "platform/core/camera.h"
#include "platform/core/world.h"
#include "platform/input/on_screen_controls.h"

namespace zo {

namespace {
/// Room between the top of the on-screen controls and the lowest point of the ship, world units:
/// the ship sits on the band, not on the thumb.
constexpr float kControlsGap = 0.12f;

/// The low and high limits for a point that must keep `below` under it and `above` over it
/// inside [lo, hi]; the middle when the span is too short.
std::pair<float, float> Limits(float lo, float hi, float below, float above) {
    const float from = lo + below, to = hi - above;
    if (from <= to) return {from, to};
    const float middle = (lo + hi - above + below) * 0.5f;
    return {middle, middle};
}
}  // namespace

Rect PlayerFlightArea(const World& world, const Camera& camera) {
    const Rect view = camera.WorldViewRect();
    const ScreenInfo& screen = world.screen();
    if (screen.height <= 0) return view;
    const float unitsPerPixel = view.height / static_cast<float>(screen.height);
    float bottom = std::max(screen.coveredBottom, 0.0f) * unitsPerPixel;
    if (const float controls = OnScreenControlsTop(world); controls > 0.0f)
        bottom = std::max(bottom, controls * unitsPerPixel + kControlsGap);
    const float top = std::max(screen.coveredTop, 0.0f) * unitsPerPixel;
    const float half = view.height * 0.5f;
    bottom = std::min(bottom, half);
    const float height = view.height - bottom - std::min(top, half);
    return {view.x, view.y + bottom, view.width, height};
}

Rect ShipCentreBounds(Rect area, Vec2 centre, std::optional<Rect> extent) {
    if (!extent) return area;
    // How far the sprite reaches from the centre on each side (a sprite need not be centred).
    const float left = std::max(centre.x - extent->x, 0.0f),
                right = std::max(extent->x + extent->width - centre.x, 0.0f);
    const float down = std::max(centre.y - extent->y, 0.0f), up = std::max(extent->y + extent->height - centre.y, 0.0f);
    const auto [x0, x1] = Limits(area.x, area.x + area.width, left, right);
    const auto [y0, y1] = Limits(area.y, area.y + area.height, down, up);
    return {x0, y0, x1 - x0, y1 - y0};
}

Vec2 ClampInto(Vec2 point, Rect bounds) {
    return {Clamp(point.x, bounds.x, bounds.x + bounds.width), Clamp(point.y, bounds.y, bounds.y + bounds.height)};
}

}  // namespace zo
