/*
 * Spreads a burst over game time in a coroutine, with IsFiring set throughout so that CanFire
 * refuses a second burst meanwhile.
 */
#include "combat/brust_gun.h"

#include "platform/core/world.h"

namespace zo {

void BrustGun::Reflect(FieldVisitor& v) {
    Gun::Reflect(v);
    v.Field("BrustSize", BrustSize);
    v.Field("ShotInverval", ShotInverval);
}

void BrustGun::Fire() {
    if (!CanFire()) return;
    StartCoroutine(BrustFire_());
}

Routine BrustGun::BrustFire_() {
    IsFiring = true;
    std::int32_t remaining = BrustSize;
    while (remaining >= 1) {
        SpawnBullet_();
        PlayShot();
        --remaining;
        co_await WaitGameSeconds(ShotInverval);
    }
    IsFiring = false;
    // With BrustSize 3, ShotInverval 0.1 and Rate 0.95, the next burst may start about 0.3 + 0.95
    // = 1.25 seconds after the first bullet.
    _nextFire = world().time().time + static_cast<double>(Rate());
}

}  // namespace zo
