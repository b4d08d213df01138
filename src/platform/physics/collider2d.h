#pragma once
/// Collider components: a trigger shape on the object's collision layer. A collider belongs to its
/// own object: its contacts go to the components of that object, never to its parent's.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/contact_world.h"

namespace zo {

class GameObject;
class PhysicsSystem;

/// Where a collider's object stands, as the contact world takes it: position, rotation and scale.
ContactTransform ColliderTransform(const GameObject& object);

class Collider2D : public Component {
    ZO_ABSTRACT_COMPONENT(Collider2D, Component)
public:
    Collider2D() = default;
    // A copy is a new collider: it registers its own shape when it is enabled.
    Collider2D(const Collider2D& o) : Component(o), offset(o.offset) {}
    Collider2D& operator=(const Collider2D& o) {
        Component::operator=(o);
        offset = o.offset;
        return *this;
    }
    /// Offset of the shape from the object's pivot, in local units.
    Vec2 offset{};
    void Reflect(FieldVisitor& v) override { v.Field("offset", offset); }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    /// The shape in the object's local space.
    virtual ColliderShape Shape() const = 0;

private:
    friend class PhysicsSystem;
    ColliderId _colliderId{};  // the shape in the contact world while enabled
};

class CircleCollider2D : public Collider2D {
    ZO_COMPONENT(CircleCollider2D, Collider2D)
public:
    float radius = 0.5f;
    void Reflect(FieldVisitor& v) override {
        Collider2D::Reflect(v);
        v.Field("radius", radius);
    }
    ColliderShape Shape() const override { return CircleShape{offset, radius}; }
};

class BoxCollider2D : public Collider2D {
    ZO_COMPONENT(BoxCollider2D, Collider2D)
public:
    Vec2 size{1.0f, 1.0f};
    void Reflect(FieldVisitor& v) override {
        Collider2D::Reflect(v);
        v.Field("size", size);
    }
    ColliderShape Shape() const override;
};

class PolygonCollider2D : public Collider2D {
    ZO_COMPONENT(PolygonCollider2D, Collider2D)
public:
    /// Corners of a convex polygon, counter-clockwise or clockwise.
    std::vector<Vec2> points;
    void Reflect(FieldVisitor& v) override {
        Collider2D::Reflect(v);
        v.Vec2List("points", points);
    }
    ColliderShape Shape() const override;
};

}  // namespace zo
