#pragma once
/// An enemy ship: pays its reward (score, a kill, a drop) once when it is destroyed.
#include <cstdint>

#include "combat/ship.h"

namespace zo {

/// Its object is tagged "Enemy".
class Enemy : public Ship {
    ZO_COMPONENT(Enemy, Ship)
public:
    /// Score paid when the enemy is destroyed.
    std::int32_t Score = 1;
    /// Coins dropped when no power-up is dropped.
    std::int32_t Coins = 1;
    /// Chance, 0 to 1, of dropping a power-up instead of its coins.
    float DropItemProbability = 0.1f;

    void Reflect(FieldVisitor& v) override;
    /// Pays the reward (once, however often it explodes), then the ship's explosion.
    void Explode() override;
    /// The player's ship ramming it makes it explode (its health untouched); a player bullet
    /// does its damage and explodes. Everything else passes.
    void OnTriggerEnter2D(GameObject& other) override;

private:
    /// Score, one kill, and a power-up (with DropItemProbability) or its coins; once only.
    void DropItems_();
    bool _itemsDroped = false;
};

}  // namespace zo
