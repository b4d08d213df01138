// A hint follows the device used last: the keyboard's text with the player's keys in it, the
// pad's, or none after a touch.
#include "ui/device_prompt.h"

#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/widgets/text.h"

namespace zo {
namespace {

TEST(DevicePrompt, FollowsTheLastDeviceAndThePlayersKeys) {
    World world({"", 1});
    InputSystem input(world);
    KeyBindings keys = KeyBindings::Defaults();
    keys.SetKey(InputAction::Pause, 0, "");
    keys.SetKey(InputAction::Pause, 1, "Tab");  // only the second slot bound
    input.SetKeyBindings(keys);
    GameObject& hint = world.CreateObject("hint");
    Text& text = hint.AddComponent<Text>();
    DevicePrompt& prompt = hint.AddComponent<DevicePrompt>();
    prompt.Keyboard = "{Pause} or ESC continues, {Fire} fires";
    prompt.Gamepad = "START continues";
    prompt.Touch = "";

    world.Step();
    EXPECT_EQ(text.text, "TAB or ESC continues, SPACE fires") << "the keyboard before anything is used";
    InputEvent start = InputEvent::Key("Escape", true);
    start.fromGamepad = true;
    input.Push(start);
    world.Step();
    EXPECT_EQ(text.text, "START continues");
    input.Push(InputEvent::TouchAt(0, TouchPhase::Began, {100, 100}));
    world.Step();
    EXPECT_EQ(text.text, "");
    input.Push(InputEvent::Key("Q", true));
    world.Step();
    EXPECT_EQ(text.text, "TAB or ESC continues, SPACE fires");
}

}  // namespace
}  // namespace zo
