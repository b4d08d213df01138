#include "platform/physics/contact_pairs.h"

namespace zo::physics_detail {

void PairSet::Reset(std::size_t count) {
    // At most half full, so that probes stay short.
    if (table_.empty() || table_.size() < 2 * count) {
        std::size_t size = 64;
        while (size < 4 * count) size *= 2;
        table_.resize(size);
    }
    std::fill(table_.begin(), table_.end(), kEmpty);
    mask_ = table_.size() - 1;
}

void PairSet::Insert(PairKey pair) {
    for (std::size_t i = Home(pair);; i = (i + 1) & mask_) {
        if (table_[i] == pair) return;
        if (table_[i] == kEmpty) {
            table_[i] = pair;
            return;
        }
    }
}

bool PairSet::Contains(PairKey pair) const {
    if (table_.empty()) return false;
    for (std::size_t i = Home(pair);; i = (i + 1) & mask_) {
        if (table_[i] == pair) return true;
        if (table_[i] == kEmpty) return false;
    }
}

}  // namespace zo::physics_detail
