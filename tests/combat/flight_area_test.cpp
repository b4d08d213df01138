// Where the player's ship may fly: the room its centre has once all of its sprite must stay in
// the area, and the area the strips along the view's edges leave.
#include "combat/flight_area.h"

#include <gtest/gtest.h>

#include "battle_fixture.h"

namespace zo {
namespace {

// Checks flight-area geometry against rectangles worked out by hand, each side within 1e-4 and
// labelled with its case. The bounds and clamping tests are plain arithmetic and need no world.
// The last test takes its world and camera from the Battle fixture, sets the covered strips in
// screen pixels and expects the area in world units.
void ExpectRect(const Rect& actual, const Rect& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-4f) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-4f) << what;
}

TEST(ShipCentreBounds, KeepEveryPartOfTheSpriteInsideTheArea) {
    const Rect area{-3.0f, -6.0f, 6.0f, 12.0f};
    struct Case {
        const char* what;
        Vec2 centre;
        // In world coordinates at the ship's present centre, so only its offset from that centre
        // matters.
        std::optional<Rect> extent;
        Rect expected;
    };
    // In the long-nose case the sprite reaches 0.8 left and 0.2 right of the centre, so x may run
    // from -3 + 0.8 = -2.2 to 3 - 0.2 = 2.8, a width of 5.
    const Case cases[] = {
        {"no sprite: the centre itself", {0, 0}, std::nullopt, area},
        {"a centred ship 1 x 1", {0, 0}, Rect{-0.5f, -0.5f, 1, 1}, {-2.5f, -5.5f, 5, 11}},
        {"the extent moves with the ship", {10, -20}, Rect{9.5f, -20.5f, 1, 1}, {-2.5f, -5.5f, 5, 11}},
        {"an off-centre sprite (a long nose, wings to the left)",
         {0, 0},
         Rect{-0.8f, -0.4f, 1.0f, 1.4f},
         {-2.2f, -5.6f, 5.0f, 10.6f}},
        {"wider than the area: held in the middle", {0, 0}, Rect{-4, -1, 8, 2}, {0, -5, 0, 10}},
        {"wider and off-centre: the sprite is centred", {0, 0}, Rect{-5, -1, 8, 2}, {1, -5, 0, 10}},
    };
    for (const Case& c : cases) ExpectRect(ShipCentreBounds(area, c.centre, c.extent), c.expected, c.what);
}

TEST(ShipCentreBounds, ClampingMovesOnlyTheAxesThatAreOut) {
    const Rect bounds{-2.5f, -5.5f, 5.0f, 11.0f};
    EXPECT_EQ(ClampInto({1, 2}, bounds), (Vec2{1, 2}));
    EXPECT_EQ(ClampInto({-9, 2}, bounds), (Vec2{-2.5f, 2}));
    EXPECT_EQ(ClampInto({9, -9}, bounds), (Vec2{2.5f, -5.5f}));
    EXPECT_EQ(ClampInto({0, 9}, bounds), (Vec2{0, 5.5f}));
}

class FlightArea : public test::Battle {};

TEST_F(FlightArea, IsTheViewLessTheStripsItsEdgesAreCoveredBy) {
    // The default camera shows 10 units of height on the 540 x 960 screen: 96 pixels a unit.
    const Rect view = camera->WorldViewRect();
    ExpectRect(PlayerFlightArea(world, *camera), view, "nothing covered: the whole view");
    // 96 pixels raise the lower edge by 1 unit and 48 lower the upper edge by 0.5, so the height
    // shrinks by 1.5.
    world.screen().coveredBottom = 96.0f;
    world.screen().coveredTop = 48.0f;
    ExpectRect(PlayerFlightArea(world, *camera), {view.x, view.y + 1.0f, view.width, view.height - 1.5f},
               "an ad banner's strips");
    // 900 pixels would be 9.375 of the 10 units from each side; each strip stops at 5, leaving a
    // height of 0, not a negative one.
    world.screen().coveredBottom = 900.0f;
    world.screen().coveredTop = 900.0f;
    ExpectRect(PlayerFlightArea(world, *camera), {view.x, view.y + 5.0f, view.width, 0.0f},
               "however much is covered, neither edge passes the middle");
}

}  // namespace
}  // namespace zo
