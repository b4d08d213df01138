/*
 * Keeps suspended coroutines in reusable slots and resumes each one when its wait is over. Start
 * takes over the frame and runs the first step at once; awaiting something only records a wait in
 * the promise, which a later Step tests against the clocks or the other routine. A slot's
 * generation changes when its routine ends, so old ids stop matching. Frames come from free lists
 * shared by all schedulers.
 */
#include "platform/core/routine.h"

#include <array>
#include <exception>
#include <new>

#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace zo {

namespace {
// Size-class free lists for coroutine frames (64-byte classes up to 2 KiB).
constexpr std::size_t kClass = 64;
constexpr std::size_t kClasses = 32;
struct FreeNode {
    FreeNode* next;
};
// One set of lists for the whole process, without a lock, so frames must not be created or
// destroyed on two threads at once.
std::array<FreeNode*, kClasses>& FreeLists() {
    static std::array<FreeNode*, kClasses> lists{};
    return lists;
}
// Absorbs the rounding of summed 1/60 s frames, so a 3 s wait ends on frame 180, not 181.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    // Rounds up to whole classes: 100 bytes gives class 2, a 128-byte block. Frames over 31 * 64 =
    // 1984 bytes go straight to the heap.
    const std::size_t cls = (size + kClass - 1) / kClass;
    if (cls >= kClasses) return ::operator new(size);
    auto& list = FreeLists()[cls];
    if (list) {
        FreeNode* n = list;
        list = n->next;
        return n;
    }
    return ::operator new(cls* kClass);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    const std::size_t cls = (size + kClass - 1) / kClass;
    if (cls >= kClasses) {
        ::operator delete(p);
        return;
    }
    // The link is stored inside the freed block itself. The class computed here must match the one
    // in operator new, or a later frame could get a block too small for it.
    auto* n = static_cast<FreeNode*>(p);
    n->next = FreeLists()[cls];
    FreeLists()[cls] = n;
}

// The exception ends here after being logged. The coroutine then reaches its final suspend point,
// so Resume_ finishes it like one that returned, and routines waiting for it go on.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("A timed routine failed: {0}", e.what());
    } catch (...) {
        Log::Error("A timed routine failed");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (_h) _h.destroy();
        _h = o._h;
        o._h = nullptr;
    }
    return *this;
}

namespace routine_detail {
void WaitAwaiter::await_suspend(Routine::Handle h) const noexcept {
    // The wait is stored as an absolute time: 3 seconds awaited at clock 10 gives until = 13. This
    // reads the scheduler pointer, which Start sets before the first resume.
    auto& p = h.promise();
    p.wait.kind = kind;
    if (kind == RoutineWait::Kind::GameTime)
        p.wait.until = p.scheduler->GameClock() + seconds;
    else if (kind == RoutineWait::Kind::RealTime)
        p.wait.until = p.scheduler->RealClock() + seconds;
    else
        p.wait.until = 0.0;
}
}  // namespace routine_detail

// An empty id, such as Start returns for an empty routine, leaves nothing to wait for, so the
// caller continues without suspending.
bool RoutineAwaiter::await_ready() const noexcept { return !id; }
void RoutineAwaiter::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait.kind = RoutineWait::Kind::Routine;
    h.promise().wait.other = id;
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : _entries)
        if (e.handle) e.handle.destroy();
}

RoutineId RoutineScheduler::Start(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    h.promise().scheduler = this;
    std::uint32_t index;
    if (!_free.empty()) {
        index = _free.back();
        _free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(_entries.size());
        _entries.emplace_back();
    }
    Entry& e = _entries[index];
    e.handle = h;
    e.owner = &owner;
    e.ownerId = owner.gameObject().id();
    owner.gameObject()._hadRoutines = true;
    e.lastRunFrame = _frame;
    e.running = true;
    ++_live;
    // Taken before the first step, which may already end the routine and raise the generation; the
    // id returned is then simply no longer running.
    const RoutineId id{index, e.generation};
    Resume_(index);
    return id;
}

void RoutineScheduler::Resume_(std::uint32_t index) {
    Routine::Handle h = _entries[index].handle;
    _entries[index].lastRunFrame = _frame;
    h.resume();  // may start routines and grow _entries: no reference into it survives this call
    // The final suspend keeps the ended frame in place, so done() can be asked and Finish_
    // destroys it.
    if (h.done()) Finish_(index);
}

void RoutineScheduler::Finish_(std::uint32_t index) {
    Entry& e = _entries[index];
    if (!e.running) return;
    e.handle.destroy();
    e.handle = nullptr;
    e.owner = nullptr;
    e.running = false;
    // Makes ids held for the ended routine stale before the slot is reused; 0 is skipped because
    // it marks an empty id.
    if (++e.generation == 0) e.generation = 1;
    _free.push_back(index);
    --_live;
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
    return id.index < _entries.size() && _entries[id.index].running && _entries[id.index].generation == id.generation;
}

bool RoutineScheduler::Ready_(const Entry& e) const {
    const RoutineWait& w = e.handle.promise().wait;
    switch (w.kind) {
        case RoutineWait::Kind::NextFrame:
            return true;
        case RoutineWait::Kind::GameTime:
            return _game + kTimeEpsilon >= w.until;
        case RoutineWait::Kind::RealTime:
            return _real + kTimeEpsilon >= w.until;
        case RoutineWait::Kind::Routine:
            // Slot order matters: if the awaited routine ends in a lower slot, the waiter resumes
            // in the same Step, otherwise in a later one.
            return !IsRunning(w.other);
    }
    return true;
}

void RoutineScheduler::Step() {
    // The count is fixed first, so slots appended during the loop are not visited; a routine
    // started into a reused slot is skipped by its lastRunFrame.
    const std::size_t count = _entries.size();
    for (std::uint32_t i = 0; i < count; ++i) {
        Entry& e = _entries[i];
        if (!e.running || e.lastRunFrame == _frame) continue;
        if (!ObjectTable::IsAlive(e.ownerId)) {
            Finish_(i);
            continue;
        }
        if (Ready_(e)) Resume_(i);
    }
}

void RoutineScheduler::DropDeadOwners() {
    for (std::uint32_t i = 0; i < _entries.size(); ++i)
        if (_entries[i].running && !ObjectTable::IsAlive(_entries[i].ownerId)) Finish_(i);
}

void RoutineScheduler::StopAllOf(ObjectId object) {
    for (std::uint32_t i = 0; i < _entries.size(); ++i)
        if (_entries[i].running && _entries[i].ownerId == object) Finish_(i);
}

// Matches the component itself, so routines of other components on the same object go on.
void RoutineScheduler::StopAll(const Component& owner) {
    for (std::uint32_t i = 0; i < _entries.size(); ++i)
        if (_entries[i].running && _entries[i].owner == &owner) Finish_(i);
}

}  // namespace zo
