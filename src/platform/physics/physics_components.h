#pragma once
namespace zo {
/// Registers the collider types (CircleCollider2D, BoxCollider2D, PolygonCollider2D) for scene data.
void RegisterPhysicsComponents();
}  // namespace zo
