// Headless frames drawn through the real software renderer, checked at sample pixels.
#include "platform/render/display.h"

#include <gtest/gtest.h>

#include "platform/render/sprite_shape.h"
#include "render_fixture.h"

namespace zo {
namespace {

TEST(Display, HeadlessFrameShowsFilledShapesWhereTheyWereDrawn) {
    auto display = test::MakeHeadless(200, 200);
    ASSERT_TRUE(display);
    EXPECT_TRUE(display->IsHeadless());
    EXPECT_TRUE(display->IsSoftware());
    Draw2D& draw = display->Draw();
    display->BeginFrame({0, 0, 0, 255});
    // 200 × 200 is wider than 9:16: the field is 113 × 200 in the middle (x 43..156).
    EXPECT_EQ(display->PlayFieldViewport(), (Rect{43, 0, 113, 200}));
    draw.FillRect({0, 0, 200, 200}, {0, 0, 80, 255});  // clipped to the field
    draw.FillCircle({100, 40}, 20, {255, 0, 0, 255});
    // A concave L: the notch stays empty.
    const std::vector<Vec2> ell = {{60, 100}, {140, 100}, {140, 120}, {80, 120}, {80, 180}, {60, 180}};
    draw.FillPolygon(ell, {0, 255, 0, 255});
    draw.StrokePolyline(std::vector<Vec2>{{60, 190}, {140, 190}}, false, 4, {255, 255, 0, 255});
    // Additive glow over the red disc brightens it without hiding it.
    draw.FillCircle({112, 40}, 5, {0, 0, 255, 128}, BlendMode::Additive);
    const Image image = display->Capture();
    ASSERT_EQ(image.width, 200);

    EXPECT_EQ(image.At(10, 100), (Rgba8{0, 0, 0, 255}));       // bar
    EXPECT_EQ(image.At(50, 60), (Rgba8{0, 0, 80, 255}));       // field background
    EXPECT_EQ(image.At(100, 40), (Rgba8{255, 0, 0, 255}));     // disc centre
    EXPECT_EQ(image.At(100, 65), (Rgba8{0, 0, 80, 255}));      // just outside the disc
    EXPECT_EQ(image.At(70, 150), (Rgba8{0, 255, 0, 255}));     // the L's upright
    EXPECT_EQ(image.At(120, 150), (Rgba8{0, 0, 80, 255}));     // the L's notch
    EXPECT_EQ(image.At(100, 190), (Rgba8{255, 255, 0, 255}));  // the line
    const Rgba8 glow = image.At(112, 40);
    EXPECT_EQ(glow.r, 255);
    EXPECT_NEAR(glow.b, 128, 2);

    // A region capture is the same pixels.
    const Image part = display->Capture(Rect{90, 30, 20, 20});
    ASSERT_EQ(part.width, 20);
    EXPECT_EQ(part.At(10, 10), image.At(100, 40));
}

TEST(Display, AFrameWhoseFieldIsCoveredClearsOnlyTheBars) {
    // 200 × 200: the field is x 43..156, bars on both sides. A first frame fills everything.
    auto display = test::MakeHeadless(200, 200);
    ASSERT_TRUE(display);
    Draw2D& draw = display->Draw();
    display->BeginFrame();
    draw.SetClip(std::nullopt);
    draw.FillRect({0, 0, 200, 200}, {255, 255, 255, 255});
    display->Present();
    // The next frame's drawing covers the field: only the bars, and a pixel into the field beside
    // them, are cleared before it.
    display->BeginFrame({20, 0, 0, 255}, false);
    display->Present();
    const Image image = display->Capture();
    for (const int x : {0, 42, 43, 155, 156, 199}) EXPECT_EQ(image.At(x, 100), (Rgba8{20, 0, 0, 255})) << "x " << x;
    for (const int x : {44, 100, 154}) EXPECT_EQ(image.At(x, 100), (Rgba8{255, 255, 255, 255})) << "x " << x;
    // Asked to, it clears the field too.
    display->BeginFrame({20, 0, 0, 255}, true);
    EXPECT_EQ(display->Capture().At(100, 100), (Rgba8{20, 0, 0, 255}));
}

TEST(Display, TexturedDotsAndSpritesHonourTintAndPosition) {
    auto display = test::MakeHeadless(540, 960);
    ASSERT_TRUE(display);
    Draw2D& draw = display->Draw();
    display->BeginFrame();
    draw.FillRect(display->PlayFieldViewport(), {10, 10, 10, 255});
    draw.DrawDot({100, 100}, 40, {255, 128, 0, 255}, DotStyle::Disc, BlendMode::Normal);
    std::string error;
    const auto square =
        SpriteShape::Parse(R"({"shapes": [{"type": "polygon", "points": [[-1, -1], [1, -1], [1, 1], [-1, 1]],
        "fill": "#ffffff", "outline": "#000000", "width": 0.1}]})",
                           "square.json", &error);
    ASSERT_TRUE(square) << error;
    const ViewTransform view = ViewTransform::Orthographic(display->PlayFieldViewport(), {0, 0}, 5.0f);
    square->Draw(draw, view, {1.0f, 1.0f}, 45.0f, {0.5f, 0.5f}, {0.0f, 1.0f, 1.0f, 1.0f});
    const Image image = display->Capture();

    EXPECT_LT(test::Distance(image.At(100, 100), {255, 128, 0, 255}), 6);
    EXPECT_EQ(image.At(100, 125), (Rgba8{10, 10, 10, 255}));
    // The square's centre, tinted cyan; a corner of its unrotated box is outside the diamond.
    const Vec2 c = view.WorldToPixel({1.0f, 1.0f});
    EXPECT_LT(test::Distance(image.At(static_cast<int>(c.x), static_cast<int>(c.y)), {0, 255, 255, 255}), 6);
    EXPECT_EQ(image.At(static_cast<int>(c.x + 44), static_cast<int>(c.y - 44)), (Rgba8{10, 10, 10, 255}));
    // Its tip 0.5·√2 units up is drawn (outline included).
    EXPECT_NE(image.At(static_cast<int>(c.x), static_cast<int>(c.y - 64)), (Rgba8{10, 10, 10, 255}));
}

// A ramp's texture holds only the dot sizes drawn so far and grows for a larger dot, while a
// smaller dot of the old texture still waits in the batch: the picture must be what a ramp made
// large from the start draws (additive dots, so the order does not matter).
TEST(Display, RampDotsLookTheSameBeforeAndAfterTheRampGrows) {
    const Rgba8 from{255, 80, 0, 0}, to{40, 120, 255, 255};
    auto grown = test::MakeHeadless(200, 200);
    auto large = test::MakeHeadless(200, 200);
    ASSERT_TRUE(grown && large);

    grown->BeginFrame();
    Draw2D& a = grown->Draw();
    const DotRamp* ramp = a.Ramp(DotStyle::Glow, from, to);
    ASSERT_TRUE(ramp);
    a.DrawDot({50, 50}, 6.0f, *ramp, 0.3f);
    a.Flush();
    const std::size_t smallBytes = a.RampBytes();
    a.DrawDot({60, 60}, 7.0f, *ramp, 0.6f);  // waits in the batch while the texture grows
    a.DrawDot({120, 120}, 60.0f, *ramp, 1.0f);
    EXPECT_EQ(a.Ramp(DotStyle::Glow, from, to), ramp);  // the same ramp, grown in place
    EXPECT_GT(a.RampBytes(), smallBytes * 4);

    large->BeginFrame();
    Draw2D& b = large->Draw();
    const DotRamp* big = b.Ramp(DotStyle::Glow, from, to);
    b.DrawDot({120, 120}, 60.0f, *big, 1.0f);
    b.DrawDot({60, 60}, 7.0f, *big, 0.6f);
    b.DrawDot({50, 50}, 6.0f, *big, 0.3f);

    const Image grownImage = grown->Capture(), largeImage = large->Capture();
    EXPECT_GT(grownImage.At(120, 120).b, 200);
    EXPECT_GT(grownImage.At(50, 50).r, 20);
    EXPECT_EQ(grownImage.pixels, largeImage.pixels);
}

TEST(Display, RampsNotAskedForAWhileGo) {
    auto display = test::MakeHeadless(200, 200);
    ASSERT_TRUE(display);
    Draw2D& draw = display->Draw();
    const Rgba8 white{255, 255, 255, 255}, clear{255, 255, 255, 0};
    auto dot = [&](DotStyle style) { draw.DrawDot({50, 50}, 10.0f, *draw.Ramp(style, clear, white), 0.5f); };
    display->BeginFrame();
    dot(DotStyle::Glow);
    dot(DotStyle::Disc);
    const std::size_t both = draw.RampBytes();
    for (int frame = 0; frame < 301; ++frame) {
        display->BeginFrame();
        dot(DotStyle::Disc);  // asked for every frame: kept
    }
    EXPECT_EQ(draw.RampBytes(), both / 2);
    display->BeginFrame();
    dot(DotStyle::Glow);  // made again when it is asked for
    EXPECT_EQ(draw.RampBytes(), both);
}

TEST(Display, ReportsAnOffscreenFailureInOneLine) {
    DisplaySettings settings;
    settings.headless = true;
    settings.width = 1 << 30;  // a row of pixels too long for SDL to address
    settings.height = 16;
    std::string error;
    EXPECT_FALSE(Display::Create(settings, &error));
    EXPECT_NE(error.find("cannot make a"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace zo

namespace zo {
namespace {

// What a frame of shapes, dots, a sprite and the letterbox bars looks like on `display`.
Image DrawSample(Display& display) {
    Draw2D& draw = display.Draw();
    display.BeginFrame({20, 0, 0, 255});
    const Rect field = display.PlayFieldViewport();
    draw.FillRect(field, {0, 0, 60, 255});
    draw.FillCircle({field.x + 50, field.y + 60}, 30, {255, 200, 0, 255});
    draw.DrawDot({field.x + 100, field.y + 150}, 40, {0, 255, 128, 255});
    draw.StrokePolyline(std::vector<Vec2>{{field.x + 10, field.y + 200}, {field.x + 150, field.y + 260}}, false, 5,
                        {255, 255, 255, 200});
    return display.Capture();
}

TEST(Display, WindowDrawsWhatHeadlessDraws) {
    // Under the dummy video driver SDL opens an invisible window with a software renderer; under
    // a real display (or Xvfb) the GPU renderer draws.
    DisplaySettings settings;
    settings.width = 300;
    settings.height = 400;
    std::string error;
    auto window = Display::Create(settings, &error);
    if (!window) GTEST_SKIP() << "no video device: " << error;
    EXPECT_FALSE(window->IsHeadless());
    settings.headless = true;
    settings.width = window->OutputWidth();
    settings.height = window->OutputHeight();
    auto headless = Display::Create(settings, &error);
    ASSERT_TRUE(headless) << error;
    EXPECT_EQ(window->PlayFieldViewport(), headless->PlayFieldViewport());
    const Image a = DrawSample(*window), b = DrawSample(*headless);
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    if (window->IsSoftware()) {
        EXPECT_TRUE(test::SameImage(a, b));
    } else {
        // A GPU rasterises edges by its own rules: the same picture up to a thin rim.
        long long difference = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) difference += test::Distance(a.At(x, y), b.At(x, y));
        EXPECT_LT(static_cast<double>(difference) / (a.width * a.height), 2.0) << window->RendererName();
    }

    // F11 is taken as the fullscreen toggle; other keys are not.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F11;
    EXPECT_TRUE(window->HandleEvent(key));
    key.key.keysym.sym = SDLK_a;
    EXPECT_FALSE(window->HandleEvent(key));
}

}  // namespace
}  // namespace zo
