#pragma once
/// Makes an enemy ship's fire denser as the waves climb: when the ship is created, every gun on it
/// fires at shorter intervals and faster bullets, and every burst gun fires longer bursts, the
/// later the wave. Without a game (a preview, a test) the guns stay as authored.
#include <cstdint>

#include "platform/core/game_object.h"

namespace zo {

class FireRamp : public Component {
    ZO_COMPONENT(FireRamp, Component)
public:
    /// Fraction of the interval between shots cut per wave after the first, down to MinRateFactor
    /// of the authored interval.
    float RateCutByWave = 0.015f;
    float MinRateFactor = 0.5f;
    /// Fraction of bullet speed added per wave after the first, up to MaxForceFactor.
    float ForceByWave = 0.006f;
    float MaxForceFactor = 1.3f;
    /// One more bullet per burst every this many waves (0: bursts keep their size), at most
    /// MaxExtraBullets more.
    std::int32_t BurstGrowthWaves = 0;
    std::int32_t MaxExtraBullets = 2;

    void Reflect(FieldVisitor& v) override;
    void Start() override;

    /// The factors for `wave`: on the interval, on the bullet speed, and the extra bullets.
    float RateFactor(std::int32_t wave) const;
    float ForceFactor(std::int32_t wave) const;
    std::int32_t ExtraBullets(std::int32_t wave) const;
};

}  // namespace zo
