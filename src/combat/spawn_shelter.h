#pragma once
/// A moment of shelter for a ship that has just come into the field (the start of a game, a
/// revive): a bubble, a copy of `Shelter` attached as the shield power-up attaches its shield,
/// catches the other side's bullets for `Seconds` of game time and then goes, and no enemy dives
/// at the ship meanwhile (FormationFlight). The shield bar shows the bubble while it lasts. Only a
/// ship in a game (a game controller is there) is sheltered: a preview is not.
#include "platform/core/game_object.h"
#include "platform/core/routine.h"

namespace zo {

class SpawnShelter : public Component {
    ZO_COMPONENT(SpawnShelter, Component)
public:
    /// The bubble's template: a Shield strong enough to outlast the shelter.
    Ref<GameObject> Shelter;
    /// Seconds of game time the shelter lasts.
    float Seconds = 2.0f;

    void Reflect(FieldVisitor& v) override;
    void Start() override;

    /// True while the bubble is up.
    bool IsSheltering() const { return _bubble.get() != nullptr; }

private:
    Routine Shelter_();

    Ref<GameObject> _bubble;
};

}  // namespace zo
