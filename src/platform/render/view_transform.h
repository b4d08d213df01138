#pragma once
/// The mapping from world units (y up) to target pixels (y down) that an orthographic camera
/// defines, and the affine transforms that drawing code composes with it.
#include "platform/core/math.h"

namespace zo {

/// 2D affine map p' = (m00 p.x + m01 p.y + tx, m10 p.x + m11 p.y + ty).
struct Affine2 {
    float m00 = 1.0f, m01 = 0.0f, m10 = 0.0f, m11 = 1.0f, tx = 0.0f, ty = 0.0f;
    constexpr Vec2 Apply(Vec2 p) const { return {m00 * p.x + m01 * p.y + tx, m10 * p.x + m11 * p.y + ty}; }
    /// Applies only the linear part (for directions and extents).
    constexpr Vec2 ApplyLinear(Vec2 v) const { return {m00 * v.x + m01 * v.y, m10 * v.x + m11 * v.y}; }
    /// How much the map enlarges lengths on average (the square root of the area scale).
    float AverageScale() const { return std::sqrt(std::fabs(m00 * m11 - m01 * m10)); }
};

/// World-to-pixel view of an orthographic camera: `worldCenter` appears at the centre of
/// `viewport`, and one world unit covers `pixelsPerUnit` pixels.
struct ViewTransform {
    Rect viewport{0.0f, 0.0f, 540.0f, 960.0f};  ///< play field in target pixels (top-left origin)
    Vec2 worldCenter{0.0f, 0.0f};               ///< world point at the viewport's centre
    float pixelsPerUnit = 96.0f;                ///< must be > 0

    /// The view of a camera that shows `orthographicSize` world units above and below its centre.
    static ViewTransform Orthographic(Rect viewport, Vec2 worldCenter, float orthographicSize) {
        ViewTransform view;
        view.viewport = viewport;
        view.worldCenter = worldCenter;
        view.pixelsPerUnit = orthographicSize > 0.0f ? viewport.height / (2.0f * orthographicSize) : 1.0f;
        return view;
    }

    constexpr Vec2 WorldToPixel(Vec2 world) const {
        return {viewport.x + viewport.width * 0.5f + (world.x - worldCenter.x) * pixelsPerUnit,
                viewport.y + viewport.height * 0.5f - (world.y - worldCenter.y) * pixelsPerUnit};
    }
    constexpr Vec2 PixelToWorld(Vec2 pixel) const {
        return {worldCenter.x + (pixel.x - viewport.x - viewport.width * 0.5f) / pixelsPerUnit,
                worldCenter.y - (pixel.y - viewport.y - viewport.height * 0.5f) / pixelsPerUnit};
    }
    /// The world rectangle the viewport shows (lower-left corner and size, world units).
    constexpr Rect VisibleWorld() const {
        const float w = viewport.width / pixelsPerUnit, h = viewport.height / pixelsPerUnit;
        return {worldCenter.x - w * 0.5f, worldCenter.y - h * 0.5f, w, h};
    }

    /// Local sprite space to pixels for an object at `position`, turned `rotationDegrees`
    /// counter-clockwise about the depth axis and scaled by `scale` along its own axes.
    Affine2 ObjectToPixel(Vec2 position, float rotationDegrees, Vec2 scale) const {
        const float r = rotationDegrees * kDegToRad, c = std::cos(r), s = std::sin(r);
        const Vec2 origin = WorldToPixel(position);
        const float k = pixelsPerUnit;
        // world = position + R * (scale * local); pixel y runs opposite to world y.
        return {c * scale.x * k, -s * scale.y * k, -s * scale.x * k, -c * scale.y * k, origin.x, origin.y};
    }
};

}  // namespace zo
