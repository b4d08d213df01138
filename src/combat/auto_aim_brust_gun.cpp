/*
 * Adds aiming to a burst gun: Update turns it toward the target it holds, or searches when it
 * holds none.
 */
#include "combat/auto_aim_brust_gun.h"

#include <exception>

#include "combat/aiming.h"
#include "platform/core/log.h"

namespace zo {

void AutoAimBrustGun::Reflect(FieldVisitor& v) {
    BrustGun::Reflect(v);
    v.EnumField("TargetType", TargetType, kTargetTypeNames);
    v.Field("Target", Target);
}

void AutoAimBrustGun::Start() {
    // Saved before Update can turn the gun, because SearchTarget goes back to this rotation on
    // each search.
    _initialRotation = gameObject().rotation();
    BrustGun::Start();
}

void AutoAimBrustGun::Update() {
    try {
        if (const GameObject* target = Target.get())
            AimAt(gameObject(), *target);
        else
            SearchTarget(gameObject(), _initialRotation, TargetType, Target, _targetSearch);
    } catch (const std::exception& e) {
        Log::Error(e.what());
    }
}

}  // namespace zo
