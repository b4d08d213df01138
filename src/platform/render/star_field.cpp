#include "platform/render/star_field.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <span>

namespace zo {
namespace {

// splitmix64: a small, well-mixed generator of our own, so the sky does not depend on (or
// disturb) the game's random sequence.
class SkyRandom {
public:
    explicit SkyRandom(std::uint64_t seed) : _state(seed) {}
    // The state advances by a fixed odd step before it is mixed, so a seed of 0 works too. All
    // arithmetic wraps modulo 2^64.
    std::uint64_t Next() {
        std::uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// Uniform in [0, 1).
    float Value() { return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24); }
    float Range(float lo, float hi) { return lo + (hi - lo) * Value(); }

private:
    std::uint64_t _state;
};

// Maps a lattice point to a repeatable value in 0..1, both ends included. Negative coordinates
// wrap on the cast to unsigned, which is well defined.
float Hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 0x8DA6B343u ^ static_cast<std::uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

// Has zero slope at 0 and 1, so neighbouring noise cells join without a visible crease. For
// example, 0.25 becomes 0.0625 * 2.5 = 0.156.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Needs lo and hi to differ. With 0.48 and 0.82, an x of 0.65 gives 0.5.
float SmoothStep(float lo, float hi, float x) { return Smooth(Clamp01((x - lo) / (hi - lo))); }

/// Fractal value noise (five octaves, each twice as fine and half as strong as the one before)
/// over a grid of points (us[gx], vs[gy]) in 0..1 of the width and the height. Each octave repeats
/// every `cells` cells vertically, so that the scrolling backdrop tiles, and has `aspect` times as
/// many across. Its lattice is hashed once and each column's and row's part of the interpolation
/// worked out once, so a point costs a few lookups an octave.
class GridFbm {
public:
    GridFbm(const std::vector<float>& us, const std::vector<float>& vs, float aspect, std::int32_t baseCells,
            std::uint32_t seed) {
        std::int32_t cells = baseCells;
        float amplitude = 0.5f;
        for (Octave& o : _octaves) {
            o.amplitude = amplitude;
            _total += amplitude;
            amplitude *= 0.5f;
            const std::int32_t period = cells;
            o.ix.resize(us.size());
            o.fx.resize(us.size());
            std::int32_t least = INT32_MAX, most = INT32_MIN;
            for (std::size_t i = 0; i < us.size(); ++i) {
                const float x = us[i] * aspect * static_cast<float>(cells);
                const auto ix = static_cast<std::int32_t>(std::floor(x));
                o.ix[i] = ix;
                o.fx[i] = Smooth(x - static_cast<float>(ix));
                least = std::min(least, ix);
                most = std::max(most, ix);
            }
            o.y0.resize(vs.size());
            o.y1.resize(vs.size());
            o.fy.resize(vs.size());
            for (std::size_t i = 0; i < vs.size(); ++i) {
                const float y = vs[i] * static_cast<float>(cells);
                const auto iy = static_cast<std::int32_t>(std::floor(y));
                o.fy[i] = Smooth(y - static_cast<float>(iy));
                const std::int32_t y0 = ((iy % period) + period) % period;
                o.y0[i] = y0;
                o.y1[i] = y0 + 1 == period ? 0 : y0 + 1;
            }
            // Lattice columns least .. most + 1, rows 0 .. period - 1.
            o.first = least;
            o.width = most - least + 2;
            o.hashes.resize(static_cast<std::size_t>(o.width) * static_cast<std::size_t>(period));
            const std::uint32_t octaveSeed = seed + static_cast<std::uint32_t>(&o - _octaves.data());
            for (std::int32_t row = 0; row < period; ++row)
                for (std::int32_t column = 0; column < o.width; ++column)
                    o.hashes[static_cast<std::size_t>(row * o.width + column)] = Hash(least + column, row, octaveSeed);
            cells *= 2;
        }
    }

    float At(std::int32_t gx, std::int32_t gy) const {
        const auto cx = static_cast<std::size_t>(gx), cy = static_cast<std::size_t>(gy);
        float sum = 0.0f;
        for (const Octave& o : _octaves) {
            const float* row0 = o.hashes.data() + static_cast<std::size_t>(o.y0[cy] * o.width);
            const float* row1 = o.hashes.data() + static_cast<std::size_t>(o.y1[cy] * o.width);
            const auto column = static_cast<std::size_t>(o.ix[cx] - o.first);
            const float fx = o.fx[cx];
            const float noise =
                Lerp(Lerp(row0[column], row0[column + 1], fx), Lerp(row1[column], row1[column + 1], fx), o.fy[cy]);
            sum += o.amplitude * noise;
        }
        return sum / _total;
    }

private:
    struct Octave {
        float amplitude = 0.0f;
        std::vector<std::int32_t> ix;
        std::vector<float> fx;
        std::vector<std::int32_t> y0, y1;
        std::vector<float> fy;
        std::int32_t first = 0, width = 0;
        std::vector<float> hashes;
    };
    std::array<Octave, 5> _octaves;
    float _total = 0.0f;
};

}  // namespace

StarField::StarField(const StarFieldSettings& settings) : _settings(settings) {
    _settings.layerCount = std::max(_settings.layerCount, 1);
    _settings.starCount = std::max(_settings.starCount, 0);
    SkyRandom random(_settings.seed);
    const std::int32_t layers = _settings.layerCount;
    // Layer k (0 = farthest) moves at nearSpeed / 2^(layers-1-k) and holds a share of stars that
    // halves towards the front.
    float shareTotal = 0.0f;
    for (std::int32_t k = 0; k < layers; ++k) shareTotal += std::pow(0.5f, static_cast<float>(k));
    for (std::int32_t k = 0; k < layers; ++k)
        _layerSpeed.push_back(_settings.nearSpeed / std::pow(2.0f, static_cast<float>(layers - 1 - k)));
    const Rgba8 tints[4] = {{255, 255, 255, 255}, {200, 220, 255, 255}, {255, 236, 205, 255}, {215, 205, 255, 255}};
    for (std::int32_t k = 0; k < layers; ++k) {
        const auto count = static_cast<std::int32_t>(
            std::lround(static_cast<float>(_settings.starCount) * std::pow(0.5f, static_cast<float>(k)) / shareTotal));
        const float depth =
            layers == 1 ? 1.0f : static_cast<float>(k) / static_cast<float>(layers - 1);  // 0 far, 1 near
        for (std::int32_t i = 0; i < count; ++i) {
            Star s{};
            s.u = random.Value();
            s.v = random.Value();
            s.layer = k;
            // One draw a statement: the order of a sum's operands is the compiler's choice.
            const float base = random.Range(1.2f, 2.0f);
            s.size = base + depth * random.Range(1.0f, 2.2f);
            s.brightness = random.Range(0.35f, 0.7f) + 0.3f * depth;
            s.twinkleRate = random.Range(1.5f, 4.5f);
            s.twinklePhase = random.Range(0.0f, 2.0f * kPi);
            s.tint = static_cast<std::int32_t>(random.Next() % 4);
            s.color = tints[static_cast<std::size_t>(s.tint)];
            _stars.push_back(s);
        }
    }
}

StarField::~StarField() {
    if (_backdrop) SDL_DestroyTexture(_backdrop);
}

void StarField::Step(float dt) {
    _time += dt;
    for (Star& s : _stars) {
        s.v += _layerSpeed[static_cast<std::size_t>(s.layer)] * dt;
        // Drops the whole part, so a star at 1.02 comes back at 0.02 in the same column, even
        // after a step of several heights.
        s.v -= std::floor(s.v);
    }
    _backdropOffset += _settings.backdropSpeed * dt;
    _backdropOffset -= std::floor(_backdropOffset);
}

void StarField::KeepBackdrops(BackdropCache cache, std::string build) {
    _cache = std::move(cache);
    _build = std::move(build);
}

std::uint64_t StarField::BackdropKey(std::int32_t width, std::int32_t height) const {
    // Bump when the file's meaning changes without the code's hash changing (it always does).
    constexpr std::uint32_t kFormat = 1;
    std::uint64_t key = FnvAdd(kFnvStart, _build);
    auto add = [&key](const auto& value) { key = FnvAdd(key, std::as_bytes(std::span(&value, 1))); };
    add(kFormat);
    add(width);
    add(height);
    add(_settings.seed);
    for (const Color& c : {_settings.skyTop, _settings.skyBottom, _settings.nebulaA, _settings.nebulaB}) {
        add(c.r);
        add(c.g);
        add(c.b);
    }
    add(_settings.nebulaStrength);
    return key;
}

void StarField::MakeBackdrop(Draw2D& draw, std::int32_t width, std::int32_t height) {
    if (_backdrop) SDL_DestroyTexture(_backdrop);
    _backdrop = nullptr;
    // Past 960 rows the nebula is made at a lower resolution and stretched: it is soft anyway.
    const std::int32_t divisor = std::max(1, (height + 959) / 960);
    _backdropWidth = std::max(1, width / divisor);
    _backdropHeight = std::max(1, height / divisor);
    const std::int32_t w = _backdropWidth, h = _backdropHeight;

    std::vector<std::uint32_t> pixels;
    const std::uint64_t key = _cache.Enabled() ? BackdropKey(w, h) : 0;
    if (auto kept = _cache.Read(key, w, h)) {
        pixels = std::move(*kept);
    } else {
        pixels = PaintBackdrop(w, h);
        if (_cache.Enabled() && !_keptOne) _cache.Write(key, w, h, pixels);
    }
    _keptOne = true;
    _backdrop = draw.CreateTexture(w, h, pixels.data());
    if (!_backdrop) return;
    SDL_SetTextureBlendMode(_backdrop, SDL_BLENDMODE_NONE);
    if (divisor > 1) SDL_SetTextureScaleMode(_backdrop, SDL_ScaleModeLinear);
}

std::vector<std::uint32_t> StarField::PaintBackdrop(std::int32_t w, std::int32_t h) const {
    // The noise is smooth: evaluate it on a coarse grid and interpolate.
    constexpr std::int32_t kStep = 4;
    const std::int32_t gw = w / kStep + 2, gh = h / kStep + 2;
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    const auto seed = static_cast<std::uint32_t>(_settings.seed ^ (_settings.seed >> 32));
    std::vector<float> us(static_cast<std::size_t>(gw)), usB(us.size()), vs(static_cast<std::size_t>(gh));
    for (std::int32_t gx = 0; gx < gw; ++gx) {
        us[static_cast<std::size_t>(gx)] = static_cast<float>(gx * kStep) / static_cast<float>(w);
        usB[static_cast<std::size_t>(gx)] = us[static_cast<std::size_t>(gx)] + 0.37f;
    }
    for (std::int32_t gy = 0; gy < gh; ++gy)
        vs[static_cast<std::size_t>(gy)] = static_cast<float>(gy * kStep) / static_cast<float>(h);
    const GridFbm fieldA(us, vs, aspect, 3, seed * 7u + 1u), fieldB(usB, vs, aspect, 2, seed * 13u + 5u);
    std::vector<float> cloudA(static_cast<std::size_t>(gw * gh)), cloudB(cloudA.size());
    for (std::int32_t gy = 0; gy < gh; ++gy) {
        for (std::int32_t gx = 0; gx < gw; ++gx) {
            const auto i = static_cast<std::size_t>(gy * gw + gx);
            cloudA[i] = SmoothStep(0.48f, 0.82f, fieldA.At(gx, gy));
            cloudB[i] = SmoothStep(0.52f, 0.86f, fieldB.At(gx, gy));
        }
    }
    // A grid row interpolated along x at every pixel: shared by the four pixel rows below it and
    // the four above, so each pixel only interpolates between two of them.
    const auto wide = static_cast<std::size_t>(w);
    auto alongRow = [&](const std::vector<float>& cloud, std::int32_t row, float* out) {
        const float* grid = cloud.data() + static_cast<std::size_t>(row * gw);
        for (std::int32_t x = 0; x < w; ++x) {
            const float fx = static_cast<float>(x) / kStep;
            const auto x0 = static_cast<std::int32_t>(fx);
            const float tx = fx - static_cast<float>(x0);
            out[x] = Lerp(grid[x0], grid[x0 + 1], tx);
        }
    };
    // Rows of the two grid rows around the pixel row (A above, A below, B above, B below) and the
    // row's working values: each pixel's colour before the dither, the dust's threshold, and what
    // the dust adds.
    std::vector<float> rows(4 * wide), base(3 * wide), threshold(wide), dither(wide), speck(wide);
    std::int32_t rowsAt = -1;

    SkyRandom dust(_settings.seed * 31u + 7u);
    std::vector<std::uint32_t> pixels(wide * static_cast<std::size_t>(h));
    const Color top = _settings.skyTop, bottom = _settings.skyBottom, na = _settings.nebulaA, nb = _settings.nebulaB;
    const float strength = _settings.nebulaStrength;
    for (std::int32_t y = 0; y < h; ++y) {
        // The gradient runs top to bottom and back, so the tile's two ends meet without a seam.
        const float v = static_cast<float>(y) / static_cast<float>(h);
        const float g = 0.5f - 0.5f * std::cos(v * 2.0f * kPi);
        const float fy = static_cast<float>(y) / kStep;
        const auto y0 = static_cast<std::int32_t>(fy);
        const float ty = fy - static_cast<float>(y0);
        if (y0 != rowsAt) {
            if (rowsAt >= 0 && y0 == rowsAt + 1) {  // the row below becomes the row above
                std::copy_n(rows.data() + wide, wide, rows.data());
                std::copy_n(rows.data() + 3 * wide, wide, rows.data() + 2 * wide);
            } else {
                alongRow(cloudA, y0, rows.data());
                alongRow(cloudB, y0, rows.data() + 2 * wide);
            }
            alongRow(cloudA, y0 + 1, rows.data() + wide);
            alongRow(cloudB, y0 + 1, rows.data() + 3 * wide);
            rowsAt = y0;
        }
        const float skyR = Lerp(top.r, bottom.r, g), skyG = Lerp(top.g, bottom.g, g), skyB = Lerp(top.b, bottom.b, g);
        const float* aAbove = rows.data();
        const float* aBelow = aAbove + wide;
        const float* bAbove = aBelow + wide;
        const float* bBelow = bAbove + wide;
        float* baseR = base.data();
        float* baseG = baseR + wide;
        float* baseB = baseG + wide;
        for (std::size_t x = 0; x < wide; ++x) {
            const float a = Lerp(aAbove[x], aBelow[x], ty) * strength, b = Lerp(bAbove[x], bBelow[x], ty) * strength;
            baseR[x] = skyR + a * na.r * 0.5f + b * nb.r * 0.5f;
            baseG[x] = skyG + a * na.g * 0.5f + b * nb.g * 0.5f;
            baseB[x] = skyB + a * na.b * 0.5f + b * nb.b * 0.5f;
            threshold[x] = 0.0009f + 0.004f * (a + b);
        }
        // The dust's numbers come one after another from one sequence, so this part runs in order.
        for (std::size_t x = 0; x < wide; ++x) {
            // Tiny per-pixel noise hides the 8-bit banding of the dark gradient.
            dither[x] = (dust.Value() - 0.5f) / 255.0f;
            // Faint dust of distant stars, a little denser inside the clouds.
            speck[x] = dust.Value() < threshold[x] ? dust.Range(0.08f, 0.3f) : 0.0f;
        }
        // Channel by channel, without branches, so that the compiler makes vector instructions of
        // it. Each channel is rounded as std::lround would (halves away from zero), without the
        // library call: for x >= 0, x minus its whole part is exact.
        std::uint32_t* out = pixels.data() + static_cast<std::size_t>(y) * wide;
        for (std::size_t x = 0; x < wide; ++x) out[x] = 0xFF000000u;
        const float* channels[3] = {baseR, baseG, baseB};
        for (std::int32_t c = 0; c < 3; ++c) {
            const float* __restrict in = channels[c];
            const float* __restrict d = dither.data();
            const float* __restrict add = speck.data();
            std::uint32_t* __restrict to = out;
            const std::int32_t shift = 16 - 8 * c;
            for (std::size_t x = 0; x < wide; ++x) {
                // Adding a zero speck changes nothing: the sums are never -0.
                float v = in[x] + d[x] + add[x];
                v = v < 0.0f ? 0.0f : v;
                v = v > 1.0f ? 1.0f : v;
                const float scaled = v * 255.0f;
                const auto whole = static_cast<std::int32_t>(scaled);
                const std::int32_t rounded = whole + (scaled - static_cast<float>(whole) >= 0.5f ? 1 : 0);
                to[x] |= static_cast<std::uint32_t>(rounded) << shift;
            }
        }
    }
    return pixels;
}

void StarField::Draw(Draw2D& draw, Rect viewport) {
    const auto width = static_cast<std::int32_t>(std::lround(viewport.width));
    const auto height = static_cast<std::int32_t>(std::lround(viewport.height));
    if (width <= 0 || height <= 0) return;
    if (!_backdrop || width != _viewWidth || height != _viewHeight) {
        _viewWidth = width;
        _viewHeight = height;
        MakeBackdrop(draw, width, height);
    }
    if (_backdrop) {
        // The backdrop slides down and wraps: two pieces, cut at a whole texel so the seam is exact.
        const auto shift = static_cast<std::int32_t>(std::floor(_backdropOffset * static_cast<float>(_backdropHeight)));
        const float cut = static_cast<float>(shift) / static_cast<float>(_backdropHeight);
        const float split = viewport.y + cut * viewport.height;
        if (shift > 0)
            draw.DrawTexture(_backdrop, {viewport.x, viewport.y, viewport.width, split - viewport.y},
                             {255, 255, 255, 255}, BlendMode::Opaque, {0.0f, 1.0f - cut, 1.0f, cut});
        draw.DrawTexture(_backdrop, {viewport.x, split, viewport.width, viewport.y + viewport.height - split},
                         {255, 255, 255, 255}, BlendMode::Opaque, {0.0f, 0.0f, 1.0f, 1.0f - cut});
    } else {
        draw.FillRect(viewport, ToRgba8(_settings.skyBottom));
    }

    const float scale = viewport.height / 960.0f;
    const auto nearest = _settings.layerCount - 1;
    // Each tint twinkles along a ramp from dark to full light; halos are a dimmer ramp.
    const DotRamp* cores[4] = {};
    const DotRamp* halos[4] = {};
    for (const Star& s : _stars) {
        const float twinkle = 0.72f + 0.28f * std::sin(s.twinklePhase + _time * s.twinkleRate);
        const float light = Clamp01(s.brightness * twinkle);
        const Vec2 at{viewport.x + s.u * viewport.width, viewport.y + s.v * viewport.height};
        const auto tint = static_cast<std::size_t>(s.tint);
        if (!cores[tint]) cores[tint] = draw.Ramp(DotStyle::Disc, Rgba8{s.color.r, s.color.g, s.color.b, 0}, s.color);
        // Never below a pixel, or a small field loses its stars to rounding.
        if (cores[tint]) draw.DrawDot(at, std::max(s.size * scale, 1.0f), *cores[tint], light);
        if (s.layer == nearest && nearest > 0) {
            if (!halos[tint])
                halos[tint] = draw.Ramp(DotStyle::Glow, Rgba8{s.color.r, s.color.g, s.color.b, 0},
                                        Rgba8{s.color.r, s.color.g, s.color.b, 90});
            if (halos[tint]) draw.DrawDot(at, s.size * scale * 4.5f, *halos[tint], light);
        }
    }
}

}  // namespace zo
