#pragma once
/// A gun that fires a burst of bullets a short interval apart.
#include <cstdint>

#include "combat/gun.h"
#include "platform/core/routine.h"

namespace zo {

/// Each bullet of a burst takes the gun's pose at its own moment, so a turning or moving gun
/// spreads its burst. The gun stays firing until ShotInverval after the last bullet; the next burst
/// comes Rate after that. A burst ends with the gun's object.
class BrustGun : public Gun {
    ZO_COMPONENT(BrustGun, Gun)
public:
    /// Bullets per burst; 0 or less fires nothing and only sets the next fire time.
    std::int32_t BrustSize = 3;
    /// Seconds of game time between the bullets of a burst.
    float ShotInverval = 0.1f;

    void Reflect(FieldVisitor& v) override;
    /// Starts a burst if ready; its first bullet leaves inside this call.
    void Fire() override;

private:
    Routine BrustFire_();
};

}  // namespace zo
