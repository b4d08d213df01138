// Renders a vector sprite as a square application icon: the sprite on a rounded tile of deep
// space, drawn four times larger than asked and averaged down, so that small sizes keep smooth
// edges. The tile's corners are transparent. A maskable icon (for a web app's home-screen icon,
// which the launcher cuts to its own shape) fills the whole square and keeps the sprite inside the
// central circle that every such shape leaves whole.
//
//     zo_render_icon SPRITE.json SIZE OUT.png [--maskable]
#include <SDL.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/render/display.h"
#include "platform/render/png_codec.h"
#include "platform/render/sprite_shape.h"

namespace {

constexpr std::int32_t kSupersample = 4;
constexpr zo::Rgba8 kTileTop{28, 44, 86, 255};
constexpr zo::Rgba8 kTileBottom{6, 10, 26, 255};
constexpr float kCornerFraction = 0.2f;   // corner radius as a part of the side
constexpr float kSpriteFraction = 0.84f;  // the sprite's larger side as a part of the tile
// A maskable icon's safe zone is the circle of 80 % of the side: a sprite whose larger side is
// 56 % of the side keeps its corners inside it (0.56 x sqrt 2 < 0.8).
constexpr float kMaskableSpriteFraction = 0.56f;

// How much of the pixel whose centre is (x, y) lies in the tile of `side` pixels whose corners are
// rounded by `cornerFraction` of the side: 1 inside, 0 outside, a linear ramp one pixel wide across
// the edge.
float TileCoverage(float x, float y, float side, float cornerFraction) {
    const float r = side * cornerFraction;
    if (r <= 0.0f) return 1.0f;
    const float cx = std::fmax(r, std::fmin(side - r, x));
    const float cy = std::fmax(r, std::fmin(side - r, y));
    const float outside = std::hypot(x - cx, y - cy) - r;
    return std::fmax(0.0f, std::fmin(1.0f, 0.5f - outside));
}

// A vertical blend of the tile's two colours; `t` 0 at the top, 1 at the bottom.
zo::Rgba8 TileColor(float t) {
    auto mix = [t](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::lround(static_cast<float>(a) + (static_cast<float>(b) - a) * t));
    };
    return {mix(kTileTop.r, kTileBottom.r), mix(kTileTop.g, kTileBottom.g), mix(kTileTop.b, kTileBottom.b), 255};
}

// The big picture averaged down by kSupersample in each direction, alpha from the tile's shape.
zo::Image Downsample(const zo::Image& big, std::int32_t size, float cornerFraction) {
    zo::Image out(size, size);
    const float bigSide = static_cast<float>(big.width);
    for (std::int32_t y = 0; y < size; ++y)
        for (std::int32_t x = 0; x < size; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (std::int32_t sy = 0; sy < kSupersample; ++sy)
                for (std::int32_t sx = 0; sx < kSupersample; ++sx) {
                    const std::int32_t bx = x * kSupersample + sx, by = y * kSupersample + sy;
                    const float cover = TileCoverage(static_cast<float>(bx) + 0.5f, static_cast<float>(by) + 0.5f,
                                                     bigSide, cornerFraction);
                    const zo::Rgba8 p = big.At(bx, by);
                    r += p.r * cover;  // premultiplied while summing
                    g += p.g * cover;
                    b += p.b * cover;
                    a += 255.0f * cover;
                }
            const float n = static_cast<float>(kSupersample * kSupersample);
            const float alpha = a / n;
            auto channel = [&](float sum) {
                return alpha > 0 ? static_cast<std::uint8_t>(std::lround(std::fmin(255.0f, sum / n * 255.0f / alpha)))
                                 : std::uint8_t{0};
            };
            out.Set(x, y, {channel(r), channel(g), channel(b), static_cast<std::uint8_t>(std::lround(alpha))});
        }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::int32_t size = 0;
    const bool maskable = argc == 5 && std::string_view(argv[4]) == "--maskable";
    const std::string_view sizeText = argc == 4 || maskable ? argv[2] : "";
    const auto parsed = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
    if ((argc != 4 && !maskable) || parsed.ec != std::errc() || parsed.ptr != sizeText.data() + sizeText.size() ||
        size < 8 || size > 1024) {
        std::fprintf(stderr, "usage: %s SPRITE.json SIZE OUT.png [--maskable]   (SIZE 8 to 1024 pixels)\n", argv[0]);
        return 2;
    }
    std::string error;
    const auto sprite = zo::SpriteShape::Load(argv[1], &error);
    if (!sprite) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    zo::DisplaySettings settings;
    settings.headless = true;
    settings.width = settings.height = size * kSupersample;
    settings.aspectWidth = settings.aspectHeight = 1;
    auto display = zo::Display::Create(settings, &error);
    if (!display) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const float side = static_cast<float>(settings.width);
    display->BeginFrame();
    zo::Draw2D& draw = display->Draw();
    constexpr std::int32_t kBands = 64;  // the tile's gradient as horizontal bands
    for (std::int32_t i = 0; i < kBands; ++i) {
        const float top = side * static_cast<float>(i) / kBands;
        draw.FillRect({0.0f, top, side, side / kBands + 1.0f}, TileColor(static_cast<float>(i) / (kBands - 1)),
                      zo::BlendMode::Opaque);
    }
    // The sprite's bounds centred on the tile, its larger side filling most of it.
    const zo::Rect bounds = sprite->Bounds();
    const float scale =
        side * (maskable ? kMaskableSpriteFraction : kSpriteFraction) / std::fmax(bounds.width, bounds.height);
    zo::ViewTransform view;
    view.viewport = {0.0f, 0.0f, side, side};
    view.worldCenter = {(bounds.x + bounds.width * 0.5f) * scale, (bounds.y + bounds.height * 0.5f) * scale};
    view.pixelsPerUnit = 1.0f;
    sprite->Draw(draw, view, {0.0f, 0.0f}, 0.0f, {scale, scale});
    draw.Flush();
    const zo::Image icon = Downsample(display->Capture(), size, maskable ? 0.0f : kCornerFraction);
    if (!zo::WritePng(argv[3], icon, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
