// Copies written straight into a software renderer's picture must give exactly the picture SDL's
// software renderer draws from the same calls: the same texels, the same blending, the same cuts
// at the edges and at the clip rectangle.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "platform/render/draw2d.h"
#include "render_fixture.h"

namespace zo {
namespace {

constexpr std::int32_t kWidth = 320, kHeight = 240;

// A software renderer on a surface of our own, drawn directly or through SDL only.
struct Canvas {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Draw2D> draw;

    explicit Canvas(bool direct) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        draw = std::make_unique<Draw2D>(renderer, false, direct ? surface : nullptr);
        // A busy, partly transparent background, the same on both.
        std::mt19937 engine(3);
        auto* pixels = static_cast<std::uint32_t*>(surface->pixels);
        for (std::int32_t i = 0; i < kWidth * kHeight; ++i) pixels[i] = engine();
    }
    ~Canvas() {
        draw.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    Image Picture() const {
        Image image(kWidth, kHeight);
        for (std::int32_t y = 0; y < kHeight; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                                     static_cast<std::ptrdiff_t>(y) * surface->pitch);
            for (std::int32_t x = 0; x < kWidth; ++x) {
                const std::uint32_t p = row[x];
                image.Set(x, y,
                          {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                           static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)});
            }
        }
        return image;
    }
};

// Texels with every kind of alpha: clear, opaque and in between.
std::vector<std::uint32_t> Texels(std::int32_t w, std::int32_t h, std::uint32_t seed) {
    std::mt19937 engine(seed);
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(w * h));
    for (std::uint32_t& t : texels) {
        const std::uint32_t kind = engine() % 4;
        const std::uint32_t alpha = kind == 0 ? 0u : kind == 1 ? 255u : engine() % 256;
        t = (alpha << 24) | (engine() & 0xFFFFFFu);
    }
    return texels;
}

// Draws the same calls on a direct canvas and on an SDL-only one and compares every pixel.
//
// SDL lays unscaled copies and translucent shapes down with loops of its own for each CPU: its
// x86-64 ones (vector code) round otherwise than the plain ones it runs on arm64. The direct
// drawing does what SDL does on x86-64, on every CPU, so that a picture is the same everywhere.
// On x86-64 the two canvases must agree; on every CPU the direct picture must be the one x86-64
// draws, whose digest `x86Digest` is (a failure prints the picture's own).
void ExpectSamePicture(const std::function<void(Draw2D&)>& paint, std::uint64_t x86Digest,
                       std::int64_t* directCopies = nullptr) {
    Canvas direct(true), sdl(false);
    ASSERT_TRUE(direct.draw->DrawsDirectly());
    ASSERT_FALSE(sdl.draw->DrawsDirectly());
    for (Canvas* c : {&direct, &sdl}) {
        paint(*c->draw);
        c->draw->Flush();
        SDL_RenderFlush(c->renderer);
    }
    const Image picture = direct.Picture();
#if defined(__x86_64__)
    EXPECT_TRUE(test::SameImage(picture, sdl.Picture()));
#endif
    EXPECT_EQ(test::Digest(picture), x86Digest) << ::testing::PrintToString(picture);
    if (directCopies) *directCopies = direct.draw->CurrentStats().directCopies;
}

TEST(DirectDraw, HeadlessDisplayDrawsDirectly) {
    auto display = test::MakeHeadless(200, 300);
    ASSERT_TRUE(display);
    EXPECT_TRUE(display->Draw().DrawsDirectly());
}

TEST(DirectDraw, AdditiveDotsMatchTheSoftwareRenderer) {
    // Particles, stars and glows: dots of every size stretched from the ramp levels or tinted
    // from the dot textures, at fractional places, some across the edges and the clip rectangle.
    std::int64_t copies = 0;
    ExpectSamePicture(
        [](Draw2D& draw) {
            std::mt19937 engine(11);
            auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine); };
            const DotRamp* glow = draw.Ramp(DotStyle::Glow, {255, 160, 60, 255}, {255, 60, 20, 0});
            const DotRamp* disc = draw.Ramp(DotStyle::Disc, {200, 220, 255, 0}, {200, 220, 255, 255});
            for (std::int32_t i = 0; i < 400; ++i) {
                if (i == 200) draw.SetClip(Rect{40.5f, 30.0f, 200.0f, 150.0f});
                // The numbers are drawn one statement each: the order in which a call's arguments
                // are worked out differs from CPU to CPU.
                const Vec2 at{uniform(-20.0f, kWidth + 20.0f), uniform(-20.0f, kHeight + 20.0f)};
                const float size = uniform(0.5f, 90.0f);
                const float step = uniform(0.0f, 1.0f);
                draw.DrawDot(at, size, i % 3 == 0 ? *disc : *glow, step);
                // Tinted dots: glows added, discs laid over.
                const Rgba8 tint{static_cast<std::uint8_t>(engine()), static_cast<std::uint8_t>(engine()),
                                 static_cast<std::uint8_t>(engine()), static_cast<std::uint8_t>(engine())};
                if (i % 2 == 0) {
                    const float glowSize = uniform(0.5f, 140.0f);
                    draw.DrawDot(at, glowSize, tint, DotStyle::Glow, BlendMode::Additive);
                } else {
                    const float discSize = uniform(0.5f, 40.0f);
                    draw.DrawDot(at, discSize, tint, DotStyle::Disc, BlendMode::Normal);
                }
            }
        },
        0xf8a3fd195e8d5c3bull, &copies);
    EXPECT_GT(copies, 300);
}

TEST(DirectDraw, PlainCopiesMatchTheSoftwareRenderer) {
    // Sprite bakes and other textures: unscaled copies blended by their alpha, added or copied, placed on
    // whole and on fractional pixels, cut by the edges and by a clip rectangle; tinted and
    // stretched ones in between.
    std::int64_t copies = 0;
    ExpectSamePicture(
        [](Draw2D& draw) {
            std::mt19937 engine(5);
            auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine); };
            std::vector<SDL_Texture*> textures;
            for (std::uint32_t k = 0; k < 4; ++k) {
                const std::int32_t w = 9 + 13 * static_cast<std::int32_t>(k), h = 31 - 5 * static_cast<std::int32_t>(k);
                textures.push_back(draw.CreateTexture(w, h, Texels(w, h, k + 1).data()));
            }
            for (std::int32_t i = 0; i < 300; ++i) {
                if (i == 150) draw.SetClip(Rect{25.0f, 17.0f, 230.0f, 160.0f});
                if (i == 250) draw.SetClip(std::nullopt);
                SDL_Texture* t = textures[static_cast<std::size_t>(i) % textures.size()];
                int w = 0, h = 0;
                SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
                const bool whole = i % 2 == 0;
                float x = uniform(-40.0f, kWidth + 10.0f), y = uniform(-40.0f, kHeight + 10.0f);
                if (whole) {
                    x = std::round(x);
                    y = std::round(y);
                }
                Rect dest{x, y, static_cast<float>(w), static_cast<float>(h)};
                Rgba8 tint{255, 255, 255, 255};
                if (i % 17 == 0) tint = {255, 200, 120, 180};
                if (i % 23 == 0) dest.width *= 1.7f;  // stretched: SDL's generic loop
                const BlendMode blend = i % 5 == 0   ? BlendMode::Additive
                                        : i % 7 == 3 ? BlendMode::Opaque
                                                     : BlendMode::Normal;
                draw.DrawTexture(t, dest, tint, blend);
            }
            draw.Flush();
            for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
        },
        0x277cbfaa6100cd49ull, &copies);
    EXPECT_GT(copies, 50);
}

void RepeatedCopies(bool wide) {
    // Textures that keep their pixels (sprite bakes) drawn again and again: the repeats are laid
    // from a prepared form, which must give SDL's pixels. Widths from one texel up (rows shorter
    // and longer than the four done at once), white and other tints, a tint that changes with
    // every copy, places across the edges and the clip rectangle; and a kept texture destroyed
    // and another made in its place, which must not be drawn from the first one's preparation.
    UseWideBlits(wide);
    std::int64_t copies = 0;
    ExpectSamePicture(
        [](Draw2D& draw) {
            std::mt19937 engine(29);
            auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine); };
            const std::int32_t widths[] = {1, 3, 4, 6, 13, 31};
            std::vector<SDL_Texture*> textures;
            for (std::size_t k = 0; k < std::size(widths); ++k) {
                const std::int32_t w = widths[k], h = 5 + 3 * static_cast<std::int32_t>(k);
                textures.push_back(draw.CreateTexture(w, h, Texels(w, h, 40 + static_cast<std::uint32_t>(k)).data()));
                SDL_SetTextureBlendMode(textures.back(), SDL_BLENDMODE_BLEND);
                draw.KeepPixels(textures.back());
            }
            const Rgba8 tints[] = {{255, 255, 255, 255}, {255, 200, 120, 180}, {90, 255, 30, 255}};
            for (std::int32_t round = 0; round < 2; ++round) {
                for (std::int32_t i = 0; i < 240; ++i) {
                    if (i == 120) draw.SetClip(Rect{25.0f, 17.0f, 230.0f, 160.0f});
                    if (i == 200) draw.SetClip(std::nullopt);
                    SDL_Texture* t = textures[static_cast<std::size_t>(i / 5) % textures.size()];
                    int w = 0, h = 0;
                    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
                    const float x = std::round(uniform(-40.0f, kWidth + 10.0f));
                    const float y = std::round(uniform(-40.0f, kHeight + 10.0f));
                    Rgba8 tint = tints[static_cast<std::size_t>(i / 40) % std::size(tints)];
                    if (i % 11 == 0) tint.a = static_cast<std::uint8_t>(engine());  // a fading copy
                    draw.DrawTexture(t, {x, y, static_cast<float>(w), static_cast<float>(h)}, tint);
                }
                draw.Flush();
                if (draw.DrawsDirectly()) {
                    EXPECT_GT(draw.PreparedBytes(), 0u);
                }
                // The widest goes and another texture comes, likely at its address.
                draw.DestroyTexture(textures.back());
                const std::int32_t w = 31, h = 20;
                textures.back() = draw.CreateTexture(w, h, Texels(w, h, 90 + static_cast<std::uint32_t>(round)).data());
                SDL_SetTextureBlendMode(textures.back(), SDL_BLENDMODE_BLEND);
                draw.KeepPixels(textures.back());
            }
            for (SDL_Texture* t : textures) draw.DestroyTexture(t);
        },
        0xbdc3246f96fce5ceull, &copies);
    EXPECT_GT(copies, 250);
    UseWideBlits(true);
}

// The vector loops the CPU offers (AVX2 where it has it) and SSE2's alone.
TEST(DirectDraw, RepeatedCopiesOfKeptTexturesMatchTheSoftwareRenderer) { RepeatedCopies(true); }
TEST(DirectDraw, RepeatedCopiesMatchWithTheNarrowLoops) { RepeatedCopies(false); }

TEST(DirectDraw, StretchedOpaqueCopiesMatchTheSoftwareRenderer) {
    // The sky: a backdrop the size of the picture laid down as two pieces cut at a row that moves
    // every frame (each piece a row taller or shorter than its texels, as float arithmetic makes
    // them), then opaque stretches of every shape, some crossing the edges (SDL draws those
    // through a picture of its own) and some clipped.
    std::int64_t copies = 0;
    ExpectSamePicture(
        [](Draw2D& draw) {
            const auto w = static_cast<float>(kWidth), h = static_cast<float>(kHeight);
            SDL_Texture* sky = draw.CreateTexture(kWidth, kHeight, Texels(kWidth, kHeight, 21).data());
            SDL_SetTextureBlendMode(sky, SDL_BLENDMODE_NONE);
            for (std::int32_t shift = 0; shift < kHeight; shift += 7) {
                const float cut = static_cast<float>(shift) / h, split = cut * h;
                if (shift > 0)
                    draw.DrawTexture(sky, {0.0f, 0.0f, w, split}, {255, 255, 255, 255}, BlendMode::Opaque,
                                     {0.0f, 1.0f - cut, 1.0f, cut});
                draw.DrawTexture(sky, {0.0f, split, w, h - split}, {255, 255, 255, 255}, BlendMode::Opaque,
                                 {0.0f, 0.0f, 1.0f, 1.0f - cut});
            }
            std::mt19937 engine(17);
            auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine); };
            SDL_Texture* small = draw.CreateTexture(23, 17, Texels(23, 17, 4).data());
            for (std::int32_t i = 0; i < 200; ++i) {
                if (i == 120) draw.SetClip(Rect{33.0f, 21.5f, 210.0f, 150.0f});
                const Rect dest{uniform(-30.0f, w), uniform(-30.0f, h), uniform(3.0f, 120.0f), uniform(3.0f, 90.0f)};
                draw.DrawTexture(i % 2 ? small : sky, dest, {255, 255, 255, 255}, BlendMode::Opaque,
                                 {uniform(0.0f, 0.4f), uniform(0.0f, 0.4f), uniform(0.1f, 0.6f), uniform(0.1f, 0.6f)});
            }
            draw.Flush();
            SDL_DestroyTexture(small);
            SDL_DestroyTexture(sky);
        },
        0x5d430491543f9489ull, &copies);
    EXPECT_GT(copies, 100);
}

TEST(DirectDraw, ShapesMatchTheSoftwareRenderer) {
    // The interface's shapes, translucent and additive: fans of rounded rectangles and circles,
    // shaded discs, rectangles (which the renderer fills as rectangles), rings, concave polygons,
    // triangles shaded corner to corner, across the edges, clipped, and one reaching far outside.
    ExpectSamePicture(
        [](Draw2D& draw) {
            std::mt19937 engine(9);
            auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine); };
            auto color = [&](std::uint8_t alpha) {
                return Rgba8{static_cast<std::uint8_t>(engine()), static_cast<std::uint8_t>(engine()),
                             static_cast<std::uint8_t>(engine()), alpha};
            };
            for (std::int32_t i = 0; i < 60; ++i) {
                if (i == 40) draw.SetClip(Rect{30.0f, 20.5f, 250.0f, 170.0f});
                const BlendMode blend = i % 4 == 0 ? BlendMode::Additive : BlendMode::Normal;
                const auto alpha = static_cast<std::uint8_t>(i % 3 == 0 ? 255 : 30 + engine() % 200);
                // One number or colour a statement: the order in which a call's arguments are worked
                // out differs from CPU to CPU.
                const Vec2 at{uniform(-30.0f, kWidth + 30.0f), uniform(-30.0f, kHeight + 30.0f)};
                const Rect panel{at.x, at.y, uniform(4.0f, 160.0f), uniform(4.0f, 60.0f)};
                const float corner = uniform(0.0f, 20.0f);
                const Rgba8 panelColor = color(alpha);
                draw.FillRoundedRect(panel, corner, panelColor, blend);
                const float discRadius = uniform(2.0f, 50.0f);
                const Rgba8 inner = color(alpha);
                const Rgba8 outer = color(0);
                draw.FillCircleGradient(at, discRadius, inner, outer, blend);
                const Rect bar{at.y, at.x * 0.5f, uniform(0.3f, 90.0f), uniform(0.3f, 40.0f)};
                const Rgba8 barColor = color(alpha);
                draw.FillRect(bar, barColor, blend);
                const float ringRadius = uniform(3.0f, 40.0f);
                const float ringWidth = uniform(1.0f, 6.0f);
                const Rgba8 ringColor = color(alpha);
                draw.StrokeCircle({at.y, at.x}, ringRadius, ringWidth, ringColor, blend);
                const Vec2 star[] = {{at.x, at.y - 30.0f},       {at.x + 8.0f, at.y - 8.0f}, {at.x + 30.0f, at.y},
                                     {at.x + 8.0f, at.y + 8.0f}, {at.x, at.y + 30.0f},       {at.x - 8.0f, at.y}};
                const Rgba8 starColor = color(alpha);
                draw.FillPolygon(star, starColor, blend);
                const Vec2 corners[] = {{at.x, at.y},
                                        {at.x + uniform(-80.0f, 80.0f), at.y + uniform(-80.0f, 80.0f)},
                                        {at.x + uniform(-80.0f, 80.0f), at.y + uniform(-80.0f, 80.0f)}};
                const Rgba8 shades[] = {color(alpha), color(255), color(0)};
                const std::int32_t indices[] = {0, 1, 2};
                draw.FillTriangles(corners, indices, shades, blend);
                // A gradient from top to bottom, one colour along each row.
                const Vec2 band[] = {
                    {at.y, at.x}, {at.y + 90.0f, at.x}, {at.y + 90.0f, at.x + 45.0f}, {at.y, at.x + 45.0f}};
                const Rgba8 bandShades[] = {shades[0], shades[0], shades[1], shades[1]};
                const std::int32_t bandIndices[] = {0, 1, 2, 0, 2, 3};
                draw.FillTriangles(band, bandIndices, bandShades, blend);
                // Opaque drawing replaces what is there, alpha and all.
                if (i % 7 == 0) draw.FillRoundedRect({at.y, at.x, 60.0f, 30.0f}, 9.0f, color(120), BlendMode::Opaque);
            }
            const Vec2 far[] = {{-20000.0f, 10.0f}, {100.0f, 40.0f}, {50.0f, 200.0f}};
            draw.FillPolygon(far, {90, 200, 255, 120});
        },
        0x27c0e46a5ca281bfull);
}

}  // namespace
}  // namespace zo
