/*
 * Draws one widget per call, as a tinted sprite or as one of three shapes with an optional
 * outline. DrawWidget moves the node's rectangle into the play field, works out the filled part,
 * and leaves early when there is nothing to show. Rectangles and rounded rectangles are drawn at
 * the size of the filled part, while sprites and ellipses keep their full size and are cut by a
 * clip. The rounded and elliptical fills share the context's scratch buffers.
 */
#include "platform/widgets/ui_image.h"

#include <algorithm>
#include <cmath>

#include "platform/render/color8.h"
#include "platform/render/draw2d.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/sprite_shape.h"
#include "platform/widgets/layout.h"

namespace zo {

namespace {

Rect Offset(Rect r, Rect field) { return {r.x + field.x, r.y + field.y, r.width, r.height}; }

Rect Intersect(Rect a, Rect b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that do not overlap give a size of zero, not a negative one.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The filled part of `r`: from the left for horizontal fills, from the bottom for vertical ones.
Rect FilledPart(Rect r, FillMethod method, float amount) {
    if (method == FillMethod::Horizontal) return {r.x, r.y, r.width * amount, r.height};
    // Screen y runs down, so the top edge moves to keep the bottom in place: y 100, height 40 and
    // amount 0.25 give a height of 10 at y 130.
    const float h = r.height * amount;
    return {r.x, r.y + r.height - h, r.width, h};
}

// The outline of a rounded rectangle, `inset` pixels inside `r`, as a closed path.
void RoundedRectPath(Rect r, float radius, float inset, std::vector<Vec2>& out) {
    out.clear();
    r = {r.x + inset, r.y + inset, r.width - 2.0f * inset, r.height - 2.0f * inset};
    // The radius shrinks by the inset, so the inner arcs keep the same centres as the outer ones
    // while the clamp does not act.
    const float rad = std::clamp(radius - inset, 0.0f, std::min(r.width, r.height) * 0.5f);
    const std::int32_t steps = std::max(2, Draw2D::CircleSegments(rad) / 4);
    const Vec2 centres[4] = {{r.x + r.width - rad, r.y + rad},
                             {r.x + r.width - rad, r.y + r.height - rad},
                             {r.x + rad, r.y + r.height - rad},
                             {r.x + rad, r.y + rad}};
    // The corners go clockwise on screen from the top right. The straight sides come from joining
    // one arc's last point to the next arc's first; the starting point is not repeated, so the
    // stroke has to close the path.
    for (std::int32_t corner = 0; corner < 4; ++corner) {
        // Screen y runs down: the top-right corner's arc goes from -90 to 0 degrees, and so on.
        const float start = (static_cast<float>(corner) - 1.0f) * 0.5f * kPi;
        for (std::int32_t i = 0; i <= steps; ++i) {
            const float a = start + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(steps);
            out.push_back({centres[corner].x + rad * std::cos(a), centres[corner].y + rad * std::sin(a)});
        }
    }
}

}  // namespace

void UiImage::Reflect(FieldVisitor& v) {
    Graphic::Reflect(v);
    v.AssetField("sprite", &sprite, SpriteAssetType());
    v.Field("preserveAspect", preserveAspect);
    v.EnumField("shape", shape, kImageShapeNames);
    v.Field("cornerRadius", cornerRadius);
    v.Field("fillAmount", fillAmount);
    v.EnumField("fillMethod", fillMethod, kFillMethodNames);
    v.Field("outlineWidth", outlineWidth);
    v.Field("outlineColor", outlineColor);
}

void UiImage::DrawWidget(WidgetDrawContext& context, const LayoutNode& node) const {
    const Rgba8 fill = ToRgba8(DrawnColor());
    const Rect full = Offset(node.ScreenRect(), context.playField);
    // A NaN amount counts as empty, so nothing is drawn.
    const float amount = std::isnan(fillAmount) ? 0.0f : Clamp01(fillAmount);
    if (full.width <= 0.0f || full.height <= 0.0f || amount <= 0.0f) return;
    if (!context.draw.MayBeVisible(full)) return;
    const Rect part = FilledPart(full, fillMethod, amount);
    // The smaller scale is used, so a canvas stretched along one axis does not thicken the outline
    // or enlarge the corners.
    const float unit = std::min(node.PixelsPerUnit().x, node.PixelsPerUnit().y);
    Draw2D& draw = context.draw;

    if (sprite) {
        if (fill.a == 0) return;
        const Rect b = sprite->Bounds();
        if (b.width <= 0.0f || b.height <= 0.0f) return;
        // Fitted to the full rectangle, not to the filled part, so a half-filled sprite is cut in
        // half and not squeezed.
        const Affine2 toPixel = sprite->FitInto(full, preserveAspect);
        const bool clipped = amount < 1.0f;
        // Limited to the play field as well, so a widget hanging over its edge does not draw
        // outside it.
        if (clipped) draw.SetClip(Intersect(part, context.playField));
        sprite->Draw(draw, toPixel, fill);
        // The clip goes back to the play field, whatever it was on entry.
        if (clipped) draw.SetClip(context.playField);
        return;
    }

    // A wanted outline is at least one pixel wide, however small the canvas scale.
    const float outline = outlineWidth > 0.0f ? std::max(1.0f, outlineWidth * unit) : 0.0f;
    // The edge fades together with the widget's own colour.
    const Rgba8 edge = ToRgba8(outlineColor.WithAlpha(outlineColor.a * DrawnColor().a));
    switch (shape) {
        case ImageShape::Rectangle:
            draw.FillRect(part, fill);
            if (outline > 0.0f) draw.StrokeRect(part, outline, edge);
            break;
        case ImageShape::RoundedRectangle: {
            const float radius = cornerRadius * unit;
            // The filled part is rounded at both ends, and a short bar gets smaller corners
            // because the radius is clamped to half its shorter side.
            FillRoundedRectRows(draw, part, radius, fill, context.scratch);
            if (outline > 0.0f && edge.a > 0) {
                // This overwrites the scratch points, so it has to come after the fill is drawn.
                // Half the outline's width as inset keeps a stroke centred on the path inside the
                // edge.
                RoundedRectPath(part, radius, outline * 0.5f, context.scratch.points);
                draw.StrokePolyline(context.scratch.points, true, outline, edge);
            }
            break;
        }
        case ImageShape::Ellipse: {
            const bool clipped = amount < 1.0f;
            if (clipped) draw.SetClip(Intersect(part, context.playField));
            // Centre and radii come from the full rectangle, so the outline matches the uncut
            // ellipse.
            const Vec2 c{full.x + full.width * 0.5f, full.y + full.height * 0.5f};
            const Vec2 radii{full.width * 0.5f, full.height * 0.5f};
            FillEllipseRows(draw, full, fill, context.scratch);
            if (outline > 0.0f && edge.a > 0)
                draw.StrokeEllipse(Affine2{}, c, {radii.x - outline * 0.5f, radii.y - outline * 0.5f}, outline, edge,
                                   BlendMode::Normal);
            if (clipped) draw.SetClip(context.playField);
            break;
        }
    }
}

}  // namespace zo
