/*
 * Maps a control mode to a fixed name, giving "touch" for numbers outside the enumeration.
 */
#include "progress/control_mode_type.h"

namespace zo {

std::string_view EnumName(ControlModeType mode) {
    switch (mode) {
        case ControlModeType::joystick:
            return "joystick";
        case ControlModeType::touch:
            return "touch";
    }
    return "touch";
}

}  // namespace zo
