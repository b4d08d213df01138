#pragma once
/// Vector sprites as data: layers of filled and outlined polygons, circles, ellipses, lines and
/// soft glows in world units around the sprite's pivot, drawn in order through a view transform.
///
/// File form (assets/sprites/NAME.json), every field but "shapes" and a shape's "type" optional:
///
///     {"shapes": [
///       {"type": "polygon", "points": [[0, 0.5], [-0.4, -0.4], [0.4, -0.4]],
///        "fill": [0.2, 0.6, 1, 1], "outline": "#0a1a33", "width": 0.05},
///       {"type": "circle", "center": [0, 0], "radius": 0.3,
///        "fill": {"inner": "#ffffff", "outer": "#3080ff"}},
///       {"type": "ellipse", "center": [0, 0.1], "radii": [0.1, 0.2], "fill": {"from": "#203050", "to": "#80c0ff"}},
///       {"type": "line", "points": [[0, 0], [0, 0.3]], "color": "#ffffff80", "width": 0.02, "closed": false},
///       {"type": "glow", "center": [0, -0.4], "radius": 0.35, "color": [1, 0.5, 0.2, 0.8], "style": "glow"}
///     ]}
///
/// Colours are [r, g, b] or [r, g, b, a] with channels 0..1, or "#rrggbb" / "#rrggbbaa".
/// A fill is a colour, a linear gradient {"from", "to", "direction": [x, y]} (default direction
/// [0, 1]: `from` at the bottom, `to` at the top), or for circles and ellipses a radial gradient
/// {"inner", "outer"}. "blend" is "normal" or "add" (glows default to "add"). Polygons may be
/// concave but must not cross themselves. Outline and line widths are world units.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/draw2d.h"
#include "platform/render/view_transform.h"

namespace zo {

/// One layer of a sprite.
struct SpriteLayer {
    enum class Kind : std::uint8_t { Polygon, Ellipse, Line, Glow };
    Kind kind = Kind::Polygon;
    BlendMode blend = BlendMode::Normal;

    // Polygon and Line: the corner points; Polygon: its triangles and a colour per point.
    std::vector<Vec2> points;
    std::vector<std::int32_t> triangles;
    std::vector<Rgba8> pointColors;
    bool closed = true;  ///< Line only

    // Ellipse (circles too) and Glow.
    Vec2 center;
    Vec2 radii;

    bool hasFill = false;
    Gradient fill;  ///< Ellipse fill (Polygon fills are baked into pointColors)

    bool hasOutline = false;  ///< Polygon and Ellipse outline, or the Line itself
    Rgba8 outline{0, 0, 0, 255};
    float outlineWidth = 0.05f;  ///< world units

    Rgba8 glowColor{255, 255, 255, 255};
    DotStyle glowStyle = DotStyle::Glow;
};

/// A parsed sprite: immutable, shared by every object that shows it.
class SpriteShape {
public:
    /// Parses a sprite file's text. On a broken file returns nothing and sets `error` to one line
    /// naming `fileName` and the bad field, e.g. "ship.json: shapes[1].radius: expected a number > 0".
    static std::optional<SpriteShape> Parse(std::string_view jsonText, std::string_view fileName, std::string* error);
    /// Reads and parses a sprite file.
    static std::optional<SpriteShape> Load(const std::string& path, std::string* error);

    /// Draws the sprite with its pivot at `position` (world units), turned `rotationDegrees`
    /// counter-clockwise, scaled by `scale` along its own axes, every colour multiplied by `tint`.
    /// Skips all work when the sprite lies outside the drawable area.
    void Draw(Draw2D& draw, const ViewTransform& view, Vec2 position, float rotationDegrees = 0.0f,
              Vec2 scale = {1.0f, 1.0f}, Color tint = Color::White()) const;
    /// The same with a ready-made local-to-pixel map.
    void Draw(Draw2D& draw, const Affine2& toPixel, Rgba8 tint) const;
    /// Adds the sprite's own colours over what is drawn, `amount` (0..1) of them: the sprite lights
    /// up, as a ship does for a moment when it is hit. Drawn from the sprite cache only; without
    /// one nothing is added.
    void DrawLight(Draw2D& draw, const ViewTransform& view, Vec2 position, float rotationDegrees, Vec2 scale,
                   float amount) const;
    /// Draws the layers as shapes, bypassing the sprite cache; lines are at least `minLinePixels`
    /// wide (thinner ones break up into dots on the software rasteriser).
    void DrawLayers(Draw2D& draw, const Affine2& toPixel, Rgba8 tint, float minLinePixels = 1.0f) const;

    /// The map that fits the sprite's bounds into `target` (pixels, y down), centred; with
    /// `preserveAspect` it keeps the sprite's shape instead of stretching it. The identity when
    /// the sprite is empty.
    Affine2 FitInto(Rect target, bool preserveAspect = true) const;

    /// The box around every layer (outlines and glows included), in the sprite's own units.
    Rect Bounds() const { return _bounds; }
    const std::vector<SpriteLayer>& Layers() const { return _layers; }

private:
    std::vector<SpriteLayer> _layers;
    Rect _bounds{};
    float _reach = 0.0f;  // largest distance of the bounds from the pivot
};

}  // namespace zo
