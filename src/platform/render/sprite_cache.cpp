#include "platform/render/sprite_cache.h"

#include <algorithm>
#include <cmath>

#include "platform/core/portability.h"
#include "platform/render/sprite_shape.h"

namespace zo {
namespace {

constexpr float kAngleStep = 2.0f;                    // degrees
const float kScaleStep = std::log(1.02f);             // 2 % per step
constexpr std::int32_t kMaxSide = 512;                // larger sprites are drawn directly
constexpr std::int64_t kFrameBakePixels = 1'500'000;  // supersampled pixels baked per frame
constexpr std::int32_t kMargin = 2;
constexpr std::size_t kScreensKept = 3;  // the memory budget: a screen's pixels this many times
constexpr std::size_t kLeastBudget = 4u << 20;
constexpr std::int32_t kBakeSide = 256;            // the bake surface's usual side
constexpr std::int64_t kLargeSurfaceFrames = 600;  // a larger one is kept this long after its use

std::int32_t QuantizeScale(float s) {
    const auto q = static_cast<std::int32_t>(std::lround(std::log(std::max(std::fabs(s), 1e-4f)) / kScaleStep));
    return q;
}

float ScaleOf(std::int32_t q) { return std::exp(static_cast<float>(q) * kScaleStep); }

}  // namespace

std::size_t SpriteCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<const void*>{}(k.shape);
    for (std::int32_t v : {k.angle, k.scaleX, k.scaleY, k.mirrored ? 1 : 0})
        h ^= static_cast<std::size_t>(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

SpriteCache::SpriteCache(SDL_Renderer* target, std::size_t byteBudget)
    : _target(target), _maxBudget(byteBudget), _budget(byteBudget) {}

void SpriteCache::NewFrame() {
    _bakedThisFrame = 0;
    ++_frame;
    // A large sprite (a title, a grow-in) needs a surface of a few megabytes; most bakes fit in
    // a quarter of one. The next bake makes the usual size again.
    if (_bakeSurface && (_bakeSurface->w > kBakeSide || _bakeSurface->h > kBakeSide) &&
        _frame - _lastLargeBake > kLargeSurfaceFrames)
        FreeBakeSurface();
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(_target, &width, &height) != 0 || width <= 0 || height <= 0) return;
    const std::size_t screen = 4u * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Bakes over a smaller budget go as the next bake is made.
    _budget = std::min(_maxBudget, std::max(kLeastBudget, kScreensKept * screen));
}

SpriteCache::~SpriteCache() {
    for (Entry& e : _lru) {
        if (!e.texture) continue;
        if (_keeper)
            _keeper->DestroyTexture(e.texture);
        else
            SDL_DestroyTexture(e.texture);
    }
    FreeBakeSurface();
}

void SpriteCache::FreeBakeSurface() {
    _bakeDraw.reset();
    if (_bakeRenderer) SDL_DestroyRenderer(_bakeRenderer);
    if (_bakeSurface) SDL_FreeSurface(_bakeSurface);
    _bakeRenderer = nullptr;
    _bakeSurface = nullptr;
}

bool SpriteCache::EnsureBakeSurface(std::int32_t width, std::int32_t height) {
    if (_bakeSurface && _bakeSurface->w >= width && _bakeSurface->h >= height) return true;
    // Grow in generous steps: every new surface also rebuilds the bake's dot textures.
    const std::int32_t w = std::max({width, _bakeSurface ? _bakeSurface->w * 2 : kBakeSide, kBakeSide});
    const std::int32_t h = std::max({height, _bakeSurface ? _bakeSurface->h * 2 : kBakeSide, kBakeSide});
    FreeBakeSurface();
    _bakeSurface = SDL_CreateRGBSurfaceWithFormat(0, std::min(w, kMaxSide * 3), std::min(h, kMaxSide * 3), 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
    if (!_bakeSurface) return false;
    _bakeRenderer = SDL_CreateSoftwareRenderer(_bakeSurface);
    if (!_bakeRenderer) return false;
    // Drawn straight into the bake's pixels by the engine's own loops, as the screen is: the same
    // bakes on every CPU, whatever SDL's own blending loops of that CPU round to.
    _bakeDraw = std::make_unique<Draw2D>(_bakeRenderer, false, _bakeSurface);
    return true;
}

bool SpriteCache::Bake(Draw2D& draw, const SpriteShape& shape, const Affine2& linear, Entry& entry) {
    // The sprite's box, mapped: the texture holds it with a small margin, the pivot on a whole pixel.
    const Rect b = shape.Bounds();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (Vec2 c :
         {Vec2{b.x, b.y}, Vec2{b.x + b.width, b.y}, Vec2{b.x, b.y + b.height}, Vec2{b.x + b.width, b.y + b.height}}) {
        const Vec2 p = linear.ApplyLinear(c);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    entry.pivotX = kMargin - static_cast<std::int32_t>(std::floor(x0));
    entry.pivotY = kMargin - static_cast<std::int32_t>(std::floor(y0));
    entry.width = entry.pivotX + static_cast<std::int32_t>(std::ceil(x1)) + kMargin;
    entry.height = entry.pivotY + static_cast<std::int32_t>(std::ceil(y1)) + kMargin;
    if (entry.width <= 0 || entry.height <= 0 || entry.width > kMaxSide || entry.height > kMaxSide) return false;

    // Small sprites get more samples per pixel: their edges show the steps most.
    const std::int32_t longest = std::max(entry.width, entry.height);
    const std::int32_t k = longest <= 96 ? 3 : (longest <= 256 ? 2 : 1);
    const std::int32_t sw = entry.width * k, sh = entry.height * k;
    if (_bakedThisFrame + static_cast<std::int64_t>(sw) * sh > kFrameBakePixels && _bakedThisFrame > 0) return false;
    if (!EnsureBakeSurface(sw, sh)) return false;
    if (sw > kBakeSide || sh > kBakeSide) _lastLargeBake = _frame;

    // Clear the corner we use to transparent black, then draw the layers into it.
    _bakeDraw->SetClip(Rect{0.0f, 0.0f, static_cast<float>(sw), static_cast<float>(sh)});
    SDL_SetRenderDrawBlendMode(_bakeRenderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_bakeRenderer, 0, 0, 0, 0);
    const SDL_Rect area{0, 0, sw, sh};
    SDL_RenderFillRect(_bakeRenderer, &area);
    const auto kf = static_cast<float>(k);
    const Affine2 toBake{linear.m00 * kf,
                         linear.m01 * kf,
                         linear.m10 * kf,
                         linear.m11 * kf,
                         static_cast<float>(entry.pivotX * k),
                         static_cast<float>(entry.pivotY * k)};
    shape.DrawLayers(*_bakeDraw, toBake, {255, 255, 255, 255}, kf);
    _bakeDraw->Flush();
    SDL_RenderFlush(_bakeRenderer);
    _bakedThisFrame += static_cast<std::int64_t>(sw) * sh;

    // Average each k × k block (the values are premultiplied, so a plain mean is right), then
    // store straight alpha; light with no coverage becomes a halo as opaque as it is bright.
    _pixels.assign(static_cast<std::size_t>(entry.width) * static_cast<std::size_t>(entry.height), 0u);
    const auto* src = static_cast<const std::uint8_t*>(_bakeSurface->pixels);
    const std::int32_t pitch = _bakeSurface->pitch;
    const std::uint32_t samples = static_cast<std::uint32_t>(k * k);
    for (std::int32_t y = 0; y < entry.height; ++y) {
        for (std::int32_t x = 0; x < entry.width; ++x) {
            std::uint32_t a = 0, r = 0, g = 0, bl = 0;
            for (std::int32_t j = 0; j < k; ++j) {
                const auto* row =
                    reinterpret_cast<const std::uint32_t*>(src + static_cast<std::ptrdiff_t>(y * k + j) * pitch);
                for (std::int32_t i = 0; i < k; ++i) {
                    const std::uint32_t p = row[x * k + i];
                    a += p >> 24;
                    r += (p >> 16) & 0xFFu;
                    g += (p >> 8) & 0xFFu;
                    bl += p & 0xFFu;
                }
            }
            a = (a + samples / 2) / samples;
            r = (r + samples / 2) / samples;
            g = (g + samples / 2) / samples;
            bl = (bl + samples / 2) / samples;
            const std::uint32_t cover = std::max({a, r, g, bl});
            if (cover == 0) continue;
            auto straight = [cover](std::uint32_t c) {
                return std::min<std::uint32_t>(255u, (c * 255u + cover / 2) / cover);
            };
            _pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(entry.width) + static_cast<std::size_t>(x)] =
                (cover << 24) | (straight(r) << 16) | (straight(g) << 8) | straight(bl);
        }
    }
    entry.texture = draw.CreateTexture(entry.width, entry.height, _pixels.data());
    if (!entry.texture) return false;
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    // A bake never changes: the copies drawn again and again (bullets, a formation's ships) are
    // laid from a prepared form.
    draw.KeepPixels(entry.texture);
    _keeper = &draw;
    entry.bytes = _pixels.size() * 4;
    ++_bakes;
    return true;
}

void SpriteCache::Evict(Draw2D& draw) {
    while (_bytes > _budget && _lru.size() > 1) {
        // The oldest bake may still wait in the current batch: send that first.
        draw.Flush();
        const auto old = std::prev(_lru.end());
        if (_last.shape && _last.entry == old) _last = {};
        draw.DestroyTexture(old->texture);
        _bytes -= old->bytes;
        // The list node and the index node wait for the next bake, which then allocates neither.
        _spareNodes.push_back(_index.extract(old->key));
        _spareEntries.splice(_spareEntries.begin(), _lru, old);
    }
}

bool SpriteCache::Draw(Draw2D& draw, const SpriteShape& shape, const Affine2& toPixel, Rgba8 tint, BlendMode blend) {
    // Split the map into angle and two axis scales; a sheared map (a parent's non-uniform scale
    // under rotation) has no such form and is drawn directly.
    // Most sprites of a frame are drawn as the one before (a field of bullets that do not turn):
    // the same shape and linear map find the same bake.
    // (zo::BitCast: the browser build's library has no std::bit_cast.)
    const std::array<std::uint32_t, 4> linearBits{
        BitCast<std::uint32_t>(toPixel.m00), BitCast<std::uint32_t>(toPixel.m01), BitCast<std::uint32_t>(toPixel.m10),
        BitCast<std::uint32_t>(toPixel.m11)};
    if (_last.shape == &shape && _last.linearBits == linearBits) {
        _lru.splice(_lru.begin(), _lru, _last.entry);
        DrawEntry(draw, *_last.entry, toPixel, tint, blend);
        return true;
    }
    const Vec2 ax{toPixel.m00, toPixel.m10}, ay{toPixel.m01, toPixel.m11};
    const float lx = ax.Length(), ly = ay.Length();
    if (lx < 1e-6f || ly < 1e-6f || std::fabs(Vec2::Dot(ax, ay)) > 1e-3f * lx * ly) return false;
    const float det = toPixel.m00 * toPixel.m11 - toPixel.m01 * toPixel.m10;
    // Pixel space runs y down, so an unmirrored sprite has a negative determinant.
    const bool mirrored = det > 0.0f;
    const float angle = std::atan2(-ax.y, ax.x) * kRadToDeg;  // counter-clockwise on screen
    auto step = static_cast<std::int32_t>(std::lround(angle / kAngleStep));
    step = ((step % 180) + 180) % 180;
    const Key key{&shape, step, QuantizeScale(lx), QuantizeScale(ly), mirrored};

    auto it = _index.find(key);
    if (it == _index.end()) {
        const float a = static_cast<float>(key.angle) * kAngleStep * kDegToRad, c = std::cos(a), s = std::sin(a);
        const float sx = ScaleOf(key.scaleX), sy = ScaleOf(key.scaleY) * (mirrored ? -1.0f : 1.0f);
        // Same form as ViewTransform::ObjectToPixel with the pixel scale folded in.
        const Affine2 linear{c * sx, -s * sy, -s * sx, -c * sy, 0.0f, 0.0f};
        Entry entry{key};
        if (!Bake(draw, shape, linear, entry)) return false;
        if (_spareEntries.empty()) {
            _lru.push_front(entry);
        } else {
            _lru.splice(_lru.begin(), _spareEntries, _spareEntries.begin());
            _lru.front() = entry;
        }
        _bytes += entry.bytes;
        if (_spareNodes.empty()) {
            it = _index.emplace(key, _lru.begin()).first;
        } else {
            Index::node_type node = std::move(_spareNodes.back());
            _spareNodes.pop_back();
            node.key() = key;
            node.mapped() = _lru.begin();
            it = _index.insert(std::move(node)).position;
        }
        Evict(draw);
        it = _index.find(key);
        if (it == _index.end()) return false;
    } else {
        _lru.splice(_lru.begin(), _lru, it->second);
    }
    _last = {&shape, linearBits, it->second};
    DrawEntry(draw, *it->second, toPixel, tint, blend);
    return true;
}

void SpriteCache::DrawEntry(Draw2D& draw, const Entry& e, const Affine2& toPixel, Rgba8 tint, BlendMode blend) {
    const float x = std::round(toPixel.tx) - static_cast<float>(e.pivotX);
    const float y = std::round(toPixel.ty) - static_cast<float>(e.pivotY);
    draw.DrawTexture(e.texture, {x, y, static_cast<float>(e.width), static_cast<float>(e.height)}, tint, blend);
}

}  // namespace zo
