#pragma once
/// Results of a client's requests, waiting to be delivered on the frame loop's thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace zo {

/// A first-in, first-out list of result deliveries. A client posts a delivery when a request's
/// result is known; the frame loop calls Pump once per frame, which runs them in the order they
/// were posted. Main thread only: a client whose platform answers on other threads hands its
/// results to the frame loop's thread before posting them.
class ResultQueue {
public:
    /// Queues `deliver` for the `afterFrames`-th Pump from now (at least the next one).
    void Post(std::function<void()> deliver, std::int32_t afterFrames = 1);
    /// Runs the deliveries that are due, in the order they were posted, and returns how many ran. Deliveries
    /// posted while it runs (a handler that makes a further request) wait for the next Pump, so a
    /// chain of requests moves one step per frame.
    std::size_t Pump();
    /// Deliveries waiting for the next Pump.
    std::size_t Pending() const { return _waiting.size(); }

private:
    struct Waiting {
        std::function<void()> deliver;
        std::int32_t pumpsLeft;
    };
    std::vector<Waiting> _waiting;
};

}  // namespace zo
