#include "combat/bullet.h"

#include "platform/core/world.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"

namespace zo {

namespace {
/// Seconds a trail lingers where its bullet ended.
constexpr float kTrailFadeSeconds = 1.0f;
/// Seconds the sparks of a hit live; their burst fits inside.
constexpr float kImpactSeconds = 0.5f;
}  // namespace

void Bullet::Reflect(FieldVisitor& v) {
    v.Field("Damage", Damage);
    v.Field("Speed", Speed);
    v.Field("Impact", Impact);
}

void Bullet::Initialize(float damage, float speed, Color color, std::string tag) {
    Damage = damage;
    Speed = speed;
    _color = color;
    _leftView = false;
    GameObject& self = gameObject();
    _spriteRenterer = self.GetComponent<SpriteRenderer>();
    _particles = self.FindChild("particles");
    _particleSystem = _particles ? _particles->GetComponent<ParticleSystem>() : nullptr;
    if (SpriteRenderer* sprite = _spriteRenterer.get()) sprite->color = color;
    if (ParticleSystem* trail = _particleSystem.get()) trail->SetStartColor(color);
    self.SetTag(std::move(tag));
}

void Bullet::Update() {
    const float distance = Speed * world().time().deltaTime;
    if (distance == 0.0f) return;  // paused, or no speed: nothing moves
    GameObject& self = gameObject();
    // The up axis is worked out again only when the bullet has been turned (a fired bullet never is).
    if (const float rotation = self.rotation(); rotation != _upRotation) {
        // _upRotation starts as NaN, which equals nothing, so the first moving frame computes _up.
        _upRotation = rotation;
        _up = self.up();
    }
    const Vec2 step = _up * distance;
    const Vec3 p = self.position();
    self.SetPosition({p.x + step.x, p.y + step.y, p.z});
}

void Bullet::OnBecameInvisible() {
    _leftView = true;
    Explode();
}

void Bullet::Explode() {
    GameObject& self = gameObject();
    if (const GameObject* impact = Impact.get(); impact && !_leftView && !self.isDestroyPending()) {
        GameObject& sparks = world().Instantiate(*impact, self.position(), self.rotation());
        if (auto* particles = sparks.GetComponentInChildren<ParticleSystem>()) particles->SetStartColor(_color);
        world().Destroy(sparks, kImpactSeconds);
    }
    if (GameObject* trail = _particles.get(); trail && self.activeInHierarchy()) {
        trail->SetParent(nullptr, true);
        if (ParticleSystem* particles = _particleSystem.get()) particles->Stop();
        world().Destroy(*trail, kTrailFadeSeconds);
        _particles.reset();
        _particleSystem.reset();
    }
    world().Destroy(self);
}

bool Bullet::IsSpent() const { return gameObject().isDestroyPending(); }

}  // namespace zo
