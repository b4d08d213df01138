#pragma once
/// What a power-up does to the player's ship.
#include <cstdint>
#include <string_view>

namespace zo {

enum class PowerupType : std::int32_t {
    /// Health back to the maximum.
    health = 0,
    /// A shield around the ship.
    shield = 1,
    /// Every gun one level up.
    gun_upgrade = 2,
};

/// Names in value order, as scene data writes them.
inline constexpr std::string_view kPowerupTypeNames[] = {"health", "shield", "gun_upgrade"};

/// "health", "shield" or "gun_upgrade"; empty for a value outside the three.
std::string_view EnumName(PowerupType type);

}  // namespace zo
