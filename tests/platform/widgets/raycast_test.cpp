// Which widget a touch lands on, and whether a point is over the interface.
#include "platform/widgets/raycast.h"

#include <gtest/gtest.h>

#include "platform/widgets/button.h"
#include "platform/widgets/text.h"
#include "support/widget_fixture.h"

namespace zo {
namespace {

using test::AddBox;

// Screen points (top-left origin) for canvas points (lower-left origin) on the 540 x 960 screen.
using test::Screen;

// Finds the widget under a screen point and checks which one wins when several overlap. The tests
// build boxes below the fixture's canvas, give them graphics or buttons, and then ask
// RaycastInterface for the object hit and PointerHandlerFor for the component that would receive
// the touch. Boxes are placed from the lower-left corner of their parent, and Screen converts a
// canvas point into the top-left coordinates the raycast takes.
class Raycast : public ::testing::Test {
protected:
    World world;
    GameObject& canvas = test::MakeCanvas(world);
};

TEST_F(Raycast, TheTopmostCatchingWidgetWins) {
    GameObject& panel = AddBox(world, canvas, "panel", {270, 480}, {400, 400});
    panel.AddComponent<UiImage>();
    // (200, 200) counts from the panel's corner at (70, 280), which puts the button's centre at
    // canvas point (270, 480).
    GameObject& button = AddBox(world, panel, "button", {200, 200}, {100, 50});  // centre of the panel
    button.AddComponent<UiImage>();
    button.AddComponent<Button>();
    GameObject& label = AddBox(world, button, "label", {50, 25}, {100, 50});
    label.AddComponent<Text>().text = "OK";

    EXPECT_EQ(RaycastInterface(world, Screen(270, 480)), &button) << "a label does not catch touches by default";
    EXPECT_EQ(PointerHandlerFor(RaycastInterface(world, Screen(270, 480))), button.GetComponent<Button>());
    // Inside the panel, which spans x 70..470, but left of the button, which starts at x 220.
    EXPECT_EQ(RaycastInterface(world, Screen(100, 300)), &panel);
    EXPECT_EQ(RaycastInterface(world, Screen(20, 20)), nullptr);
    EXPECT_FALSE(IsPointOverInterface(world, Screen(20, 20)));

    label.GetComponent<Text>()->raycastTarget = true;
    // The hit object is now the label itself; the handler is found by going up from it to the
    // button.
    EXPECT_EQ(RaycastInterface(world, Screen(270, 480)), &label);
    EXPECT_EQ(PointerHandlerFor(&label), button.GetComponent<Button>()) << "touches on a label reach its button";
}

TEST_F(Raycast, EdgesBelongToOneWidgetOnly) {
    GameObject& left = AddBox(world, canvas, "left", {100, 480}, {100, 100});    // x 50..150
    GameObject& right = AddBox(world, canvas, "right", {200, 480}, {100, 100});  // x 150..250
    left.AddComponent<UiImage>();
    right.AddComponent<UiImage>();
    // A box owns its left edge but not its right one, so the shared x 150 goes to one box and x
    // 250 to none.
    EXPECT_EQ(RaycastInterface(world, Screen(150, 480)), &right);
    EXPECT_EQ(RaycastInterface(world, Screen(149.9f, 480)), &left);
    EXPECT_EQ(RaycastInterface(world, Screen(50, 480)), &left);
    EXPECT_EQ(RaycastInterface(world, Screen(250, 480)), nullptr);
}

TEST_F(Raycast, HiddenDisabledAndDecorativeWidgetsLetTouchesThrough) {
    GameObject& box = AddBox(world, canvas, "box", {270, 480}, {200, 200});
    auto& image = box.AddComponent<UiImage>();
    const Vec2 p = Screen(270, 480);
    // Fatal, because the nullptr results below mean something only if the box can be hit at first.
    ASSERT_EQ(RaycastInterface(world, p), &box);

    image.raycastTarget = false;
    EXPECT_EQ(RaycastInterface(world, p), nullptr) << "decoration";
    auto& button = box.AddComponent<Button>();
    EXPECT_EQ(RaycastInterface(world, p), &box) << "an interactable button catches touches without a graphic";
    // The button stays non-interactable from here on, so the remaining steps depend on the image
    // alone. Each step undoes the previous switch before it tries the next.
    button.interactable = false;
    EXPECT_EQ(RaycastInterface(world, p), nullptr);
    image.raycastTarget = true;
    image.SetEnabled(false);
    EXPECT_EQ(RaycastInterface(world, p), nullptr) << "a disabled graphic";
    image.SetEnabled(true);
    box.SetActive(false);
    EXPECT_EQ(RaycastInterface(world, p), nullptr) << "an inactive object";
    box.SetActive(true);
    box.SetLocalScale({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(RaycastInterface(world, p), nullptr) << "a dialog shrunk to nothing";
    box.SetLocalScale({1.0f, 1.0f, 1.0f});
    canvas.GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(RaycastInterface(world, p), nullptr) << "a disabled canvas";
}

TEST_F(Raycast, LaterAndHigherSortedCanvasesLieAbove) {
    GameObject& low = AddBox(world, canvas, "low", {270, 480}, {200, 200});
    low.AddComponent<UiImage>();
    GameObject& overlay = test::MakeCanvas(world, "overlay");
    GameObject& high = AddBox(world, overlay, "high", {270, 480}, {200, 200});
    high.AddComponent<UiImage>();
    EXPECT_EQ(RaycastInterface(world, Screen(270, 480)), &high) << "same sorting order: the later canvas";
    // The overlay keeps its default order, so the explicit 5 outranks the later creation.
    canvas.GetComponent<Canvas>()->sortingOrder = 5;
    EXPECT_EQ(RaycastInterface(world, Screen(270, 480)), &low);
}

}  // namespace
}  // namespace zo
