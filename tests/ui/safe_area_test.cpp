#include "ui/safe_area.h"

#include <gtest/gtest.h>

#include "platform/core/safe_area_insets.h"
#include "platform/core/world.h"
#include "platform/widgets/rect_transform.h"

namespace zo {
namespace {

TEST(SafeArea, AnchorsAreTheSafeAreaAsFractionsOfTheScreen) {
    struct Case {
        std::int32_t width, height;
        Rect safeArea;
        Vec2 anchorMin, anchorMax;
    };
    const Case cases[] = {
        {1080, 2200, {0, 0, 1080, 2200}, {0, 0}, {1, 1}},
        {1080, 2200, {0, 100, 1080, 2000}, {0, 0.0454545f}, {1, 0.9545454f}},
        {540, 960, {20, 40, 500, 880}, {20.0f / 540, 40.0f / 960}, {520.0f / 540, 920.0f / 960}},
        // Reported as all zero: nothing to fit, the authored anchors stay.
        {1080, 2200, {0, 0, 0, 0}, {0.25f, 0.25f}, {0.75f, 0.75f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.safeArea.x << "," << c.safeArea.y << " " << c.safeArea.width << "x"
                                        << c.safeArea.height);
        World world;
        world.screen().width = c.width;
        world.screen().height = c.height;
        world.screen().safeArea = c.safeArea;
        GameObject& panel = world.CreateObject("panel");
        panel.SetActive(false);
        auto& rect = panel.AddComponent<RectTransform>();
        rect.anchorMin = {0.25f, 0.25f};
        rect.anchorMax = {0.75f, 0.75f};
        panel.AddComponent<SafeArea>();
        panel.SetActive(true);
        EXPECT_NEAR(rect.anchorMin.x, c.anchorMin.x, 1e-5f);
        EXPECT_NEAR(rect.anchorMin.y, c.anchorMin.y, 1e-5f);
        EXPECT_NEAR(rect.anchorMax.x, c.anchorMax.x, 1e-5f);
        EXPECT_NEAR(rect.anchorMax.y, c.anchorMax.y, 1e-5f);
    }
}

// A phone with a notch only at the top and one with a home bar only at the bottom: the panel gives
// up the top of the screen on the first and the bottom on the second, never the other way round.
TEST(SafeArea, ATopInsetAndABottomInsetGiveUpOppositeEnds) {
    struct Case {
        const char* label;
        SafeAreaInsets insets;
        Vec2 anchorMin, anchorMax;
    };
    const Case cases[] = {
        {"top only", {0, 110, 0, 0}, {0, 0}, {1, 2090.0f / 2200}},
        {"bottom only", {0, 0, 0, 66}, {0, 66.0f / 2200}, {1, 1}},
        {"left only", {54, 0, 0, 0}, {0.05f, 0}, {1, 1}},
        {"right only", {0, 0, 54, 0}, {0, 0}, {0.95f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        World world;
        world.screen().width = 1080;
        world.screen().height = 2200;
        world.screen().safeArea = SafeAreaFromInsets(1080, 2200, c.insets);
        GameObject& panel = world.CreateObject("panel");
        panel.SetActive(false);
        auto& rect = panel.AddComponent<RectTransform>();
        panel.AddComponent<SafeArea>();
        panel.SetActive(true);
        EXPECT_NEAR(rect.anchorMin.x, c.anchorMin.x, 1e-5f);
        EXPECT_NEAR(rect.anchorMin.y, c.anchorMin.y, 1e-5f);
        EXPECT_NEAR(rect.anchorMax.x, c.anchorMax.x, 1e-5f);
        EXPECT_NEAR(rect.anchorMax.y, c.anchorMax.y, 1e-5f);
    }
}

}  // namespace
}  // namespace zo
