#include "audio/particles_controller.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/render/particle_system.h"

namespace zo {

namespace {
/// How long an explosion copy lives, in game seconds; its burst fits inside.
constexpr float kExplosionLifetime = 1.0f;
/// Bounds of the size factor, so a tiny or a huge ship still gets a burst that reads.
constexpr float kMinScale = 0.6f;
constexpr float kMaxScale = 2.2f;

template <class F>
void ForEachParticleSystem(GameObject& object, F&& f) {
    if (auto* system = object.GetComponent<ParticleSystem>()) f(*system);
    for (GameObject* child : object.children()) ForEachParticleSystem(*child, f);
}
}  // namespace

void ParticlesController::Reflect(FieldVisitor& v) { v.Field("ExplosionParticles", ExplosionParticles); }

void ParticlesController::Awake() { Instance = Ref<ParticlesController>(this); }

void ParticlesController::Explosion(Vec2 position, Color color, float size) {
    GameObject* original = ExplosionParticles.get();
    if (!original) return;
    GameObject& copy = world().Instantiate(*original);
    // Only the first system takes the ship's colour; the template's other layers (flash, smoke)
    // keep their own.
    if (auto* particles = copy.GetComponentInChildren<ParticleSystem>()) particles->SetStartColor(color);
    const float scale = std::clamp(size / kReferenceSize, kMinScale, kMaxScale);
    ForEachParticleSystem(copy, [&](ParticleSystem& system) {
        ParticleEmitterSettings& settings = system.settings();
        settings.startSpeed = {settings.startSpeed.min * scale, settings.startSpeed.max * scale};
        settings.startSize = {settings.startSize.min * scale, settings.startSize.max * scale};
        settings.shapeRadius *= scale;
        system.ApplySettings();
    });
    copy.SetPosition({position.x, position.y, 0.0f});
    world().Destroy(copy, kExplosionLifetime);
}

}  // namespace zo
