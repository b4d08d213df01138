/*
 * Moves a missile along its up axis, read anew each frame so that turning it bends its path;
 * Explode only requests destruction.
 */
#include "combat/missile.h"

#include "platform/core/world.h"

namespace zo {

void Missile::Reflect(FieldVisitor& v) { v.Field("Speed", Speed); }

void Missile::Start() {}

void Missile::Update() {
    GameObject& self = gameObject();
    const Vec2 step = self.up() * (Speed * world().time().deltaTime);
    const Vec3 p = self.position();
    self.SetPosition({p.x + step.x, p.y + step.y, p.z});
}

void Missile::Explode() { world().Destroy(gameObject()); }

void GravityMissile::OnTriggerEnter2D(GameObject& /*other*/) {}

}  // namespace zo
