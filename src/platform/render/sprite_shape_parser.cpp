// Reads sprite files into SpriteShape, naming the file and the field on every error.
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/core/file_text.h"
#include "platform/render/sprite_shape.h"

namespace zo {
namespace {

using Json = nlohmann::json;

// Thrown by the helpers below at the first bad value and caught in Parse, which hands its text to
// the caller. `where` is the path to the field, and each helper extends it as it goes deeper.
struct FieldError : std::runtime_error {
    FieldError(const std::string& where, const std::string& what) : std::runtime_error(where + ": " + what) {}
};

float Number(const Json& j, const std::string& where) {
    if (!j.is_number()) throw FieldError(where, "expected a number");
    const auto v = j.get<double>();
    // The limit is checked on the double, before narrowing, so the cast to float cannot overflow.
    // Exactly 1e6 still passes.
    if (!std::isfinite(v) || std::fabs(v) > 1e6) throw FieldError(where, "expected a finite number");
    return static_cast<float>(v);
}

float PositiveNumber(const Json& j, const std::string& where) {
    const float v = Number(j, where);
    // Tests the float, not the double, so a value such as 1e-50 that narrows to 0 is refused too.
    if (!(v > 0.0f)) throw FieldError(where, "expected a number > 0");
    return v;
}

Vec2 Point(const Json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 2) throw FieldError(where, "expected a point [x, y]");
    return {Number(j[0], where + "[0]"), Number(j[1], where + "[1]")};
}

// Returns -1 for anything but a hex digit, which ColorValue uses to reject the string.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Rgba8 ColorValue(const Json& j, const std::string& where) {
    if (j.is_string()) {
        const std::string text = j.get<std::string>();
        if ((text.size() == 7 || text.size() == 9) && text[0] == '#') {
            std::uint8_t channels[4] = {0, 0, 0, 255};
            bool ok = true;
            // Each step reads the two digits after i, so i / 2 is the channel: "#ff8000" gives
            // 255, 128, 0 and alpha keeps its preset 255. The bound stops at 3 pairs for 7
            // characters and 4 pairs for 9.
            for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
                const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
                if (hi < 0 || lo < 0)
                    ok = false;
                else
                    channels[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
            }
            // A bad digit falls through to the same error as a wrong length or a missing "#".
            if (ok) return {channels[0], channels[1], channels[2], channels[3]};
        }
        throw FieldError(where, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        throw FieldError(where, "expected a colour [r, g, b] or [r, g, b, a] with channels 0..1, or \"#rrggbb\"");
    // Alpha stays 1 when the array has only three channels.
    float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t i = 0; i < j.size(); ++i) {
        c[i] = Number(j[i], where + "[" + std::to_string(i) + "]");
        if (c[i] < 0.0f || c[i] > 1.0f)
            throw FieldError(where + "[" + std::to_string(i) + "]", "expected a channel 0..1");
    }
    return ToRgba8({c[0], c[1], c[2], c[3]});
}

// Turns a misspelt or misplaced field into an error, since an ignored one would silently leave a
// default in place. A new field must be added to the list of its shape as well as read.
void CheckFields(const Json& shape, const std::string& where, std::initializer_list<const char*> allowed) {
    for (const auto& [key, value] : shape.items()) {
        bool known = false;
        for (const char* name : allowed) known = known || key == name;
        if (!known) throw FieldError(where + "." + key, "unknown field");
    }
}

// Returns a reference into `shape`, so the parsed JSON must outlive its use.
const Json& Required(const Json& shape, const std::string& where, const char* name) {
    const auto it = shape.find(name);
    if (it == shape.end()) throw FieldError(where + "." + name, "missing");
    return *it;
}

// Anything that is not an object is read as a plain colour. One of "inner" and "outer" is enough
// to choose the radial form; the other is then required, and mixing in "from" or "to" is refused
// as an unknown field.
Gradient FillValue(const Json& j, const std::string& where, bool allowRadial) {
    if (!j.is_object()) return Gradient::Solid(ColorValue(j, where));
    if (j.contains("inner") || j.contains("outer")) {
        if (!allowRadial) throw FieldError(where, "a radial fill {\"inner\", \"outer\"} needs a circle or an ellipse");
        CheckFields(j, where, {"inner", "outer"});
        return {Gradient::Kind::Radial,
                ColorValue(Required(j, where, "inner"), where + ".inner"),
                ColorValue(Required(j, where, "outer"), where + ".outer"),
                {0.0f, 1.0f}};
    }
    CheckFields(j, where, {"from", "to", "direction"});
    Gradient g{Gradient::Kind::Linear,
               ColorValue(Required(j, where, "from"), where + ".from"),
               ColorValue(Required(j, where, "to"), where + ".to"),
               {0.0f, 1.0f}};
    if (j.contains("direction")) {
        const Vec2 d = Point(j["direction"], where + ".direction");
        // The limit is on the squared length, so directions shorter than 1e-6 are refused before
        // Normalized has to divide by that length.
        if (d.SqrLength() < 1e-12f) throw FieldError(where + ".direction", "expected a direction that is not [0, 0]");
        // Only the heading matters: [0, 5] gives the same gradient as [0, 1].
        g.direction = d.Normalized();
    }
    return g;
}

// `fallback` is the shape's own default, used only when the field is absent. A value that is not a
// string equals neither name and ends in the error.
BlendMode BlendValue(const Json& shape, const std::string& where, BlendMode fallback) {
    const auto it = shape.find("blend");
    if (it == shape.end()) return fallback;
    if (*it == "normal") return BlendMode::Normal;
    if (*it == "add") return BlendMode::Additive;
    throw FieldError(where + ".blend", "expected \"normal\" or \"add\"");
}

// `minimum` is 3 for polygons and 2 for lines. LayerBounds relies on it when it reads the first
// point without a check.
std::vector<Vec2> Points(const Json& shape, const std::string& where, std::size_t minimum) {
    const Json& list = Required(shape, where, "points");
    if (!list.is_array() || list.size() < minimum)
        throw FieldError(where + ".points", "expected a list of at least " + std::to_string(minimum) + " points");
    std::vector<Vec2> points;
    for (std::size_t i = 0; i < list.size(); ++i)
        points.push_back(Point(list[i], where + ".points[" + std::to_string(i) + "]"));
    return points;
}

// A "width" is checked and stored even without an "outline", but hasOutline alone decides whether
// an outline is drawn.
void Outline(const Json& shape, const std::string& where, SpriteLayer& layer) {
    if (shape.contains("outline")) {
        layer.hasOutline = true;
        layer.outline = ColorValue(shape["outline"], where + ".outline");
    }
    if (shape.contains("width")) layer.outlineWidth = PositiveNumber(shape["width"], where + ".width");
}

SpriteLayer PolygonLayer(const Json& shape, const std::string& where) {
    CheckFields(shape, where, {"type", "points", "fill", "outline", "width", "blend"});
    SpriteLayer layer;
    layer.kind = SpriteLayer::Kind::Polygon;
    layer.blend = BlendValue(shape, where, BlendMode::Normal);
    layer.points = Points(shape, where, 3);
    Outline(shape, where, layer);
    if (shape.contains("fill")) {
        layer.hasFill = true;
        // Radial fills are refused here because a polygon carries its fill as one colour per
        // corner.
        const Gradient g = FillValue(shape["fill"], where + ".fill", false);
        Triangulator triangulator;
        // Triangles are made only for a filled polygon, as the outline is stroked from the points
        // alone.
        if (!triangulator.Run(layer.points, layer.triangles))
            throw FieldError(where + ".points", "the outline crosses itself or has no area");
        // Bake the gradient into a colour per corner: exact for a linear blend.
        float lo = 0.0f, hi = 0.0f;
        // Finds how far the corners extend along the gradient's direction, so `from` lands on the
        // lowest corner and `to` on the highest, wherever the pivot is. The first corner seeds
        // both ends; starting from 0 would stretch the range for a polygon that lies away from the
        // pivot.
        for (std::size_t i = 0; i < layer.points.size(); ++i) {
            const float t = Vec2::Dot(layer.points[i], g.direction);
            lo = i == 0 ? t : std::min(lo, t);
            hi = i == 0 ? t : std::max(hi, t);
        }
        for (Vec2 p : layer.points) {
            // For corners between y = -0.4 and y = 0.5 with direction [0, 1], a corner at y = 0.05
            // gets 0.45 / 0.9 = 0.5, an even mix. A solid fill, or an extent too small to divide
            // by, takes `from` everywhere.
            const float t = g.kind == Gradient::Kind::Solid || hi - lo < 1e-9f
                                ? 0.0f
                                : (Vec2::Dot(p, g.direction) - lo) / (hi - lo);
            // Pushed in the order of the points, so colour i belongs to point i, as FillMesh
            // receives the two lists side by side.
            layer.pointColors.push_back(Mix(g.from, g.to, t));
        }
    }
    // A layer with neither would draw nothing, so it is reported as a mistake in the file.
    if (!layer.hasFill && !layer.hasOutline) throw FieldError(where, "needs a \"fill\" or an \"outline\"");
    return layer;
}

// A circle becomes an ellipse with equal radii, so drawing needs no case of its own for it.
// `circle` only decides whether "radius" or "radii" is accepted.
SpriteLayer EllipseLayer(const Json& shape, const std::string& where, bool circle) {
    if (circle)
        CheckFields(shape, where, {"type", "center", "radius", "fill", "outline", "width", "blend"});
    else
        CheckFields(shape, where, {"type", "center", "radii", "fill", "outline", "width", "blend"});
    SpriteLayer layer;
    layer.kind = SpriteLayer::Kind::Ellipse;
    layer.blend = BlendValue(shape, where, BlendMode::Normal);
    layer.center = shape.contains("center") ? Point(shape["center"], where + ".center") : Vec2{};
    if (circle) {
        const float r = PositiveNumber(Required(shape, where, "radius"), where + ".radius");
        layer.radii = {r, r};
    } else {
        const Vec2 r = Point(Required(shape, where, "radii"), where + ".radii");
        // Point accepts any sign, so the radii need this check of their own.
        if (!(r.x > 0.0f) || !(r.y > 0.0f)) throw FieldError(where + ".radii", "expected two numbers > 0");
        layer.radii = r;
    }
    Outline(shape, where, layer);
    if (shape.contains("fill")) {
        layer.hasFill = true;
        layer.fill = FillValue(shape["fill"], where + ".fill", true);
    }
    if (!layer.hasFill && !layer.hasOutline) throw FieldError(where, "needs a \"fill\" or an \"outline\"");
    return layer;
}

SpriteLayer LineLayer(const Json& shape, const std::string& where) {
    CheckFields(shape, where, {"type", "points", "color", "width", "closed", "blend"});
    SpriteLayer layer;
    layer.kind = SpriteLayer::Kind::Line;
    layer.blend = BlendValue(shape, where, BlendMode::Normal);
    layer.points = Points(shape, where, 2);
    // A line is stored as an outline without a fill: its colour and width use the outline fields,
    // and hasOutline makes LayerBounds allow for the width.
    layer.hasOutline = true;
    layer.outline = ColorValue(Required(shape, where, "color"), where + ".color");
    if (shape.contains("width")) layer.outlineWidth = PositiveNumber(shape["width"], where + ".width");
    // SpriteLayer starts out closed, so a line has to be opened here unless the file says
    // otherwise.
    layer.closed = false;
    if (shape.contains("closed")) {
        if (!shape["closed"].is_boolean()) throw FieldError(where + ".closed", "expected true or false");
        layer.closed = shape["closed"].get<bool>();
    }
    return layer;
}

SpriteLayer GlowLayer(const Json& shape, const std::string& where) {
    CheckFields(shape, where, {"type", "center", "radius", "color", "style", "blend"});
    SpriteLayer layer;
    layer.kind = SpriteLayer::Kind::Glow;
    // Unlike the other shapes, a glow adds light unless the file asks for "normal".
    layer.blend = BlendValue(shape, where, BlendMode::Additive);
    layer.center = shape.contains("center") ? Point(shape["center"], where + ".center") : Vec2{};
    const float r = PositiveNumber(Required(shape, where, "radius"), where + ".radius");
    // Both radii are set because LayerBounds uses the pair, while DrawLayers takes the dot's
    // diameter from x.
    layer.radii = {r, r};
    layer.glowColor = ColorValue(Required(shape, where, "color"), where + ".color");
    if (shape.contains("style")) {
        if (shape["style"] == "glow")
            layer.glowStyle = DotStyle::Glow;
        else if (shape["style"] == "disc")
            layer.glowStyle = DotStyle::Disc;
        else
            throw FieldError(where + ".style", "expected \"glow\" or \"disc\"");
    }
    return layer;
}

// Gives the layer's box in sprite units, which Parse merges into the sprite's bounds. A box that
// is too small would let Draw skip a sprite whose edge is still in view.
Rect LayerBounds(const SpriteLayer& layer) {
    // A glow's radius is already its full extent, so it gets no padding.
    const float pad = layer.hasOutline && layer.kind != SpriteLayer::Kind::Glow ? layer.outlineWidth : 0.0f;
    Vec2 lo, hi;
    if (layer.kind == SpriteLayer::Kind::Polygon || layer.kind == SpriteLayer::Kind::Line) {
        lo = hi = layer.points[0];
        for (Vec2 p : layer.points) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
    } else {
        lo = layer.center - layer.radii;
        hi = layer.center + layer.radii;
    }
    // Mitred corners reach up to the miter limit (3 half widths) beyond the outline.
    const float reach = pad * 1.5f;
    // A circle of radius 0.3 at the pivot with an outline 0.05 wide has a reach of 0.075, so its
    // box starts at -0.375 and is 0.75 wide and high.
    return {lo.x - reach, lo.y - reach, hi.x - lo.x + 2.0f * reach, hi.y - lo.y + 2.0f * reach};
}

}  // namespace

// Checks the root object, then turns each shape into a layer and grows the bounds with it, and
// last derives the reach. The first error ends the parse, so a partly read sprite is never
// returned. `error` is written only on failure and may be null.
std::optional<SpriteShape> SpriteShape::Parse(std::string_view jsonText, std::string_view fileName,
                                              std::string* error) {
    const std::string file(fileName);
    try {
        Json root;
        try {
            // The inner try turns the library's exception into a FieldError, so that a syntax
            // error leaves by the same path as a bad field.
            root = Json::parse(jsonText);
        } catch (const Json::exception& e) {
            // A syntax error, or a number beyond a double (1e400). nlohmann's text starts with
            // "[json.exception.parse_error.101] parse error at ...".
            std::string what = e.what();
            // Cuts off the library's bracketed prefix; a text without one is kept whole.
            const auto at = what.find("] ");
            if (at != std::string::npos) what = what.substr(at + 2);
            throw FieldError(file, "not valid JSON (" + what + ")");
        }
        if (!root.is_object()) throw FieldError(file, "expected an object {\"shapes\": [...]}");
        CheckFields(root, file, {"shapes"});
        const Json& shapes = Required(root, file, "shapes");
        if (!shapes.is_array() || shapes.empty())
            throw FieldError(file + ".shapes", "expected a list of at least one shape");

        SpriteShape sprite;
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            // Names shapes by their index from 0, so the second shape of ship.json is reported as
            // "ship.json: shapes[1]".
            const std::string where = file + ": shapes[" + std::to_string(i) + "]";
            const Json& shape = shapes[i];
            if (!shape.is_object()) throw FieldError(where, "expected a shape object");
            const auto type = shape.find("type");
            if (type == shape.end()) throw FieldError(where + ".type", "missing");
            SpriteLayer layer;
            // Comparing JSON with a string is false for other types, so a "type" of 5 reaches the
            // last error like an unknown name.
            if (*type == "polygon")
                layer = PolygonLayer(shape, where);
            else if (*type == "circle")
                layer = EllipseLayer(shape, where, true);
            else if (*type == "ellipse")
                layer = EllipseLayer(shape, where, false);
            else if (*type == "line")
                layer = LineLayer(shape, where);
            else if (*type == "glow")
                layer = GlowLayer(shape, where);
            else
                throw FieldError(where + ".type",
                                 "expected \"polygon\", \"circle\", \"ellipse\", \"line\" or \"glow\"");
            const Rect b = LayerBounds(layer);
            // The first layer replaces the empty starting box. Merging with that box would pull
            // the pivot into the bounds of a sprite drawn away from it.
            if (i == 0) {
                sprite._bounds = b;
            } else {
                // Merges by edges, since a Rect holds a corner and a size: the far edges are
                // compared first, then turned back into a width and height.
                const float x0 = std::min(sprite._bounds.x, b.x), y0 = std::min(sprite._bounds.y, b.y);
                const float x1 = std::max(sprite._bounds.x + sprite._bounds.width, b.x + b.width);
                const float y1 = std::max(sprite._bounds.y + sprite._bounds.height, b.y + b.height);
                sprite._bounds = {x0, y0, x1 - x0, y1 - y0};
            }
            // Moves the layer away, so its bounds have to be taken before this.
            sprite._layers.push_back(std::move(layer));
        }
        const Rect& b = sprite._bounds;
        // Distances are measured from the pivot at (0, 0), not from the box's centre, because Draw
        // places its visibility box around the pivot. Bounds {-0.4, -0.4, 0.8, 0.9} have their
        // farthest corner at (0.4, 0.5), a reach of about 0.64.
        for (Vec2 corner :
             {Vec2{b.x, b.y}, Vec2{b.x + b.width, b.y}, Vec2{b.x, b.y + b.height}, Vec2{b.x + b.width, b.y + b.height}})
            sprite._reach = std::max(sprite._reach, corner.Length());
        return sprite;
    } catch (const FieldError& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

// A file that cannot be read is reported here with the reader's reason. Once it is read, `path`
// serves as the file name in Parse's errors.
std::optional<SpriteShape> SpriteShape::Load(const std::string& path, std::string* error) {
    std::string text, why;
    if (!ReadFileText(path, kMaxAssetFileBytes, text, why)) {
        if (error) *error = "the sprite file " + why;
        return std::nullopt;
    }
    return Parse(text, path, error);
}

}  // namespace zo
