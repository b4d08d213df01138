#pragma once
/// What a ship's guns deliver: the damage of their bullets per second of steady fire, summed over
/// every gun of the ship at its present level. A single-shot gun fires one bullet per Rate; a burst
/// gun fires BrustSize bullets in BrustSize × ShotInverval seconds and then waits Rate.
#include "platform/core/game_object.h"

namespace zo {

class Gun;

/// Bullets per second of one gun firing as fast as it may.
float BulletsPerSecond(const Gun& gun);
/// Damage per second of every gun on `ship` and below it.
float Firepower(const GameObject& ship);

}  // namespace zo
