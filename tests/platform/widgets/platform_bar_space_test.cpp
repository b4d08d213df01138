// A panel keeps clear of the strip an outside platform's bar covers (a banner), and goes back to its
// authored layout when the bar goes.
#include "platform/widgets/platform_bar_space.h"

#include <gtest/gtest.h>

#include "platform/widgets/layout.h"
#include "support/widget_fixture.h"

namespace zo {
namespace {

TEST(PlatformBarSpace, APanelMovesItsEdgeToTheBarsAndBack) {
    World world;
    GameObject& canvas = test::MakeCanvas(world);
    // A full-screen panel with a button at its bottom edge.
    GameObject& panel = test::AddRect(world, canvas, "panel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    auto& space = panel.AddComponent<PlatformBarSpace>();
    GameObject& low = test::AddRect(world, panel, "low", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 10}, {100, 50}});
    auto lowTop = [&] { return LayoutOf(low, world.screen())->ScreenRect().y; };

    world.screen().coveredBottom = 75.0f;
    world.Step();
    EXPECT_FLOAT_EQ(space.bottomInset(), 75.0f);
    EXPECT_FLOAT_EQ(lowTop(), 960.0f - 75.0f - 10.0f - 50.0f);
    world.Step();
    EXPECT_FLOAT_EQ(space.bottomInset(), 75.0f) << "steady, not moved again";

    world.screen() = {1080, 1920, {0, 0, 1080, 1920}};  // twice the pixels: the same canvas units
    world.screen().coveredBottom = 150.0f;
    world.Step();
    EXPECT_FLOAT_EQ(space.bottomInset(), 75.0f);

    world.screen().coveredBottom = 0.0f;  // no banner loaded: the authored layout again
    world.screen().coveredTop = 150.0f;
    world.Step();
    EXPECT_FLOAT_EQ(space.bottomInset(), 0.0f);
    EXPECT_FLOAT_EQ(space.topInset(), 75.0f);
    EXPECT_FLOAT_EQ(lowTop(), 1920.0f - 120.0f);
}

TEST(PlatformBarSpace, APanelAlreadyClearOfTheBarStays) {
    World world;
    GameObject& canvas = test::MakeCanvas(world);
    // A safe-area panel that ends 100 pixels above the bottom: a 75-pixel bar does not reach it.
    GameObject& panel = test::AddRect(world, canvas, "panel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 50}, {0, -100}});
    auto& space = panel.AddComponent<PlatformBarSpace>();
    world.screen().coveredBottom = 75.0f;
    world.Step();
    EXPECT_FLOAT_EQ(space.bottomInset(), 0.0f);
    world.screen().coveredBottom = 130.0f;
    world.Step();
    EXPECT_FLOAT_EQ(space.bottomInset(), 30.0f);
}

}  // namespace
}  // namespace zo
