// Drawing one full frame on the software renderer at 540 × 960, as a headless run does: the star
// field, 300 sprites (ships, bullets, coins), 1,000 particles and an in-game interface of text,
// bars and buttons. Links zo_render. The goal is under 2 ms per frame on one core; BM_DrawFrameFloor
// draws the same picture from textures prepared beforehand; BM_FrameCopy is the true floor of any
// frame, one memcpy of its picture.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "platform/render/display.h"
#include "platform/render/font_files.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/sprite_library.h"
#include "platform/render/star_field.h"
#include "platform/render/text_renderer.h"

namespace {

using namespace zo;

struct PlacedSprite {
    // Borrowed from the SpriteLibrary in Frame::sprites. FloorFrame also compares this pointer to
    // tell whether two sprites are of the same kind.
    const SpriteShape* shape;
    Vec2 position;
    float rotation;
    Vec2 scale;
};

// Everything a busy moment of a game puts on screen.
struct Frame {
    // Declared first and so destroyed last, after the text renderer that was created with its
    // Draw() and everything else below.
    std::unique_ptr<Display> display;
    std::unique_ptr<TextRenderer> text;
    std::unique_ptr<SpriteLibrary> sprites;
    std::unique_ptr<StarField> stars;
    std::vector<PlacedSprite> placed;
    std::vector<std::unique_ptr<ParticleEmitter>> emitters;
    // The fixed seed gives the same picture in each run with the same standard library. The
    // emitters draw from this engine too, through a lambda that holds this Frame's address, so a
    // Frame must stay where it was built.
    std::mt19937 engine{42};
    ViewTransform view;
    std::int64_t score = 125000;

    // The order matters: the view needs the display's viewport, and PlaceSprites needs both the
    // library and the view. MakeParticles comes after PlaceSprites on the same engine, so swapping
    // them would change the whole picture.
    Frame() {
        DisplaySettings settings;
        settings.headless = true;
        std::string error;
        display = Display::Create(settings, &error);
        auto fonts = FindFontFiles("", &error);
        if (!display || !fonts) Fail(error);
        text = TextRenderer::Create(display->Draw(), *fonts, &error);
        if (!text) Fail(error);
        sprites = std::make_unique<SpriteLibrary>(std::string(ZO_ASSETS_DIR) + "/sprites");
        stars = std::make_unique<StarField>();
        view = ViewTransform::Orthographic(display->PlayFieldViewport(), {0.0f, 0.0f}, 5.0f);
        PlaceSprites();
        MakeParticles();
    }

    [[noreturn]] static void Fail(const std::string& error) {
        std::fprintf(stderr, "draw_bench: %s\n", error.c_str());
        std::exit(1);
    }

    // Never returns null: a sprite that cannot be found ends the program with the library's
    // message, so callers store the result unchecked.
    const SpriteShape* Sprite(const char* name) {
        std::string error;
        const SpriteShape* s = sprites->Find(name, &error);
        if (!s) Fail(error);
        return s;
    }

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine); }

    // Places 1 + 29 + 130 + 110 + 30 = 300 sprites. Their order in the vector is the drawing
    // order, so later ones lie on top.
    void PlaceSprites() {
        const Rect world = view.VisibleWorld();
        auto anywhere = [&] {
            // Braces evaluate their elements from left to right, so x takes the first random
            // number and y the second. Passing the two calls as function arguments would leave
            // that order open.
            return Vec2{Uniform(world.x, world.x + world.width), Uniform(world.y, world.y + world.height)};
        };
        placed.push_back({Sprite("demo_player_ship"), {0.0f, -3.2f}, 0.0f, {1.0f, 1.0f}});
        // Rows of six, the last one short: i = 5 ends the first row at x = 2.2, and i = 28 is
        // column 4 of row 4, at x = 1.32 and y = 0.8.
        for (int i = 0; i < 29; ++i)
            placed.push_back({Sprite("demo_enemy_ship"),
                              {-2.2f + static_cast<float>(i % 6) * 0.88f, 4.0f - static_cast<float>(i / 6) * 0.8f},
                              0.0f,
                              {0.7f, 0.7f}});
        // The only sprites that are turned, by up to 10 degrees either way. In the floor benchmark
        // they are the ones that take the rotating copy.
        for (int i = 0; i < 130; ++i)
            placed.push_back({Sprite("demo_player_bullet"), anywhere(), Uniform(-10.0f, 10.0f), {1.0f, 1.0f}});
        for (int i = 0; i < 110; ++i) placed.push_back({Sprite("demo_enemy_bullet"), anywhere(), 0.0f, {1.0f, 1.0f}});
        for (int i = 0; i < 30; ++i) placed.push_back({Sprite("demo_coin"), anywhere(), 0.0f, {1.0f, 1.0f}});
    }

    void MakeParticles() {
        // Ten explosions of 70 particles at different stages (fresh to nearly spent, shrinking and
        // fading as they go) and 30 bullet trails of 10: 1,000 live particles.
        auto random = [this] { return Uniform(0.0f, 1.0f); };
        for (int i = 0; i < 10; ++i) {
            ParticleEmitterSettings s;
            s.burstCount = 70;
            s.maxParticles = 70;
            s.startLifetime = {0.5f, 0.9f};
            s.startSpeed = {0.4f, 3.4f};
            s.startSize = {0.1f, 0.28f};
            s.endSize = 0.3f;
            s.drag = 3.0f;
            s.startColor = {1.0f, 0.55f, 0.25f, 1.0f};
            s.endColor = {1.0f, 0.55f, 0.35f, 0.0f};
            auto e = std::make_unique<ParticleEmitter>(s, random);
            e->Play();
            const Vec2 at{Uniform(-2.2f, 2.2f), Uniform(-3.5f, 4.0f)};
            // Runs 2 steps for the first explosion and 29 for the last. 29 / 60 s is about 0.483
            // s, still below the shortest lifetime of 0.5 s; one more step would reach it and
            // particles could start to die, lowering the count.
            for (int f = 0; f < 2 + 3 * i; ++f) e->Step(1.0f / 60.0f, at);  // under the shortest lifetime
            emitters.push_back(std::move(e));
        }
        // The trails are filled by movement: 0.2 units a step at 40 particles a unit asks for 8 a
        // step, so the limit of 10 is reached within the 8 steps. These last about 0.13 s, far
        // less than the 5 s lifetime, so none expire.
        for (int i = 0; i < 30; ++i) {
            ParticleEmitterSettings s;
            s.looping = true;
            s.rateOverDistance = 40.0f;
            s.maxParticles = 10;
            s.startLifetime = {5.0f, 6.0f};
            s.startSpeed = {0.0f, 0.2f};
            s.startSize = {0.1f, 0.16f};
            s.startColor = {0.3f, 0.8f, 1.0f, 0.8f};
            auto e = std::make_unique<ParticleEmitter>(s, random);
            e->Play();
            Vec2 at{Uniform(-2.4f, 2.4f), Uniform(-4.0f, 2.0f)};
            for (int f = 0; f < 8; ++f) {
                e->Step(1.0f / 60.0f, at);
                at.y += 0.2f;
            }
            emitters.push_back(std::move(e));
        }
    }

    // Emitters are stepped only while the Frame is built, so this number stays the same for the
    // whole run.
    std::int32_t ParticleCount() const {
        std::int32_t n = 0;
        for (const auto& e : emitters) n += e->ParticleCount();
        return n;
    }

    // Everything is placed relative to the play field's edges. FloorFrame captures this drawing as
    // a top strip of 64 pixels and a bottom strip of 72, so anything added outside those strips
    // would be missing from the floor's picture.
    void DrawInterface(bool changingScore) {
        Draw2D& draw = display->Draw();
        const Rect field = display->PlayFieldViewport();
        draw.FillRect({field.x, field.y, field.width, 64.0f}, {0, 0, 0, 110});
        TextStyle big;
        big.size = 30.0f;
        big.weight = FontWeight::Bold;
        big.outline = 2;
        if (changingScore) score += 10;
        char scoreText[32];
        std::snprintf(scoreText, sizeof scoreText, "%lld", static_cast<long long>(score));
        text->Draw(scoreText, {field.x + 16.0f, field.y + 14.0f}, big);
        // Starts as a copy of the score's style, so the bold weight and outline carry over. The y
        // offsets grow as the text shrinks to keep all three on about one line: offset plus half
        // the size gives 29, 31 and 30.
        TextStyle wave = big;
        wave.size = 22.0f;
        wave.align = TextAlign::Center;
        text->Draw("WAVE 12", {field.x + field.width * 0.5f, field.y + 20.0f}, wave);
        TextStyle coins = big;
        coins.size = 26.0f;
        coins.align = TextAlign::Right;
        coins.color = {1.0f, 0.85f, 0.3f, 1.0f};
        text->Draw("315", {field.x + field.width - 16.0f, field.y + 17.0f}, coins);
        // Health and shield bars, a pause button, and a label.
        const float bottom = field.y + field.height;
        // Each bar is a dark back with a fill inset by 2 pixels, so a full health bar would be 196
        // wide and 136 shows about 69%. The radius is half the height, which makes the ends round.
        draw.FillRoundedRect({field.x + 16.0f, bottom - 40.0f, 200.0f, 16.0f}, 8.0f, {20, 24, 40, 220});
        draw.FillRoundedRect({field.x + 18.0f, bottom - 38.0f, 136.0f, 12.0f}, 6.0f, {70, 220, 120, 255});
        draw.FillRoundedRect({field.x + 16.0f, bottom - 62.0f, 200.0f, 12.0f}, 6.0f, {20, 24, 40, 220});
        draw.FillRoundedRect({field.x + 18.0f, bottom - 60.0f, 90.0f, 8.0f}, 4.0f, {80, 170, 255, 255});
        draw.FillCircle({field.x + field.width - 40.0f, bottom - 44.0f}, 24.0f, {255, 255, 255, 60});
        draw.StrokeCircle({field.x + field.width - 40.0f, bottom - 44.0f}, 24.0f, 2.0f, {255, 255, 255, 160});
        // The two strokes of the pause sign, 6 wide with 6 between them: they span 49 to 31 pixels
        // from the right edge, centred on the circle at 40.
        draw.FillRect({field.x + field.width - 49.0f, bottom - 54.0f, 6.0f, 20.0f}, {255, 255, 255, 230});
        draw.FillRect({field.x + field.width - 37.0f, bottom - 54.0f, 6.0f, 20.0f}, {255, 255, 255, 230});
        TextStyle label;
        label.size = 14.0f;
        label.color = {0.8f, 0.85f, 1.0f, 0.8f};
        text->Draw("HEALTH", {field.x + 222.0f, bottom - 40.0f}, label);
        text->Draw("SHIELD", {field.x + 222.0f, bottom - 64.0f}, label);
    }

    // Draws from back to front: stars, sprites, particles, interface. The stars must come first
    // and fill the field, because BeginFrame is told not to clear it. The stars advance each
    // frame, but the particles are only drawn, so their work here is the drawing alone.
    void DrawOnce(bool changingScore) {
        Draw2D& draw = display->Draw();
        display->BeginFrame({0, 0, 0, 255}, false);  // the star field covers the play field
        stars->Step(1.0f / 60.0f);
        stars->Draw(draw, display->PlayFieldViewport());
        for (const PlacedSprite& p : placed) p.shape->Draw(draw, view, p.position, p.rotation, p.scale);
        for (const auto& e : emitters) e->Draw(draw, view);
        DrawInterface(changingScore);
        display->Present();
    }
};

void Run(benchmark::State& state, bool changingScore) {
    Frame frame;
    for (int i = 0; i < 5; ++i) frame.DrawOnce(changingScore);  // warm-up: textures, buffers
    frame.display->Draw().ResetStats();
    const std::uint64_t allocationsBefore = AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        frame.DrawOnce(changingScore);
        ++frames;
    }
    const auto stats = frame.display->Draw().CurrentStats();
    const double n = frames > 0 ? static_cast<double>(frames) : 1.0;
    state.counters["sprites"] = static_cast<double>(frame.placed.size());
    state.counters["particles"] = frame.ParticleCount();
    state.counters["triangles/frame"] = static_cast<double>(stats.triangles) / n;
    state.counters["drawCalls/frame"] = static_cast<double>(stats.drawCalls) / n;
    state.counters["directCopies/frame"] = static_cast<double>(stats.directCopies) / n;
    state.counters["allocs/frame"] = static_cast<double>(AllocationCount() - allocationsBefore) / n;
}

// The floor: the same frame's pieces as textures prepared before the run, each copied with one
// plain SDL_RenderCopyEx, in the order the frame draws them: no batching, no caches, no text
// layout, no particle stepping. What drawing this picture costs at the least on this renderer.
struct FloorFrame {
    struct Piece {
        // Not owned by the piece: many pieces share one texture, as all the particles do with the
        // dot, and FloorFrame::textures holds each texture once for the destructor.
        SDL_Texture* texture;
        SDL_Rect dest;
        double angle;
        SDL_BlendMode blend;
    };
    std::vector<SDL_Texture*> textures;
    std::vector<Piece> pieces;

    // Textures belong to a renderer, so this has to run while the display still exists.
    ~FloorFrame() {
        for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
    }

    // `region` of what the display now shows, as a texture; `additive` pieces add their colour,
    // the others cover with an alpha of their brightness (the background was black).
    SDL_Texture* Prepare(Display& display, Rect region, bool additive) {
        // Reads back what has been drawn so far, so the drawing must already have been flushed and
        // no new frame begun.
        Image image = display.Capture(region);
        for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
            // A black pixel becomes fully transparent and one of 40, 90, 60 gets alpha 90.
            // Additive pieces take 255 instead, because additive blending scales the colour by its
            // alpha and would otherwise dim it twice.
            const std::uint8_t brightest = std::max({image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]});
            image.pixels[i + 3] = additive ? 255 : brightest;
        }
        // On a little-endian machine this format is the byte order R, G, B, A in memory, which is
        // how the loop above treats the pixels.
        SDL_Texture* t = SDL_CreateTexture(display.Renderer(), SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                           image.width, image.height);
        if (!t) Frame::Fail(SDL_GetError());
        // The last argument is the length of a row in bytes: four per pixel, with no padding
        // between rows.
        SDL_UpdateTexture(t, nullptr, image.pixels.data(), image.width * 4);
        SDL_SetTextureBlendMode(t, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        // Registered here so that the destructor frees it, whatever the caller does with the
        // returned pointer.
        textures.push_back(t);
        return t;
    }

    // Draws `draw` alone on a black field and keeps `region` of it.
    template <class DrawFn>
    SDL_Texture* Rendered(Frame& frame, Rect region, bool additive, DrawFn draw) {
        // Clearing to black is what lets Prepare take brightness as alpha. The flush then sends
        // the batched drawing to the renderer before the pixels are read; the picture is never
        // presented.
        frame.display->BeginFrame({0, 0, 0, 255}, true);
        draw();
        frame.display->Draw().Flush();
        return Prepare(*frame.display, region, additive);
    }

    // Turns a centre and size into whole pixels, rounding the corner and the size separately:
    // centre 100 and width 35 start at 82.5, which rounds to 83.
    static SDL_Rect Around(Vec2 center, float width, float height) {
        return {static_cast<int>(std::lround(center.x - width * 0.5f)),
                static_cast<int>(std::lround(center.y - height * 0.5f)), static_cast<int>(std::lround(width)),
                static_cast<int>(std::lround(height))};
    }

    // Renders each picture through the frame's own display and appends the pieces in drawing
    // order, which DrawOnce relies on. The frame must be complete by now, as its sprites, view and
    // particle count are read here.
    explicit FloorFrame(Frame& frame) {
        Display& display = *frame.display;
        const Rect field = display.PlayFieldViewport();
        // The star field: one picture of the whole field.
        SDL_Texture* stars = Rendered(frame, field, false, [&] { frame.stars->Draw(display.Draw(), field); });
        // Replaces the blending that Prepare set: the star field is the bottom layer and must
        // cover the whole field, so its black pixels have to be copied and not treated as
        // transparent.
        SDL_SetTextureBlendMode(stars, SDL_BLENDMODE_NONE);
        pieces.push_back(
            {stars, Around({field.x + field.width * 0.5f, field.y + field.height * 0.5f}, field.width, field.height),
             0.0, SDL_BLENDMODE_NONE});
        // Each sprite kind once, upright at its size, then placed and turned as the frame has it.
        std::vector<std::pair<const SpriteShape*, SDL_Texture*>> made;
        for (const PlacedSprite& p : frame.placed) {
            // The texture is made at the size of the first sprite of its kind. That fits the later
            // ones because PlaceSprites gives all sprites of a kind the same scale.
            const Rect b = p.shape->Bounds();
            // Rounded up to whole pixels plus two: a width of 33.5 pixels becomes 34 + 2 = 36.
            // Around then keeps the size as it is and only rounds the position.
            const float w = std::ceil(b.width * p.scale.x * frame.view.pixelsPerUnit) + 2.0f;
            const float h = std::ceil(b.height * p.scale.y * frame.view.pixelsPerUnit) + 2.0f;
            SDL_Texture* texture = nullptr;
            for (const auto& [shape, t] : made)
                if (shape == p.shape) texture = t;
            if (!texture) {
                // A spot just inside the field's corner, used for every kind in turn, since
                // Rendered clears the picture each time.
                const Rect at{field.x + 8.0f, field.y + 8.0f, w, h};
                texture = Rendered(frame, at, false, [&] {
                    p.shape->Draw(display.Draw(), p.shape->FitInto(at), {255, 255, 255, 255});
                });
                made.emplace_back(p.shape, texture);
            }
            // The sign flips because SDL turns clockwise for positive angles, in a picture whose y
            // runs downwards, while the world's y runs upwards.
            pieces.push_back(
                {texture, Around(frame.view.WorldToPixel(p.position), w, h), -p.rotation, SDL_BLENDMODE_BLEND});
        }
        // The particles: one prepared dot each, added at the size and place of a live particle.
        SDL_Texture* dot = Rendered(frame, {field.x, field.y, 34.0f, 34.0f}, true, [&] {
            display.Draw().DrawDot({field.x + 17.0f, field.y + 17.0f}, 32.0f, {255, 160, 80, 255}, DotStyle::Glow,
                                   BlendMode::Additive);
        });
        // A separate engine with its own seed makes the dots' places repeatable and leaves the
        // frame's random sequence untouched.
        std::mt19937 engine{7};
        auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine); };
        // One piece for each live particle, so that the floor copies as many dots as the full
        // frame draws. Only the number is taken from the emitters; the places and sizes are
        // random.
        for (std::int32_t i = 0; i < frame.ParticleCount(); ++i) {
            const float size = uniform(0.1f, 0.3f) * frame.view.pixelsPerUnit;
            pieces.push_back(
                {dot,
                 Around({uniform(field.x, field.x + field.width), uniform(field.y, field.y + field.height)}, size,
                        size),
                 0.0, SDL_BLENDMODE_ADD});
        }
        // The interface: its top strip and its bottom bars as two pictures.
        const Rect top{field.x, field.y, field.width, 64.0f};
        // The tallest thing at the bottom is the pause circle, centred 44 above the edge with
        // radius 24, so it reaches 68 up and fits into 72.
        const Rect bottom{field.x, field.y + field.height - 72.0f, field.width, 72.0f};
        // Passing false keeps the score as it is, so both pictures show the same number.
        SDL_Texture* hudTop = Rendered(frame, top, false, [&] { frame.DrawInterface(false); });
        SDL_Texture* hudBottom = Rendered(frame, bottom, false, [&] { frame.DrawInterface(false); });
        // The 32 here and the 36 below are half the strips' heights; they must change together
        // with those heights, or the strips are drawn in the wrong place.
        pieces.push_back({hudTop, Around({top.x + top.width * 0.5f, top.y + 32.0f}, top.width, top.height), 0.0,
                          SDL_BLENDMODE_BLEND});
        pieces.push_back({hudBottom,
                          Around({bottom.x + bottom.width * 0.5f, bottom.y + 36.0f}, bottom.width, bottom.height), 0.0,
                          SDL_BLENDMODE_BLEND});
    }

    void DrawOnce(Display& display) {
        SDL_Renderer* renderer = display.Renderer();
        display.BeginFrame({0, 0, 0, 255}, false);
        // Empties the display's own queue before SDL is called directly, so that nothing batched
        // can land among or on top of the copies.
        display.Draw().Flush();
        for (const Piece& p : pieces) {
            // An unturned sprite has angle -0.0 after the sign change, which still compares equal
            // to 0.0 and takes the plain copy.
            if (p.angle == 0.0)
                SDL_RenderCopy(renderer, p.texture, nullptr, &p.dest);
            else
                SDL_RenderCopyEx(renderer, p.texture, nullptr, &p.dest, p.angle, nullptr, SDL_FLIP_NONE);
        }
        display.Present();
    }
};

void BM_DrawFrameFloor(benchmark::State& state) {
    Frame frame;
    // Declared after the frame and so destroyed before it, which frees the textures while their
    // renderer is still there.
    FloorFrame floor(frame);
    for (int i = 0; i < 5; ++i) floor.DrawOnce(*frame.display);
    const std::uint64_t allocationsBefore = AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        floor.DrawOnce(*frame.display);
        ++frames;
    }
    // Comes to 1 star field, 300 sprites, 1,000 dots and 2 interface strips: 1,303 copies.
    state.counters["copies/frame"] = static_cast<double>(floor.pieces.size());
    state.counters["allocs/frame"] = static_cast<double>(AllocationCount() - allocationsBefore) /
                                     static_cast<double>(std::max<std::int64_t>(1, frames));
}

// The least any frame costs: one 540 × 960 ARGB picture copied once (the frame a renderer must at
// least write), no drawing at all.
void BM_FrameCopy(benchmark::State& state) {
    constexpr std::size_t kPixels = std::size_t{540} * 960;
    std::vector<std::uint32_t> from(kPixels, 0xFF102030u), to(kPixels);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kPixels * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        from[kPixels / 2] ^= 1u;  // not the same bytes every time
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kPixels * sizeof(std::uint32_t)));
}

void BM_DrawFrame(benchmark::State& state) { Run(state, false); }
// The score text changes every frame: one new text texture per frame, old ones evicted.
void BM_DrawFrameChangingScore(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFrameChangingScore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFrameFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
