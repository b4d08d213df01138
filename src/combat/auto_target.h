#pragma once
/// Turns its object toward a target of the chosen side every frame, as the self-aiming gun does.
#include <vector>

#include "combat/target_type.h"
#include "platform/core/game_object.h"

namespace zo {

class AutoTarget : public Component {
    ZO_COMPONENT(AutoTarget, Component)
public:
    /// The side it aims at.
    zo::TargetType TargetType = zo::TargetType::Player;
    /// The current target, authored or found.
    Ref<GameObject> Target;

    void Reflect(FieldVisitor& v) override;
    /// Saves the initial world rotation.
    void Start() override;
    /// Searches while there is no target, aims at it otherwise.
    void Update() override;

private:
    float _initialRotation = 0.0f;
    std::vector<GameObject*> _targetSearch;  // SearchTarget's list, empty between calls
};

}  // namespace zo
