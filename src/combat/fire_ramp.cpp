/*
 * Scales the guns under its object in Start, from the wave the game controller reports at that
 * moment. The factors depend only on the wave and the tuning fields, and the results are written
 * into the guns, so a later wave change does not reach a ship already started.
 */
#include "combat/fire_ramp.h"

#include <algorithm>
#include <vector>

#include "combat/brust_gun.h"
#include "combat/gun.h"
#include "gameplay/game_controller.h"

namespace zo {

void FireRamp::Reflect(FieldVisitor& v) {
    v.Field("RateCutByWave", RateCutByWave);
    v.Field("MinRateFactor", MinRateFactor);
    v.Field("ForceByWave", ForceByWave);
    v.Field("MaxForceFactor", MaxForceFactor);
    v.Field("BurstGrowthWaves", BurstGrowthWaves);
    v.Field("MaxExtraBullets", MaxExtraBullets);
}

float FireRamp::RateFactor(std::int32_t wave) const {
    const auto later = static_cast<float>(std::max(wave - 1, 0));
    // With the defaults, wave 11 gives 1 - 0.015 * 10 = 0.85; from wave 35 the floor of 0.5 holds.
    return std::max(1.0f - RateCutByWave * later, MinRateFactor);
}

float FireRamp::ForceFactor(std::int32_t wave) const {
    const auto later = static_cast<float>(std::max(wave - 1, 0));
    return std::min(1.0f + ForceByWave * later, std::max(MaxForceFactor, 1.0f));
}

std::int32_t FireRamp::ExtraBullets(std::int32_t wave) const {
    if (BurstGrowthWaves <= 0) return 0;
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires. With
    // growth every 3 waves, wave 7 gives 6 / 3 = 2.
    return std::clamp((wave - 1) / BurstGrowthWaves, 0, std::max(MaxExtraBullets, 0));
}

void FireRamp::Start() {
    const GameController* controller = GameController::Instance.get();
    if (!controller || controller->Waves < 1) return;
    const std::int32_t wave = controller->Waves;
    std::vector<Gun*> guns;
    gameObject().GetComponentsInChildren(guns);
    for (Gun* gun : guns) {
        // Multiplies in place, so running this twice on one gun would compound the factor.
        gun->BaseFireRate *= RateFactor(wave);
        gun->BaseForce *= ForceFactor(wave);
        if (gun->Is<BrustGun>()) static_cast<BrustGun*>(gun)->BrustSize += ExtraBullets(wave);
    }
}

}  // namespace zo
