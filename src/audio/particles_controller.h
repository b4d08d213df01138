#pragma once
/// Explosions: a short-lived copy of the explosion template, in a given colour at a given place.
#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace zo {

class ParticlesController : public Component {
    ZO_COMPONENT(ParticlesController, Component)
public:
    /// The controller created last.
    inline static Ref<ParticlesController> Instance;

    /// A template with a particle system that plays its burst by itself when created, within
    /// one second.
    Ref<GameObject> ExplosionParticles;

    void Reflect(FieldVisitor& v) override;
    /// Becomes Instance (the last created wins).
    void Awake() override;

    /// Creates a copy of ExplosionParticles at (position.x, position.y, 0) whose particles all
    /// start in `color`, and destroys it one second (game time) after its creation.
    ///
    /// `size` scales the burst (its reach and its particles) for a ship of that many world units
    /// across; the template is authored for a ship of kReferenceSize. (The game's template runs its
    /// particles on real time, so that the explosions around the player's death play out while
    /// the game stands still behind the game-over card.)
    void Explosion(Vec2 position, Color color, float size = kReferenceSize);

    /// The ship size, in world units, that the explosion template is authored for.
    static constexpr float kReferenceSize = 0.7f;
};

}  // namespace zo
