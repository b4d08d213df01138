// Layout rectangles: anchors, pivots, offsets, the canvas scale, local scale about the pivot, and
// panels fitted to the safe area.
#include "platform/widgets/layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/safe_area_insets.h"
#include "support/widget_fixture.h"

namespace zo {
namespace {

using test::AddRect;
using test::Placement;

// Checks layout arithmetic from single rectangles up to whole canvases. PlaceRect turns anchors,
// pivot, position and size into a rectangle measured from the lower-left corner; LayoutOf applies
// this down a canvas tree, with the canvas scale and local scales, and gives screen pixels
// measured from the top left. The safe area tests turn edge insets into rectangles and then anchor
// a panel to one. The tables hold inputs beside results worked out by hand, and each row's text
// names the case that failed.
struct PlaceCase {
    const char* what;
    Placement p;
    Rect expected;  // lower-left corner and size in the parent's coordinates
    Vec2 pivotAt;
};

TEST(PlaceRect, AnchorsPivotAndOffsetsGiveExactRectangles) {
    const Rect parent{10.0f, 20.0f, 400.0f, 800.0f};
    // In the last row the anchors span x 210..410, a width of 200. The pivot lies a quarter of the
    // way in, at 260, and the position moves it to 264; the left edge is then 264 - 0.25 * 200 =
    // 214.
    const PlaceCase cases[] = {
        {"centred box", {}, {160.0f, 370.0f, 100.0f, 100.0f}, {210.0f, 420.0f}},
        {"top-left corner, pivot top-left",
         {{0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 100}},
         {30.0f, 690.0f, 200.0f, 100.0f},
         {30.0f, 790.0f}},
        {"bottom-right, pivot bottom-right",
         {{1, 0}, {1, 0}, {1, 0}, {-8, 8}, {50, 40}},
         {352.0f, 28.0f, 50.0f, 40.0f},
         {402.0f, 28.0f}},
        {"full stretch", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, parent, {210.0f, 420.0f}},
        {"stretch with 16 unit margins",
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-32, -32}},
         {26.0f, 36.0f, 368.0f, 768.0f},
         {210.0f, 420.0f}},
        {"top bar stretched across",
         {{0, 1}, {1, 1}, {0.5f, 1.0f}, {0, -10}, {0, 60}},
         {10.0f, 750.0f, 400.0f, 60.0f},
         {210.0f, 810.0f}},
        {"right half, pivot off-centre",
         {{0.5f, 0}, {1, 1}, {0.25f, 0.75f}, {4, 0}, {0, 0}},
         {214.0f, 20.0f, 200.0f, 800.0f},
         {264.0f, 620.0f}},
    };
    for (const PlaceCase& c : cases) {
        const RectPlacement r =
            PlaceRect(parent, c.p.anchorMin, c.p.anchorMax, c.p.pivot, c.p.anchoredPosition, c.p.sizeDelta);
        // Exact comparison works because the fractions are halves and quarters, which floats hold
        // without rounding.
        EXPECT_EQ(r.rect, c.expected) << c.what;
        EXPECT_EQ(r.pivotPosition, c.pivotAt) << c.what;
    }
}

TEST(RectTransform, OffsetsMoveOneCornerAndKeepTheOther) {
    RectTransform t;
    t.anchorMin = {0.0f, 0.0f};
    t.anchorMax = {1.0f, 1.0f};
    t.pivot = {0.25f, 0.5f};
    t.anchoredPosition = {3.0f, 4.0f};
    t.sizeDelta = {-20.0f, -10.0f};
    const Rect parent{0.0f, 0.0f, 200.0f, 100.0f};
    // The size is 180 x 90 and the pivot lands at (53, 54), so the rectangle runs from (8, 9) to
    // (188, 99).
    const Rect before = PlaceRect(parent, t).rect;
    // The left edge is already at 8, so the bottom edge is what moves, from 9 to 6. Height grows
    // to 93 and the top stays at 99, which means position and size must change together to make up
    // for the pivot.
    t.SetOffsetMin({8.0f, 6.0f});
    const Rect after = PlaceRect(parent, t).rect;
    EXPECT_EQ(after.x, 8.0f);
    EXPECT_EQ(after.y, 6.0f);
    EXPECT_EQ(after.x + after.width, before.x + before.width);
    EXPECT_EQ(after.y + after.height, before.y + before.height);
    // The arguments are margins, left and bottom first, then right and top: 200 - 10 - 30 = 160
    // wide and 100 - 20 - 40 = 40 high.
    t.SetStretch({10.0f, 20.0f}, {30.0f, 40.0f});
    EXPECT_EQ(PlaceRect(parent, t).rect, (Rect{10.0f, 20.0f, 160.0f, 40.0f}));
}

class CanvasLayout : public ::testing::Test {
protected:
    // Resets the safe area to the full screen as well, so a test that wants a smaller one must set
    // it after this call.
    void SetScreen(std::int32_t w, std::int32_t h) {
        world.screen().width = w;
        world.screen().height = h;
        world.screen().safeArea = {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
    }
    // An object without a layout fails the test and yields an empty rectangle, which avoids
    // reading an empty result.
    Rect ScreenRectOf(const GameObject& o) {
        const auto node = LayoutOf(o, world.screen());
        EXPECT_TRUE(node);
        return node ? node->ScreenRect() : Rect{};
    }
    World world;
    // Initialised from world, so it must stay declared after it.
    GameObject& canvas = test::MakeCanvas(world);
};

TEST_F(CanvasLayout, ScalesTheReferenceResolutionAndFlipsToScreenPixels) {
    GameObject& box = AddRect(world, canvas, "box", {{0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 100}});
    // The box hangs 30 units below the top edge. Its top is at 930 from the bottom of a 960 high
    // canvas, which is 30 from the top of the screen.
    EXPECT_EQ(ScreenRectOf(box), (Rect{20.0f, 30.0f, 200.0f, 100.0f}));
    SetScreen(1080, 1920);  // twice the reference: everything doubles
    EXPECT_EQ(canvas.GetComponent<Canvas>()->ScaleFactor(world.screen()), 2.0f);
    EXPECT_EQ(ScreenRectOf(box), (Rect{40.0f, 60.0f, 400.0f, 200.0f}));
}

TEST_F(CanvasLayout, MatchBlendsWidthAndHeightOnOtherShapes) {
    auto& c = *canvas.GetComponent<Canvas>();
    SetScreen(1080, 960);  // twice as wide, as high
    c.matchWidthOrHeight = 0.0f;
    EXPECT_EQ(c.ScaleFactor(world.screen()), 2.0f);
    c.matchWidthOrHeight = 1.0f;
    EXPECT_EQ(c.ScaleFactor(world.screen()), 1.0f);
    c.matchWidthOrHeight = 0.5f;
    // The blend is a geometric mean: scales of 2 and 1 give sqrt(2 * 1), about 1.414, where a
    // plain average would give 1.5.
    EXPECT_NEAR(c.ScaleFactor(world.screen()), std::sqrt(2.0f), 1e-6f);
    SetScreen(0, 0);
    EXPECT_EQ(c.ScaleFactor(world.screen()), 1.0f) << "a minimised window must not divide by zero";
}

TEST_F(CanvasLayout, LocalScaleScalesContentAboutThePivot) {
    // A dialog: a centred panel and its "content" child, which the dialog grows from nothing.
    GameObject& dialog = AddRect(world, canvas, "dialog", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    GameObject& content =
        AddRect(world, dialog, "content", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {400, 200}});
    // The button's lower-right corner sits 10 units in from that of the content, at (460, 470) in
    // screen pixels, so its upper-left corner is (360, 430).
    GameObject& button = AddRect(world, content, "button", {{1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 40}});
    EXPECT_EQ(ScreenRectOf(content), (Rect{70.0f, 280.0f, 400.0f, 200.0f}));
    EXPECT_EQ(ScreenRectOf(button), (Rect{360.0f, 430.0f, 100.0f, 40.0f}));

    content.SetLocalScale({0.5f, 0.5f, 1.0f});  // halfway: about the content's centre (270, 380)
    EXPECT_EQ(ScreenRectOf(content), (Rect{170.0f, 330.0f, 200.0f, 100.0f}));
    // Children shrink toward the content's pivot, not their own. The button's left edge was 90
    // right of the centre and is now 45, giving 315; its top was 50 below and is now 25, giving
    // 405.
    EXPECT_EQ(ScreenRectOf(button), (Rect{315.0f, 405.0f, 50.0f, 20.0f}));

    // At scale zero the button collapses to a point, and a hit test on that very point must still
    // fail.
    content.SetLocalScale({0.0f, 0.0f, 0.0f});
    const Rect gone = ScreenRectOf(button);
    EXPECT_EQ(gone.width, 0.0f);
    EXPECT_FALSE(HitRect(gone, {gone.x, gone.y})) << "a vanished widget claims no pixel";

    // An object without a layout rectangle fills its parent.
    content.SetLocalScale({1.0f, 1.0f, 1.0f});
    GameObject& plain = world.CreateObject("plain", &content);
    EXPECT_EQ(ScreenRectOf(plain), ScreenRectOf(content));
}

TEST_F(CanvasLayout, ObjectsOutsideACanvasHaveNoLayout) {
    GameObject& loose = world.CreateObject("loose");
    // The RectTransform is there, so the lack of a canvas above the object is the reason for the
    // empty result.
    loose.AddComponent<RectTransform>();
    EXPECT_FALSE(LayoutOf(loose, world.screen()));
}

TEST(SafeArea, InsetsGiveTheAreaFromTheLowerLeftCorner) {
    struct Case {
        const char* what;
        SafeAreaInsets insets;
        Rect expected;
    };
    // Insets are listed left, top, right, bottom, while the result starts at the lower left, so
    // its y is the bottom inset. For "every edge" the width is 1080 - 10 - 20 = 1050 and the
    // height 2200 - 80 - 40 = 2080. When the insets exceed the screen, the width stops at 0 and x
    // stays at the left inset.
    const Case cases[] = {
        {"no insets: the whole screen", {}, {0.0f, 0.0f, 1080.0f, 2200.0f}},
        {"a notch at the top, a bar at the bottom", {0.0f, 100.0f, 0.0f, 100.0f}, {0.0f, 100.0f, 1080.0f, 2000.0f}},
        {"every edge", {10.0f, 80.0f, 20.0f, 40.0f}, {10.0f, 40.0f, 1050.0f, 2080.0f}},
        {"negative insets count as none", {-5.0f, -5.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1080.0f, 2200.0f}},
        {"insets wider than the screen leave nothing", {800.0f, 0.0f, 800.0f, 0.0f}, {800.0f, 0.0f, 0.0f, 2200.0f}},
    };
    for (const Case& c : cases) EXPECT_EQ(SafeAreaFromInsets(1080, 2200, c.insets), c.expected) << c.what;
}

TEST(SafeArea, AWindowsInsetsCoverOnlyWhatReachesPastTheBarsBesideTheField) {
    struct Case {
        const char* what;
        SafeAreaInsets window;
        Rect field;  // in a 1170 x 2532 window (a 390 x 844 phone at three pixels a point)
        SafeAreaInsets expected;
    };
    // Each inset loses the gap between the field and that window edge, and stops at zero. With a
    // 300 notch, the field's top is at 226 + 2080 = 2306, leaving a bar of 2532 - 2306 = 226, so
    // 74 reaches into the field.
    const Case cases[] = {
        {"a notch and a gesture bar within the bars above and below the field",
         {0.0f, 141.0f, 0.0f, 102.0f},
         {0.0f, 226.0f, 1170.0f, 2080.0f},
         {0.0f, 0.0f, 0.0f, 0.0f}},
        {"a field that fills the window keeps the window's insets",
         {0.0f, 141.0f, 0.0f, 102.0f},
         {0.0f, 0.0f, 1170.0f, 2532.0f},
         {0.0f, 141.0f, 0.0f, 102.0f}},
        {"a notch deeper than the bar reaches into the field by the difference",
         {0.0f, 300.0f, 0.0f, 0.0f},
         {0.0f, 226.0f, 1170.0f, 2080.0f},
         {0.0f, 74.0f, 0.0f, 0.0f}},
        {"landscape: a notch at the side within the bar beside the field",
         {141.0f, 0.0f, 141.0f, 63.0f},
         {300.0f, 0.0f, 570.0f, 2532.0f},
         {0.0f, 0.0f, 0.0f, 63.0f}},
        {"negative and NaN insets count as none",
         {-10.0f, std::nanf(""), 0.0f, 0.0f},
         {0.0f, 0.0f, 1170.0f, 2532.0f},
         {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const SafeAreaInsets got = FieldInsetsFromWindow(c.window, c.field, 1170.0f, 2532.0f);
        // NaN equals nothing, itself included, so a NaN that got through would fail these
        // comparisons.
        EXPECT_EQ(got.left, c.expected.left) << c.what;
        EXPECT_EQ(got.top, c.expected.top) << c.what;
        EXPECT_EQ(got.right, c.expected.right) << c.what;
        EXPECT_EQ(got.bottom, c.expected.bottom) << c.what;
    }
}

TEST_F(CanvasLayout, APanelAnchoredToTheSafeAreaCoversExactlyIt) {
    SetScreen(1080, 2200);
    const Rect safe = SafeAreaFromInsets(1080, 2200, {0.0f, 100.0f, 0.0f, 100.0f});
    world.screen().safeArea = safe;
    // What the SafeArea component does: anchors = the safe area as fractions of the screen.
    const float w = 1080.0f, h = 2200.0f;
    // Anchors are fractions of the parent, so the canvas scale cancels out even though this screen
    // has another shape than the reference. With zero position and size the panel's edges lie
    // right on the anchors: 100 / 2200 = 0.04545 and 2100 / 2200 = 0.95455.
    GameObject& panel = AddRect(world, canvas, "panel",
                                {{safe.x / w, safe.y / h},
                                 {(safe.x + safe.width) / w, (safe.y + safe.height) / h},
                                 {0.5f, 0.5f},
                                 {0, 0},
                                 {0, 0}});
    const auto* t = panel.GetComponent<RectTransform>();
    EXPECT_NEAR(t->anchorMin.y, 0.04545f, 1e-5f);
    EXPECT_NEAR(t->anchorMax.y, 0.95455f, 1e-5f);
    const Rect r = ScreenRectOf(panel);
    const Rect expected = SafeAreaTopLeft(world.screen());
    EXPECT_EQ(expected, (Rect{0.0f, 100.0f, 1080.0f, 2000.0f}));
    // Dividing into fractions and scaling back rounds a little, hence a tolerance here.
    EXPECT_NEAR(r.x, expected.x, 1e-3f);
    EXPECT_NEAR(r.y, expected.y, 1e-3f);
    EXPECT_NEAR(r.width, expected.width, 1e-3f);
    EXPECT_NEAR(r.height, expected.height, 1e-3f);
}

TEST(SafeArea, ScreenSafeAreaIsClippedToTheScreen) {
    ScreenInfo s;
    s.width = 540;
    s.height = 960;
    // Sticks out on the left, right and top. Clipping x -10..590 and y 900..1100 leaves 0..540 and
    // 900..960, a strip 60 high that touches the top edge, so its y measured from the top is 0.
    s.safeArea = {-10.0f, 900.0f, 600.0f, 200.0f};
    EXPECT_EQ(ScreenSafeArea(s), (Rect{0.0f, 900.0f, 540.0f, 60.0f}));
    EXPECT_EQ(SafeAreaTopLeft(s), (Rect{0.0f, 0.0f, 540.0f, 60.0f}));
}

}  // namespace
}  // namespace zo
