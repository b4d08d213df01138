#include "platform/core/handle.h"

namespace zo {

std::vector<ObjectTable::Slot>& ObjectTable::Slots() {
    static std::vector<Slot> slots(1);  // slot 0 is never used, so a zero id is always empty
    return slots;
}
std::vector<std::uint32_t>& ObjectTable::FreeSlots() {
    static std::vector<std::uint32_t> free;
    return free;
}

ObjectId ObjectTable::Acquire(GameObject* object) {
    auto& slots = Slots();
    auto& free = FreeSlots();
    std::uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[index].object = object;
    return {index, slots[index].generation};
}

void ObjectTable::Release(ObjectId id) {
    auto& slots = Slots();
    if (id.index == 0 || id.index >= slots.size() || slots[id.index].generation != id.generation) return;
    Slot& s = slots[id.index];
    s.object = nullptr;
    if (++s.generation == 0) s.generation = 1;  // wraps after 4 billion reuses of one slot
    FreeSlots().push_back(id.index);
}

}  // namespace zo
