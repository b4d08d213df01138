// The platform layer in front of the game: a modal overlay takes presses, key downs, the pad and
// scripted clicks first; releases still reach the game; a non-modal overlay takes nothing.
#include "platform/widgets/platform_layer.h"

#include <gtest/gtest.h>

#include "platform/input/input_system.h"
#include "platform/widgets/button.h"
#include "support/widget_fixture.h"

namespace zo {
namespace {

using P = TouchPhase;

/// Two buttons side by side in the middle of the screen; records what happens to it.
class TestOverlay final : public PlatformOverlay {
public:
    bool showing = true;
    bool modal = true;
    std::vector<std::string> events;

    TestOverlay() { _buttons = {{"ok_button", {100, 400, 150, 60}, true}, {"no_button", {290, 400, 150, 60}, true}}; }
    bool Showing() const override { return showing; }
    bool Modal() const override { return modal; }
    void Draw(const OverlayFrame&) override {}
    void OnButton(std::string_view name) override { events.push_back(std::string(name)); }
    void OnBack() override { events.push_back("back"); }
    void OnScroll(float rows) override { events.push_back(rows > 0 ? "down" : "up"); }
};

class PlatformLayerInput : public ::testing::Test {
protected:
    PlatformLayerInput() {
        input.SetPlatformLayer(&layer);
        layer.Add(overlay);
        // A game button under the overlay's "ok" button (canvas units, y up: screen y 380 to 480).
        GameObject& under = test::AddBox(world, canvas, "game_button", {175, 530}, {200, 100});
        under.AddComponent<UiImage>();
        under.AddComponent<Button>().onClick.push_back(test::BindProbe(probeObject, "Clicked"));
    }
    void Tap(std::int32_t finger, Vec2 at) {
        input.Push(InputEvent::TouchAt(finger, P::Began, at));
        world.Step();
        input.Push(InputEvent::TouchAt(finger, P::Ended, at));
        world.Step();
    }
    void Key(const char* name) {
        input.Push(InputEvent::Key(name, true));
        input.Push(InputEvent::Key(name, false));
        world.Step();
    }

    World world;
    InputSystem input{world};
    PlatformLayer layer;
    TestOverlay overlay;
    GameObject& probeObject = world.CreateObject("probe");
    test::Probe& probe = probeObject.AddComponent<test::Probe>();
    GameObject& canvas = test::MakeCanvas(world);
};

TEST_F(PlatformLayerInput, AModalOverlayTakesTouchesKeysAndClicksBeforeTheGame) {
    Tap(0, {175, 430});
    EXPECT_EQ(overlay.events, (std::vector<std::string>{"ok_button"}));
    EXPECT_TRUE(probe.calls.empty()) << "the game's button under it is not pressed";

    // The keys: the focus starts on the first button, Right moves it, Return clicks it.
    Key("Right");
    Key("Return");
    Key("Escape");
    Key("Down");
    input.Push(InputEvent::WheelRows(-3.0f));  // the mouse wheel, turned up
    world.Step();
    EXPECT_EQ(overlay.events, (std::vector<std::string>{"ok_button", "no_button", "back", "down", "up"}));
    EXPECT_FALSE(input.GetKeyDown("Escape"));

    // The pad: the stick pushed left moves the focus back, A clicks.
    input.Push(InputEvent::AxisValue("Horizontal", -1.0f));
    world.Step();
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f) << "the game's ship is not steered";
    input.Push(InputEvent::AxisValue("Jump", 1.0f));
    world.Step();
    EXPECT_EQ(overlay.events.back(), "ok_button");

    input.Push(InputEvent::ClickOn("no_button"));
    input.Push(InputEvent::ClickOn("game_button"));
    world.Step();
    EXPECT_EQ(overlay.events.back(), "no_button");
    EXPECT_TRUE(probe.calls.empty()) << "a scripted click on the game behind the overlay is refused";
}

TEST_F(PlatformLayerInput, ABannerAddedBelowStaysUnderAViewOpenedBeforeIt) {
    TestOverlay banner;
    banner.modal = false;
    layer.AddBelow(banner);
    EXPECT_EQ(layer.Front(), &overlay);
    Tap(0, {175, 430});
    EXPECT_EQ(overlay.events, (std::vector<std::string>{"ok_button"})) << "the view on top takes the tap";
    EXPECT_TRUE(banner.events.empty());
    layer.Remove(banner);
}

TEST_F(PlatformLayerInput, APressSlidOffAButtonClicksNothingAndAHiddenOverlayLetsEverythingThrough) {
    input.Push(InputEvent::TouchAt(0, P::Began, {175, 430}));
    world.Step();
    input.Push(InputEvent::TouchAt(0, P::Moved, {175, 600}));
    world.Step();
    input.Push(InputEvent::TouchAt(0, P::Ended, {175, 600}));
    world.Step();
    EXPECT_TRUE(overlay.events.empty());

    overlay.modal = false;  // a toast: shows, takes nothing
    Tap(1, {175, 430});
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"Clicked"}));
    overlay.showing = false;
    Tap(1, {175, 430});
    EXPECT_EQ(probe.calls.size(), 2u);
    EXPECT_TRUE(overlay.events.empty());
}

TEST_F(PlatformLayerInput, AKeyHeldWhenTheOverlayOpensIsReleasedForTheGame) {
    overlay.showing = false;
    input.Push(InputEvent::Key("Left", true));
    world.Step();
    EXPECT_TRUE(input.GetKey("Left"));
    overlay.showing = true;
    input.Push(InputEvent::Key("Left", false));
    world.Step();
    EXPECT_FALSE(input.GetKey("Left"));
    // A finger the game had before the overlay opened is followed by the game to its end.
    overlay.showing = false;
    input.Push(InputEvent::TouchAt(2, P::Began, {175, 430}));
    world.Step();
    overlay.showing = true;
    input.Push(InputEvent::TouchAt(2, P::Ended, {175, 430}));
    world.Step();
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"Clicked"}));
}

}  // namespace
}  // namespace zo
