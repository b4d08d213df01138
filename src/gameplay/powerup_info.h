#pragma once
/// A power-up entry: what a pickup does to the player's ship.
#include <memory>

#include "gameplay/powerup_type.h"
#include "platform/core/asset.h"
#include "platform/core/game_object.h"

namespace zo {

class Player;
class SpriteShape;

/// An asset read from assets/powerups/<name>.json.
class PowerupInfo : public Asset {
    ZO_ASSET(PowerupInfo, "powerups")
public:
    /// What the power-up does.
    PowerupType Type = PowerupType::health;
    /// The power-up's picture (for the interface; the game logic does not read it).
    std::shared_ptr<const SpriteShape> Sprite;
    /// For a shield: the template of the shield attached to the ship.
    Ref<GameObject> Template;

    void Reflect(FieldVisitor& v) override;

    /// Applies the power-up to `player` (logged as "AddPowerup: Type = <kind>"): a heal restores
    /// its health, a shield replaces any shield it wears by a fresh copy of Template, an upgrade
    /// raises every gun below its maximum level.
    void AddPowerup(Player& player) const;
};

}  // namespace zo
