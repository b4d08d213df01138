/*
 * Turns shapes into vertices and triangle indices appended to the current batch. A fill typically
 * rejects what cannot show, calls Begin with its texture, blend mode and vertex count, pushes its
 * vertices, then adds indices offset by the base that Begin returned. Circles go through the
 * ellipse fill, while polygons and general strokes are first turned into triangles by the
 * triangulator or the stroker and end in FillTriangles. The unit circle, point, stroke and index
 * buffers are members reused between calls, so their contents last only until the next shape that
 * fills them.
 */
#include <algorithm>
#include <cmath>

#include "platform/render/draw2d.h"
#include "platform/render/draw2d_detail.h"

// Draw2D's shapes: polygons, circles, ellipses, strokes, rectangles and textured quads built into
// the batch as triangles.
namespace zo {
namespace {

// Must stay a multiple of 4: CircleSegments caps the count here before rounding up to a multiple
// of 4, so the rounding cannot pass the cap.
constexpr std::int32_t kMaxCircleSegments = 128;

// True for an empty list too, so callers turn empty colour lists away first. A translucent tint
// alone makes the result false.
bool AllOpaque(std::span<const Rgba8> colors, Rgba8 tint) {
    if (tint.a != 255) return false;
    return std::all_of(colors.begin(), colors.end(), [](Rgba8 c) { return c.a == 255; });
}

// Lets a caller skip a shape before it touches the batch. An empty list counts as clear.
bool AllClear(std::span<const Rgba8> colors, Rgba8 tint) {
    if (tint.a == 0) return true;
    return std::all_of(colors.begin(), colors.end(), [](Rgba8 c) { return c.a == 0; });
}

SDL_BlendMode TextureMode(BlendMode blend) {
    switch (blend) {
        case BlendMode::Additive:
            return SDL_BLENDMODE_ADD;
        case BlendMode::Opaque:
            return SDL_BLENDMODE_NONE;
        case BlendMode::Normal:
            break;
    }
    // Normal leaves the switch to arrive here, and so would a value outside the enum.
    return SDL_BLENDMODE_BLEND;
}

}  // namespace

using draw2d_detail::kQuadIndices;

// Picks the fewest sides that keep a polygon's edges within kError pixels of the true circle, then
// rounds up to a multiple of 4. An edge spanning 2*pi/n falls short of the arc by r*(1 -
// cos(pi/n)), and solving that for n gives the formula. Radius 10 gives about 12.2, so 16 sides;
// radius 100 gives about 38.7, so 40.
std::int32_t Draw2D::CircleSegments(float radiusPixels) {
    constexpr float kError = 0.33f;
    // Tiny, negative and NaN radii stop here, which also keeps the argument of acos within its
    // domain.
    if (!(radiusPixels > kError * 2.0f)) return 8;
    const float n = kPi / std::acos(1.0f - kError / radiusPixels);
    // The minimum comes before the cast because a huge radius makes acos return 0 and n infinite,
    // which no integer can hold.
    const auto segments =
        static_cast<std::int32_t>(std::ceil(std::min(n, static_cast<float>(kMaxCircleSegments)) / 4.0f)) * 4;
    return std::clamp(segments, 8, kMaxCircleSegments);
}

// Replaces the shared _unitCircle, so a caller must finish with its points before another circle
// is built. The first point is not repeated at the end; the index loops wrap round instead.
void Draw2D::BuildUnitCircle(std::int32_t segments) {
    _unitCircle.resize(static_cast<std::size_t>(segments));
    // Rotating by a fixed step keeps this to one sine and cosine per circle.
    const float step = 2.0f * kPi / static_cast<float>(segments);
    const float c = std::cos(step), s = std::sin(step);
    Vec2 v{1.0f, 0.0f};
    for (std::int32_t i = 0; i < segments; ++i) {
        _unitCircle[static_cast<std::size_t>(i)] = v;
        // Both components are computed from the old v before it is assigned, as a rotation
        // requires.
        v = {v.x * c - v.y * s, v.x * s + v.y * c};
    }
}

// The indices count from 0 within points; PushIndices shifts them by base to where these vertices
// landed in the batch.
void Draw2D::FillTriangles(std::span<const Vec2> points, std::span<const std::int32_t> indices, Rgba8 color,
                           BlendMode blend) {
    if (color.a == 0 || indices.empty()) return;
    const std::int32_t base = Begin(nullptr, SolidMode(blend, color.a == 255), points.size());
    for (Vec2 p : points) PushVertex(p, color);
    PushIndices(base, indices);
}

void Draw2D::FillTriangles(std::span<const Vec2> points, std::span<const std::int32_t> indices,
                           std::span<const Rgba8> colors, BlendMode blend) {
    // One colour per point is required here, unlike FillMesh, which falls back to the first
    // colour. The white tint leaves the decision to the colours' own alpha.
    if (indices.empty() || colors.size() != points.size() || AllClear(colors, {255, 255, 255, 255})) return;
    const std::int32_t base = Begin(nullptr, SolidMode(blend, AllOpaque(colors, {255, 255, 255, 255})), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) PushVertex(points[i], colors[i]);
    PushIndices(base, indices);
}

void Draw2D::FillPolygon(std::span<const Vec2> points, Rgba8 color, BlendMode blend) {
    // The triangulator writes to _scratchIndices, which is used up at once below. If it fails,
    // nothing is drawn.
    if (color.a == 0 || !_triangulator.Run(points, _scratchIndices)) return;
    FillTriangles(points, _scratchIndices, color, blend);
}

void Draw2D::FillCircle(Vec2 center, float radius, Rgba8 color, BlendMode blend) {
    FillCircleGradient(center, radius, color, color, blend);
}

void Draw2D::FillCircleGradient(Vec2 center, float radius, Rgba8 inner, Rgba8 outer, BlendMode blend) {
    // The ellipse is centred on the origin and the transform moves it into place. The direction is
    // ignored for a radial fill.
    FillEllipse(Affine2{1.0f, 0.0f, 0.0f, 1.0f, center.x, center.y}, {}, {radius, radius},
                Gradient{Gradient::Kind::Radial, inner, outer, {0.0f, 1.0f}}, {255, 255, 255, 255}, blend);
}

void Draw2D::StrokeCircle(Vec2 center, float radius, float width, Rgba8 color, BlendMode blend) {
    if (color.a == 0 || !(width > 0.0f) || !(radius > 0.0f)) return;
    const Rect bounds{center.x - radius - width, center.y - radius - width, 2.0f * (radius + width),
                      2.0f * (radius + width)};
    if (!MayBeVisible(bounds)) return;
    const std::int32_t n = CircleSegments(radius + width * 0.5f);
    BuildUnitCircle(n);
    // A stroke wider than the diameter would give a negative inner radius; clamping it to 0 turns
    // the ring into a full disc.
    const float inner = std::max(radius - width * 0.5f, 0.0f), outer = radius + width * 0.5f;
    const std::int32_t base = Begin(nullptr, SolidMode(blend, color.a == 255), static_cast<std::size_t>(n) * 2);
    for (Vec2 u : _unitCircle) {
        PushVertex(center + u * outer, color);
        PushVertex(center + u * inner, color);
    }
    for (std::int32_t i = 0; i < n; ++i) {
        // Vertices alternate outer, inner, so point i has its outer vertex at base + 2i and its
        // inner one right after. The modulo closes the ring: with n = 8, i = 7 joins vertices 14
        // and 15 to 0 and 1.
        const std::int32_t o0 = base + 2 * i, i0 = o0 + 1, o1 = base + 2 * ((i + 1) % n), i1 = o1 + 1;
        _indices.insert(_indices.end(), {o0, o1, i1, o0, i1, i0});
    }
}

void Draw2D::StrokePolyline(std::span<const Vec2> points, bool closed, float width, Rgba8 color, BlendMode blend) {
    if (color.a == 0) return;
    _stroker.Build(points, closed, width, _strokeVertices, _scratchIndices);
    FillTriangles(_strokeVertices, _scratchIndices, color, blend);
}

void Draw2D::FillRect(Rect rect, Rgba8 color, BlendMode blend) {
    // The negated comparisons reject NaN sizes as well as zero and negative ones.
    if (color.a == 0 || !(rect.width > 0.0f) || !(rect.height > 0.0f) || !MayBeVisible(rect)) return;
    const std::int32_t base = Begin(nullptr, SolidMode(blend, color.a == 255), 4);
    PushVertex({rect.x, rect.y}, color);
    PushVertex({rect.x + rect.width, rect.y}, color);
    PushVertex({rect.x + rect.width, rect.y + rect.height}, color);
    PushVertex({rect.x, rect.y + rect.height}, color);
    PushIndices(base, kQuadIndices);
}

void Draw2D::StrokeRect(Rect r, float width, Rgba8 color, BlendMode blend) {
    // The border lies inside the rectangle, and the cap stops opposite strips overlapping, which
    // would blend a translucent colour twice. For a 10 by 6 rectangle and width 4, w is 3: top and
    // bottom cover everything, and the sides get height 0, which FillRect drops.
    const float w = std::min({width, r.width * 0.5f, r.height * 0.5f});
    if (!(w > 0.0f)) return;
    FillRect({r.x, r.y, r.width, w}, color, blend);
    FillRect({r.x, r.y + r.height - w, r.width, w}, color, blend);
    // The side strips start below the top strip and end above the bottom one, so no corner is
    // painted twice.
    FillRect({r.x, r.y + w, w, r.height - 2.0f * w}, color, blend);
    FillRect({r.x + r.width - w, r.y + w, w, r.height - 2.0f * w}, color, blend);
}

void Draw2D::FillRoundedRect(Rect r, float radius, Rgba8 color, BlendMode blend) {
    if (color.a == 0 || !(r.width > 0.0f) || !(r.height > 0.0f) || !MayBeVisible(r)) return;
    const float rad = std::clamp(radius, 0.0f, std::min(r.width, r.height) * 0.5f);
    if (rad < 0.5f) {
        FillRect(r, color, blend);
        return;
    }
    // A quarter circle per corner, then a fan from the centre (the shape is convex).
    const std::int32_t quarter = std::max(CircleSegments(rad) / 4, 2);
    // The order must match the angles below: corner c sweeps from c to c + 1 quarter turns, so
    // corner 0 is the one towards positive x and y.
    const Vec2 corners[4] = {{r.x + r.width - rad, r.y + r.height - rad},
                             {r.x + rad, r.y + r.height - rad},
                             {r.x + rad, r.y + rad},
                             {r.x + r.width - rad, r.y + rad}};
    // Each corner keeps both ends of its arc, and the straight sides arise between one corner's
    // last point and the next one's first. A radius of 10 gives quarter = 4, so 20 rim points plus
    // the centre.
    const std::int32_t rim = 4 * (quarter + 1);
    const std::int32_t base = Begin(nullptr, SolidMode(blend, color.a == 255), static_cast<std::size_t>(rim) + 1);
    PushVertex({r.x + r.width * 0.5f, r.y + r.height * 0.5f}, color);
    for (std::int32_t c = 0; c < 4; ++c) {
        for (std::int32_t k = 0; k <= quarter; ++k) {
            const float angle =
                (static_cast<float>(c) + static_cast<float>(k) / static_cast<float>(quarter)) * kPi * 0.5f;
            PushVertex(corners[c] + Vec2{std::cos(angle), std::sin(angle)} * rad, color);
        }
    }
    for (std::int32_t i = 0; i < rim; ++i)
        _indices.insert(_indices.end(), {base, base + 1 + i, base + 1 + (i + 1) % rim});
}

// Corners run round the quad, starting at the source's x, y corner and going along its width
// first. The source values become texture coordinates unscaled, so they must already be fractions
// of the texture, not pixels.
void Draw2D::DrawTextureQuad(SDL_Texture* texture, const Vec2 (&corners)[4], Rgba8 tint, BlendMode blend, Rect source) {
    if (!texture || tint.a == 0) return;
    const std::int32_t base = Begin(texture, TextureMode(blend), 4);
    const float u0 = source.x, v0 = source.y, u1 = source.x + source.width, v1 = source.y + source.height;
    PushVertex(corners[0], tint, {u0, v0});
    PushVertex(corners[1], tint, {u1, v0});
    PushVertex(corners[2], tint, {u1, v1});
    PushVertex(corners[3], tint, {u0, v1});
    PushIndices(base, kQuadIndices);
}

void Draw2D::FillMesh(const Affine2& toPixel, std::span<const Vec2> points, std::span<const std::int32_t> indices,
                      std::span<const Rgba8> colors, Rgba8 tint, BlendMode blend) {
    if (indices.empty() || colors.empty() || AllClear(colors, tint)) return;
    // Any other number of colours means the first one paints the whole mesh.
    const bool perPoint = colors.size() == points.size();
    const std::int32_t base = Begin(nullptr, SolidMode(blend, AllOpaque(colors, tint)), points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        PushVertex(toPixel.Apply(points[i]), Modulate(perPoint ? colors[i] : colors[0], tint));
    PushIndices(base, indices);
}

void Draw2D::FillEllipse(const Affine2& toPixel, Vec2 center, Vec2 radii, const Gradient& fill, Rgba8 tint,
                         BlendMode blend) {
    // A solid fill copies from into to, so an unused fill.to cannot affect the visibility and
    // opacity tests below.
    const Rgba8 from = Modulate(fill.from, tint),
                to = fill.kind == Gradient::Kind::Solid ? from : Modulate(fill.to, tint);
    if ((from.a == 0 && to.a == 0) || !(radii.x > 0.0f) || !(radii.y > 0.0f)) return;
    const Vec2 c = toPixel.Apply(center);
    // The longer of the two transformed half axes, in pixels, sets both the culling box and the
    // segment count, so a scaled-up ellipse gets more sides.
    const float reach =
        std::max(toPixel.ApplyLinear({radii.x, 0.0f}).Length(), toPixel.ApplyLinear({0.0f, radii.y}).Length());
    if (!MayBeVisible({c.x - reach, c.y - reach, 2.0f * reach, 2.0f * reach})) return;
    const std::int32_t n = CircleSegments(reach);
    BuildUnitCircle(n);
    const bool opaque = from.a == 255 && to.a == 255;
    const std::int32_t base = Begin(nullptr, SolidMode(blend, opaque), static_cast<std::size_t>(n) + 1);
    switch (fill.kind) {
        case Gradient::Kind::Solid:
            PushVertex(c, from);
            for (Vec2 u : _unitCircle)
                PushVertex(toPixel.Apply({center.x + u.x * radii.x, center.y + u.y * radii.y}), from);
            break;
        case Gradient::Kind::Radial:
            PushVertex(c, from);
            for (Vec2 u : _unitCircle)
                PushVertex(toPixel.Apply({center.x + u.x * radii.x, center.y + u.y * radii.y}), to);
            break;
        case Gradient::Kind::Linear: {
            // The rim's extent along the direction, so the two colours land on the ellipse's ends.
            const Vec2 d = fill.direction;
            // With radii 20 and 10 and direction (1, 0) the extent is 20, so t runs from 0 at the
            // left end to 1 at the right. The direction need not be unit length, since its length
            // cancels in the division below.
            const float extent = std::sqrt(radii.x * d.x * radii.x * d.x + radii.y * d.y * radii.y * d.y);
            PushVertex(c, Mix(from, to, 0.5f));
            for (Vec2 u : _unitCircle) {
                const Vec2 offset{u.x * radii.x, u.y * radii.y};
                // Offsets are measured before the transform, so the gradient turns with the shape.
                // A zero direction gives the even mix throughout.
                const float t = extent > 0.0f ? 0.5f + 0.5f * Vec2::Dot(offset, d) / extent : 0.5f;
                PushVertex(toPixel.Apply(center + offset), Mix(from, to, Clamp01(t)));
            }
            break;
        }
    }
    // A fan round the centre vertex at base; the last triangle wraps back to the first rim point.
    for (std::int32_t i = 0; i < n; ++i) _indices.insert(_indices.end(), {base, base + 1 + i, base + 1 + (i + 1) % n});
}

void Draw2D::StrokeEllipse(const Affine2& toPixel, Vec2 center, Vec2 radii, float width, Rgba8 color, BlendMode blend) {
    if (color.a == 0 || !(width > 0.0f) || !(radii.x > 0.0f) || !(radii.y > 0.0f)) return;
    const float reach =
        std::max(toPixel.ApplyLinear({radii.x, 0.0f}).Length(), toPixel.ApplyLinear({0.0f, radii.y}).Length());
    const Vec2 c = toPixel.Apply(center);
    const float outer = reach + width;
    if (!MayBeVisible({c.x - outer, c.y - outer, 2.0f * outer, 2.0f * outer})) return;
    const std::int32_t n = CircleSegments(reach);
    BuildUnitCircle(n);
    _points.clear();
    // Points are transformed before stroking, so width is in pixels and stays even round the
    // outline whatever the transform's scale.
    for (Vec2 u : _unitCircle) _points.push_back(toPixel.Apply({center.x + u.x * radii.x, center.y + u.y * radii.y}));
    _stroker.Build(_points, true, width, _strokeVertices, _scratchIndices);
    FillTriangles(_strokeVertices, _scratchIndices, color, blend);
}

void Draw2D::StrokePath(const Affine2& toPixel, std::span<const Vec2> points, bool closed, float width, Rgba8 color,
                        BlendMode blend) {
    if (color.a == 0 || !(width > 0.0f)) return;
    // The input must not be a view of _points, which is emptied before the input is read.
    _points.clear();
    for (Vec2 p : points) _points.push_back(toPixel.Apply(p));
    _stroker.Build(_points, closed, width, _strokeVertices, _scratchIndices);
    FillTriangles(_strokeVertices, _scratchIndices, color, blend);
}

}  // namespace zo
