/*
 * Replays a parsed scenario through three cursors over one event list, which has to be sorted by
 * frame. Input, focus changes and actions each have a cursor that steps over the other kinds, so
 * the calls made before, during and after a frame do not disturb each other. The cursors only move
 * forward, and each event is handed out at most once.
 */
#include "platform/core/world.h"
#include "platform/input/scenario.h"

namespace zo {

void ScenarioPlayer::EventsForFrame(std::int64_t frame, const ScreenInfo& screen, std::vector<InputEvent>& out) {
    auto& events = _scenario.events;
    for (; _nextInput < events.size() && events[_nextInput].frame <= frame; ++_nextInput) {
        const ScenarioEvent& e = events[_nextInput];
        if (e.kind != ScenarioEvent::Kind::Input) continue;
        // Scaling works on a copy, so the stored event keeps the position from the file.
        InputEvent input = e.input;
        // Positions written for another screen size land on the same spot of this one.
        if (input.kind == InputEvent::Kind::Touch && e.screen.x > 0.0f && e.screen.y > 0.0f) {
            const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
            // For example x 270 of a 540 wide screen becomes 540 on one 1080 wide.
            if (w != e.screen.x) input.position.x = input.position.x * w / e.screen.x;
            if (h != e.screen.y) input.position.y = input.position.y * h / e.screen.y;
        }
        out.push_back(std::move(input));
    }
}

std::optional<bool> ScenarioPlayer::FocusBefore(std::int64_t frame) {
    std::optional<bool> focus;
    const auto& events = _scenario.events;
    for (; _nextFocus < events.size() && events[_nextFocus].frame <= frame; ++_nextFocus)
        if (events[_nextFocus].kind == ScenarioEvent::Kind::Focus) focus = events[_nextFocus].hasFocus;
    return focus;
}

// Looks ahead without moving the cursor, and stops at a quit just as AfterFrame does.
bool ScenarioPlayer::ScreenshotDue(std::int64_t frame) const {
    const auto& events = _scenario.events;
    for (std::size_t i = _nextAction; i < events.size() && events[i].frame <= frame; ++i) {
        if (events[i].kind == ScenarioEvent::Kind::Screenshot) return true;
        if (events[i].kind == ScenarioEvent::Kind::Quit) return false;
    }
    return false;
}

void ScenarioPlayer::AfterFrame(std::int64_t frame, const Actions& actions) {
    auto& events = _scenario.events;
    for (; _nextAction < events.size() && events[_nextAction].frame <= frame; ++_nextAction) {
        const ScenarioEvent& e = events[_nextAction];
        if (e.kind == ScenarioEvent::Kind::Screenshot && actions.screenshot) actions.screenshot(e.name);
        if (e.kind == ScenarioEvent::Kind::Quit) {
            if (actions.quit) actions.quit();
            // Moving both cursors to the end also makes Done return true.
            _nextAction = events.size();  // nothing after a quit
            _nextInput = events.size();
            return;
        }
    }
}

}  // namespace zo
