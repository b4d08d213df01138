#pragma once
/// Aiming shared by the self-aiming gun and AutoTarget: turn toward a target, or look for one.
#include <vector>

#include "combat/target_type.h"
#include "platform/core/game_object.h"

namespace zo {

/// Turns `self` so that its up axis (the direction guns fire in) points at `target`: its world
/// rotation becomes atan2(d.x, -d.y) in degrees, d being self's position minus the target's.
/// A target straight below gives 180 degrees, one straight to the right -90.
void AimAt(GameObject& self, const GameObject& target);

/// Puts `self` back at `initialRotation` and takes as `target` the last active object tagged
/// after `type` ("Player" or "Enemy"), or none when there is no such object (or `type` is
/// neither side). Not the nearest: the last of the engine's list. `scratch` is the caller's own
/// list to search with (emptied again): searched every frame while there is no target, it keeps
/// its storage between calls.
void SearchTarget(GameObject& self, float initialRotation, TargetType type, Ref<GameObject>& target,
                  std::vector<GameObject*>& scratch);

}  // namespace zo
