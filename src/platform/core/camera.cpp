/*
 * Converts points by way of WorldViewRect, which is centred on the camera's object. The screen
 * conversions build on the viewport ones, adding the pixel scale and flipping y.
 */
#include "platform/core/camera.h"

#include "platform/core/world.h"

namespace zo {

float Camera::aspect() const {
    const ScreenInfo& s = world().screen();
    // The portrait ratio stands in while the screen has no height, avoiding a division by zero.
    return s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 9.0f / 16.0f;
}

Rect Camera::WorldViewRect() const {
    const Vec3 p = gameObject().position();
    // A half height of 5 on a 1080 by 1920 screen gives a view 10 high and 5.625 wide.
    const float h = orthographicSize * 2.0f, w = h * aspect();
    return {p.x - w * 0.5f, p.y - h * 0.5f, w, h};
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    const Rect r = WorldViewRect();
    return {(world.x - r.x) / r.width, (world.y - r.y) / r.height, world.z - gameObject().position().z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
    const Rect r = WorldViewRect();
    return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, gameObject().position().z + viewport.z};
}

Vec2 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec3 v = WorldToViewportPoint(world);
    const ScreenInfo& s = this->world().screen();
    return {v.x * static_cast<float>(s.width), (1.0f - v.y) * static_cast<float>(s.height)};
}

Vec3 Camera::ScreenToWorldPoint(Vec2 screen) const {
    const ScreenInfo& s = world().screen();
    // A viewport z of 0 puts the result at the camera's own z.
    return ViewportToWorldPoint(
        {screen.x / static_cast<float>(s.width), 1.0f - screen.y / static_cast<float>(s.height), 0.0f});
}

// One scale serves both axes, because the view's width follows the screen's aspect.
float Camera::PixelsPerUnit() const { return static_cast<float>(world().screen().height) / (orthographicSize * 2.0f); }

}  // namespace zo
