#include "platform/core/platform_queue.h"

#include <algorithm>
#include <utility>

namespace zo {

void PlatformQueue::Post(std::function<void()> deliver, std::int32_t afterFrames) {
    if (!deliver) return;
    // The next phase: the running frame's, unless it has started (or no frame runs).
    const std::int64_t next = std::max(_frame, _deliveredFrame + 1);
    _waiting.emplace(next + std::max<std::int32_t>(afterFrames, 1) - 1, std::move(deliver));
}

std::size_t PlatformQueue::Deliver_(std::int64_t frame) {
    _deliveredFrame = frame;
    std::size_t ran = 0;
    // What a delivery posts is due after this frame, so the loop ends.
    while (!_waiting.empty() && _waiting.begin()->first <= frame) {
        auto node = _waiting.extract(_waiting.begin());
        ++ran;
        node.mapped()();
    }
    return ran;
}

void PlatformChannel::Post(std::function<void()> deliver, std::int32_t afterFrames) {
    if (!deliver) return;
    ++_state->pending;
    _queue.Post(
        [state = _state, deliver = std::move(deliver)] {
            --state->pending;
            if (state->open) deliver();
        },
        afterFrames);
}

}  // namespace zo
