/*
 * Keeps unique layer names and a symmetric matrix stored as one 32-bit mask per layer. SetMeet
 * writes both layers' masks, so Meet needs to read just one, and SetName goes through Find to
 * refuse a name held elsewhere.
 */
#include "platform/physics/collision_layers.h"

namespace zo {

bool CollisionLayers::SetName(std::int32_t layer, std::string_view name) {
    if (!IsLayer(layer)) return false;
    // An empty name skips the lookup, so clearing cannot clash with other unnamed layers.
    const std::int32_t holder = name.empty() ? -1 : Find(name);
    if (holder >= 0 && holder != layer) return false;
    _names[Index(layer)] = name;
    return true;
}

std::string_view CollisionLayers::Name(std::int32_t layer) const {
    return IsLayer(layer) ? std::string_view(_names[Index(layer)]) : std::string_view();
}

std::int32_t CollisionLayers::Find(std::string_view name) const {
    if (name.empty()) return -1;
    for (std::int32_t layer = 0; layer < kMaxCollisionLayers; ++layer) {
        if (_names[Index(layer)] == name) return layer;
    }
    return -1;
}

void CollisionLayers::SetMeet(std::int32_t a, std::int32_t b, bool meet) {
    if (!IsLayer(a) || !IsLayer(b)) return;
    const std::uint32_t bitA = 1u << a, bitB = 1u << b;
    if (meet) {
        _meets[Index(a)] |= bitB;
        _meets[Index(b)] |= bitA;
    } else {
        _meets[Index(a)] &= ~bitB;
        _meets[Index(b)] &= ~bitA;
    }
}

bool CollisionLayers::Meet(std::int32_t a, std::int32_t b) const {
    // The range checks must run first: shifting a 32-bit value by a negative count or by 32 or
    // more is undefined.
    return IsLayer(a) && IsLayer(b) && (_meets[Index(a)] >> b & 1u) != 0;
}

}  // namespace zo
