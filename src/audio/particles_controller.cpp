#include "audio/particles_controller.h"

#include "platform/core/world.h"
#include "platform/render/particle_system.h"

namespace zo {

namespace {
/// How long an explosion copy lives, in game seconds; its burst fits inside.
constexpr float kExplosionLifetime = 1.0f;
}  // namespace

void ParticlesController::Reflect(FieldVisitor& v) { v.Field("ExplosionParticles", ExplosionParticles); }

void ParticlesController::Awake() { Instance = Ref<ParticlesController>(this); }

void ParticlesController::Explosion(Vec2 position, Color color) {
    GameObject* original = ExplosionParticles.get();
    if (!original) return;
    GameObject& copy = world().Instantiate(*original);
    if (auto* particles = copy.GetComponentInChildren<ParticleSystem>()) particles->SetStartColor(color);
    copy.SetPosition({position.x, position.y, 0.0f});
    world().Destroy(copy, kExplosionLifetime);
}

}  // namespace zo
