#include "platform/services/result_queue.h"

#include <algorithm>
#include <utility>

namespace zo {

void ResultQueue::Post(std::function<void()> deliver, std::int32_t afterFrames) {
    if (deliver) _waiting.push_back({std::move(deliver), std::max<std::int32_t>(afterFrames, 1)});
}

std::size_t ResultQueue::Pump() {
    if (_waiting.empty()) return 0;
    // Take the due batch first: handlers may post again, and those wait for a later Pump.
    std::vector<Waiting> due;
    std::size_t kept = 0;
    for (Waiting& w : _waiting) {
        if (--w.pumpsLeft <= 0)
            due.push_back(std::move(w));
        else
            _waiting[kept++] = std::move(w);
    }
    _waiting.resize(kept);
    for (auto& w : due) w.deliver();
    return due.size();
}

}  // namespace zo
