#pragma once
/// Internal to the contact module: growing step buffers so that a steady scene stops allocating.
/// Counts in a running game wander about a level (touching pairs, grid cells); buffers that grow
/// only to fit would allocate each time a count reaches a new high. Growing at least twofold,
/// to twice what is needed, makes such allocations die out in the first steps.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace zo::physics_detail {

/// Makes room for `count` elements, growing to twice that (and at least twofold) when needed.
template <class T>
void ReserveWithHeadroom(std::vector<T>& buffer, std::size_t count) {
    if (buffer.capacity() < count) buffer.reserve(std::max(2 * count, 2 * buffer.capacity()));
}

/// Makes sure `buffer` can take twice its present size without allocating; called after a step.
template <class T>
void KeepHeadroom(std::vector<T>& buffer) {
    ReserveWithHeadroom(buffer, 2 * buffer.size());
}

}  // namespace zo::physics_detail
