#pragma once
/// Batched 2D drawing through SDL_RenderGeometry: filled polygons (concave too), circles and
/// ellipses, thick outlines, rectangles, textured quads and soft round dots, each with a colour
/// and a blend mode. Everything is in target pixels (top-left origin, y down).
///
/// Primitives that share a texture and a blend mode go to SDL in one call. Opaque untextured
/// shapes are drawn without blending, which the software renderer does much faster; the picture
/// is the same. Buffers are reused from frame to frame, so drawing does not allocate once warmed
/// up. Call Flush() before reading the target's pixels or presenting it.
///
/// Given the surface a software renderer draws on (a headless picture, a sprite bake, a window's
/// surface), texture copies, stretched or not, tinted or not, and the shapes go straight into its
/// pixels with the arithmetic of SDL's x86-64 build (see software_blit.h) instead of one SDL
/// command each: the same picture for a fraction of the work, and the same picture on every CPU,
/// which SDL's own loops are not (its vector code is x86's, and Debian builds its float arithmetic
/// with fused multiply-adds where the CPU has them). SDL still draws what is rare: rotated or
/// shaded textures, opaque tinted copies, copies under a pixel wide.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#if __has_include(<memory_resource>)
#include <memory_resource>
#define ZO_DRAW2D_NODE_POOL 1
#endif
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/color8.h"
#include "platform/render/image.h"
#include "platform/render/polygon_geometry.h"
#include "platform/render/software_blit.h"
#include "platform/render/view_transform.h"

namespace zo {

/// How a shape's colour meets what is already drawn.
enum class BlendMode : std::uint8_t {
    Normal,    ///< alpha blending
    Additive,  ///< adds colour times alpha: glows, sparks, light
    Opaque,    ///< replaces what is there, alpha ignored: backgrounds
};

/// The look of a round dot drawn from the built-in dot textures.
enum class DotStyle : std::uint8_t {
    Glow,  ///< bright centre falling off smoothly to nothing: particles, halos
    Disc,  ///< solid disc with a soft rim: stars, small bullets
};

/// How a filled shape is coloured.
struct Gradient {
    enum class Kind : std::uint8_t {
        Solid,   ///< `from` everywhere
        Linear,  ///< `from` at the low end of `direction` across the shape, `to` at the high end
        Radial,  ///< `from` at the centre of a disc, `to` at its rim
    };
    Kind kind = Kind::Solid;
    Rgba8 from{255, 255, 255, 255};
    Rgba8 to{255, 255, 255, 255};
    Vec2 direction{0.0f, 1.0f};  ///< unit vector in the shape's own space (Linear only)

    static Gradient Solid(Rgba8 c) { return {Kind::Solid, c, c, {0.0f, 1.0f}}; }
};

class SpriteCache;

/// The dot textures with a ramp of colours already applied, for additive dots that fade from one
/// colour to another (particles, twinkling stars): the software renderer adds a plain texture more
/// than twice as fast as a colour-modulated one. Made by Draw2D::Ramp.
///
/// The texture holds only the dot sizes drawn with it so far, smallest first, and grows when a
/// larger dot is asked for: most ramps (stars, sparks) only ever draw small dots, and the largest
/// size alone takes three quarters of a full ramp's pixels.
struct DotRamp {
    SDL_Texture* texture = nullptr;  ///< null until the first dot is drawn
    DotStyle style = DotStyle::Glow;
    std::int32_t steps = 0;
    std::int32_t levels = 0;  ///< how many of the dot sizes the texture holds
    std::int32_t width = 0, height = 0;
    Rgba8 from, to;
};

class Draw2D {
public:
    /// Draws with `renderer`, which must outlive this object. Creates the dot textures. With
    /// `cacheSprites`, vector sprites are drawn from baked textures (see SpriteCache). `target`,
    /// when given, is the surface that `renderer` (a software renderer) draws on: plain copies are
    /// then written into it directly.
    explicit Draw2D(SDL_Renderer* renderer, bool cacheSprites = true, SDL_Surface* target = nullptr);
    ~Draw2D();
    Draw2D(const Draw2D&) = delete;
    Draw2D& operator=(const Draw2D&) = delete;

    SDL_Renderer* Renderer() const { return _renderer; }
    /// The sprite bakes for this renderer; null when sprites are drawn directly.
    SpriteCache* Sprites() { return _sprites.get(); }
    /// Starts a frame (the sprite cache's bake budget, ramps no longer asked for).
    void NewFrame();
    /// Whether plain copies are written straight into the target's pixels.
    bool DrawsDirectly() const { return _direct; }
    /// The surface the software renderer now draws on (a window's changes with its size): drawn
    /// straight into where it can be, as the constructor's `target`. Draws what waits first.
    void SetTarget(SDL_Surface* target);
    /// An ARGB8888 texture (straight alpha) holding `argb`, `width` × `height` pixels with rows
    /// `pitch` bytes apart (0: packed), drawn straight into the target where it can be; null on
    /// failure.
    SDL_Texture* CreateTexture(std::int32_t width, std::int32_t height, const std::uint32_t* argb,
                               std::int32_t pitch = 0);
    /// Promises that `texture` (made by CreateTexture) keeps its pixels until DestroyTexture: a copy
    /// of it drawn again and again the same way (unscaled, blended, one tint: a bullet's bake) is
    /// then laid from a form prepared once, the same pixels for a fraction of the work.
    void KeepPixels(SDL_Texture* texture);
    /// Destroys a texture made by CreateTexture, and what was prepared from it.
    void DestroyTexture(SDL_Texture* texture);
    /// Bytes of the prepared copies, those kept for reuse included.
    std::size_t PreparedBytes() const;

    /// Triangles over `points` (index triples into `points`) in one colour.
    void FillTriangles(std::span<const Vec2> points, std::span<const std::int32_t> indices, Rgba8 color,
                       BlendMode blend = BlendMode::Normal);
    /// Triangles with a colour per point (colours blend smoothly across each triangle).
    void FillTriangles(std::span<const Vec2> points, std::span<const std::int32_t> indices,
                       std::span<const Rgba8> colors, BlendMode blend = BlendMode::Normal);
    /// A simple polygon, convex or concave, either winding. Crossing outlines draw nothing.
    void FillPolygon(std::span<const Vec2> points, Rgba8 color, BlendMode blend = BlendMode::Normal);
    void FillCircle(Vec2 center, float radius, Rgba8 color, BlendMode blend = BlendMode::Normal);
    /// A disc shaded from `inner` at the centre to `outer` at the rim.
    void FillCircleGradient(Vec2 center, float radius, Rgba8 inner, Rgba8 outer, BlendMode blend = BlendMode::Normal);
    /// A ring centred on the circle of `radius`, `width` pixels wide.
    void StrokeCircle(Vec2 center, float radius, float width, Rgba8 color, BlendMode blend = BlendMode::Normal);
    /// A thick line through `points`, `width` pixels wide, mitred corners.
    void StrokePolyline(std::span<const Vec2> points, bool closed, float width, Rgba8 color,
                        BlendMode blend = BlendMode::Normal);
    void FillRect(Rect rect, Rgba8 color, BlendMode blend = BlendMode::Normal);
    /// A frame `width` pixels wide just inside `rect`.
    void StrokeRect(Rect rect, float width, Rgba8 color, BlendMode blend = BlendMode::Normal);
    /// A rectangle with corners rounded by `radius` pixels (clamped to half the shorter side).
    void FillRoundedRect(Rect rect, float radius, Rgba8 color, BlendMode blend = BlendMode::Normal);

    /// The part `source` (texture coordinates 0..1) of `texture` stretched over `dest`, colours
    /// multiplied by `tint`. The texture's own alpha is honoured.
    void DrawTexture(SDL_Texture* texture, Rect dest, Rgba8 tint = {255, 255, 255, 255},
                     BlendMode blend = BlendMode::Normal, Rect source = {0.0f, 0.0f, 1.0f, 1.0f});
    /// A texture over any four corners (top-left, top-right, bottom-right, bottom-left).
    void DrawTextureQuad(SDL_Texture* texture, const Vec2 (&corners)[4], Rgba8 tint = {255, 255, 255, 255},
                         BlendMode blend = BlendMode::Normal, Rect source = {0.0f, 0.0f, 1.0f, 1.0f});
    /// A round dot of `diameter` pixels from the built-in dot textures, tinted `color`.
    void DrawDot(Vec2 center, float diameter, Rgba8 color, DotStyle style = DotStyle::Glow,
                 BlendMode blend = BlendMode::Additive);

    /// The ramp from `from` to `to` (alpha included) for additive dots of `style`, made on first use
    /// and kept among the 32 most recently used, as long as it is asked for at least every 300
    /// frames: the pointer stays valid for the rest of the frame, while fewer than 32 other ramps
    /// have been asked for since.
    const DotRamp* Ramp(DotStyle style, Rgba8 from, Rgba8 to);
    /// Bytes of the ramps' textures.
    std::size_t RampBytes() const;
    /// An additive dot in the ramp's colour part `t` (0..1) of the way along it, in 16 steps.
    void DrawDot(Vec2 center, float diameter, const DotRamp& ramp, float t);

    /// Local-space drawing for sprites: the same primitives with points mapped through `toPixel`.
    /// `colors` holds one colour per point, or a single colour for all; each is multiplied by `tint`.
    void FillMesh(const Affine2& toPixel, std::span<const Vec2> points, std::span<const std::int32_t> indices,
                  std::span<const Rgba8> colors, Rgba8 tint, BlendMode blend);
    /// An ellipse of `radii` about `center` in local space, coloured by `fill` times `tint`.
    void FillEllipse(const Affine2& toPixel, Vec2 center, Vec2 radii, const Gradient& fill, Rgba8 tint,
                     BlendMode blend);
    /// The outline of an ellipse in local space; `width` in pixels.
    void StrokeEllipse(const Affine2& toPixel, Vec2 center, Vec2 radii, float width, Rgba8 color, BlendMode blend);
    /// A thick line through local points; `width` in pixels.
    void StrokePath(const Affine2& toPixel, std::span<const Vec2> points, bool closed, float width, Rgba8 color,
                    BlendMode blend);

    /// Limits drawing to `clip` (target pixels); nothing for the whole target.
    void SetClip(std::optional<Rect> clip);
    /// Whether a pixel rectangle can touch the drawable area at all (for skipping invisible work).
    bool MayBeVisible(Rect bounds) const;

    /// Sends everything batched to the renderer.
    void Flush();
    /// Copies what has been drawn so far inside `region` (target pixels) into `reuse` when it has
    /// that size, or into a new texture (and destroys `reuse`); the copy is opaque and blends by
    /// its tint's alpha. Returns it, owned by the caller (SDL_DestroyTexture), or null when the
    /// target cannot be read. For a picture held over what is drawn later.
    SDL_Texture* CopyToTexture(Rect region, SDL_Texture* reuse);

    /// Work sent to the renderer since the last ResetStats().
    struct Stats {
        std::int64_t drawCalls = 0;
        std::int64_t triangles = 0;
        std::int64_t directCopies = 0;  ///< texture copies written straight into the target
    };
    Stats CurrentStats() const { return _stats; }
    void ResetStats() { _stats = {}; }

    /// The number of segments for a circle of `radiusPixels`: enough that the rim strays less than
    /// a third of a pixel from the true circle.
    static std::int32_t CircleSegments(float radiusPixels);

private:
    // Starts (or continues) a batch drawn with `texture` and `mode`; returns the first vertex
    // index to use for `vertexCount` new vertices.
    std::int32_t Begin(SDL_Texture* texture, SDL_BlendMode mode, std::size_t vertexCount);
    void PushVertex(Vec2 p, Rgba8 c, Vec2 uv = {});
    void PushIndices(std::int32_t base, std::span<const std::int32_t> indices);
    SDL_BlendMode SolidMode(BlendMode blend, bool opaque) const;
    void BuildUnitCircle(std::int32_t segments);
    void CreateDotAtlas();
    // Destroys the ramps not asked for in a while.
    void DropIdleRamps();
    // Remakes the texture of `ramp` with its `levels` smallest dot sizes; false if SDL cannot.
    bool FillRamp(DotRamp& ramp, std::int32_t levels);
    // A copy to write straight into the target, as the software renderer would draw the quad.
    struct DirectCopy {
        enum class Kind : std::uint8_t { Nothing, Add, Blend, Copy, CopyStretched };
        Kind kind = Kind::Nothing;
        PixelRect to, from;
        std::uint32_t tint = 0xFFFFFFFFu;  // ARGB
        bool generic = false;              // SDL's per-pixel loop rather than its alpha blitter
        // Stretched past the target's edge: SDL stretches `from` into a temporary picture of the
        // size of `to`, whose part `part` lands at `at`.
        bool throughTemporary = false;
        PixelRect part;
        std::int32_t atX = 0, atY = 0;
    };
    std::optional<DirectCopy> PlanDirect(const SDL_Vertex* quad, std::int32_t textureWidth, std::int32_t textureHeight);
    void FlushDirect();
    void FlushDirectShapes();
    void SubmitQuads(std::size_t first, std::size_t count);
    // The prepared form of the batch texture's copies with `tint` (ARGB) and `generic` arithmetic,
    // made from `source` when the same copy comes a second time; null while it has not.
    struct KeptTexture;
    const PreparedBlend* PreparedFor(KeptTexture& kept, std::uint32_t tint, bool generic, const std::uint32_t* source,
                                     std::int32_t sourcePitch, std::int32_t width, std::int32_t height);
    // Gives back the prepared copies not used for a while.
    void DropIdlePrepared();
    void Retire(PreparedBlend& prepared);

    SDL_Renderer* _renderer;
    SDL_Surface* _target = nullptr;  // the software renderer's picture, when drawn directly
    // The surface last offered as the target as it was then (a window's is remade when it resizes).
    struct OfferedTarget {
        SDL_Surface* surface = nullptr;
        void* pixels = nullptr;
        int pitch = 0, width = 0, height = 0;
        bool operator==(const OfferedTarget&) const = default;
    };
    OfferedTarget _offered;
    bool _direct = false;
    PixelRect _clipPixels{};  // the clip rectangle as the software renderer holds it
    std::unique_ptr<SpriteCache> _sprites;
    SDL_Texture* _dots = nullptr;
    std::int32_t _dotsWidth = 0, _dotsHeight = 0;
    struct DotLevel {
        float x, y, size;
    };
    std::vector<DotLevel> _glowLevels, _discLevels;
    std::vector<std::uint8_t> _dotAlpha;  // the dot textures' alpha, to make ramps from
    struct RampEntry {
        DotRamp ramp;
        std::int64_t lastUse = 0;    // _rampClock when last asked for
        std::int64_t lastFrame = 0;  // _frame when last asked for
    };
    // Node-based, so the DotRamp pointers handed out stay put while other ramps come and go.
    std::unordered_map<std::uint64_t, RampEntry> _ramps;
    std::int64_t _rampClock = 0;
    std::int64_t _frame = 0;  // NewFrame calls

    // The textures whose pixels stay (KeepPixels), with the copies prepared from them.
    struct KeptTexture {
        struct Slot {
            PreparedBlend blend;
            std::int64_t lastFrame = 0;
            bool used = false;
        };
        std::array<Slot, 2> slots;
        // The copy last drawn the ordinary way, prepared when it comes again.
        std::int64_t candidateFrame = -1;
        std::uint32_t candidateTint = 0;
        bool candidateGeneric = false;
        bool hasCandidate = false;
    };
#if defined(ZO_DRAW2D_NODE_POOL)
    // Their nodes come from a pool of their own: a bake made and dropped allocates nothing here
    // once the pool has grown.
    std::pmr::unsynchronized_pool_resource _keptNodes;
    std::pmr::unordered_map<SDL_Texture*, KeptTexture> _kept{&_keptNodes};
#else
    std::unordered_map<SDL_Texture*, KeptTexture> _kept;  // a library without memory resources (Emscripten's)
#endif
    std::vector<PreparedBlend> _sparePrepared;  // memory of dropped ones, for the next

    SDL_Texture* _batchTexture = nullptr;
    SDL_BlendMode _batchMode = SDL_BLENDMODE_INVALID;
    bool _batchDirect = false;  // the batch's copies may go straight into the target
    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;
    Rect _drawable{};  // target or clip rectangle, for culling

    // Scratch space reused by the primitives.
    Triangulator _triangulator;
    StrokeBuilder _stroker;
    std::vector<Vec2> _points;
    std::vector<Vec2> _strokeVertices;
    std::vector<std::int32_t> _scratchIndices;
    std::vector<int> _quadIndices;
    std::vector<Vec2> _unitCircle;
    Stats _stats;
};

// The small steps every primitive takes, here so that each part of Draw2D (draw2d*.cpp) inlines
// them.

inline void Draw2D::PushVertex(Vec2 p, Rgba8 c, Vec2 uv) {
    _vertices.push_back(SDL_Vertex{SDL_FPoint{p.x, p.y}, SDL_Color{c.r, c.g, c.b, c.a}, SDL_FPoint{uv.x, uv.y}});
}

inline void Draw2D::PushIndices(std::int32_t base, std::span<const std::int32_t> indices) {
    for (std::int32_t i : indices) _indices.push_back(base + i);
}

inline bool Draw2D::MayBeVisible(Rect b) const {
    return b.x < _drawable.x + _drawable.width && b.x + b.width > _drawable.x && b.y < _drawable.y + _drawable.height &&
           b.y + b.height > _drawable.y;
}

inline void Draw2D::DrawTexture(SDL_Texture* texture, Rect dest, Rgba8 tint, BlendMode blend, Rect source) {
    if (!texture || tint.a == 0 || !MayBeVisible(dest)) return;
    const Vec2 corners[4] = {{dest.x, dest.y},
                             {dest.x + dest.width, dest.y},
                             {dest.x + dest.width, dest.y + dest.height},
                             {dest.x, dest.y + dest.height}};
    DrawTextureQuad(texture, corners, tint, blend, source);
}

}  // namespace zo
