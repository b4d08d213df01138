/*
 * Draws a sprite through a local-to-pixel map, using the cache's bake where it can and the
 * separate layers otherwise. World placements are first turned into such a map, and sprites out of
 * view are dropped before the cache is asked. The light pass goes through the cache alone, and
 * fitting into a rectangle yields a map for the same drawing path.
 */
#include "platform/render/sprite_shape.h"

#include <algorithm>

#include "platform/render/sprite_cache.h"

namespace zo {

void SpriteShape::Draw(Draw2D& draw, const ViewTransform& view, Vec2 position, float rotationDegrees, Vec2 scale,
                       Color tint) const {
    Draw(draw, view.ObjectToPixel(position, rotationDegrees, scale), ToRgba8(tint));
}

void SpriteShape::Draw(Draw2D& draw, const Affine2& toPixel, Rgba8 tint) const {
    if (tint.a == 0) return;
    // Conservative screen box: the pivot plus the farthest corner of the bounds in any direction.
    const float stretch = std::max(Vec2{toPixel.m00, toPixel.m10}.Length(), Vec2{toPixel.m01, toPixel.m11}.Length());
    // With a _reach of 0.5 and axes of 40 and 20 pixels per unit, this gives 20 pixels, so the box
    // tested is 40 by 40 around the pivot.
    const float reach = _reach * stretch;
    if (!draw.MayBeVisible({toPixel.tx - reach, toPixel.ty - reach, 2.0f * reach, 2.0f * reach})) return;
    // A false from the cache is normal, for instance when the frame's bake budget is spent; the
    // layers are then drawn directly.
    if (SpriteCache* cache = draw.Sprites(); cache && cache->Draw(draw, *this, toPixel, tint)) return;
    DrawLayers(draw, toPixel, tint);
}

void SpriteShape::DrawLight(Draw2D& draw, const ViewTransform& view, Vec2 position, float rotationDegrees, Vec2 scale,
                            float amount) const {
    // Rounds to the nearest step: 0.5 becomes 128. Amounts under about 0.002 round to 0 and draw
    // nothing.
    const auto level = static_cast<std::uint8_t>(std::clamp(amount, 0.0f, 1.0f) * 255.0f + 0.5f);
    if (level == 0) return;
    const Affine2 toPixel = view.ObjectToPixel(position, rotationDegrees, scale);
    if (SpriteCache* cache = draw.Sprites())
        cache->Draw(draw, *this, toPixel, {level, level, level, 255}, BlendMode::Additive);
}

void SpriteShape::DrawLayers(Draw2D& draw, const Affine2& toPixel, Rgba8 tint, float minLinePixels) const {
    const float scale = toPixel.AverageScale();
    // A line of 0.05 units at 10 pixels per unit would be 0.5 pixels wide, so the default minimum
    // raises it to 1.
    auto pixels = [scale, minLinePixels](float worldWidth) { return std::max(worldWidth * scale, minLinePixels); };

    // File order is paint order: later layers go over earlier ones, and within a layer the outline
    // goes over the fill.
    for (const SpriteLayer& layer : _layers) {
        switch (layer.kind) {
            case SpriteLayer::Kind::Polygon:
                if (layer.hasFill)
                    draw.FillMesh(toPixel, layer.points, layer.triangles, layer.pointColors, tint, layer.blend);
                if (layer.hasOutline)
                    draw.StrokePath(toPixel, layer.points, true, pixels(layer.outlineWidth),
                                    Modulate(layer.outline, tint), layer.blend);
                break;
            case SpriteLayer::Kind::Ellipse:
                if (layer.hasFill) draw.FillEllipse(toPixel, layer.center, layer.radii, layer.fill, tint, layer.blend);
                if (layer.hasOutline)
                    draw.StrokeEllipse(toPixel, layer.center, layer.radii, pixels(layer.outlineWidth),
                                       Modulate(layer.outline, tint), layer.blend);
                break;
            case SpriteLayer::Kind::Line:
                draw.StrokePath(toPixel, layer.points, layer.closed, pixels(layer.outlineWidth),
                                Modulate(layer.outline, tint), layer.blend);
                break;
            case SpriteLayer::Kind::Glow:
                draw.DrawDot(toPixel.Apply(layer.center), 2.0f * layer.radii.x * scale, Modulate(layer.glowColor, tint),
                             layer.glowStyle, layer.blend);
                break;
        }
    }
}

Affine2 SpriteShape::FitInto(Rect target, bool preserveAspect) const {
    const Rect b = _bounds;
    if (b.width <= 0.0f || b.height <= 0.0f) return {};
    float sx = target.width / b.width, sy = target.height / b.height;
    if (preserveAspect) sx = sy = std::min(sx, sy);
    // Sprite units have y up: the sprite's centre goes to the rectangle's centre.
    const Vec2 c{target.x + target.width * 0.5f, target.y + target.height * 0.5f};
    // Bounds {-1, -1, 2, 2} in a 100 by 50 target give scales 50 and 25, both 25 when the aspect
    // is kept. The centre lands on (50, 25), and the negative y scale sends the sprite's top, y =
    // 1, to pixel row 0.
    return {sx, 0.0f, 0.0f, -sy, c.x - sx * (b.x + b.width * 0.5f), c.y + sy * (b.y + b.height * 0.5f)};
}

}  // namespace zo
