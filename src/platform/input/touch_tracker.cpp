/*
 * Folds touch events into one Touch per finger for the current frame and queues the ones that
 * cannot be merged into it. BeginFrame opens a frame and feeds the queue back through Apply, so it
 * has to run before that frame's new events are applied.
 */
#include "platform/input/touch_tracker.h"

#include <algorithm>

namespace zo {

bool TouchTracker::HasHeld_(std::int32_t fingerId) const {
    return std::any_of(_held.begin(), _held.end(), [&](const Held& h) { return h.fingerId == fingerId; });
}

void TouchTracker::BeginFrame() {
    std::erase_if(_touches,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : _touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // Apply may queue events again during the replay, so the queue is emptied first. After a
    // double tap, the held Ended is applied here and the Began behind it is held for one more
    // frame.
    _replaying.swap(_held);
    _held.clear();
    for (const Held& h : _replaying) Apply(h.fingerId, h.phase, h.position);
    _replaying.clear();
}

void TouchTracker::Apply(std::int32_t fingerId, TouchPhase phase, Vec2 position) {
    if (phase == TouchPhase::Stationary) return;
    if (HasHeld_(fingerId)) {
        _held.push_back({fingerId, phase, position});
        return;
    }
    const auto it =
        std::find_if(_touches.begin(), _touches.end(), [&](const Touch& t) { return t.fingerId == fingerId; });
    Touch* touch = it == _touches.end() ? nullptr : &*it;
    const bool endedThisFrame = touch && (touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled);

    switch (phase) {
        case TouchPhase::Began:
            if (endedThisFrame) {
                _held.push_back({fingerId, phase, position});
            } else if (touch) {
                Apply(fingerId, TouchPhase::Moved, position);
            } else {
                Touch t;
                t.fingerId = fingerId;
                t.position = position;
                t.phase = TouchPhase::Began;
                _touches.push_back(t);
            }
            break;
        case TouchPhase::Moved:
            if (!touch) break;
            if (endedThisFrame) {
                _held.push_back({fingerId, phase, position});
            } else if (touch->phase == TouchPhase::Began) {
                touch->position = position;  // still the frame it began: it stays Began
            } else if (position != touch->position) {
                // Movement accumulates over the frame: going from 10 to 14 and then ending at 15
                // leaves a delta of 5.
                touch->deltaPosition += position - touch->position;
                touch->position = position;
                touch->phase = TouchPhase::Moved;
            }
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            if (!touch || endedThisFrame) break;
            if (touch->phase == TouchPhase::Began) {
                // Ending the touch now would overwrite Began before the game saw it.
                _held.push_back({fingerId, phase, position});
            } else {
                touch->deltaPosition += position - touch->position;
                touch->position = position;
                touch->phase = phase;
            }
            break;
        case TouchPhase::Stationary:
            break;
    }
}

void TouchTracker::Clear() {
    _touches.clear();
    _held.clear();
}

}  // namespace zo
