#include "platform/render/draw2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/sprite_cache.h"

namespace zo {
namespace {

// Upper bound of one batch, so a huge frame goes to SDL in pieces of bounded size.
constexpr std::size_t kMaxBatchVertices = 1u << 16;
constexpr std::int32_t kMaxCircleSegments = 128;
constexpr std::int32_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
constexpr std::size_t kMaxRamps = 32;          // 18 MB of textures if every one drew the largest dots
constexpr std::int64_t kRampIdleFrames = 300;  // a ramp not asked for in this many frames goes
constexpr std::int32_t kRampSteps = 16;
constexpr std::int32_t kRampLevels = 5;  // dot sizes 4..64 pixels

SDL_Color ToSdl(Rgba8 c) { return {c.r, c.g, c.b, c.a}; }

bool AllOpaque(std::span<const Rgba8> colors, Rgba8 tint) {
    if (tint.a != 255) return false;
    return std::all_of(colors.begin(), colors.end(), [](Rgba8 c) { return c.a == 255; });
}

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
    return SDL_BLENDMODE_BLEND;
}

// SDL blends a texture with its fast alpha blitter until it first stretches it, then with its
// generic nearest-texel loop for good (the rounding differs). A texture drawn stretched without
// being sure which is marked kStretchedBySdl, and only SDL blends it; one that SDL certainly
// blends with the generic loop is marked kNearestLoop, and is blended here with that loop.
char kStretchedBySdl;
char kNearestLoop;

std::uint32_t Argb(const SDL_Color& c) {
    return (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// Whether `renderer` draws on `target` in a way this code can write to directly: a software
// renderer on an unlocked ARGB8888 surface, whose streaming textures hand out their own pixels.
bool CanDrawDirectly(SDL_Renderer* renderer, SDL_Surface* target) {
    if (!target || target->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(target) || target->pitch % 4 != 0)
        return false;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return false;
    SDL_Texture* probe = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 2, 2);
    if (!probe) return false;
    const std::uint32_t pattern[4] = {0x80FF0000u, 0x0000FF00u, 0xFF0000FFu, 0x12345678u};
    bool same = false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_UpdateTexture(probe, nullptr, pattern, 8) == 0 && SDL_LockTexture(probe, nullptr, &pixels, &pitch) == 0) {
        const auto* p = static_cast<const std::uint8_t*>(pixels);
        same = pitch >= 8 && std::memcmp(p, pattern, 8) == 0 && std::memcmp(p + pitch, pattern + 2, 8) == 0;
        SDL_UnlockTexture(probe);
    }
    SDL_DestroyTexture(probe);
    return same;
}

// Alpha of the glow dot at distance t (0 centre, 1 rim): a bright core over a wide soft halo,
// reaching exactly zero at the rim so no square edge ever shows.
float GlowAlpha(float t) {
    if (t >= 1.0f) return 0.0f;
    const float halo = (1.0f - t * t) * (1.0f - t * t);
    const float core = std::exp(-t * t / 0.06f);
    return Clamp01(0.45f * halo + 0.55f * core);
}

std::uint64_t RampKey(DotStyle style, Rgba8 from, Rgba8 to) {
    auto pack = [](Rgba8 c) {
        return (std::uint64_t{c.r} << 24) | (std::uint64_t{c.g} << 16) | (std::uint64_t{c.b} << 8) | c.a;
    };
    return (pack(from) << 32 | pack(to)) ^ (style == DotStyle::Disc ? 0x8000000000000000ull : 0ull);
}

}  // namespace

Draw2D::Draw2D(SDL_Renderer* renderer, bool cacheSprites, SDL_Surface* target) : _renderer(renderer) {
    if (CanDrawDirectly(renderer, target)) {
        _target = target;
        _direct = true;
        _clipPixels = {0, 0, target->w, target->h};
    }
    if (cacheSprites) _sprites = std::make_unique<SpriteCache>(_renderer);
    _vertices.reserve(4096);
    _indices.reserve(8192);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    _drawable = {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
    CreateDotAtlas();
}

SDL_Texture* Draw2D::CreateTexture(std::int32_t width, std::int32_t height, const std::uint32_t* argb,
                                   std::int32_t pitch) {
    // Streaming textures of the software renderer are plain surfaces that lock without a copy:
    // the direct copies read them there.
    const int access = _direct ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
    SDL_Texture* texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, access, width, height);
    if (texture && SDL_UpdateTexture(texture, nullptr, argb, pitch > 0 ? pitch : width * 4) != 0) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    return texture;
}

Draw2D::~Draw2D() {
    _sprites.reset();
    for (auto& [key, r] : _ramps)
        if (r.ramp.texture) SDL_DestroyTexture(r.ramp.texture);
    if (_dots) SDL_DestroyTexture(_dots);
}

void Draw2D::NewFrame() {
    if (_sprites) _sprites->NewFrame();
    ++_frame;
    // Ramps of effects no longer on screen (an enemy kind of an earlier wave) go after a while.
    for (auto it = _ramps.begin(); it != _ramps.end();) {
        if (_frame - it->second.lastFrame <= kRampIdleFrames) {
            ++it;
            continue;
        }
        Flush();  // it may still wait in the current batch
        if (it->second.ramp.texture) SDL_DestroyTexture(it->second.ramp.texture);
        it = _ramps.erase(it);
    }
}

void Draw2D::CreateDotAtlas() {
    // One texture, two rows (glow, disc) of the sizes 4..128 side by side; a draw picks the
    // smallest level at least as large as the dot, so nearest-texel scaling never looks blocky.
    constexpr std::int32_t kPad = 2;
    std::vector<std::int32_t> sizes;
    for (std::int32_t s = 4; s <= 128; s *= 2) sizes.push_back(s);
    std::int32_t width = kPad;
    for (std::int32_t s : sizes) width += s + kPad;
    const std::int32_t rowHeight = sizes.back() + kPad;
    _dotsWidth = width;
    _dotsHeight = kPad + 2 * rowHeight;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(_dotsWidth) * static_cast<std::size_t>(_dotsHeight),
                                      0x00FFFFFFu);
    std::int32_t x = kPad;
    for (std::int32_t s : sizes) {
        const float radius = static_cast<float>(s) * 0.5f;
        for (std::int32_t row = 0; row < 2; ++row) {
            const std::int32_t y0 = kPad + row * rowHeight;
            for (std::int32_t j = 0; j < s; ++j) {
                for (std::int32_t i = 0; i < s; ++i) {
                    const float dx = static_cast<float>(i) + 0.5f - radius, dy = static_cast<float>(j) + 0.5f - radius;
                    const float d = std::sqrt(dx * dx + dy * dy);
                    const float alpha = row == 0 ? GlowAlpha(d / radius) : Clamp01(radius - d);
                    const auto a = static_cast<std::uint32_t>(std::lround(alpha * 255.0f));
                    pixels[static_cast<std::size_t>(y0 + j) * static_cast<std::size_t>(_dotsWidth) +
                           static_cast<std::size_t>(x + i)] = (a << 24) | 0x00FFFFFFu;
                }
            }
            const DotLevel level{static_cast<float>(x), static_cast<float>(y0), static_cast<float>(s)};
            (row == 0 ? _glowLevels : _discLevels).push_back(level);
        }
        x += s + kPad;
    }
    _dotAlpha.resize(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) _dotAlpha[i] = static_cast<std::uint8_t>(pixels[i] >> 24);
    _dots = CreateTexture(_dotsWidth, _dotsHeight, pixels.data());
    if (!_dots) return;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(_renderer, &info);
    // GPUs filter for free; the software renderer's filtered blits are slow, and the levels
    // already keep nearest sampling smooth.
    if (!(info.flags & SDL_RENDERER_SOFTWARE)) {
        SDL_SetTextureScaleMode(_dots, SDL_ScaleModeLinear);
        return;
    }
    // Dots are drawn stretched, so the software renderer blends them with its nearest-texel loop
    // from the first dot on. Settle that now with a stretched copy that adds nothing (a clear
    // texel of the padding), so that every blended dot can then be drawn directly.
    const SDL_Rect clear{0, 0, 1, 1}, spot{0, 0, 2, 2};
    SDL_SetTextureBlendMode(_dots, SDL_BLENDMODE_ADD);
    SDL_RenderCopy(_renderer, _dots, &clear, &spot);
    SDL_RenderFlush(_renderer);
    SDL_SetTextureUserData(_dots, &kNearestLoop);
}

std::int32_t Draw2D::CircleSegments(float radiusPixels) {
    constexpr float kError = 0.33f;
    if (!(radiusPixels > kError * 2.0f)) return 8;
    const float n = kPi / std::acos(1.0f - kError / radiusPixels);
    const auto segments =
        static_cast<std::int32_t>(std::ceil(std::min(n, static_cast<float>(kMaxCircleSegments)) / 4.0f)) * 4;
    return std::clamp(segments, 8, kMaxCircleSegments);
}

void Draw2D::BuildUnitCircle(std::int32_t segments) {
    _unitCircle.resize(static_cast<std::size_t>(segments));
    // Rotating by a fixed step keeps this to one sine and cosine per circle.
    const float step = 2.0f * kPi / static_cast<float>(segments);
    const float c = std::cos(step), s = std::sin(step);
    Vec2 v{1.0f, 0.0f};
    for (std::int32_t i = 0; i < segments; ++i) {
        _unitCircle[static_cast<std::size_t>(i)] = v;
        v = {v.x * c - v.y * s, v.x * s + v.y * c};
    }
}

SDL_BlendMode Draw2D::SolidMode(BlendMode blend, bool opaque) const {
    if (blend == BlendMode::Additive) return SDL_BLENDMODE_ADD;
    return opaque || blend == BlendMode::Opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
}

std::int32_t Draw2D::Begin(SDL_Texture* texture, SDL_BlendMode mode, std::size_t vertexCount) {
    if (texture != _batchTexture || mode != _batchMode || _vertices.size() + vertexCount > kMaxBatchVertices) {
        Flush();
        _batchTexture = texture;
        _batchMode = mode;
        _batchDirect = false;
        if (_direct && !texture) {
            _batchDirect = mode == SDL_BLENDMODE_BLEND || mode == SDL_BLENDMODE_ADD || mode == SDL_BLENDMODE_NONE;
        } else if (_direct) {
            Uint32 format = 0;
            int access = 0;
            SDL_ScaleMode scale = SDL_ScaleModeNearest;
            _batchDirect = SDL_QueryTexture(texture, &format, &access, nullptr, nullptr) == 0 &&
                           format == SDL_PIXELFORMAT_ARGB8888 && access == SDL_TEXTUREACCESS_STREAMING &&
                           SDL_GetTextureScaleMode(texture, &scale) == 0 && scale == SDL_ScaleModeNearest;
        }
    }
    return static_cast<std::int32_t>(_vertices.size());
}

void Draw2D::PushVertex(Vec2 p, Rgba8 c, Vec2 uv) {
    _vertices.push_back(SDL_Vertex{SDL_FPoint{p.x, p.y}, ToSdl(c), SDL_FPoint{uv.x, uv.y}});
}

void Draw2D::PushIndices(std::int32_t base, std::span<const std::int32_t> indices) {
    for (std::int32_t i : indices) _indices.push_back(base + i);
}

void Draw2D::Flush() {
    if (!_indices.empty() && _batchDirect) {
        if (_batchTexture)
            FlushDirect();
        else
            FlushDirectShapes();
    } else if (!_indices.empty()) {
        if (_batchTexture)
            SDL_SetTextureBlendMode(_batchTexture, _batchMode);
        else
            SDL_SetRenderDrawBlendMode(_renderer, _batchMode);
        SDL_RenderGeometry(_renderer, _batchTexture, _vertices.data(), static_cast<int>(_vertices.size()),
                           _indices.data(), static_cast<int>(_indices.size()));
        ++_stats.drawCalls;
        _stats.triangles += static_cast<std::int64_t>(_indices.size() / 3);
    }
    _vertices.clear();
    _indices.clear();
    _batchTexture = nullptr;
    _batchMode = SDL_BLENDMODE_INVALID;
    _batchDirect = false;
}

SDL_Texture* Draw2D::CopyToTexture(Rect region, SDL_Texture* reuse) {
    Flush();
    const SDL_Rect r{static_cast<int>(std::lround(region.x)), static_cast<int>(std::lround(region.y)),
                     static_cast<int>(std::lround(region.width)), static_cast<int>(std::lround(region.height))};
    if (r.w <= 0 || r.h <= 0) return reuse;
    int width = 0, height = 0;
    if (reuse && (SDL_QueryTexture(reuse, nullptr, nullptr, &width, &height) != 0 || width != r.w || height != r.h)) {
        SDL_DestroyTexture(reuse);
        reuse = nullptr;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h));
    if (SDL_RenderReadPixels(_renderer, &r, SDL_PIXELFORMAT_ARGB8888, pixels.data(), r.w * 4) != 0) {
        if (reuse) SDL_DestroyTexture(reuse);
        return nullptr;
    }
    // What is on screen is opaque, whatever alpha the blending left in the target.
    for (std::uint32_t& p : pixels) p |= 0xFF000000u;
    if (reuse) {
        SDL_UpdateTexture(reuse, nullptr, pixels.data(), r.w * 4);
        return reuse;
    }
    reuse = CreateTexture(r.w, r.h, pixels.data());
    if (reuse) SDL_SetTextureBlendMode(reuse, SDL_BLENDMODE_BLEND);
    return reuse;
}

std::optional<Draw2D::DirectCopy> Draw2D::PlanDirect(const SDL_Vertex* quad, std::int32_t textureWidth,
                                                     std::int32_t textureHeight) {
    // What the software renderer makes of the two triangles: an axis-aligned quad of one colour
    // is a copy of the source rectangle under its top-left and bottom-right corners, truncated to
    // whole pixels; the same arithmetic in the same order here. Anything else is left to SDL.
    const float x0 = quad[0].position.x, y0 = quad[0].position.y, x1 = quad[2].position.x, y1 = quad[2].position.y;
    if (!(quad[1].position.x == x1 && quad[1].position.y == y0 && quad[3].position.x == x0 &&
          quad[3].position.y == y1 && x0 < x1 && y0 < y1))
        return std::nullopt;
    const std::uint32_t tint = Argb(quad[0].color);
    if (Argb(quad[1].color) != tint || Argb(quad[2].color) != tint || Argb(quad[3].color) != tint) return std::nullopt;
    const auto tw = static_cast<float>(textureWidth), th = static_cast<float>(textureHeight);
    PixelRect from{static_cast<std::int32_t>(quad[0].tex_coord.x * tw),
                   static_cast<std::int32_t>(quad[0].tex_coord.y * th), 0, 0};
    from.w = static_cast<std::int32_t>(quad[2].tex_coord.x * tw - static_cast<float>(from.x));
    from.h = static_cast<std::int32_t>(quad[2].tex_coord.y * th - static_cast<float>(from.y));
    if (from.w <= 0 || from.h <= 0 || !PixelRect{0, 0, textureWidth, textureHeight}.Contains(from)) return std::nullopt;
    const PixelRect to{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::int32_t>(x1 - x0),
                       static_cast<std::int32_t>(y1 - y0)};
    const bool stretched = to.w != from.w || to.h != from.h;
    const bool add = _batchMode == SDL_BLENDMODE_ADD;
    const bool blend = _batchMode == SDL_BLENDMODE_BLEND;
    const void* mark = SDL_GetTextureUserData(_batchTexture);
    const bool nearest = mark == &kNearestLoop;
    if (stretched) {
        // A stretched copy marks the texture whether or not SDL gets to draw it (see kStretchedBySdl);
        // adding is the same in both of SDL's loops.
        if (!nearest) SDL_SetTextureUserData(_batchTexture, &kStretchedBySdl);
        if (to.w <= 0 || to.h <= 0 || (!add && !blend)) return std::nullopt;
        const DirectCopy::Kind kind = add ? DirectCopy::Kind::Add : DirectCopy::Kind::Blend;
        if (to.x < 0 || to.y < 0 || to.x + to.w > _target->w || to.y + to.h > _target->h) {
            // Past the picture's edge SDL stretches into a temporary surface of its own, then
            // lays that down with the plain loops (the generic one when tinted), clipped.
            const bool onScreen =
                x1 > 0.0f && x0 < static_cast<float>(_target->w) && y1 > 0.0f && y0 < static_cast<float>(_target->h);
            DirectCopy copy{kind, to, from, tint, tint != 0xFFFFFFFFu, true, {0, 0, to.w, to.h}, to.x, to.y};
            if (!onScreen || !ClipPlainCopy(_clipPixels, to.w, to.h, copy.part, copy.atX, copy.atY))
                return DirectCopy{};
            return copy;
        }
        if ((add || nearest) && _clipPixels.Contains(to))
            return DirectCopy{kind, to, from, tint, true, false, {}, 0, 0};
        return std::nullopt;
    }
    // Opaque copies replace the pixels, in every loop of SDL's alike.
    const bool copyAll = _batchMode == SDL_BLENDMODE_NONE && tint == 0xFFFFFFFFu;
    if (!add && !copyAll && (!blend || mark == &kStretchedBySdl)) return std::nullopt;
    DirectCopy copy{add       ? DirectCopy::Kind::Add
                    : copyAll ? DirectCopy::Kind::Copy
                              : DirectCopy::Kind::Blend,
                    to,
                    from,
                    tint,
                    tint != 0xFFFFFFFFu || nearest,
                    false,
                    {},
                    0,
                    0};
    if (!ClipPlainCopy(_clipPixels, textureWidth, textureHeight, copy.from, copy.to.x, copy.to.y)) return DirectCopy{};
    copy.to.w = copy.from.w;
    copy.to.h = copy.from.h;
    return copy;
}

void Draw2D::SubmitQuads(std::size_t first, std::size_t count) {
    if (count == 0) return;
    _quadIndices.clear();
    for (std::size_t q = 0; q < count; ++q)
        for (std::int32_t i : kQuadIndices) _quadIndices.push_back(static_cast<int>(4 * q) + i);
    SDL_RenderGeometry(_renderer, _batchTexture, _vertices.data() + 4 * first, static_cast<int>(4 * count),
                       _quadIndices.data(), static_cast<int>(_quadIndices.size()));
    ++_stats.drawCalls;
}

void Draw2D::FlushDirect() {
    _stats.triangles += static_cast<std::int64_t>(_indices.size() / 3);
    SDL_SetTextureBlendMode(_batchTexture, _batchMode);
    int width = 0, height = 0;
    SDL_QueryTexture(_batchTexture, nullptr, nullptr, &width, &height);
    const PixelTarget target{static_cast<std::uint32_t*>(_target->pixels), _target->pitch / 4, _target->w, _target->h};
    SDL_RenderFlush(_renderer);  // what SDL holds is drawn first, in order
    const std::size_t quads = _vertices.size() / 4;
    const std::uint32_t* source = nullptr;
    std::int32_t sourcePitch = 0;
    std::size_t pendingFirst = 0, pending = 0;  // quads left to SDL, not yet sent
    for (std::size_t q = 0; q < quads; ++q) {
        const std::optional<DirectCopy> copy = PlanDirect(_vertices.data() + 4 * q, width, height);
        if (!copy) {
            if (pending == 0) pendingFirst = q;
            ++pending;
            continue;
        }
        if (pending > 0) {
            if (source) SDL_UnlockTexture(_batchTexture);
            source = nullptr;
            SubmitQuads(pendingFirst, pending);
            SDL_RenderFlush(_renderer);
            pending = 0;
        }
        if (copy->kind == DirectCopy::Kind::Nothing) continue;
        if (!source) {
            void* pixels = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(_batchTexture, nullptr, &pixels, &pitch) != 0) {
                pendingFirst = q;
                pending = quads - q;
                break;
            }
            source = static_cast<const std::uint32_t*>(pixels);
            sourcePitch = pitch / 4;
        }
        const bool add = copy->kind == DirectCopy::Kind::Add;
        if (copy->throughTemporary)
            StretchedPart(target, copy->atX, copy->atY, source, sourcePitch, copy->from, copy->to.w, copy->to.h,
                          copy->part, copy->tint, add);
        else if (copy->kind == DirectCopy::Kind::Copy)
            PlainCopy(target, copy->to.x, copy->to.y, source, sourcePitch, copy->from);
        else if (add && copy->tint == 0xFFFFFFFFu)
            AddStretched(target, copy->to, source, sourcePitch, copy->from);
        else if (add || copy->generic)
            ModulatedStretched(target, copy->to, source, sourcePitch, copy->from, copy->tint, add);
        else
            BlendCopy(target, copy->to.x, copy->to.y, source, sourcePitch, copy->from);
        ++_stats.directCopies;
    }
    if (source) SDL_UnlockTexture(_batchTexture);
    SubmitQuads(pendingFirst, pending);
}

void Draw2D::FlushDirectShapes() {
    // The software renderer's reading of an untextured batch, step for step: consecutive
    // triangles that share an edge and make an axis-aligned rectangle of one colour are filled as
    // a rectangle (always alpha-blended), every other triangle is rasterised on its own.
    _stats.triangles += static_cast<std::int64_t>(_indices.size() / 3);
    SDL_RenderFlush(_renderer);  // what SDL holds is drawn first, in order
    const PixelTarget target{static_cast<std::uint32_t*>(_target->pixels), _target->pitch / 4, _target->w, _target->h};
    // The renderer fills a rectangle with alpha blending and leaves its blend mode so: the rest of
    // the batch after one is alpha-blended too.
    PixelOp op = _batchMode == SDL_BLENDMODE_ADD     ? PixelOp::Add
                 : _batchMode == SDL_BLENDMODE_BLEND ? PixelOp::Blend
                                                     : PixelOp::Replace;
    const auto argb = Argb;
    auto triangle = [&](const int(&k)[3]) {
        FixedPoint p[3];
        std::uint32_t colors[3];
        for (std::int32_t i = 0; i < 3; ++i) {
            const SDL_Vertex& v = _vertices[static_cast<std::size_t>(k[i])];
            // Far outside the picture the edge products grow past 32 bits: leave such a triangle to SDL.
            if (!(std::fabs(v.position.x) < 4000.0f && std::fabs(v.position.y) < 4000.0f)) {
                const SDL_Vertex corners[3] = {_vertices[static_cast<std::size_t>(k[0])],
                                               _vertices[static_cast<std::size_t>(k[1])],
                                               _vertices[static_cast<std::size_t>(k[2])]};
                SDL_SetRenderDrawBlendMode(_renderer, op == PixelOp::Add     ? SDL_BLENDMODE_ADD
                                                      : op == PixelOp::Blend ? SDL_BLENDMODE_BLEND
                                                                             : SDL_BLENDMODE_NONE);
                SDL_RenderGeometry(_renderer, nullptr, corners, 3, nullptr, 0);
                SDL_RenderFlush(_renderer);
                ++_stats.drawCalls;
                return;
            }
            p[i] = {static_cast<std::int32_t>(v.position.x) * 2, static_cast<std::int32_t>(v.position.y) * 2};
            colors[i] = argb(v.color);
        }
        FillTriangle(target, _clipPixels, p, colors, op);
    };
    int prev[3] = {-1, -1, -1};
    for (std::size_t i = 0; i + 2 < _indices.size(); i += 3) {
        const int k[3] = {_indices[i], _indices[i + 1], _indices[i + 2]};
        if (prev[0] == -1) {
            std::copy(k, k + 3, prev);
            continue;
        }
        std::int32_t shared = 0;
        for (int p : prev) shared += (p == k[0] || p == k[1] || p == k[2]) ? 1 : 0;
        bool quad = shared == 2;
        int a = -1, b = -1;
        if (quad) {
            auto at = [&](int index) { return _vertices[static_cast<std::size_t>(index)].position; };
            const SDL_FPoint p0 = at(k[0]), p1 = at(k[1]), p2 = at(k[2]);
            if (p0.x <= p1.x && p0.y <= p1.y)
                a = p0.x <= p2.x && p0.y <= p2.y ? k[0] : k[2];
            else
                a = p1.x <= p2.x && p1.y <= p2.y ? k[1] : k[2];
            if (p0.x >= p1.x && p0.y >= p1.y)
                b = p0.x >= p2.x && p0.y >= p2.y ? k[0] : k[2];
            else
                b = p1.x >= p2.x && p1.y >= p2.y ? k[1] : k[2];
            const int c = (k[0] != a && k[0] != b) ? k[0] : (k[1] != a && k[1] != b) ? k[1] : k[2];
            const int c2 = (prev[0] != a && prev[0] != b)   ? prev[0]
                           : (prev[1] != a && prev[1] != b) ? prev[1]
                                                            : prev[2];
            const SDL_FPoint pa = at(a), pb = at(b);
            auto rectangle = [&](SDL_FPoint pc) {
                return (pa.x == pc.x && pb.y == pc.y) || (pa.y == pc.y && pb.x == pc.x);
            };
            quad = rectangle(at(c)) && rectangle(at(c2));
            if (quad) {
                const std::uint32_t ca = argb(_vertices[static_cast<std::size_t>(a)].color);
                quad = ca == argb(_vertices[static_cast<std::size_t>(b)].color) &&
                       ca == argb(_vertices[static_cast<std::size_t>(c)].color) &&
                       ca == argb(_vertices[static_cast<std::size_t>(c2)].color);
            }
        }
        if (quad) {
            const SDL_FPoint pa = _vertices[static_cast<std::size_t>(a)].position,
                             pb = _vertices[static_cast<std::size_t>(b)].position;
            const float w = pb.x - pa.x, h = pb.y - pa.y;
            if (w != 0.0f && h != 0.0f) {
                const PixelRect rect{static_cast<std::int32_t>(pa.x), static_cast<std::int32_t>(pa.y),
                                     std::max(static_cast<std::int32_t>(w), 1),
                                     std::max(static_cast<std::int32_t>(h), 1)};
                BlendFillRect(target, _clipPixels, rect, argb(_vertices[static_cast<std::size_t>(k[0])].color));
                op = PixelOp::Blend;
            }
            prev[0] = -1;
        } else {
            triangle(prev);
            std::copy(k, k + 3, prev);
        }
    }
    if (prev[0] != -1) triangle(prev);
}

void Draw2D::SetClip(std::optional<Rect> clip) {
    Flush();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    if (clip) {
        const SDL_Rect r{static_cast<int>(std::lround(clip->x)), static_cast<int>(std::lround(clip->y)),
                         static_cast<int>(std::lround(clip->width)), static_cast<int>(std::lround(clip->height))};
        SDL_RenderSetClipRect(_renderer, &r);
        _drawable = *clip;
        if (_target) _clipPixels = PixelRect{r.x, r.y, r.w, r.h}.Intersect({0, 0, _target->w, _target->h});
    } else {
        SDL_RenderSetClipRect(_renderer, nullptr);
        _drawable = {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
        if (_target) _clipPixels = {0, 0, _target->w, _target->h};
    }
}

bool Draw2D::MayBeVisible(Rect b) const {
    return b.x < _drawable.x + _drawable.width && b.x + b.width > _drawable.x && b.y < _drawable.y + _drawable.height &&
           b.y + b.height > _drawable.y;
}

void Draw2D::FillTriangles(std::span<const Vec2> points, std::span<const std::int32_t> indices, Rgba8 color,
                           BlendMode blend) {
    if (color.a == 0 || indices.empty()) return;
    const std::int32_t base = Begin(nullptr, SolidMode(blend, color.a == 255), points.size());
    for (Vec2 p : points) PushVertex(p, color);
    PushIndices(base, indices);
}

void Draw2D::FillTriangles(std::span<const Vec2> points, std::span<const std::int32_t> indices,
                           std::span<const Rgba8> colors, BlendMode blend) {
    if (indices.empty() || colors.size() != points.size() || AllClear(colors, {255, 255, 255, 255})) return;
    const std::int32_t base = Begin(nullptr, SolidMode(blend, AllOpaque(colors, {255, 255, 255, 255})), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) PushVertex(points[i], colors[i]);
    PushIndices(base, indices);
}

void Draw2D::FillPolygon(std::span<const Vec2> points, Rgba8 color, BlendMode blend) {
    if (color.a == 0 || !_triangulator.Run(points, _scratchIndices)) return;
    FillTriangles(points, _scratchIndices, color, blend);
}

void Draw2D::FillCircle(Vec2 center, float radius, Rgba8 color, BlendMode blend) {
    FillCircleGradient(center, radius, color, color, blend);
}

void Draw2D::FillCircleGradient(Vec2 center, float radius, Rgba8 inner, Rgba8 outer, BlendMode blend) {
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
    const float inner = std::max(radius - width * 0.5f, 0.0f), outer = radius + width * 0.5f;
    const std::int32_t base = Begin(nullptr, SolidMode(blend, color.a == 255), static_cast<std::size_t>(n) * 2);
    for (Vec2 u : _unitCircle) {
        PushVertex(center + u * outer, color);
        PushVertex(center + u * inner, color);
    }
    for (std::int32_t i = 0; i < n; ++i) {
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
    if (color.a == 0 || !(rect.width > 0.0f) || !(rect.height > 0.0f) || !MayBeVisible(rect)) return;
    const std::int32_t base = Begin(nullptr, SolidMode(blend, color.a == 255), 4);
    PushVertex({rect.x, rect.y}, color);
    PushVertex({rect.x + rect.width, rect.y}, color);
    PushVertex({rect.x + rect.width, rect.y + rect.height}, color);
    PushVertex({rect.x, rect.y + rect.height}, color);
    PushIndices(base, kQuadIndices);
}

void Draw2D::StrokeRect(Rect r, float width, Rgba8 color, BlendMode blend) {
    const float w = std::min({width, r.width * 0.5f, r.height * 0.5f});
    if (!(w > 0.0f)) return;
    FillRect({r.x, r.y, r.width, w}, color, blend);
    FillRect({r.x, r.y + r.height - w, r.width, w}, color, blend);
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
    const Vec2 corners[4] = {{r.x + r.width - rad, r.y + r.height - rad},
                             {r.x + rad, r.y + r.height - rad},
                             {r.x + rad, r.y + rad},
                             {r.x + r.width - rad, r.y + rad}};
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

void Draw2D::DrawTexture(SDL_Texture* texture, Rect dest, Rgba8 tint, BlendMode blend, Rect source) {
    if (!texture || tint.a == 0 || !MayBeVisible(dest)) return;
    const Vec2 corners[4] = {{dest.x, dest.y},
                             {dest.x + dest.width, dest.y},
                             {dest.x + dest.width, dest.y + dest.height},
                             {dest.x, dest.y + dest.height}};
    DrawTextureQuad(texture, corners, tint, blend, source);
}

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

const DotRamp* Draw2D::Ramp(DotStyle style, Rgba8 from, Rgba8 to) {
    const std::uint64_t key = RampKey(style, from, to);
    ++_rampClock;
    if (auto it = _ramps.find(key); it != _ramps.end()) {
        it->second.lastUse = _rampClock;
        it->second.lastFrame = _frame;
        return &it->second.ramp;
    }
    if (_ramps.size() >= kMaxRamps) {
        auto oldest = _ramps.begin();
        for (auto it = _ramps.begin(); it != _ramps.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        Flush();  // the oldest may still wait in the current batch
        if (oldest->second.ramp.texture) SDL_DestroyTexture(oldest->second.ramp.texture);
        _ramps.erase(oldest);
    }
    // The texture is made by the first dot drawn, with the sizes that dot needs.
    auto [it, inserted] =
        _ramps.emplace(key, RampEntry{DotRamp{nullptr, style, kRampSteps, 0, 0, 0, from, to}, _rampClock, _frame});
    return &it->second.ramp;
}

std::size_t Draw2D::RampBytes() const {
    std::size_t bytes = 0;
    for (const auto& [key, r] : _ramps)
        bytes += 4u * static_cast<std::size_t>(r.ramp.width) * static_cast<std::size_t>(r.ramp.height);
    return bytes;
}

bool Draw2D::FillRamp(DotRamp& ramp, std::int32_t levelCount) {
    // One row per step, each row the dot sizes from 4 pixels up copied from the atlas, where they
    // sit side by side from its left edge, with the step's colour (premultiplied: an added dot
    // contributes colour times alpha).
    const std::vector<DotLevel>& levels = ramp.style == DotStyle::Glow ? _glowLevels : _discLevels;
    const DotLevel& largest = levels[static_cast<std::size_t>(levelCount - 1)];
    const auto rowHeight = static_cast<std::int32_t>(levels[kRampLevels - 1].size) + 2;
    const auto width = static_cast<std::int32_t>(largest.x + largest.size) + 2;
    const std::int32_t height = rowHeight * ramp.steps;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
    for (std::int32_t step = 0; step < ramp.steps; ++step) {
        const Rgba8 c = Mix(ramp.from, ramp.to, static_cast<float>(step) / static_cast<float>(ramp.steps - 1));
        const std::uint32_t rgb = (std::uint32_t{c.r} * c.a / 255u) << 16 | (std::uint32_t{c.g} * c.a / 255u) << 8 |
                                  (std::uint32_t{c.b} * c.a / 255u);
        for (std::int32_t l = 0; l < levelCount; ++l) {
            const DotLevel& level = levels[static_cast<std::size_t>(l)];
            const auto size = static_cast<std::int32_t>(level.size);
            for (std::int32_t y = 0; y < size; ++y) {
                for (std::int32_t x = 0; x < size; ++x) {
                    const std::uint32_t a = _dotAlpha[static_cast<std::size_t>(static_cast<std::int32_t>(level.y) + y) *
                                                          static_cast<std::size_t>(_dotsWidth) +
                                                      static_cast<std::size_t>(static_cast<std::int32_t>(level.x) + x)];
                    pixels[static_cast<std::size_t>(step * rowHeight + 1 + y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(static_cast<std::int32_t>(level.x) + x)] = (a << 24) | rgb;
                }
            }
        }
    }
    SDL_Texture* texture = CreateTexture(width, height, pixels.data());
    if (!texture) return false;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(_renderer, &info);
    if (!(info.flags & SDL_RENDERER_SOFTWARE)) SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    if (ramp.texture) {
        Flush();  // the smaller texture may still wait in the current batch
        SDL_DestroyTexture(ramp.texture);
    }
    ramp.texture = texture;
    ramp.levels = levelCount;
    ramp.width = width;
    ramp.height = height;
    return true;
}

void Draw2D::DrawDot(Vec2 center, float diameter, const DotRamp& ramp, float t) {
    if (!(diameter > 0.0f)) return;
    const float half = diameter * 0.5f;
    const Rect dest{center.x - half, center.y - half, diameter, diameter};
    if (!MayBeVisible(dest)) return;
    const std::vector<DotLevel>& levels = ramp.style == DotStyle::Glow ? _glowLevels : _discLevels;
    std::int32_t l = 0;
    while (l < kRampLevels - 1 && levels[static_cast<std::size_t>(l)].size < diameter) ++l;
    if (l >= ramp.levels) {
        // A larger dot than this ramp has drawn: remake its texture with the sizes up to this one.
        const auto it = _ramps.find(RampKey(ramp.style, ramp.from, ramp.to));
        if (it == _ramps.end() || &it->second.ramp != &ramp || !FillRamp(it->second.ramp, l + 1)) return;
    }
    const DotLevel* level = &levels[static_cast<std::size_t>(l)];
    const auto step = static_cast<std::int32_t>(std::lround(Clamp01(t) * static_cast<float>(ramp.steps - 1)));
    const float rowHeight = static_cast<float>(ramp.height / ramp.steps);
    const float w = static_cast<float>(ramp.width), h = static_cast<float>(ramp.height);
    const Rect source{level->x / w, (static_cast<float>(step) * rowHeight + 1.0f) / h, level->size / w,
                      level->size / h};
    DrawTexture(ramp.texture, dest, {255, 255, 255, 255}, BlendMode::Additive, source);
}

void Draw2D::DrawDot(Vec2 center, float diameter, Rgba8 color, DotStyle style, BlendMode blend) {
    if (!_dots || color.a == 0 || !(diameter > 0.0f)) return;
    const float half = diameter * 0.5f;
    const Rect dest{center.x - half, center.y - half, diameter, diameter};
    if (!MayBeVisible(dest)) return;
    const std::vector<DotLevel>& levels = style == DotStyle::Glow ? _glowLevels : _discLevels;
    const DotLevel* level = &levels.back();
    for (const DotLevel& l : levels) {
        if (l.size >= diameter) {
            level = &l;
            break;
        }
    }
    const float w = static_cast<float>(_dotsWidth), h = static_cast<float>(_dotsHeight);
    const Rect source{level->x / w, level->y / h, level->size / w, level->size / h};
    DrawTexture(_dots, dest, color, blend, source);
}

void Draw2D::FillMesh(const Affine2& toPixel, std::span<const Vec2> points, std::span<const std::int32_t> indices,
                      std::span<const Rgba8> colors, Rgba8 tint, BlendMode blend) {
    if (indices.empty() || colors.empty() || AllClear(colors, tint)) return;
    const bool perPoint = colors.size() == points.size();
    const std::int32_t base = Begin(nullptr, SolidMode(blend, AllOpaque(colors, tint)), points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        PushVertex(toPixel.Apply(points[i]), Modulate(perPoint ? colors[i] : colors[0], tint));
    PushIndices(base, indices);
}

void Draw2D::FillEllipse(const Affine2& toPixel, Vec2 center, Vec2 radii, const Gradient& fill, Rgba8 tint,
                         BlendMode blend) {
    const Rgba8 from = Modulate(fill.from, tint),
                to = fill.kind == Gradient::Kind::Solid ? from : Modulate(fill.to, tint);
    if ((from.a == 0 && to.a == 0) || !(radii.x > 0.0f) || !(radii.y > 0.0f)) return;
    const Vec2 c = toPixel.Apply(center);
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
            const float extent = std::sqrt(radii.x * d.x * radii.x * d.x + radii.y * d.y * radii.y * d.y);
            PushVertex(c, Mix(from, to, 0.5f));
            for (Vec2 u : _unitCircle) {
                const Vec2 offset{u.x * radii.x, u.y * radii.y};
                const float t = extent > 0.0f ? 0.5f + 0.5f * Vec2::Dot(offset, d) / extent : 0.5f;
                PushVertex(toPixel.Apply(center + offset), Mix(from, to, Clamp01(t)));
            }
            break;
        }
    }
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
    for (Vec2 u : _unitCircle) _points.push_back(toPixel.Apply({center.x + u.x * radii.x, center.y + u.y * radii.y}));
    _stroker.Build(_points, true, width, _strokeVertices, _scratchIndices);
    FillTriangles(_strokeVertices, _scratchIndices, color, blend);
}

void Draw2D::StrokePath(const Affine2& toPixel, std::span<const Vec2> points, bool closed, float width, Rgba8 color,
                        BlendMode blend) {
    if (color.a == 0 || !(width > 0.0f)) return;
    _points.clear();
    for (Vec2 p : points) _points.push_back(toPixel.Apply(p));
    _stroker.Build(_points, closed, width, _strokeVertices, _scratchIndices);
    FillTriangles(_strokeVertices, _scratchIndices, color, blend);
}

}  // namespace zo
