// Buttons, toggles and sliders worked through the pointer router (as the input facility does
// every frame) and by name, and the calls they make to their bound operations.
#include <gtest/gtest.h>

#include <limits>

#include "platform/widgets/button.h"
#include "platform/widgets/click_object.h"
#include "platform/widgets/pointer_router.h"
#include "platform/widgets/slider.h"
#include "platform/widgets/toggle.h"
#include "support/widget_fixture.h"

namespace zo {
namespace {

using test::AddBox;
using test::AddRect;
using test::BindProbe;
using test::Probe;
using test::Screen;
using test::TouchOf;
using Calls = std::vector<std::string>;

// Drives buttons, toggles and sliders with made-up touches and checks the calls they make. Finger
// and Tap feed the router one frame at a time; the router finds the widget and passes the press,
// drag or release to it, and the widget runs its bound operations on the probe, which records them
// as strings. The router remembers fingers between frames, so the order of phases matters within a
// test. ClickObject reaches the same bound operations by name, without a touch position.
class Widgets : public ::testing::Test {
protected:
    // One frame of the router with a single finger.
    void Finger(TouchPhase phase, Vec2 at, std::int32_t id = 0) {
        // The frame holds this touch alone, so any other finger still down would count as
        // vanished. Tests with two fingers call the router directly.
        const Touch t = TouchOf(id, phase, at);
        router.Process(world, std::span<const Touch>(&t, 1));
    }
    void Tap(Vec2 at) {
        Finger(TouchPhase::Began, at);
        Finger(TouchPhase::Ended, at);
    }
    Button& MakeButton(std::string name, Vec2 center) {
        GameObject& o = AddBox(world, canvas, std::move(name), center, {100, 50});
        o.AddComponent<UiImage>();
        auto& b = o.AddComponent<Button>();
        // The buttons made here share one probe and operation, so the recorded calls tell how many
        // clicks happened but not which button made them.
        b.onClick.push_back(BindProbe(probeObject, "Clicked"));
        return b;
    }

    // The world comes first because the canvas and probe below are created in it, and it outlives
    // the router when the fixture is destroyed.
    World world;
    GameObject& canvas = test::MakeCanvas(world);
    GameObject& probeObject = world.CreateObject("probe");
    Probe& probe = probeObject.AddComponent<Probe>();
    PointerRouter router;
};

TEST_F(Widgets, AButtonClicksOnPressAndReleaseInside) {
    Button& button = MakeButton("ok", {270, 480});
    Tap(Screen(270, 480));
    EXPECT_EQ(probe.calls, Calls{"Clicked"});

    probe.calls.clear();
    Finger(TouchPhase::Began, Screen(270, 480));
    EXPECT_TRUE(button.isPressed());
    EXPECT_EQ(button.StateColor(), button.pressedColor);
    // The finger slides 220 units up, far beyond the button's half height of 25, so the release
    // falls outside.
    Finger(TouchPhase::Moved, Screen(270, 700));
    Finger(TouchPhase::Ended, Screen(270, 700));
    EXPECT_TRUE(probe.calls.empty()) << "released off the button";
    EXPECT_FALSE(button.isPressed());

    // The press lands on nothing, so no widget owns this finger when it is lifted over the button.
    Finger(TouchPhase::Began, Screen(270, 700));
    Finger(TouchPhase::Ended, Screen(270, 480));
    EXPECT_TRUE(probe.calls.empty()) << "pressed elsewhere, released on it";

    Finger(TouchPhase::Began, Screen(270, 480));
    Finger(TouchPhase::Canceled, Screen(270, 480));
    EXPECT_TRUE(probe.calls.empty()) << "a cancelled touch clicks nothing";

    Finger(TouchPhase::Began, Screen(270, 480));
    // A touch missing from the list ends the press as a cancel would: the pressed state clears and
    // no click is made.
    router.Process(world, {});  // the finger vanished without an end
    EXPECT_FALSE(button.isPressed());
    EXPECT_TRUE(probe.calls.empty());
}

TEST_F(Widgets, ANonInteractableButtonShowsItAndDoesNothing) {
    Button& button = MakeButton("ok", {270, 480});
    button.interactable = false;
    Tap(Screen(270, 480));
    EXPECT_TRUE(probe.calls.empty());
    EXPECT_EQ(button.StateColor(), button.disabledColor);
    // StateColor just picks the colour; this call writes it to the image as its tint.
    button.UpdateVisuals();
    EXPECT_EQ(button.gameObject().GetComponent<UiImage>()->tint(), button.disabledColor);

    // Interactable again, but switched off between press and release: no click.
    button.interactable = true;
    Finger(TouchPhase::Began, Screen(270, 480));
    // Interactability counts at release as well as at press, so a button switched off while held
    // stays silent.
    button.interactable = false;
    Finger(TouchPhase::Ended, Screen(270, 480));
    EXPECT_TRUE(probe.calls.empty());
}

TEST_F(Widgets, TwoFingersPressTwoButtonsIndependently) {
    Button& a = MakeButton("a", {100, 480});
    Button& b = MakeButton("b", {400, 480});
    Touch both[] = {TouchOf(0, TouchPhase::Began, Screen(100, 480)), TouchOf(1, TouchPhase::Began, Screen(400, 480))};
    router.Process(world, both);
    EXPECT_TRUE(a.isPressed() && b.isPressed());
    // The array is reused, so ids and positions stay the same. Finger 0 rests while finger 1
    // lifts, and one click with button a still pressed shows that presses are tracked per finger.
    both[0].phase = TouchPhase::Stationary;
    both[1].phase = TouchPhase::Ended;
    router.Process(world, both);
    EXPECT_EQ(probe.calls, Calls{"Clicked"});
    EXPECT_TRUE(a.isPressed());
    EXPECT_FALSE(b.isPressed());
}

TEST_F(Widgets, ACopyOfAPressedButtonIsNotPressed) {
    Button& button = MakeButton("ok", {270, 480});
    // Set on the original so that the copy has a value to carry over, in contrast to the pressed
    // state, which must not be copied.
    button.pressedColor = {0.5f, 0.5f, 0.5f, 1.0f};
    Finger(TouchPhase::Began, Screen(270, 480));
    ASSERT_TRUE(button.isPressed());
    auto* copy = world.Instantiate(button.gameObject(), &canvas).GetComponent<Button>();
    EXPECT_FALSE(copy->isPressed());
    EXPECT_EQ(copy->pressedColor, button.pressedColor);
    // The original's finger is never lifted, so the single recorded call comes from the copy.
    copy->Press();
    EXPECT_EQ(probe.calls, Calls{"Clicked"}) << "the copy keeps its bound calls";
}

TEST_F(Widgets, HoverHighlightsTheWidgetUnderTheMouse) {
    Button& button = MakeButton("ok", {270, 480});
    // No touches, just a mouse position as the third argument: hovering changes the colour without
    // a press.
    router.Process(world, {}, Screen(270, 480));
    EXPECT_EQ(button.StateColor(), button.highlightedColor);
    router.Process(world, {}, Screen(10, 10));
    EXPECT_EQ(button.StateColor(), button.normalColor);
}

TEST_F(Widgets, AToggleFlipsShowsItsMarkAndPassesItsState) {
    GameObject& o = AddBox(world, canvas, "toggle", {270, 480}, {60, 60});
    o.AddComponent<UiImage>();
    GameObject& mark = AddBox(world, o, "mark", {30, 30}, {40, 40});
    auto& check = mark.AddComponent<UiImage>();
    auto& toggle = o.AddComponent<Toggle>();
    toggle.graphic = &check;
    toggle.onValueChanged.push_back(BindProbe(probeObject, "Flag"));
    // Applies the starting state to the mark, since assigning graphic is a plain pointer write
    // that does not touch its alpha.
    toggle.UpdateVisuals();
    EXPECT_TRUE(toggle.isOn());
    EXPECT_EQ(check.alpha(), 1.0f);

    // The point lies within the mark as well as the box around it, and the toggle must get the tap
    // in both cases.
    Tap(Screen(270, 480));
    EXPECT_FALSE(toggle.isOn());
    EXPECT_EQ(check.alpha(), 0.0f);
    Tap(Screen(270, 480));
    EXPECT_EQ(probe.calls, (Calls{"Flag:false", "Flag:true"}));

    probe.calls.clear();
    toggle.SetIsOn(true);
    EXPECT_TRUE(probe.calls.empty()) << "no change, no call";
    toggle.SetIsOn(false);
    // Changes the state and the mark but makes no call, so the list keeps the single "Flag:false"
    // from the line before.
    toggle.SetIsOnWithoutNotify(true);
    EXPECT_EQ(probe.calls, Calls{"Flag:false"});
    EXPECT_EQ(check.alpha(), 1.0f);
}

// Adds a slider with a fill that starts stretched over its whole area. The slider shows its value
// by moving the fill's anchors, so the tests read fillRect, which points to the same RectTransform
// the slider drives. The inherited probe records value changes as "Number:" and six decimals.
class SliderTest : public Widgets {
protected:
    // A 400 x 20 bar from x = 70 to 470 at y = 480, a fill area spanning it, and a fill inside.
    void SetUp() override {
        GameObject& o = AddBox(world, canvas, "slider", {270, 480}, {400, 20});
        slider = &o.AddComponent<Slider>();
        GameObject& area = AddRect(world, o, "fill_area", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        GameObject& fill = AddRect(world, area, "fill", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        fill.AddComponent<UiImage>();
        slider->fillRect = fill.GetComponent<RectTransform>();
        slider->onValueChanged.push_back(BindProbe(probeObject, "Number"));
        fillRect = fill.GetComponent<RectTransform>();
    }
    Slider* slider = nullptr;
    RectTransform* fillRect = nullptr;
};

TEST_F(SliderTest, DraggingSetsTheValueAndNotifies) {
    // (170 - 70) / 400 = 0.25 of the bar, and with the default range the value equals that
    // fraction.
    Finger(TouchPhase::Began, Screen(170, 480));  // a quarter of the way
    EXPECT_EQ(slider->value(), 0.25f);
    EXPECT_EQ(fillRect->anchorMax.x, 0.25f);
    Finger(TouchPhase::Moved, Screen(370, 600));  // off the bar vertically: still dragging
    EXPECT_EQ(slider->value(), 0.75f);
    // (900 - 70) / 400 is about 2.08 and is clamped to 1. The release at the same place changes
    // nothing, so there is no fourth call.
    Finger(TouchPhase::Moved, Screen(900, 480));  // past the end
    EXPECT_EQ(slider->value(), 1.0f);
    Finger(TouchPhase::Ended, Screen(900, 480));
    EXPECT_EQ(probe.calls, (Calls{"Number:0.250000", "Number:0.750000", "Number:1.000000"}));
}

TEST_F(SliderTest, SettingFromCodeClampsAndNotifiesOnChangeOnly) {
    // Five sets give two calls: the repeated 0.5 is no change, -0.3 is clamped to 0 and reported
    // as such, NaN makes no call, and the last one is silent by request.
    slider->SetValue(0.5f);
    slider->SetValue(0.5f);
    slider->SetValue(-0.3f);  // a hit larger than the remaining shield
    slider->SetValue(std::numeric_limits<float>::quiet_NaN());
    slider->SetValueWithoutNotify(0.8f);
    EXPECT_EQ(probe.calls, (Calls{"Number:0.500000", "Number:0.000000"}));
    EXPECT_EQ(slider->value(), 0.8f);
    EXPECT_EQ(fillRect->anchorMax.x, 0.8f);

    slider->minValue = 0.0f;
    slider->maxValue = 10.0f;
    slider->wholeNumbers = true;
    // wholeNumbers rounds 3.4 to 3, and the normalized value is taken from the rounded one: 3 / 10
    // = 0.3.
    slider->SetValue(3.4f);
    EXPECT_EQ(slider->value(), 3.0f);
    EXPECT_EQ(slider->normalizedValue(), 0.3f);
}

TEST_F(SliderTest, DirectionsDriveTheFillFromTheirStart) {
    slider->SetValue(0.25f);
    // direction is a plain field, so the fill follows it only after UpdateVisuals. From the right,
    // 0.25 covers x 0.75..1.
    slider->direction = SliderDirection::RightToLeft;
    slider->UpdateVisuals();
    EXPECT_EQ(fillRect->anchorMin, (Vec2{0.75f, 0.0f}));
    EXPECT_EQ(fillRect->anchorMax, (Vec2{1.0f, 1.0f}));
    slider->direction = SliderDirection::BottomToTop;
    slider->UpdateVisuals();
    // The x anchors are back at 0..1 although the previous direction had narrowed them, so a
    // refresh sets both axes.
    EXPECT_EQ(fillRect->anchorMin, (Vec2{0.0f, 0.0f}));
    EXPECT_EQ(fillRect->anchorMax, (Vec2{1.0f, 0.25f}));
}

TEST_F(SliderTest, NotInteractableIgnoresTouches) {
    slider->interactable = false;
    Finger(TouchPhase::Began, Screen(170, 480));
    EXPECT_EQ(slider->value(), 0.0f);
    EXPECT_TRUE(probe.calls.empty());
}

TEST_F(Widgets, ClickObjectWorksButtonsAndTogglesByName) {
    MakeButton("pause_button", {100, 100});
    GameObject& t = AddBox(world, canvas, "sound", {200, 100}, {60, 60});
    auto& toggle = t.AddComponent<Toggle>();
    // The label has no button of its own; ClickObject has to go up to its parent to find one.
    GameObject& label = AddBox(world, *world.Find("pause_button"), "pause_label", {50, 25}, {100, 50});
    std::string error;
    EXPECT_TRUE(ClickObject(world, "pause_button", &error)) << error;
    EXPECT_TRUE(ClickObject(world, "pause_label", &error)) << "a child of a button clicks the button: " << error;
    EXPECT_EQ(probe.calls, (Calls{"Clicked", "Clicked"}));
    EXPECT_TRUE(ClickObject(world, "sound", &error)) << error;
    // The toggle starts on, so one click turns it off. It has no bound call, which keeps the
    // probe's count at two.
    EXPECT_FALSE(toggle.isOn());

    struct Case {
        const char* name;
        const char* error;
    };
    world.Find("pause_button")->GetComponent<Button>()->interactable = false;
    // An inactive object is reported with the same message as one that does not exist, as the last
    // row below expects.
    label.SetActive(false);
    const Case failures[] = {
        {"missing", "no active object named 'missing'"},
        {"probe", "'probe' has no button or toggle"},
        {"pause_button", "the button 'pause_button' is not interactable"},
        {"pause_label", "no active object named 'pause_label'"},
    };
    for (const Case& c : failures) {
        EXPECT_FALSE(ClickObject(world, c.name, &error)) << c.name;
        EXPECT_EQ(error, c.error);
    }
    // The count is still two, so none of the refused clicks ran a bound operation.
    EXPECT_EQ(probe.calls.size(), 2u);
}

}  // namespace
}  // namespace zo
