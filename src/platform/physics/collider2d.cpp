/*
 * Puts a collider component's shape into the physics system's contact world when it is enabled and
 * takes it out when it is disabled or destroyed, using the id kept in between.
 */
#include "platform/physics/collider2d.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/physics_system.h"

namespace zo {

ContactTransform ColliderTransform(const GameObject& o) {
    const Vec3 p = o.position();
    const Vec3 s = o.lossyScale();
    return {{p.x, p.y}, o.rotation(), {s.x, s.y}};
}

void Collider2D::OnEnable() {
    PhysicsSystem* physics = PhysicsSystem::Of(world());
    if (!physics) return;
    GameObject& o = gameObject();
    ColliderDef def;
    def.shape = Shape();
    def.layer = o.layer();
    def.owner = PackObjectId(o.id());
    def.userValue = PackObjectId(o.id());
    def.transform = ColliderTransform(o);
    _colliderId = physics->contacts().AddCollider(def);
}

void Collider2D::OnDisable() {
    // A null id means nothing is registered, so OnDestroy can repeat this after an earlier
    // disable.
    if (_colliderId.IsNull()) return;
    if (PhysicsSystem* physics = PhysicsSystem::Of(world())) physics->contacts().RemoveCollider(_colliderId);
    _colliderId = {};
}

void Collider2D::OnDestroy() { OnDisable(); }

ColliderShape BoxCollider2D::Shape() const { return BoxShape{offset, size, 0.0f}; }

ColliderShape PolygonCollider2D::Shape() const {
    // The offset goes onto a copy, so repeated calls do not shift the stored corners.
    std::vector<Vec2> moved(points);
    for (Vec2& p : moved) p += offset;
    return PolygonShape::Of(moved);
}

}  // namespace zo
