#pragma once
/// Text through SDL2_ttf: strings drawn at a pixel size, aligned about an anchor point, in a
/// colour, optionally with a dark outline that keeps them readable over a busy sky.
///
/// Each distinct (text, size, weight, colour, outline, wrap, alignment) is rasterised once into a
/// texture kept in a least-recently-used cache bounded both in entries and in bytes, so a score that
/// changes every frame costs one small texture per new value and never grows the cache past its
/// bounds. The byte bound matters most: a big outlined score takes some 40 KB, and a cache full of
/// old scores would otherwise hold megabytes for nothing. It follows the target's size: a
/// screen's pixels (never less than 2 MiB, never more than the bound it was made with). The texts
/// one screen shows take far less than its area, outlines included (the main menu's two dozen
/// take under half of it), so the old scores are what goes.
/// Textures carry their colour, so drawing them is a plain copy (a tinted copy costs the software
/// renderer about five times as much).
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/math.h"
#include "platform/render/draw2d.h"
#include "platform/render/font_files.h"

typedef struct _TTF_Font TTF_Font;

namespace zo {

enum class FontWeight : std::uint8_t { Regular, Bold };
enum class TextAlign : std::uint8_t { Left, Center, Right };
enum class TextVerticalAlign : std::uint8_t { Top, Middle, Bottom };

struct TextStyle {
    float size = 24.0f;  ///< pixel height of the font's em (rounded to whole pixels, 1..512)
    FontWeight weight = FontWeight::Regular;
    TextAlign align = TextAlign::Left;                         ///< where the anchor is, left to right
    TextVerticalAlign verticalAlign = TextVerticalAlign::Top;  ///< where the anchor is, top to bottom
    Color color = Color::White();
    std::int32_t outline = 0;  ///< pixels of outline around the glyphs (0: none)
    Color outlineColor{0.0f, 0.0f, 0.0f, 0.85f};
    /// Lines longer than this many pixels wrap at spaces (0: only at "\n"). Wrapped lines are
    /// aligned with `align` too.
    float wrapWidth = 0.0f;
};

class TextRenderer {
public:
    /// Opens both faces for drawing through `draw` (which must outlive the text renderer). Nothing
    /// on failure, with `error` set to one line.
    /// The cache keeps at most `cacheCapacity` texts and `cacheBytes` bytes of their pixels (or the
    /// one newest text, if that alone is larger), less on a small target.
    static std::unique_ptr<TextRenderer> Create(Draw2D& draw, const FontFiles& files, std::string* error,
                                                std::size_t cacheCapacity = 256, std::size_t cacheBytes = 8u << 20);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    /// Draws UTF-8 `text` with its anchor at `anchor` (target pixels); returns the box the glyphs
    /// take (without the outline). Empty text draws nothing and returns an empty box at the anchor.
    Rect Draw(std::string_view text, Vec2 anchor, const TextStyle& style);
    /// The size in pixels that Draw would take.
    Vec2 Measure(std::string_view text, const TextStyle& style);

    std::size_t CacheSize() const { return _lru.size(); }
    std::size_t CacheCapacity() const { return _capacity; }
    /// Bytes of the cached textures' pixels.
    std::size_t CacheBytes() const { return _bytes; }
    /// The most bytes kept now: the bound fitted to the target's size when a text was last made.
    std::size_t CacheByteBudget() const { return _byteBudget; }
    /// Texts rasterised so far (cache misses).
    std::int64_t RenderCount() const { return _renders; }

private:
    struct Key {
        std::string text;
        std::int32_t size;
        std::int32_t outline;
        std::int32_t wrap;
        FontWeight weight;
        TextAlign align;
        Rgba8 color;
        Rgba8 outlineColor;
    };
    struct KeyView {
        std::string_view text;
        std::int32_t size;
        std::int32_t outline;
        std::int32_t wrap;
        FontWeight weight;
        TextAlign align;
        Rgba8 color;
        Rgba8 outlineColor;
    };
    struct Entry {
        Key key;
        SDL_Texture* fill = nullptr;
        SDL_Texture* outline = nullptr;
        std::int32_t width = 0, height = 0;  // of the fill texture
        std::size_t bytes = 0;               // pixels of both textures, 4 bytes each
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(const Key& k) const { return (*this)(View(k)); }
        std::size_t operator()(const KeyView& k) const;
    };
    struct KeyEqual {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            const KeyView x = View(a), y = View(b);
            return x.text == y.text && x.size == y.size && x.outline == y.outline && x.wrap == y.wrap &&
                   x.weight == y.weight && x.align == y.align && x.color == y.color && x.outlineColor == y.outlineColor;
        }
    };
    static KeyView View(const Key& k) {
        return {k.text, k.size, k.outline, k.wrap, k.weight, k.align, k.color, k.outlineColor};
    }
    static KeyView View(const KeyView& k) { return k; }

    TextRenderer(Draw2D& draw, TTF_Font* regular, TTF_Font* bold, std::size_t capacity, std::size_t byteBudget);
    // Fits the byte budget to the target's current size.
    void FitByteBudget();
    static KeyView MakeKey(std::string_view text, const TextStyle& style);
    // The cached entry for `key`, made if needed; null if the text cannot be rendered.
    const Entry* Lookup(const KeyView& key);
    SDL_Texture* Rasterise(const KeyView& key, std::int32_t outline, Rgba8 color, std::int32_t* width,
                           std::int32_t* height);

    Draw2D& _draw;
    TTF_Font* _regular;
    TTF_Font* _bold;
    std::size_t _capacity;
    std::size_t _maxByteBudget;
    std::size_t _byteBudget;
    std::list<Entry> _lru;  // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash, KeyEqual> _index;
    std::size_t _bytes = 0;
    std::int64_t _renders = 0;
};

}  // namespace zo
