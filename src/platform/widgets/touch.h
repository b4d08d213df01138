#pragma once
/// Touches as the engine sees them: one finger (or the mouse, as finger 0) on the play field.
#include <cstdint>

#include "platform/core/math.h"

namespace zo {

/// Where a touch is in its life. Every touch begins, may move or rest, and ends or is cancelled;
/// an ended or cancelled touch is reported for exactly one frame.
enum class TouchPhase : std::uint8_t {
    Began,       ///< the finger touched the screen this frame
    Moved,       ///< the finger moved since the previous frame
    Stationary,  ///< the finger is down and did not move since the previous frame
    Ended,       ///< the finger was lifted this frame
    Canceled,    ///< the system took the touch away (focus lost, too many fingers)
};

/// One finger on the screen during the current frame.
struct Touch {
    /// Stable for the touch's whole life; the mouse is finger 0; touches take the lowest free id.
    std::int32_t fingerId = 0;
    /// Play-field pixels, origin at the top-left corner, y down (what Camera::ScreenToWorldPoint takes).
    Vec2 position{};
    /// Movement since the previous frame, in pixels.
    Vec2 deltaPosition{};
    TouchPhase phase = TouchPhase::Began;
};

}  // namespace zo
