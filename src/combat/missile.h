#pragma once
/// Missiles: fly straight along their up axis like bullets; scene data decides what removes them.
#include "platform/core/game_object.h"

namespace zo {

class Missile : public Component {
    ZO_COMPONENT(Missile, Component)
public:
    /// World units per second along its up axis.
    float Speed = 5.0f;

    void Reflect(FieldVisitor& v) override;
    /// Nothing to prepare.
    void Start() override;
    /// Moves by up × Speed × frame time.
    void Update() override;
    /// Destroys the missile at the end of the frame.
    virtual void Explode();

    static void Operations(OperationTable<Missile>& t) { t.Add<&Missile::Explode>("Explode"); }
};

/// A missile with a contact handler of its own that does nothing.
class GravityMissile : public Missile {
    ZO_COMPONENT(GravityMissile, Missile)
public:
    void OnTriggerEnter2D(GameObject& other) override;
};

}  // namespace zo
