// The input facility in a running engine: scripted touches and keys, the on-screen joystick, the
// pointer-over-interface test, clicks, and a recorded run replayed into the same input.
#include "platform/input/input_system.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/input/input_recorder.h"
#include "platform/input/on_screen_controls.h"
#include "platform/input/scenario.h"
#include "platform/widgets/button.h"
#include "support/temp_dir.h"
#include "support/widget_fixture.h"

namespace zo {
namespace {

using test::AddBox;
using P = TouchPhase;

// Turns a point in the interface's units, with y running up, into a screen point with y running
// down on a screen 960 high. Screen(500, 920), the pause button, is (500, 40), near the top.
Vec2 Screen(float x, float y) { return {x, 960.0f - y}; }

// A world with the input facility and a small interface: a pause button at the top right, and
// the joystick panel with a stick at the lower left (200 x 200, so it reaches 100 units) and a
// fire button at the lower right.
struct Rig {
    // Runs once all the members below exist, so it can hang the controls on the canvas and bind
    // the pause button to the probe.
    Rig() {
        GameObject& pause = AddBox(world, canvas, "pause_button", {500, 920}, {60, 60});
        pause.AddComponent<UiImage>();
        // A click on the button reaches the probe as "Clicked", and the tests read it from the
        // probe's calls.
        pause.AddComponent<Button>().onClick.push_back(test::BindProbe(probeObject, "Clicked"));
        GameObject& stickArea = AddBox(world, controls, "stick", {100, 100}, {200, 200});
        stickArea.AddComponent<UiImage>().shape = ImageShape::Ellipse;
        GameObject& knob = test::AddRect(world, stickArea, "knob", {});  // centred, 100 x 100
        stick = &stickArea.AddComponent<OnScreenStick>();
        stick->handle = knob.GetComponent<RectTransform>();
        GameObject& fire = AddBox(world, controls, "fire", {460, 100}, {120, 120});
        fire.AddComponent<UiImage>();
        fire.AddComponent<OnScreenButton>();
    }
    // Members are built in this order and destroyed in reverse: the input facility and the objects
    // all need the world, so it comes first.
    World world;
    InputSystem input{world};
    GameObject& probeObject = world.CreateObject("probe");
    test::Probe& probe = probeObject.AddComponent<test::Probe>();
    GameObject& canvas = test::MakeCanvas(world);
    // The stick and the fire button hang under this panel of their own, so one SetActive hides
    // both and leaves the pause button alone.
    GameObject& controls = test::AddRect(world, canvas, "controls", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    OnScreenStick* stick = nullptr;
};

class InputFacility : public ::testing::Test {
protected:
    // Only queues the event; the game sees it in the next world.Step. Key works the same way.
    void Touch(std::int32_t finger, P phase, Vec2 at) { input.Push(InputEvent::TouchAt(finger, phase, at)); }
    void Key(const char* name, bool down) { input.Push(InputEvent::Key(name, down)); }

    // Must stay ahead of the members below, which refer into it. By the time the stick pointer is
    // copied, the rig's constructor has set it.
    Rig rig;
    World& world = rig.world;
    InputSystem& input = rig.input;
    test::Probe& probe = rig.probe;
    GameObject& controls = rig.controls;
    OnScreenStick* stick = rig.stick;
};

TEST_F(InputFacility, ScriptedTouchesHaveTheirPhasesFrameByFrame) {
    std::string error;
    // Frame 5 has no events, so both fingers must read Stationary. In frame 8 one finger comes
    // down and lifts within the same frame; the lift is held back to frame 9, so that the game
    // sees both phases.
    auto s = ParseScenario(
        "frame 2 touch 0 began 100 500\n"
        "frame 3 touch 1 began 400 500\n"
        "frame 4 touch 0 moved 110 480\n"
        "frame 6 touch 0 ended 110 480\n"
        "frame 6 touch 1 canceled 400 500\n"
        "frame 8 touch 0 began 5 5\n"
        "frame 8 touch 0 ended 5 5\n",
        "t.txt", &error);
    ASSERT_TRUE(s) << error;
    ScenarioPlayer player(std::move(*s));
    input.SetSource(&player);
    std::vector<std::string> seen;
    // Indexed by the phase's number, so the names must keep the order of the TouchPhase values.
    const char* names[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    for (int frame = 1; frame <= 10; ++frame) {
        world.Step();
        std::string line = std::to_string(frame) + ":";
        for (std::int32_t i = 0; i < input.touchCount(); ++i) {
            // Written with zo:: because the fixture's own method Touch hides the type's name here.
            const zo::Touch t = input.GetTouch(i);
            line += " " + std::to_string(t.fingerId) + names[static_cast<int>(t.phase)];
        }
        seen.push_back(line);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1:", "2: 0Began", "3: 0Stationary 1Began", "4: 0Moved 1Stationary",
                                              "5: 0Stationary 1Stationary", "6: 0Ended 1Canceled", "7:", "8: 0Began",
                                              "9: 0Ended", "10:"}));
    EXPECT_EQ(input.GetTouch(5).fingerId, 0) << "out of range gives a default touch";
}

TEST_F(InputFacility, AxesAddTheKeyboardAndTheOnScreenStick) {
    const Vec2 centre = Screen(100, 100);
    Touch(0, P::Began, centre + Vec2{50, 0});  // half way to the right
    world.Step();
    // The stick reaches 100 units, so 50 to the right gives 50 / 100 = 0.5.
    EXPECT_EQ(stick->value(), (Vec2{0.5f, 0.0f}));
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.5f);
    EXPECT_EQ(stick->handle->anchoredPosition, (Vec2{50.0f, 0.0f})) << "the knob follows the finger";

    Key("Left", true);
    world.Step();
    // The key adds -1 to the stick's 0.5, which gives -0.5. With Right instead, the sum is 1.5 and
    // is cut to 1.
    EXPECT_EQ(input.GetAxis("Horizontal"), -0.5f);
    Key("Left", false);
    Key("Right", true);
    world.Step();
    EXPECT_EQ(input.GetAxis("Horizontal"), 1.0f) << "clamped";

    Touch(0, P::Moved, centre + Vec2{0, -300});  // far above (screen y runs down): on the rim, pointing up
    world.Step();
    EXPECT_EQ(input.GetAxis("Vertical"), 1.0f);
    // This 1 comes from the Right key, which is still held. The stick points straight up, so its
    // own share, read on the next line, is 0.
    EXPECT_EQ(input.GetAxis("Horizontal"), 1.0f);
    EXPECT_EQ(input.axes().JoystickAxis("Horizontal"), 0.0f);

    Touch(0, P::Ended, centre);
    Key("Right", false);
    world.Step();
    EXPECT_EQ(input.GetAxis("Vertical"), 0.0f) << "let go: back to the centre";
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(stick->handle->anchoredPosition, (Vec2{0.0f, 0.0f}));
}

TEST_F(InputFacility, TheFireButtonHoldsJumpAndAHiddenPanelFeedsNothing) {
    Touch(3, P::Began, Screen(460, 100));
    world.Step();
    EXPECT_EQ(input.GetAxis("Jump"), 1.0f);
    world.Step();
    EXPECT_EQ(input.GetAxis("Jump"), 1.0f) << "held";
    // 90 units right of the centre at 100, hence 0.9. This finger takes the stick while the other
    // keeps holding the fire button.
    Touch(4, P::Began, Screen(190, 100));  // a second finger, near the stick's right edge
    world.Step();
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.9f);
    // Both fingers are still down and no Ended was sent, so hiding alone has to bring both axes
    // back to 0.
    controls.SetActive(false);  // the controls panel is hidden in touch mode
    world.Step();
    EXPECT_EQ(input.GetAxis("Jump"), 0.0f);
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
    // Finger 4 still rests where the stick is, but showing the panel again does not give the stick
    // back to it.
    controls.SetActive(true);
    world.Step();
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f) << "a hidden stick recentres";
    Touch(3, P::Ended, Screen(460, 100));
    world.Step();
    EXPECT_EQ(input.GetAxis("Jump"), 0.0f);
}

TEST_F(InputFacility, TheControlsReachAsHighAsTheirHighestShownControl) {
    world.Step();
    // Each control is centred at y = 100: the stick's top is 100 + 200 / 2 = 200, the fire
    // button's 100 + 120 / 2 = 160.
    EXPECT_FLOAT_EQ(OnScreenControlsTop(world), 200.0f) << "the stick's top edge; the fire button reaches 160";
    // Switches off the component only; its object stays active, and no Step is needed before the
    // height changes.
    stick->SetEnabled(false);
    EXPECT_FLOAT_EQ(OnScreenControlsTop(world), 160.0f) << "a switched-off stick takes no room";
    controls.SetActive(false);
    EXPECT_EQ(OnScreenControlsTop(world), 0.0f) << "a hidden panel takes none";
}

TEST_F(InputFacility, PointerOverInterfaceByFinger) {
    Touch(0, P::Began, Screen(500, 920));  // on the pause button
    Touch(1, P::Began, Screen(270, 480));  // on the play field
    world.Step();
    EXPECT_TRUE(input.IsPointerOverGameObject(0));
    EXPECT_FALSE(input.IsPointerOverGameObject(1));
    EXPECT_FALSE(input.IsPointerOverGameObject(7)) << "no such finger";
    Touch(0, P::Ended, Screen(500, 920));
    world.Step();
    EXPECT_EQ(input.GetTouch(0).phase, P::Ended);
    EXPECT_TRUE(input.IsPointerOverGameObject(0)) << "still over it in the frame it lifts";
    // The finger went down and lifted on the same button, which makes one click.
    EXPECT_EQ(probe.calls, std::vector<std::string>{"Clicked"});

    // Without a finger the question is about the mouse, which has not been anywhere yet; the
    // touches do not count for it.
    EXPECT_FALSE(input.IsPointerOverGameObject());
    input.Push(InputEvent::HoverAt(Screen(100, 100)));
    world.Step();
    EXPECT_TRUE(input.IsPointerOverGameObject()) << "the resting mouse over the stick";
}

TEST_F(InputFacility, ClicksByNameRunInTheInputPhase) {
    std::vector<std::string> errors;
    // A click that cannot be made is reported here as text, and the good click beside it still
    // goes through.
    input.SetClickErrorHandler([&](const std::string& e) { errors.push_back(e); });
    input.Push(InputEvent::ClickOn("pause_button"));
    input.Push(InputEvent::ClickOn("nowhere"));
    world.Step();
    EXPECT_EQ(probe.calls, std::vector<std::string>{"Clicked"});
    EXPECT_EQ(errors, std::vector<std::string>{"cannot click nowhere: no active object named 'nowhere'"});
}

// Everything the game can read from the facility in one frame, as text.
std::string Snapshot(const InputSystem& input) {
    // The stream prints six significant digits, so two runs count as equal when they agree to that
    // precision.
    std::ostringstream s;
    for (const zo::Touch& t : input.touches())
        s << t.fingerId << ":" << static_cast<int>(t.phase) << "@" << t.position.x << "," << t.position.y << " ";
    s << "H" << input.GetAxis("Horizontal") << " V" << input.GetAxis("Vertical") << " J" << input.GetAxis("Jump");
    return s.str();
}

TEST_F(InputFacility, ARecordedRunReplaysIntoTheSameInput) {
    test::TempDir dir("record");
    const std::string path = (dir / "run.txt").string();
    std::vector<std::string> live;
    {
        std::string error;
        auto recorder = InputRecorder::Open(path, &error);
        ASSERT_TRUE(recorder) << error;
        input.SetRecorder(recorder.get());
        for (int frame = 1; frame <= 12; ++frame) {
            // Fractions are used so that a recording which rounded the positions would give a
            // different snapshot.
            if (frame == 2) Touch(0, P::Began, Screen(100.3f, 120.7f));  // on the stick
            if (frame == 3) Touch(0, P::Moved, Screen(130.25f, 90.5f));
            if (frame == 4) {
                Key("W", true);
                input.Push(InputEvent::AxisValue("Horizontal", -0.3f));
                // Hovering is left out of the recording, as checked below, and Snapshot does not
                // read it either.
                input.Push(InputEvent::HoverAt({1, 2}));
            }
            if (frame == 5) {  // a quick tap on the field within one frame, and the stick let go
                Touch(1, P::Began, Screen(300, 500));
                Touch(1, P::Ended, Screen(301, 500));
                Touch(0, P::Ended, Screen(130.25f, 90.5f));
            }
            if (frame == 7) {
                Key("W", false);
                // Clicks by name have to be recorded too, or the replayed probe would stay silent.
                input.Push(InputEvent::ClickOn("pause_button"));
            }
            world.Step();
            live.push_back(Snapshot(input));
        }
        // The recorder is destroyed at the end of this block, so the input must let go of it
        // first. The file is read only after the block.
        input.SetRecorder(nullptr);
    }
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    // The recording ends by quitting in the last frame that was run, which is what stops the
    // replay loop at the same length.
    EXPECT_NE(text.str().find("frame 12 quit\n"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("Hover"), std::string::npos);

    std::string error;
    auto scenario = ParseScenario(text.str(), path, &error);
    ASSERT_TRUE(scenario) << error;
    ScenarioPlayer player(std::move(*scenario));
    // A fresh world and interface, so that nothing left from the live run can help the replay
    // match.
    Rig replay;
    replay.input.SetSource(&player);
    std::vector<std::string> replayed;
    bool quit = false;
    // Quitting in frame 12 ends the loop with 12 snapshots. Without it the loop would run to 20,
    // and the comparison with the 12 live ones would fail.
    for (std::int64_t frame = 1; frame <= 20 && !quit; ++frame) {
        replay.world.Step();
        replayed.push_back(Snapshot(replay.input));
        player.AfterFrame(frame, {nullptr, [&] { quit = true; }});
    }
    EXPECT_EQ(replayed, live);
    EXPECT_EQ(replay.probe.calls, probe.calls);
    // Shows that the comparison above was not between two empty lists, and that the tap on the
    // field clicked nothing.
    EXPECT_EQ(probe.calls, std::vector<std::string>{"Clicked"});
}

}  // namespace
}  // namespace zo
