#include "platform/core/haptics.h"

#include <utility>

namespace zo {

namespace {
struct HapticsState {
    std::int64_t count = 0;
    std::function<void()> vibrate;
};
HapticsState& State() {
    static HapticsState state;
    return state;
}
}  // namespace

void Haptics::Vibrate() {
    HapticsState& s = State();
    ++s.count;  // 64 bits: no game asks for 2^63 vibrations
    if (s.vibrate) s.vibrate();
}

std::int64_t Haptics::VibrationCount() { return State().count; }

void Haptics::SetVibrator(std::function<void()> vibrate) { State().vibrate = std::move(vibrate); }

}  // namespace zo
