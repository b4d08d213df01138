#pragma once
/// The player's ship: held wholly inside the camera's view, feedback on every hit, the game over when it
/// dies, and the effects of power-ups.
#include "combat/ship.h"

namespace zo {

class Shield;

/// Its object is tagged "Player".
class Player : public Ship {
    ZO_COMPONENT(Player, Ship)
public:
    /// Holds all of the ship inside the main camera's view, clear of what covers its edges
    /// (PlayerFlightArea); its velocity is left alone.
    void Update() override;

    void Move(Vec3 direction) override;
    /// Unless immune: the ship's damage, then one vibration of the device and the health bar
    /// updated, also when the hit killed it or it was already dead.
    void TakeDamage(float value) override;
    /// The game is over first, then the ship explodes.
    void Explode() override;
    /// An enemy ship that rams it explodes and the player loses 50 (its shield does not help);
    /// an enemy bullet does its damage and explodes, unless a shield is up: then the shield takes
    /// it. Everything else passes.
    void OnTriggerEnter2D(GameObject& other) override;
    /// Health back to the maximum, then the health bar and the heal sound (also at full health).
    void RestoreHealth() override;
    /// Every gun below its maximum level goes up one, with the upgrade sound for each.
    void UpgradeGuns() override;

    /// Attaches a fresh copy of the template `other` as a child, replacing a copy of it that the
    /// ship already carries; a Shield copy takes the ship's colour.
    void AttachObject(const GameObject& other);

private:
    /// The shield the ship wears, when one is up (not destroyed, active).
    Shield* RaisedShield_();
};

}  // namespace zo
