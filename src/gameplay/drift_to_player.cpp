/*
 * Measures the gap to the player's ship on each update and, once the ship has come within Radius,
 * chases it at a growing speed until it is dead or gone.
 */
#include "gameplay/drift_to_player.h"

#include <algorithm>

#include "combat/player.h"
#include "platform/core/world.h"

namespace zo {

void DriftToPlayer::Reflect(FieldVisitor& v) {
    v.Field("Radius", Radius);
    v.Field("Speed", Speed);
    v.Field("Acceleration", Acceleration);
}

void DriftToPlayer::Update() {
    const float dt = world().time().deltaTime;
    if (dt <= 0.0f) return;
    const Player* player = world().FindObjectOfType<Player>();
    if (!player || player->IsDead()) {
        // Ends the chase, so a revived ship has to come within Radius again and the speed restarts
        // from Speed.
        _drifting = false;
        return;
    }
    GameObject& self = gameObject();
    const Vec3 at = self.position();
    const Vec2 gap = player->gameObject().position().xy() - at.xy();
    const float distance = gap.Length();
    if (!_drifting) {
        if (distance > Radius) return;
        _drifting = true;
        _speed = Speed;
    } else {
        _speed += Acceleration * dt;
    }
    // Never past the ship's centre in one step.
    const float step = std::min(_speed * dt, distance);
    // Also stops a zero distance from reaching the division below.
    if (step <= 0.0f) return;
    const Vec2 move = gap * (step / distance);
    self.SetPosition({at.x + move.x, at.y + move.y, at.z});
}

}  // namespace zo
