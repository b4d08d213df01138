#pragma once
/// The tags that tell the two sides of a fight apart.
#include <string_view>

namespace zo {

/// Ships are tagged Player or Enemy; a bullet carries its firing ship's tag followed by Bullet
/// ("PlayerBullet", "EnemyBullet"). Contact handlers recognise the other side by the beginning of
/// the other object's tag; pickups accept only the exact tag Player.
struct TagNames {
    static constexpr std::string_view Player = "Player";
    static constexpr std::string_view Enemy = "Enemy";
    static constexpr std::string_view Bullet = "Bullet";
};

/// Whether `tag` begins with `prefix`.
constexpr bool TagBeginsWith(std::string_view tag, std::string_view prefix) { return tag.starts_with(prefix); }
/// Whether `tag` holds `part` anywhere.
constexpr bool TagContains(std::string_view tag, std::string_view part) {
    return tag.find(part) != std::string_view::npos;
}

}  // namespace zo
