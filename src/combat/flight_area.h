#pragma once
/// Where the player's ship may fly: the camera's view less what covers its edges, and the room
/// that leaves the ship's centre once all of its sprite has to stay inside.
#include <optional>

#include "platform/core/math.h"

namespace zo {

class Camera;
class World;

/// The part of the camera's view the player's ship flies in, world units: the whole view less the
/// strips an outside platform's bar (an ad banner) covers at the top or bottom and, while the
/// on-screen controls show, the band they take at the bottom with a small gap above it. Neither
/// edge passes the middle of the view, however much is covered.
Rect PlayerFlightArea(const World& world, const Camera& camera);

/// The rectangle the centre of a ship may take so that `extent` (the world rectangle its sprite
/// covers while its centre is at `centre`) lies wholly inside `area`. On an axis where the area
/// is narrower than the ship, the centre is held in the middle of the area. Without an extent the
/// centre itself is kept inside the area.
Rect ShipCentreBounds(Rect area, Vec2 centre, std::optional<Rect> extent);

/// `point` moved onto `bounds` along each axis by the least distance (unchanged when inside).
Vec2 ClampInto(Vec2 point, Rect bounds);

}  // namespace zo
