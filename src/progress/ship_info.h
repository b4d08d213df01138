#pragma once
/// A ship catalogue entry: the authored description of a ship that can be bought.
#include <cstdint>
#include <string>

namespace zo {

/// An asset; the ship selector's list of entries is the catalogue. Every field is authored.
struct ShipInfo {
    /// Identifier of the ship; a ship is owned when an owned-ship record has the same id (exact,
    /// case-sensitive).
    std::string Id;
    /// Display name.
    std::string Name;
    /// Price in coins.
    std::int32_t Value = 0;
    /// The ship's template: copying it creates the player's ship and the selector's preview.
    /// TODO(engine): wired to the engine's template reference later; until then the template's name.
    std::string TemplateName;
    /// Copied into the owned-ship record when the ship is bought.
    std::int32_t Damage = 0;
    std::int32_t Health = 0;
    std::int32_t Shield = 0;

    /// "ShipInfo: Id = <Id>, Name = <Name>, Value = <Value>".
    std::string ToString() const;
};

}  // namespace zo
