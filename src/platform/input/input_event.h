#pragma once
/// One piece of input as the input facility receives it. Live devices, scenario files and the
/// tests all feed the facility through these events, and the recorder writes them back out, so a
/// recorded run replays into the same game.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/math.h"
#include "platform/widgets/touch.h"

namespace zo {

struct InputEvent {
    enum class Kind : std::uint8_t {
        KeyDown,  ///< `name`: a known key name (see key_names.h)
        KeyUp,
        Axis,      ///< the device axis `name` (gamepad or script) now reads `value` (-1..1)
        Touch,     ///< finger `fingerId` at `position` (play-field pixels) in `phase`
        Click,     ///< click the interface object called `name`
        Hover,     ///< the mouse rests at `position` (highlights only; not recorded)
        HoverEnd,  ///< the mouse left the play field
        Wheel,     ///< the mouse wheel turned `value` rows (down positive); scrolls platform views only, not recorded
    };
    Kind kind = Kind::KeyDown;
    std::string name;
    float value = 0.0f;
    std::int32_t fingerId = 0;
    /// Began, Moved, Ended or Canceled (Stationary is what a touch is when no event comes).
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{};
    /// Made by a gamepad (its stick, pad and buttons, and Start or B as Escape): the prompts on
    /// screen follow the device used last. Scripted axis values count as a gamepad's too.
    bool fromGamepad = false;

    static InputEvent Key(std::string_view name, bool down) {
        InputEvent e;
        e.kind = down ? Kind::KeyDown : Kind::KeyUp;
        e.name = name;
        return e;
    }
    static InputEvent AxisValue(std::string_view name, float value) {
        InputEvent e;
        e.kind = Kind::Axis;
        e.name = name;
        e.value = value;
        return e;
    }
    static InputEvent TouchAt(std::int32_t fingerId, TouchPhase phase, Vec2 position) {
        InputEvent e;
        e.kind = Kind::Touch;
        e.fingerId = fingerId;
        e.phase = phase;
        e.position = position;
        return e;
    }
    static InputEvent ClickOn(std::string_view objectName) {
        InputEvent e;
        e.kind = Kind::Click;
        e.name = objectName;
        return e;
    }
    static InputEvent HoverAt(Vec2 position) {
        InputEvent e;
        e.kind = Kind::Hover;
        e.position = position;
        return e;
    }
    static InputEvent WheelRows(float rows) {
        InputEvent e;
        e.kind = Kind::Wheel;
        e.value = rows;
        return e;
    }
    static InputEvent HoverGone() {
        InputEvent e;
        e.kind = Kind::HoverEnd;
        return e;
    }
};

}  // namespace zo
