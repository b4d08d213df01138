/*
 * Rebuilds a ship's gun references through a reusable search list, dropping whatever the list held
 * before.
 */
#include "combat/gun_list.h"

namespace zo {

void CollectGuns(const GameObject& ship, std::vector<Ref<Gun>>& guns, std::vector<Gun*>& found) {
    ship.GetComponentsInChildren(found);
    guns.clear();
    guns.reserve(found.size());
    for (Gun* gun : found) guns.emplace_back(gun);
    found.clear();
}

}  // namespace zo
