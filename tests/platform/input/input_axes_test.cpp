// Named axes: keys, device values and the on-screen joystick added up and clamped.
#include "platform/input/input_axes.h"

#include <gtest/gtest.h>

#include <limits>

namespace zo {
namespace {

TEST(InputAxes, KeysDeviceAndJoystickAddUpWithinMinusOneToOne) {
    struct Case {
        const char* what;
        std::vector<const char*> keys;
        float device;
        float joystick;
        float horizontal;
    };
    // The contributions are summed first and clamped after: Right plus a stick at 0.5 is 1.5 and
    // gives 1, and -0.5 with -0.75 is -1.25 and gives -1. The fractions used are exact in binary,
    // so the results can be compared without a tolerance.
    const Case cases[] = {
        {"nothing", {}, 0.0f, 0.0f, 0.0f},
        {"right arrow", {"Right"}, 0.0f, 0.0f, 1.0f},
        {"A", {"A"}, 0.0f, 0.0f, -1.0f},
        {"left and right cancel", {"Left", "D"}, 0.0f, 0.0f, 0.0f},
        {"both left keys count once", {"Left", "A"}, 0.0f, 0.0f, -1.0f},
        {"stick alone", {}, 0.0f, 0.5f, 0.5f},
        {"key and stick clamp", {"Right"}, 0.0f, 0.5f, 1.0f},
        {"key against stick", {"Left"}, 0.0f, 0.25f, -0.75f},
        {"gamepad and stick", {}, -0.5f, -0.75f, -1.0f},
        {"gamepad against key", {"D"}, -0.25f, 0.0f, 0.75f},
    };
    for (const Case& c : cases) {
        InputAxes axes;
        axes.BeginFrame();
        for (const char* k : c.keys) axes.SetKey(k, true);
        axes.SetDeviceAxis("Horizontal", c.device);
        // Joystick values accumulate, so they are cleared before this frame's value is added.
        axes.ClearJoystick();
        axes.AddJoystick("Horizontal", c.joystick);
        EXPECT_EQ(axes.GetAxis("Horizontal"), c.horizontal) << c.what;
        EXPECT_EQ(axes.GetAxis("Vertical"), 0.0f) << c.what;
    }
}

TEST(InputAxes, VerticalAndJumpKeys) {
    InputAxes axes;
    axes.BeginFrame();
    axes.SetKey("W", true);
    axes.SetKey("Space", true);
    EXPECT_EQ(axes.GetAxis("Vertical"), 1.0f);
    EXPECT_EQ(axes.GetAxis("Jump"), 1.0f);
    // W is still held, so up and down cancel: 1 - 1 = 0. An axis name that is not known reads as
    // 0.
    axes.SetKey("Down", true);
    EXPECT_EQ(axes.GetAxis("Vertical"), 0.0f);
    EXPECT_EQ(axes.GetAxis("Nothing"), 0.0f);
}

// The release arrives in the same frame as the press, so it is held back until the next
// BeginFrame. Otherwise code that looks at keys once a frame would miss the tap. GetKeyUp then
// holds for that one frame.
TEST(InputAxes, AKeyTappedWithinOneFrameIsHeldForThatFrame) {
    InputAxes axes;
    axes.BeginFrame();
    axes.SetKey("Space", true);
    axes.SetKey("Space", false);
    EXPECT_TRUE(axes.GetKey("Space"));
    EXPECT_TRUE(axes.GetKeyDown("Space"));
    EXPECT_EQ(axes.GetAxis("Jump"), 1.0f);
    axes.BeginFrame();
    EXPECT_FALSE(axes.GetKey("Space"));
    EXPECT_TRUE(axes.GetKeyUp("Space"));
    EXPECT_FALSE(axes.GetKeyDown("Space"));
    axes.BeginFrame();
    EXPECT_FALSE(axes.GetKeyUp("Space"));
}

TEST(InputAxes, QuickTapsWithinOneFrameEachCountAsAPress) {
    InputAxes axes;
    axes.BeginFrame();
    for (int i = 0; i < 3; ++i) {
        axes.SetKey("Left", true);
        axes.SetKey("Left", false);
    }
    axes.SetKey("Right", true);  // another key is not held back by Left's taps
    EXPECT_TRUE(axes.GetKeyDown("Right"));
    int presses = 0, releases = 0;
    // Counts before calling BeginFrame, because the first press already shows in the current
    // frame. The other taps are played out over later frames, and even at two frames a tap the
    // three need six, so eight are enough.
    for (int frame = 0; frame < 8; ++frame) {
        presses += axes.GetKeyDown("Left") ? 1 : 0;
        releases += axes.GetKeyUp("Left") ? 1 : 0;
        if (axes.GetKeyDown("Left")) {
            EXPECT_TRUE(axes.GetKey("Left")) << "held in the frame of its press";
        }
        axes.BeginFrame();
    }
    EXPECT_EQ(presses, 3);
    EXPECT_EQ(releases, 3);
    EXPECT_FALSE(axes.GetKey("Left"));
    // Right was never released, so playing out Left's taps must leave it held.
    EXPECT_TRUE(axes.GetKey("Right"));
}

// Keyboards repeat the down event while a key is held. Repeats in the same frame or in a later one
// must not look like a new press.
TEST(InputAxes, RepeatedKeyDownsWhileHeldAreOnePress) {
    InputAxes axes;
    axes.BeginFrame();
    axes.SetKey("Up", true);
    axes.SetKey("Up", true);
    axes.BeginFrame();
    axes.SetKey("Up", true);
    EXPECT_FALSE(axes.GetKeyDown("Up"));
    // The press belongs to an earlier frame, so here the release takes effect at once instead of
    // being held back.
    axes.SetKey("Up", false);
    EXPECT_TRUE(axes.GetKeyUp("Up"));
    axes.BeginFrame();
    EXPECT_FALSE(axes.GetKey("Up"));
    EXPECT_FALSE(axes.GetKeyDown("Up"));
}

TEST(InputAxes, JoystickValuesLastOneFrameAndNaNCountsAsNothing) {
    InputAxes axes;
    axes.AddJoystick("Vertical", 0.5f);
    axes.AddJoystick("Vertical", 0.25f);  // two controls on one axis
    EXPECT_EQ(axes.JoystickAxis("Vertical"), 0.75f);
    // Both the sum of 0.75 and the controls behind it are gone after this; a control has to add
    // its value again each frame.
    axes.ClearJoystick();
    EXPECT_EQ(axes.GetAxis("Vertical"), 0.0f);
    // Any sum with NaN in it is NaN, so a bad value must be dropped before it is added or the
    // whole axis would be lost.
    axes.SetDeviceAxis("Vertical", std::numeric_limits<float>::quiet_NaN());
    axes.AddJoystick("Vertical", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(axes.GetAxis("Vertical"), 0.0f);
}

}  // namespace
}  // namespace zo
