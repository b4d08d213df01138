#pragma once
/// Timed routines: C++20 coroutines owned by a component's object.
///
///     Routine Spawner::Spawn_(std::int32_t wave) {
///         co_await WaitGameSeconds(3.0f);
///         ...
///         co_await StartCoroutine(Other_());   // waits until Other_ has ended
///     }
///
/// The first step runs inside StartCoroutine. A routine waits game seconds (frozen while the time
/// scale is 0), real seconds, one frame, or the end of another routine. A routine ends when its
/// object is destroyed: its frame is destroyed without being resumed. Parameters are values: a
/// reference parameter dangles after the first co_await. After every co_await, look objects up again
/// through their handles.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/portability.h"

namespace zo {

class RoutineScheduler;
class Component;

/// Identity of a started routine; awaiting it waits until that routine has ended.
struct RoutineId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    constexpr bool operator==(const RoutineId&) const = default;
    constexpr explicit operator bool() const { return generation != 0; }
};

/// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind : std::uint8_t { NextFrame, GameTime, RealTime, Routine } kind = Kind::NextFrame;
    double until = 0.0;
    RoutineId other{};
};

class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        RoutineWait wait{};
        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception();
        // Coroutine frames come from a free list, so a steady game allocates none.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : _h(o._h) { o._h = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (_h) _h.destroy();
    }
    Handle Release() {
        Handle h = _h;
        _h = nullptr;
        return h;
    }

private:
    explicit Routine(Handle h) : _h(h) {}
    Handle _h;
};

namespace routine_detail {
struct WaitAwaiter {
    RoutineWait::Kind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
}  // namespace routine_detail

/// Waits this many seconds of game time (scaled; stands still at time scale 0).
inline routine_detail::WaitAwaiter WaitGameSeconds(float seconds) { return {RoutineWait::Kind::GameTime, seconds}; }
/// Waits this many seconds of real time (unscaled).
inline routine_detail::WaitAwaiter WaitRealSeconds(float seconds) { return {RoutineWait::Kind::RealTime, seconds}; }
/// Waits until the next frame's routine step.
inline routine_detail::WaitAwaiter NextFrame() { return {RoutineWait::Kind::NextFrame, 0.0}; }

/// Awaiting a RoutineId waits until that routine has ended (at once if it already has).
struct RoutineAwaiter {
    RoutineId id;
    bool await_ready() const noexcept;
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
inline RoutineAwaiter operator co_await(RoutineId id) { return {id}; }

/// Runs the routines of one world. The clocks are read from the world's time each step.
class RoutineScheduler {
public:
    /// The scheduler reads the world's clocks and frame counter through these references.
    RoutineScheduler(const double& gameClock, const double& realClock, const std::int64_t& frame)
        : _game(gameClock), _real(realClock), _frame(frame) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Takes the routine, runs its first step at once, and keeps it until it ends or its owner goes.
    RoutineId Start(Component& owner, Routine routine);
    /// Resumes every routine whose wait is over. A routine never resumes in the frame in which it
    /// last ran, so NextFrame, and a wait of 0 seconds, both resume in the following frame.
    void Step();
    /// Destroys the routines whose owner object no longer exists.
    void DropDeadOwners();
    void StopAll(const Component& owner);
    /// Destroys every routine owned by a component of this object (before the object is freed:
    /// a routine's locals may still refer to its component).
    void StopAllOf(ObjectId object);
    bool IsRunning(RoutineId id) const;
    std::size_t Count() const { return _live; }

    double GameClock() const { return _game; }
    double RealClock() const { return _real; }
    std::int64_t frame() const { return _frame; }

private:
    struct Entry {
        Routine::Handle handle{};
        Component* owner = nullptr;
        ObjectId ownerId{};
        std::uint32_t generation = 1;
        std::int64_t lastRunFrame = 0;
        bool running = false;
    };
    bool Ready_(const Entry& e) const;
    void Finish_(std::uint32_t index);
    void Resume_(std::uint32_t index);

    const double& _game;
    const double& _real;
    const std::int64_t& _frame;
    std::vector<Entry> _entries;
    std::vector<std::uint32_t> _free;
    std::size_t _live = 0;
};

}  // namespace zo
