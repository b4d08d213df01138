#pragma once
/// Moves its object straight down the screen, whatever its rotation (dropped coins and pickups).
#include "platform/core/game_object.h"

namespace zo {

class FallDown : public Component {
    ZO_COMPONENT(FallDown, Component)
public:
    /// World units per second of game time.
    float Speed = 3.0f;

    void Reflect(FieldVisitor& v) override;
    void Update() override;
};

}  // namespace zo
