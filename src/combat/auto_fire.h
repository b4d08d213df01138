#pragma once
/// Fires every gun of its ship automatically, after a first-shot delay counted from creation.
#include <vector>

#include "platform/core/game_object.h"

namespace zo {

class Gun;
class Ship;

/// On enemy ships, the ship selector's preview and the player's ship in touch control mode.
/// While one gun of the ship is in the middle of a burst, no gun is asked to fire. It does not
/// look at the game-over state.
class AutoFire : public Component {
    ZO_COMPONENT(AutoFire, Component)
public:
    /// Seconds after creation before the first volley.
    float FirstShotDelay = 0.0f;
    /// Draw the actual delay uniformly from 0 to 2 × FirstShotDelay.
    bool Randomize = true;

    /// The ship's IsDead (false without a ship).
    bool IsDead() const;
    /// Some gun of the ship is firing.
    bool IsFiring() const;
    /// A game controller exists and its game is over.
    bool IsGameOver() const;

    void Reflect(FieldVisitor& v) override;
    /// Finds the ship and its guns and fixes the time of the first volley.
    void Awake() override;
    void Update() override;

private:
    Ref<Ship> _ship;
    std::vector<Ref<Gun>> _guns;
    std::vector<Gun*> _gunSearch;  // CollectGuns' list, empty between calls
    double _startFireTime = 0.0;
};

}  // namespace zo
