#pragma once
/// The queue through which the outside platforms (the game-services client, the ad network) hand
/// their results and events to the game, a chosen number of frames after the call that asked.
///
/// The contract every platform client relies on:
/// - A delivery is posted with PlatformChannel::Post (or PlatformQueue::Post) and runs in the
///   platform-results phase of World::Step: the last phase of a frame, after drawing. It never
///   runs inside the call that posts it, and never on another thread.
/// - `afterFrames` is the latency, counted in results phases: 1 (the default, and the least) is
///   the next phase to start, N the N-th. Posted while a frame runs, the next phase is that frame's
///   own, at its end; posted between two frames, before the first frame, or by a delivery of the
///   phase that is running, it is the next frame's. So a chain of requests moves a frame per link,
///   and a result "N frames later" is posted with afterFrames = N.
/// - Deliveries run in the order of their frame, and in the order they were posted within one
///   frame. Each runs exactly once, unless its channel (or the queue, with its world) goes first:
///   then it is dropped without being called.
/// - A delivery is game code like an Update: it may post again, make requests, load scenes and
///   destroy objects. An exception thrown by one leaves World::Step; the later ones stay queued.
/// - Main thread only. A platform that answers on threads of its own hands each result to the main
///   thread before posting it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace zo {

/// The world's queue of platform deliveries (World::platformQueue()).
class PlatformQueue {
public:
    /// `frame` is the world's frame counter (TimeState::frameCount), read at every Post.
    explicit PlatformQueue(const std::int64_t& frame) : _frame(frame) {}
    PlatformQueue(const PlatformQueue&) = delete;
    PlatformQueue& operator=(const PlatformQueue&) = delete;

    /// Queues `deliver` for the `afterFrames`-th results phase from now (less than 1 counts as 1),
    /// as the contract above says. An empty function is ignored.
    void Post(std::function<void()> deliver, std::int32_t afterFrames = 1);
    /// Deliveries waiting, of every channel.
    std::size_t Pending() const { return _waiting.size(); }

private:
    friend class World;
    /// The results phase of frame `frame` (World::Step): runs, in order, every delivery due by then
    /// that was posted before this call. Returns how many ran.
    std::size_t Deliver_(std::int64_t frame);
    /// Drops every delivery uncalled (the world is going).
    void Clear_() { _waiting.clear(); }

    const std::int64_t& _frame;
    /// The frame whose results phase ran last (or is running); 0 before the first frame.
    std::int64_t _deliveredFrame = 0;
    /// By due frame; a multimap keeps the posting order among equal keys.
    std::multimap<std::int64_t, std::function<void()>> _waiting;
};

/// One client's way into the queue. Its deliveries still waiting when it is destroyed are dropped
/// uncalled, so a client may capture itself in what it posts. The queue must outlive every Post;
/// the channel may outlive the queue.
class PlatformChannel {
public:
    explicit PlatformChannel(PlatformQueue& queue) : _queue(queue), _state(std::make_shared<State>()) {}
    ~PlatformChannel() { _state->open = false; }
    PlatformChannel(const PlatformChannel&) = delete;
    PlatformChannel& operator=(const PlatformChannel&) = delete;

    /// PlatformQueue::Post for this channel.
    void Post(std::function<void()> deliver, std::int32_t afterFrames = 1);
    /// This channel's deliveries still waiting.
    std::size_t Pending() const { return _state->pending; }

private:
    struct State {
        bool open = true;
        std::size_t pending = 0;
    };
    PlatformQueue& _queue;
    std::shared_ptr<State> _state;
};

}  // namespace zo
