/*
 * Holds pairs in a hash table with linear probing: Reset empties and sizes it, then Insert and
 * Contains walk from the pair's home slot, wrapping at the end, until they meet the pair or an
 * empty slot.
 */
#include "platform/physics/contact_pairs.h"

namespace zo::physics_detail {

void PairSet::Reset(std::size_t count) {
    // At most half full, so that probes stay short.
    if (_table.empty() || _table.size() < 2 * count) {
        // The size stays a power of two because _mask is size - 1: 100 pairs need at least 400
        // slots, so 64 doubles up to 512.
        std::size_t size = 64;
        while (size < 4 * count) size *= 2;
        _table.resize(size);
    }
    std::fill(_table.begin(), _table.end(), kEmpty);
    _mask = _table.size() - 1;
}

void PairSet::Insert(PairKey pair) {
    for (std::size_t i = Home(pair);; i = (i + 1) & _mask) {
        if (_table[i] == pair) return;
        if (_table[i] == kEmpty) {
            _table[i] = pair;
            return;
        }
    }
}

bool PairSet::Contains(PairKey pair) const {
    // Before the first Reset there is no slot to probe.
    if (_table.empty()) return false;
    for (std::size_t i = Home(pair);; i = (i + 1) & _mask) {
        if (_table[i] == pair) return true;
        if (_table[i] == kEmpty) return false;
    }
}

}  // namespace zo::physics_detail
