#pragma once
/// How the player steers the ship.
#include <cstdint>
#include <string_view>

namespace zo {

/// Stored in the settings record by number.
enum class ControlModeType : std::int32_t {
    /// Steering with the on-screen joystick.
    joystick = 0,
    /// Steering by touching the screen (the default).
    touch = 1,
};

/// "joystick" or "touch", for log messages.
std::string_view EnumName(ControlModeType mode);

}  // namespace zo
