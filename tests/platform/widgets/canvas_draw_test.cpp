// A small interface drawn headless through the render system, checked at sample pixels. Writes
// the picture to $ZO_WIDGETS_DEMO_PNG when that is set, for looking at.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/display.h"
#include "platform/render/png_codec.h"
#include "platform/render/render_system.h"
#include "platform/render/sprite_shape.h"
#include "platform/widgets/button.h"
#include "platform/widgets/canvas_drawer.h"
#include "platform/widgets/pointer_router.h"
#include "platform/widgets/slider.h"
#include "platform/widgets/text.h"
#include "platform/widgets/toggle.h"
#include "support/widget_fixture.h"

namespace zo {
namespace {

using test::AddBox;
using test::AddRect;

// Builds small widget trees in a world, renders them without a window and compares sampled pixels
// with the colours the widgets were given. A test adds objects under a canvas, calls Frame() to
// step the world once and take the capture, then reads single points through At(), which takes
// canvas coordinates. Distance() adds up the red, green and blue differences and leaves alpha out,
// so the thresholds are totals over three channels. The second half of the first test sends a
// touch through a PointerRouter and draws again, so the order of touch, then frame, matters there.
int Distance(Rgba8 a, Rgba8 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// Returns the component just added, so a caller can go on to set the outline, fill amount, sprite
// or corner radius in the same statement.
UiImage& Paint(GameObject& o, Color c, ImageShape shape = ImageShape::Rectangle) {
    auto& image = o.AddComponent<UiImage>();
    image.color = c;
    image.shape = shape;
    return image;
}

class CanvasDrawing : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body but still run TearDown, where resetting
    // a null render does nothing.
    void SetUp() override {
        DisplaySettings settings;
        settings.headless = true;
        std::string error;
        display = Display::Create(settings, &error);
        ASSERT_TRUE(display) << error;
        render = std::make_unique<RenderSystem>(world, *display, 1);
        ASSERT_TRUE(render->OpenFonts("", &error)) << error;
        AddCanvasOverlay(*render);
    }
    // The render system was built on references to world and *display, so it is destroyed while
    // both still exist.
    void TearDown() override { render.reset(); }
    // The capture is requested before the step, so that the frame drawn by that step is the one
    // taken. ASSERT cannot be used in a function that returns a value, so a failed capture is
    // recorded by EXPECT and an empty Image is returned.
    Image Frame() {
        render->RequestCapture();
        world.Step();
        auto picture = render->TakeCapture();
        EXPECT_TRUE(picture);
        return picture ? std::move(*picture) : Image();
    }
    // Pixel at canvas point (x, y) from the lower-left corner.
    static Rgba8 At(const Image& picture, float x, float y) {
        // Image rows count down from the top: canvas y 880 is row 960 - 880 = 80. Fractions are
        // cut off, and y must be above 0, since y = 0 would give row 960, one past the last.
        return picture.At(static_cast<std::int32_t>(x), static_cast<std::int32_t>(960.0f - y));
    }

    World world;
    std::unique_ptr<Display> display;
    std::unique_ptr<RenderSystem> render;
};

TEST_F(CanvasDrawing, DrawsTheWidgetsOfAnInterface) {
    const Color panelColor{0.10f, 0.12f, 0.30f, 1.0f};
    const Color red{0.85f, 0.15f, 0.15f, 1.0f}, green{0.2f, 0.8f, 0.3f, 1.0f}, grey{0.4f, 0.4f, 0.4f, 1.0f};
    const Color yellow{1.0f, 0.85f, 0.1f, 1.0f}, blue{0.2f, 0.4f, 1.0f, 1.0f};
    GameObject& canvas = test::MakeCanvas(world);
    // A panel over the top half, with everything else on it.
    GameObject& panel = AddRect(world, canvas, "panel", {{0, 0.5f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    Paint(panel, panelColor);

    GameObject& play = AddBox(world, panel, "play", {270, 400}, {240, 80});  // canvas y 480 + 400 - 240 = 640..
    Paint(play, red, ImageShape::RoundedRectangle).outlineWidth = 3.0f;
    Button& button = play.AddComponent<Button>();
    GameObject& label = AddRect(world, play, "label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    auto& text = label.AddComponent<Text>();
    text.text = "PLAY";
    text.fontSize = 40.0f;
    text.bold = true;
    text.alignment = TextAnchor::MiddleCenter;

    // The centre is relative to the panel, whose lower edge is at canvas y 480, so the slider lies
    // around y 730. A value of 0.25 fills 100 of its 400 units, up to x 170; the samples at x 100
    // and x 300 fall on either side of that.
    GameObject& sliderObject = AddBox(world, panel, "volume", {270, 250}, {400, 24});
    Paint(sliderObject, grey);
    auto& slider = sliderObject.AddComponent<Slider>();
    GameObject& fill = AddRect(world, sliderObject, "fill", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    Paint(fill, green);
    slider.fillRect = fill.GetComponent<RectTransform>();
    slider.SetValue(0.25f);

    // Both toggles get a painted mark, so the one that is off must have its mark hidden through
    // toggle.graphic. The mark is centred in its 60 unit box, which puts the sample points at
    // canvas y 480 + 120 = 600.
    auto addToggle = [&](const char* name, float x, bool on) -> Toggle& {
        GameObject& o = AddBox(world, panel, name, {x, 120}, {60, 60});
        Paint(o, grey, ImageShape::Ellipse);
        GameObject& mark = AddBox(world, o, std::string(name) + "_mark", {30, 30}, {36, 36});
        auto& toggle = o.AddComponent<Toggle>();
        toggle.graphic = &Paint(mark, yellow, ImageShape::Ellipse);
        toggle.SetIsOnWithoutNotify(on);
        return toggle;
    };
    addToggle("joystick", 200, true);
    addToggle("touch", 340, false);

    // The bar spans x 70..470 around canvas y 520. Half filled, it ends at x 270, between the
    // samples at 150 and 400.
    GameObject& bar = AddBox(world, panel, "bar", {270, 40}, {400, 30});
    Paint(bar, blue).fillAmount = 0.5f;
    // Covers x 30..90 and is painted red before being switched off, so its inactive state alone
    // keeps it out of the picture. The sample at x 60 also stays clear of the bar, which starts at
    // x 70.
    GameObject& hidden = AddBox(world, panel, "hidden", {60, 40}, {60, 30});
    Paint(hidden, red);
    hidden.SetActive(false);

    std::string error;
    auto coin = SpriteShape::Load(std::string(ZO_ASSETS_DIR) + "/sprites/demo_coin.json", &error);
    ASSERT_TRUE(coin) << error;
    // The coin hangs from the canvas and not the panel. It covers x 430..510, y 260..340, below
    // the panel, so the point at y 200 shows what is behind it.
    GameObject& coinObject = AddBox(world, canvas, "coin", {470, 300}, {80, 80});
    Paint(coinObject, Color::White()).sprite = std::make_shared<const SpriteShape>(std::move(*coin));

    const Image picture = Frame();
    // Written ahead of the pixel checks, so the picture is there to look at even when one of them
    // fails.
    if (const char* out = std::getenv("ZO_WIDGETS_DEMO_PNG")) {
        EXPECT_TRUE(WritePng(out, picture, &error)) << error;
    }
    // At() assumes 960 rows, so the size is settled before a pixel is read.
    ASSERT_EQ(picture.width, 540);
    ASSERT_EQ(picture.height, 960);

    const Rgba8 panelPx = ToRgba8(panelColor);
    EXPECT_LT(Distance(At(picture, 20, 940), panelPx), 6) << "the panel";
    // The button spans x 150..390, y 840..920 on the canvas; its left end is plain red.
    EXPECT_LT(Distance(At(picture, 170, 880), ToRgba8(red)), 6) << "the button";
    // Counts near-white pixels in a 140 x 40 area in the middle of the button. All three channels
    // must exceed 230, which the red background cannot reach with its green and blue at 0.15.
    std::int32_t bright = 0;
    for (float x = 200; x < 340; x += 1)
        for (float y = 860; y < 900; y += 1)
            if (const Rgba8 p = At(picture, x, y); p.r > 230 && p.g > 230 && p.b > 230) ++bright;
    EXPECT_GT(bright, 200) << "the white label";
    // The slider spans x 70..470: a quarter of it is filled.
    EXPECT_LT(Distance(At(picture, 100, 730), ToRgba8(green)), 6) << "the slider's fill";
    EXPECT_LT(Distance(At(picture, 300, 730), ToRgba8(grey)), 6) << "the slider's empty part";
    EXPECT_LT(Distance(At(picture, 200, 600), ToRgba8(yellow)), 6) << "the mark of the toggle that is on";
    EXPECT_LT(Distance(At(picture, 340, 600), ToRgba8(grey)), 6) << "no mark on the toggle that is off";
    EXPECT_LT(Distance(At(picture, 150, 520), ToRgba8(blue)), 6) << "the filled half of the bar";
    EXPECT_LT(Distance(At(picture, 400, 520), panelPx), 6) << "the empty half of the bar";
    EXPECT_LT(Distance(At(picture, 60, 520), panelPx), 6) << "an inactive widget is not drawn";
    EXPECT_GT(Distance(At(picture, 470, 300), At(picture, 470, 200)), 60) << "the coin sprite over the sky";

    // Pressed, the button takes its pressed tint.
    PointerRouter router;
    // Touch positions are measured from the top of the screen, hence 960 - 880. This is the spot
    // sampled above as plain red, and no Ended phase follows, so the button is still held when the
    // next frame is drawn.
    const Touch press = test::TouchOf(0, TouchPhase::Began, {170.0f, 960.0f - 880.0f});
    router.Process(world, std::span<const Touch>(&press, 1));
    ASSERT_TRUE(button.isPressed());
    const Image pressed = Frame();
    // The tint multiplies the image's own colour channel by channel.
    const Color dark{red.r * button.pressedColor.r, red.g * button.pressedColor.g, red.b * button.pressedColor.b, 1.0f};
    EXPECT_LT(Distance(At(pressed, 170, 880), ToRgba8(dark)), 6);
}

TEST_F(CanvasDrawing, RoundedPanelsHaveNoSeamsAtAnyScale) {
    // A dialog grows and shrinks its content through every fractional scale; the rows a rounded
    // panel is filled with must meet without a line of the backdrop between them.
    const Color backdrop{0.0f, 0.0f, 0.0f, 1.0f}, fill{0.91f, 0.64f, 0.12f, 0.95f};
    GameObject& canvas = test::MakeCanvas(world);
    Paint(AddRect(world, canvas, "backdrop", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}), backdrop);
    // The fractional centre keeps the panel's edges off whole pixels.
    GameObject& panel = AddBox(world, canvas, "panel", {270.3f, 480.7f}, {330, 70});
    UiImage& image = Paint(panel, fill, ImageShape::RoundedRectangle);
    image.cornerRadius = 22.0f;
    image.outlineWidth = 2.0f;
    image.outlineColor = {1.0f, 0.9f, 0.6f, 0.7f};
    // Over a black backdrop, blending leaves colour times alpha: red becomes 0.91 * 0.95 = 0.8645.
    const Rgba8 fillPx = ToRgba8(Color{fill.r * fill.a, fill.g * fill.a, fill.b * fill.a, 1.0f});
    for (float scale = 0.2f; scale <= 1.3f; scale += 0.041f) {
        panel.SetLocalScale({scale, scale, 1.0f});
        const Image picture = Frame();
        // At scale 0.2 the half height is 7 and the inset 2.4, so rows from y 476.1 to 485.1 are
        // still sampled. The column at x 270 is near the panel's middle, far from the rounded
        // corners.
        const float half = 35.0f * scale, inset = 2.0f + 2.0f * scale;  // clear of the outline
        std::int32_t gaps = 0;
        for (float y = 480.7f - half + inset; y <= 480.7f + half - inset; y += 1.0f)
            if (Distance(At(picture, 270.0f, y), fillPx) > 30) ++gaps;
        // The fill differs from black by about 404 in total, so a row that lets through even a
        // tenth of the backdrop passes the limit of 30 and counts as a gap.
        EXPECT_EQ(gaps, 0) << "scale " << scale;
    }
}

}  // namespace
}  // namespace zo
