#pragma once
/// A ship catalogue entry: the authored description of a ship that can be bought.
#include <cstdint>
#include <string>

#include "platform/core/asset.h"
#include "platform/core/game_object.h"

namespace zo {

/// An asset read from assets/ships/<name>.json; the ship selector's list of entries is the
/// catalogue. Every field is authored, e.g.
///     {"Id": "hawk", "Name": "Hawk", "Value": 2500, "Template": {"template": "hawk_ship"},
///      "Damage": 15, "Health": 120, "Shield": 20}
class ShipInfo : public Asset {
    ZO_ASSET(ShipInfo, "ships")
public:
    /// Identifier of the ship; a ship is owned when an owned-ship record has the same id (exact,
    /// case-sensitive).
    std::string Id;
    /// Display name.
    std::string Name;
    /// Price in coins.
    std::int32_t Value = 0;
    /// The ship's template: copying it creates the player's ship and the selector's preview.
    Ref<GameObject> Template;
    /// Copied into the owned-ship record when the ship is bought.
    std::int32_t Damage = 0;
    std::int32_t Health = 0;
    std::int32_t Shield = 0;

    void Reflect(FieldVisitor& v) override;

    /// "ShipInfo: Id = <Id>, Name = <Name>, Value = <Value>".
    std::string ToString() const;
};

}  // namespace zo
