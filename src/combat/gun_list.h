#pragma once
/// The guns of a ship: every Gun on its object and below it.
#include <vector>

#include "combat/gun.h"

namespace zo {

/// Fills `guns` with every Gun on `ship` and on the active objects below it, in child order.
/// `scratch` is the caller's own list to search with (emptied again), kept so that its storage
/// serves every ship the caller is reused for.
void CollectGuns(const GameObject& ship, std::vector<Ref<Gun>>& guns, std::vector<Gun*>& scratch);

}  // namespace zo
