/*
 * Turns strings into textures once and copies them to the target from then on. Draw and Measure
 * both reduce the text and style to a key, which Lookup finds in the cache or has Rasterise
 * render. The list `_lru` owns the textures and keeps the order of use, `_index` maps each key to
 * its list node, and `_bytes` totals their pixels; the three must change together. Making room may
 * flush the draw batch and destroy textures, so an entry pointer is good only until the next
 * Lookup.
 */
#include "platform/render/text_renderer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace zo {
namespace {

constexpr std::size_t kScreensKept = 1;  // the byte budget: a screen's pixels this many times
constexpr std::size_t kLeastByteBudget = 2u << 20;

}  // namespace

std::size_t TextRenderer::KeyHash::operator()(const KeyView& k) const {
    std::size_t h = std::hash<std::string_view>{}(k.text);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(static_cast<std::size_t>(k.size));
    mix(static_cast<std::size_t>(k.outline));
    mix(static_cast<std::size_t>(k.wrap));
    // Alignment takes the values 0 to 2, so weight times 3 keeps every pair apart: bold and
    // centred gives 1 x 3 + 1 = 4.
    mix(static_cast<std::size_t>(k.weight) * 3u + static_cast<std::size_t>(k.align));
    auto packed = [](Rgba8 c) {
        return (std::size_t{c.r} << 24) | (std::size_t{c.g} << 16) | (std::size_t{c.b} << 8) | c.a;
    };
    mix(packed(k.color));
    mix(packed(k.outlineColor));
    return h;
}

std::unique_ptr<TextRenderer> TextRenderer::Create(Draw2D& draw, const FontFiles& files, std::string* error,
                                                   std::size_t cacheCapacity, std::size_t cacheBytes) {
    if (TTF_Init() != 0) {
        if (error) *error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
        return nullptr;
    }
    // The size 24 is only a start: Rasterise sets the wanted size before each rendering.
    TTF_Font* regular = TTF_OpenFont(files.regular.c_str(), 24);
    // Bold is tried only after regular opened, so the SDL_ttf error read below belongs to the file
    // the message names.
    TTF_Font* bold = regular ? TTF_OpenFont(files.bold.c_str(), 24) : nullptr;
    if (!regular || !bold) {
        if (error) *error = "cannot open font " + (regular ? files.bold : files.regular) + ": " + TTF_GetError();
        if (regular) TTF_CloseFont(regular);
        TTF_Quit();
        return nullptr;
    }
    // The new object takes over both fonts and the duty to call TTF_Quit. A capacity of 0 becomes
    // 1.
    return std::unique_ptr<TextRenderer>(
        new TextRenderer(draw, regular, bold, std::max<std::size_t>(cacheCapacity, 1), cacheBytes));
}

TextRenderer::TextRenderer(Draw2D& draw, TTF_Font* regular, TTF_Font* bold, std::size_t capacity,
                           std::size_t byteBudget)
    : _draw(draw),
      _regular(regular),
      _bold(bold),
      _capacity(capacity),
      _maxByteBudget(byteBudget),
      _byteBudget(byteBudget) {
    // Lookup evicts before it inserts, so the index stays within this reservation and need not
    // rehash.
    _index.reserve(_capacity + 1);
}

TextRenderer::~TextRenderer() {
    for (Entry& e : _lru) {
        if (e.fill) SDL_DestroyTexture(e.fill);
        if (e.outline) SDL_DestroyTexture(e.outline);
    }
    // Fonts must be closed while SDL_ttf is still running, hence before TTF_Quit.
    TTF_CloseFont(_regular);
    TTF_CloseFont(_bold);
    TTF_Quit();
}

TextRenderer::KeyView TextRenderer::MakeKey(std::string_view text, const TextStyle& style) {
    // Rounding lets near sizes share one texture: 23.6 and 24.2 both become 24.
    const auto size = static_cast<std::int32_t>(std::lround(std::clamp(style.size, 1.0f, 512.0f)));
    // Without an outline its colour is zeroed in the key, so styles that differ only in that
    // unused colour share an entry.
    const std::int32_t outline = std::clamp(style.outline, 0, 32);
    const auto wrap = static_cast<std::int32_t>(std::lround(std::clamp(style.wrapWidth, 0.0f, 16384.0f)));
    const bool multiLine = wrap > 0 || text.find('\n') != std::string_view::npos;
    // Alignment changes the texture only when lines are laid out inside it.
    return {text,
            size,
            outline,
            wrap,
            style.weight,
            multiLine ? style.align : TextAlign::Left,
            ToRgba8(style.color),
            outline > 0 ? ToRgba8(style.outlineColor) : Rgba8{0, 0, 0, 0}};
}

// Returns a new texture that the caller owns, or null on failure. Size and outline are set on
// every call because all texts of a weight share one font object.
SDL_Texture* TextRenderer::Rasterise(const KeyView& key, std::int32_t outline, Rgba8 color, std::int32_t* width,
                                     std::int32_t* height) {
    TTF_Font* font = key.weight == FontWeight::Bold ? _bold : _regular;
    TTF_SetFontSize(font, key.size);
    TTF_SetFontOutline(font, outline);
    // SDL_ttf wants a terminated string, which a string_view does not promise.
    const std::string text(key.text);
    const SDL_Color ink{color.r, color.g, color.b, color.a};
    SDL_Surface* surface = nullptr;
    // The plain call below does not break lines, so a newline needs the wrapped one even at width
    // 0, where it breaks only at newlines.
    if (key.wrap > 0 || key.text.find('\n') != std::string_view::npos) {
        TTF_SetFontWrappedAlign(font, key.align == TextAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                      : key.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                      : TTF_WRAPPED_ALIGN_LEFT);
        surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), ink, static_cast<Uint32>(key.wrap));
    } else {
        surface = TTF_RenderUTF8_Blended(font, text.c_str(), ink);
    }
    TTF_SetFontOutline(font, 0);
    if (!surface) return nullptr;
    // Made by the drawing, so that headless copies can read it; SDL converts another format.
    SDL_Texture* texture = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                               ? _draw.CreateTexture(surface->w, surface->h,
                                                     static_cast<const std::uint32_t*>(surface->pixels), surface->pitch)
                               : SDL_CreateTextureFromSurface(_draw.Renderer(), surface);
    *width = surface->w;
    *height = surface->h;
    SDL_FreeSurface(surface);
    if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

// At 540 x 960 a screen is 2,073,600 bytes, which is raised to 2 MiB (2,097,152). A smaller
// `_maxByteBudget` still wins, as the minimum is taken last.
void TextRenderer::FitByteBudget() {
    int width = 0, height = 0;
    // With no usable size the previous budget stays.
    if (SDL_GetRendererOutputSize(_draw.Renderer(), &width, &height) != 0 || width <= 0 || height <= 0) return;
    const std::size_t screen = 4u * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Texts over a smaller budget go as the next text is made.
    _byteBudget = std::min(_maxByteBudget, std::max(kLeastByteBudget, kScreensKept * screen));
}

const TextRenderer::Entry* TextRenderer::Lookup(const KeyView& key) {
    if (const auto it = _index.find(key); it != _index.end()) {
        // Splicing moves the node without invalidating iterators, so the index needs no update.
        _lru.splice(_lru.begin(), _lru, it->second);
        return &*it->second;
    }
    Entry entry{
        Key{std::string(key.text), key.size, key.outline, key.wrap, key.weight, key.align, key.color, key.outlineColor},
        nullptr, nullptr, 0, 0};
    entry.fill = Rasterise(key, 0, key.color, &entry.width, &entry.height);
    // Failures are not cached: the next call with this key tries again.
    if (!entry.fill) return nullptr;
    entry.bytes = 4u * static_cast<std::size_t>(entry.width) * static_cast<std::size_t>(entry.height);
    if (key.outline > 0) {
        std::int32_t w = 0, h = 0;
        entry.outline = Rasterise(key, key.outline, key.outlineColor, &w, &h);
        // A failed outline is tolerated, and the entry is kept with its fill alone.
        if (entry.outline) entry.bytes += 4u * static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    }
    ++_renders;
    FitByteBudget();
    // Asks whether the new entry still fits, before it is added. One larger than the whole budget
    // empties the list and is then kept alone.
    const auto full = [&] { return _lru.size() >= _capacity || _bytes + entry.bytes > _byteBudget; };
    if (!_lru.empty() && full()) {
        // The oldest entries may still be waiting in the current batch: send that first.
        _draw.Flush();
        do {
            Entry& old = _lru.back();
            if (old.fill) SDL_DestroyTexture(old.fill);
            if (old.outline) SDL_DestroyTexture(old.outline);
            _bytes -= old.bytes;
            // Must precede pop_back, which destroys the key that `old` refers to.
            _index.erase(_index.find(View(old.key)));
            _lru.pop_back();
        } while (!_lru.empty() && full());
    }
    _bytes += entry.bytes;
    _lru.push_front(std::move(entry));
    // Takes the key from the list, since the move emptied the local entry.
    _index.emplace(_lru.front().key, _lru.begin());
    return &_lru.front();
}

Rect TextRenderer::Draw(std::string_view text, Vec2 anchor, const TextStyle& style) {
    if (text.empty()) return {anchor.x, anchor.y, 0.0f, 0.0f};
    const KeyView key = MakeKey(text, style);
    const Entry* entry = Lookup(key);
    if (!entry) return {anchor.x, anchor.y, 0.0f, 0.0f};
    const auto w = static_cast<float>(entry->width), h = static_cast<float>(entry->height);
    float x = anchor.x, y = anchor.y;
    // Reads the style, not the key, whose alignment is Left for single lines. Centred at x = 100,
    // a width of 41 gives 79.5, rounded below to 80.
    if (style.align == TextAlign::Center)
        x -= w * 0.5f;
    else if (style.align == TextAlign::Right)
        x -= w;
    if (style.verticalAlign == TextVerticalAlign::Middle)
        y -= h * 0.5f;
    else if (style.verticalAlign == TextVerticalAlign::Bottom)
        y -= h;
    // Whole pixels keep glyphs one texel to one pixel: crisp, and a plain copy for the software renderer.
    x = std::round(x);
    y = std::round(y);
    // Drawn first so that the fill covers its middle. The outline reaches `o` pixels beyond the
    // glyphs on each side, so with 2 pixels a fill at 80 has its outline at 78.
    if (entry->outline) {
        int ow = 0, oh = 0;
        SDL_QueryTexture(entry->outline, nullptr, nullptr, &ow, &oh);
        const auto o = static_cast<float>(key.outline);
        _draw.DrawTexture(entry->outline, {x - o, y - o, static_cast<float>(ow), static_cast<float>(oh)});
    }
    _draw.DrawTexture(entry->fill, {x, y, w, h});
    return {x, y, w, h};
}

// A miss renders and caches the text, so a following Draw with the same style finds it ready.
Vec2 TextRenderer::Measure(std::string_view text, const TextStyle& style) {
    if (text.empty()) return {};
    const Entry* entry = Lookup(MakeKey(text, style));
    return entry ? Vec2{static_cast<float>(entry->width), static_cast<float>(entry->height)} : Vec2{};
}

}  // namespace zo
