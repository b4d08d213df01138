#pragma once
/// Vector sprites rasterised once per size and angle into textures, then drawn as plain image
/// copies. On the software renderer a copy costs a fraction of drawing the layers' triangles again,
/// and the bake is supersampled, so cached sprites also get smooth (anti-aliased) edges. The GPU
/// renderer draws the same textures, so both show the same picture.
///
/// The bake composes the layers premultiplied (normal layers cover, additive ones only add light)
/// and stores the result with straight alpha; glow that falls outside the sprite's body becomes a
/// soft halo that lightens the background much as additive light would.
///
/// Sizes are kept in steps of 2 % and angles in steps of 2 degrees, so a tween or a turning missile
/// reuses bakes. Textures are bounded by a memory budget (least recently used go first), and each
/// frame bakes at most a budget of pixels: past it, sprites are drawn directly for that frame.
///
/// The memory budget follows the target's size: the bakes of a screen's pixels three times over,
/// never less than 4 MiB and never more than the budget the cache was made with. A busy game at
/// 540 × 960 uses about 4 MB of bakes; rarer sizes and angles (a coin's spin, a grow-in, a wave
/// reached for the first time) keep adding new ones, so an unfitted budget of tens of megabytes
/// would fill for hours on a small screen.
#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/draw2d.h"

namespace zo {

class SpriteShape;

class SpriteCache {
public:
    /// Bakes textures for `target` (which must outlive the cache); keeps at most `byteBudget` bytes
    /// of them (or the one newest bake, if that alone is larger), less on a small target.
    explicit SpriteCache(SDL_Renderer* target, std::size_t byteBudget = 48u << 20);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    /// Draws `shape` mapped by `toPixel` and tinted, from its bake (made now if needed). False when
    /// the sprite cannot be cached (sheared, too large, or this frame's bake budget is spent): the
    /// caller then draws the layers directly. `blend` Additive lays the bake over what is there as
    /// light (a hit flash).
    bool Draw(Draw2D& draw, const SpriteShape& shape, const Affine2& toPixel, Rgba8 tint,
              BlendMode blend = BlendMode::Normal);

    /// Starts a new frame's bake budget and fits the memory budget to the target's current size;
    /// gives back a bake surface grown for a large sprite once no large sprite has been baked for
    /// ten seconds.
    void NewFrame();

    std::size_t Entries() const { return _lru.size(); }
    std::size_t Bytes() const { return _bytes; }
    /// The most bytes kept now (see the constructor and NewFrame).
    std::size_t ByteBudget() const { return _budget; }
    std::int64_t Bakes() const { return _bakes; }
    /// Bytes of the surface bakes are drawn on (0 before the first bake).
    std::size_t BakeSurfaceBytes() const {
        return _bakeSurface ? static_cast<std::size_t>(_bakeSurface->pitch) * static_cast<std::size_t>(_bakeSurface->h)
                            : 0;
    }

private:
    struct Key {
        const SpriteShape* shape;
        std::int32_t angle;   // steps of 2 degrees, 0..179
        std::int32_t scaleX;  // steps of 2 % from 1 pixel per unit
        std::int32_t scaleY;
        bool mirrored;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        Key key;
        SDL_Texture* texture = nullptr;
        std::int32_t width = 0, height = 0;
        std::int32_t pivotX = 0, pivotY = 0;  // the pivot's pixel in the texture
        std::size_t bytes = 0;
    };

    // Rasterises `shape` with the linear map `linear` (pixels per sprite unit) into a texture
    // made by `draw`; false on failure.
    bool Bake(Draw2D& draw, const SpriteShape& shape, const Affine2& linear, Entry& entry);
    bool EnsureBakeSurface(std::int32_t width, std::int32_t height);
    void FreeBakeSurface();
    void Evict(Draw2D& draw);
    void DrawEntry(Draw2D& draw, const Entry& entry, const Affine2& toPixel, Rgba8 tint, BlendMode blend);

    SDL_Renderer* _target;
    std::size_t _maxBudget;
    std::size_t _budget;
    std::size_t _bytes = 0;
    std::int64_t _bakes = 0;
    std::int64_t _bakedThisFrame = 0;
    std::int64_t _frame = 0;          // NewFrame calls
    std::int64_t _lastLargeBake = 0;  // the frame of the last bake larger than the usual surface
    std::list<Entry> _lru;            // most recently used first
    using Index = std::unordered_map<Key, std::list<Entry>::iterator, KeyHash>;
    Index _index;
    // The list and index nodes of evicted bakes, for the next bakes: a full cache re-bakes without
    // allocating them.
    std::list<Entry> _spareEntries;
    std::vector<Index::node_type> _spareNodes;
    // The bake found last, by its shape and the bits of the linear map that found it.
    struct Found {
        const SpriteShape* shape = nullptr;
        std::array<std::uint32_t, 4> linearBits{};
        std::list<Entry>::iterator entry;
    };
    Found _last;

    // The private software renderer that bakes draw with.
    SDL_Surface* _bakeSurface = nullptr;
    SDL_Renderer* _bakeRenderer = nullptr;
    std::unique_ptr<Draw2D> _bakeDraw;
    // The Draw2D the bakes are drawn with (it keeps what it prepared from them): destroys them.
    Draw2D* _keeper = nullptr;
    std::vector<std::uint32_t> _pixels;
};

}  // namespace zo
