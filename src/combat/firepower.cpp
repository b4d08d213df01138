/*
 * Turns gun settings into a damage rate: Firepower gathers the guns and weights the
 * BulletsPerSecond of each by the shared bullet damage.
 */
#include "combat/firepower.h"

#include <algorithm>
#include <vector>

#include "combat/brust_gun.h"
#include "combat/gun.h"

namespace zo {

namespace {
/// Intervals shorter than a frame still fire once a frame.
constexpr float kFrameSeconds = 1.0f / 60.0f;
}  // namespace

float BulletsPerSecond(const Gun& gun) {
    const float rate = std::max(gun.Rate(), kFrameSeconds);
    if (!gun.Is<BrustGun>()) return 1.0f / rate;
    const auto& burst = static_cast<const BrustGun&>(gun);
    if (burst.BrustSize <= 0) return 0.0f;
    const auto bullets = static_cast<float>(burst.BrustSize);
    // Three bullets 0.1 s apart with a rate of 0.7 give 3 / (0.3 + 0.7) = 3 per second.
    return bullets / (bullets * std::max(burst.ShotInverval, 0.0f) + rate);
}

float Firepower(const GameObject& ship) {
    std::vector<Gun*> guns;
    ship.GetComponentsInChildren(guns, true);
    float total = 0.0f;
    for (const Gun* gun : guns) total += Gun::kBulletDamage * BulletsPerSecond(*gun);
    return total;
}

}  // namespace zo
