#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/draw2d.h"
#include "platform/render/draw2d_detail.h"

// Draw2D's dots: the dot atlas, round dots drawn from it, and the cache of dot ramps.
namespace zo {
namespace {

constexpr std::size_t kMaxRamps = 32;          // 18 MB of textures if every one drew the largest dots
constexpr std::int64_t kRampIdleFrames = 300;  // a ramp not asked for in this many frames goes
constexpr std::int32_t kRampSteps = 16;
constexpr std::int32_t kRampLevels = 5;  // dot sizes 4..64 pixels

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
    if (!(info.flags & SDL_RENDERER_SOFTWARE)) SDL_SetTextureScaleMode(_dots, SDL_ScaleModeLinear);
}

void Draw2D::DropIdleRamps() {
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

}  // namespace zo
