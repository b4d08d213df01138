#pragma once
/// Weak handles to scene objects and components.
///
/// Every scene object occupies a slot of the process-wide object table; a slot's generation goes up
/// when its object is destroyed (or its world ends), so a handle taken earlier reads empty from then
/// on. Handles are cheap to copy and never keep their target alive. They are the only kind of
/// reference game code keeps across frames.
#include <cstdint>
#include <vector>

namespace zo {

class GameObject;
class Component;

/// Identity of one scene object: a slot and the generation the slot had when the object took it.
struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 is never a live generation
    constexpr bool operator==(const ObjectId&) const = default;
    constexpr explicit operator bool() const { return generation != 0; }
};

/// The process-wide table of object slots. Main thread only.
class ObjectTable {
public:
    static ObjectId Acquire(GameObject* object);
    /// Ends the object's identity: every handle to it reads empty from now on.
    static void Release(ObjectId id);
    static GameObject* Resolve(ObjectId id) {
        auto& slots = Slots();
        if (id.index >= slots.size()) return nullptr;
        const Slot& s = slots[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    static bool IsAlive(ObjectId id) { return Resolve(id) != nullptr; }

private:
    struct Slot {
        GameObject* object = nullptr;
        std::uint32_t generation = 1;
    };
    static std::vector<Slot>& Slots();
    static std::vector<std::uint32_t>& FreeSlots();
};

/// Weak handle to a component of type T (or, with T = GameObject, to a scene object).
/// Reads empty once the object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}            // NOLINT: reads like assigning "none"
    Ref(T* target);                   // NOLINT: taking a handle from a live pointer is the common case
    Ref(T& target) : Ref(&target) {}  // NOLINT

    /// The target, or nullptr when it no longer exists.
    T* get() const { return ObjectTable::IsAlive(_id) ? _ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return _id == o._id && _ptr == o._ptr; }
    /// Identity of the target's object (valid even after destruction, for comparisons).
    ObjectId objectId() const { return _id; }
    void reset() { *this = Ref(); }

private:
    T* _ptr = nullptr;
    ObjectId _id{};
};

}  // namespace zo
