/*
 * Finds a target by its side's tag and turns an object toward it. SearchTarget fills the caller's
 * reference, which AimAt then needs as a live object; no state is kept here between calls.
 */
#include "combat/aiming.h"

#include <cmath>
#include <vector>

#include "gameplay/tag_names.h"
#include "platform/core/world.h"

namespace zo {

std::string_view EnumName(TargetType type) {
    const auto index = static_cast<std::int32_t>(type);
    // A value cast from outside the enum gets an empty name instead of reading past the table.
    if (index < 0 || index >= static_cast<std::int32_t>(std::size(kTargetTypeNames))) return {};
    return kTargetTypeNames[index];
}

void AimAt(GameObject& self, const GameObject& target) {
    const Vec3 d = self.position() - target.position();
    self.SetRotation(DetAtan2(d.x, -d.y) * 57.29578f);
}

void SearchTarget(GameObject& self, float initialRotation, TargetType type, Ref<GameObject>& target,
                  std::vector<GameObject*>& found) {
    self.SetRotation(initialRotation);
    std::string_view tag;
    switch (type) {
        case TargetType::Player:
            tag = TagNames::Player;
            break;
        case TargetType::Enemy:
            tag = TagNames::Enemy;
            break;
    }
    // Cleared before the early return, so an unknown type also drops the old target.
    target.reset();
    if (tag.empty()) return;
    self.world().FindGameObjectsWithTag(tag, found);
    if (!found.empty()) target = Ref<GameObject>(found.back());
    // Drops the raw pointers, which could outlive their objects.
    found.clear();
}

}  // namespace zo
