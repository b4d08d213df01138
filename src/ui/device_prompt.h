#pragma once
/// A hint that names the controls of the device the player used last: on a Text, one text for the
/// keyboard, one for a gamepad and one for touch (an empty one hides the hint for that device).
/// "{Pause}" and "{Fire}" in the keyboard's text become the first key bound to that action.
#include <string>

#include "platform/core/game_object.h"

namespace zo {

class DevicePrompt : public Component {
    ZO_COMPONENT(DevicePrompt, Component)
public:
    std::string Keyboard;
    std::string Gamepad;
    std::string Touch;

    void Reflect(FieldVisitor& v) override;
    void Update() override;
};

}  // namespace zo
