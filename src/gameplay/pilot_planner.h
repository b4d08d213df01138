#pragma once
/// The autopilot's steering: given what is on the field, which way to move the ship this frame.
///
/// It tries a fan of short manoeuvres (a direction and a speed held for a moment, then a stop),
/// follows each for a second or so against the straight-line flight of every threat, and takes the
/// one that keeps the ship clear soonest-first, then lines it up under its prey, keeps it low with
/// room to dodge, and brings it over pickups. It is replanned every frame, so only the start of the
/// chosen manoeuvre is ever flown. Pure geometry over a snapshot: it knows no scene objects.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/math.h"

namespace zo {

/// Something that hurts on contact: a bullet in flight or an enemy hull.
struct PilotThreat {
    Vec2 position;
    Vec2 velocity;  ///< world units per second
    float radius = 0.1f;
};

/// Something worth flying over: a coin or a power-up, falling.
struct PilotPickup {
    Vec2 position;
    Vec2 velocity;
    float value = 1.0f;  ///< how much it is worth a detour; 0 ignores it
};

/// What the planner sees in one frame.
struct PilotView {
    Vec2 ship;
    float shipRadius = 0.25f;
    float shipSpeed = 5.0f;  ///< world units per second at full stick
    /// Where the ship's centre may go (the lower part of the view).
    Rect bounds;
    /// The height the ship likes to keep: low, with the field's bullets in sight.
    float homeY = 0.0f;
    /// A shield takes the bullets: they matter far less while it lasts.
    bool shielded = false;
    std::vector<PilotThreat> threats;
    std::vector<PilotPickup> pickups;
    /// The x the ship's gun should be under (the enemy it hunts), if any.
    std::optional<float> preyX;
    /// 0 to 1: how much lining up under the prey is worth against near misses. Raised while no
    /// enemy falls, so that a column of fire guarding the last enemies does not hold the ship off
    /// for ever; hits are never traded for it.
    float eagerness = 0.0f;
};

/// The planner's answer: stick deflection (each axis -1..1) and where the manoeuvre ends.
struct PilotMove {
    Vec2 stick;
    Vec2 destination;
};

class PilotPlanner {
public:
    /// The move for this frame. Remembers its choice, so that the next one sticks to it unless
    /// something else is clearly better (no dithering between equal choices).
    PilotMove Choose(const PilotView& view);

private:
    struct Plan {
        Vec2 direction;  ///< unit vector, or zero to hold still
        float speedFactor = 1.0f;
        float seconds = 0.0f;
    };
    float Danger_(const PilotView& view, const Plan& plan, Vec2& end) const;
    float Goal_(const PilotView& view, Vec2 end) const;

    Vec2 _previousDirection{};
    std::vector<PilotThreat> _near;  // the threats that can matter this frame
};

}  // namespace zo
