#include "platform/services/result_queue.h"

#include <utility>

namespace zo {

void ResultQueue::Post(std::function<void()> deliver) {
    if (deliver) _waiting.push_back(std::move(deliver));
}

std::size_t ResultQueue::Pump() {
    // Take the batch first: handlers may post again, and those wait for the next frame.
    std::vector<std::function<void()>> batch;
    batch.swap(_waiting);
    for (auto& deliver : batch) deliver();
    return batch.size();
}

}  // namespace zo
