#pragma once
/// A body that moves by its velocity every frame (world units per second of game time). There are
/// no forces and no collisions' response: every contact is a trigger.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace zo {

class Rigidbody2D : public Component {
    ZO_COMPONENT(Rigidbody2D, Component)
public:
    Vec2 velocity{};
    /// Degrees per second about the depth axis.
    float angularVelocity = 0.0f;
    void Reflect(FieldVisitor& v) override {
        v.Field("velocity", velocity);
        v.Field("angularVelocity", angularVelocity);
    }
};

}  // namespace zo
