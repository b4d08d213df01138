#pragma once
/// A burst gun that turns itself toward a target of the chosen side every frame.
#include <vector>

#include "combat/brust_gun.h"
#include "combat/target_type.h"

namespace zo {

/// Searches for a target while it has none (at its initial rotation), aims at it once found
/// (from the next frame), and keeps it until the target no longer exists. A failure during the
/// search or the aiming is caught and logged at error level.
class AutoAimBrustGun : public BrustGun {
    ZO_COMPONENT(AutoAimBrustGun, BrustGun)
public:
    /// The side it aims at.
    zo::TargetType TargetType = zo::TargetType::Player;
    /// The current target, authored or found.
    Ref<GameObject> Target;

    void Reflect(FieldVisitor& v) override;
    /// Saves the initial world rotation, then draws the first fire time like every gun.
    void Start() override;
    void Update() override;

private:
    float _initialRotation = 0.0f;
    std::vector<GameObject*> _targetSearch;  // SearchTarget's list, empty between calls
};

}  // namespace zo
