#include "platform/render/letterbox.h"

#include <gtest/gtest.h>

#include "platform/render/view_transform.h"

namespace zo {
namespace {

TEST(Letterbox, FitsThePortraitFieldIntoAnyWindow) {
    struct Case {
        std::int32_t w, h;
        Rect expected;
    };
    const Case cases[] = {
        {540, 960, {0, 0, 540, 960}},       // exact shape: no bars
        {1080, 1920, {0, 0, 1080, 1920}},   // same shape, larger
        {1920, 1080, {656, 0, 608, 1080}},  // wide: bars left and right (607.5 rounds to 608)
        {400, 1000, {0, 144, 400, 711}},    // tall: bars above and below
        {961, 960, {210, 0, 540, 960}},     // odd leftover splits with the extra pixel right
        {1, 1, {0, 0, 1, 1}},               // degenerate but never empty
    };
    for (const Case& c : cases) {
        const Letterbox box = Letterbox::Fit(c.w, c.h);
        EXPECT_EQ(box.viewport, c.expected) << c.w << "x" << c.h;
    }
    EXPECT_EQ(Letterbox::Fit(0, 600).viewport, Rect{});
    EXPECT_EQ(Letterbox::Fit(800, 0).viewport, Rect{});
}

TEST(Letterbox, ConvertsBetweenWindowAndPlayFieldPixels) {
    const Letterbox box = Letterbox::Fit(1920, 1080);
    EXPECT_EQ(box.WindowToPlayField({656.0f, 0.0f}), Vec2(0.0f, 0.0f));
    EXPECT_EQ(box.WindowToPlayField({700.5f, 20.0f}), Vec2(44.5f, 20.0f));
    EXPECT_EQ(box.PlayFieldToWindow(box.WindowToPlayField({1000.0f, 500.0f})), Vec2(1000.0f, 500.0f));
    EXPECT_TRUE(box.Contains({656.0f, 0.0f}));
    EXPECT_FALSE(box.Contains({655.0f, 500.0f}));   // left bar
    EXPECT_FALSE(box.Contains({1264.0f, 500.0f}));  // right bar starts just past the field
}

TEST(ViewTransform, MapsWorldUnitsToViewportPixels) {
    // A camera 5 units tall above and below its centre, on a letterboxed field.
    const ViewTransform view = ViewTransform::Orthographic({656, 0, 608, 1080}, {1.0f, 2.0f}, 5.0f);
    EXPECT_FLOAT_EQ(view.pixelsPerUnit, 108.0f);
    EXPECT_EQ(view.WorldToPixel({1.0f, 2.0f}), Vec2(960.0f, 540.0f));
    EXPECT_EQ(view.WorldToPixel({2.0f, 3.0f}), Vec2(1068.0f, 432.0f));  // y up in the world is up on screen
    const Vec2 back = view.PixelToWorld(view.WorldToPixel({-0.75f, 4.5f}));
    EXPECT_NEAR(back.x, -0.75f, 1e-5f);
    EXPECT_NEAR(back.y, 4.5f, 1e-5f);
    const Rect visible = view.VisibleWorld();
    EXPECT_NEAR(visible.height, 10.0f, 1e-5f);
    EXPECT_NEAR(visible.y, -3.0f, 1e-5f);

    // An object turned 90° counter-clockwise: its local +x points up the screen.
    const Affine2 m = view.ObjectToPixel({1.0f, 2.0f}, 90.0f, {2.0f, 1.0f});
    const Vec2 p = m.Apply({1.0f, 0.0f});
    EXPECT_NEAR(p.x, 960.0f, 1e-3f);
    EXPECT_NEAR(p.y, 540.0f - 216.0f, 1e-3f);
}

}  // namespace
}  // namespace zo
