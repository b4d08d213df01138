#pragma once
/// Draws a coin or a pickup to the player's ship once the ship passes within Radius of it: from
/// then on it flies at the ship, faster and faster, so a ship that passes close collects it
/// without having to touch it. Before that it goes its own way (it falls, for example).
#include "platform/core/game_object.h"

namespace zo {

class DriftToPlayer : public Component {
    ZO_COMPONENT(DriftToPlayer, Component)
public:
    /// World units from the ship's centre within which it is drawn.
    float Radius = 1.4f;
    /// World units per second when it starts to drift, and the rise of that speed per second.
    float Speed = 3.0f;
    float Acceleration = 14.0f;

    void Reflect(FieldVisitor& v) override;
    void Update() override;

    /// True once the ship has drawn it.
    bool IsDrifting() const { return _drifting; }

private:
    bool _drifting = false;
    float _speed = 0.0f;
};

}  // namespace zo
