#pragma once
/// Turns touch events into each frame's list of touches with their phases.
///
/// A finger's touch begins, moves or rests, and ends; an ended (or cancelled) touch is listed for
/// exactly one frame. Each finger changes phase at most once per frame: when a finger's touch
/// begins and ends within one frame (a quick tap), the end is held over to the next frame, so the
/// game sees the Began frame and then the Ended frame. Later events of a finger with a held-over
/// event wait behind it, so their order is kept. Moves within a frame add up.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/widgets/touch.h"

namespace zo {

class TouchTracker {
public:
    /// Starts a frame: drops the touches that ended last frame, marks the others Stationary with
    /// no movement, then applies the events held over from the last frame.
    void BeginFrame();
    /// Applies one event (Began, Moved, Ended or Canceled; Stationary is ignored). A move, end
    /// or cancel of a finger that is not down is ignored; a Began of a finger that is already
    /// down moves it there (its end was lost).
    void Apply(std::int32_t fingerId, TouchPhase phase, Vec2 position);
    /// This frame's touches, in the order the fingers touched down.
    const std::vector<Touch>& Touches() const { return _touches; }
    /// Forgets every touch and every held-over event.
    void Clear();

private:
    struct Held {
        std::int32_t fingerId;
        TouchPhase phase;
        Vec2 position;
    };
    bool HasHeld_(std::int32_t fingerId) const;

    std::vector<Touch> _touches;
    std::vector<Held> _held;       // waiting for the next frame
    std::vector<Held> _replaying;  // scratch for BeginFrame
};

}  // namespace zo
