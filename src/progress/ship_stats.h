#pragma once
/// The record of one owned ship.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zo {

class ShipStats;
/// Owned-ship records are shared between the lists that hold them (the starter ship by every new
/// progress record, a bought ship by the buyer); nothing changes a record once it is in a list.
using ShipStatsRef = std::shared_ptr<const ShipStats>;

/// One owned ship: its catalogue id and name and the figures copied from the catalogue when it was
/// acquired. Only `Id` decides anything (ownership); the rest is stored and carried.
class ShipStats {
public:
    /// The ship every new player owns: "starter_ship", "Starter Ship", level 1, damage 10, health
    /// 100, shield 0. One object, shared by every new progress record. Not for use during static
    /// initialisation.
    static const ShipStatsRef STARTER_SHIP;

    /// No id, no name, every figure 0.
    ShipStats() = default;
    ShipStats(std::optional<std::string> id, std::optional<std::string> name, std::int32_t level, std::int32_t damage,
              std::int32_t health, std::int32_t shield);

    /// The catalogue id (exact, case-sensitive); none in a record made without values.
    const std::optional<std::string>& Id() const { return _id; }
    void SetId(std::optional<std::string> id) { _id = std::move(id); }
    /// The display name; none in a record made without values.
    const std::optional<std::string>& Name() const { return _name; }
    void SetName(std::optional<std::string> name) { _name = std::move(name); }
    std::int32_t Level() const { return _level; }
    void SetLevel(std::int32_t level) { _level = level; }
    std::int32_t Damage() const { return _damage; }
    void SetDamage(std::int32_t damage) { _damage = damage; }
    std::int32_t Health() const { return _health; }
    void SetHealth(std::int32_t health) { _health = health; }
    std::int32_t Shield() const { return _shield; }
    void SetShield(std::int32_t shield) { _shield = shield; }

    /// Log messages show an owned-ship record by its class name only: "ShipStats".
    std::string ToString() const { return "ShipStats"; }

    friend bool operator==(const ShipStats&, const ShipStats&) = default;

private:
    std::optional<std::string> _id;
    std::optional<std::string> _name;
    std::int32_t _level = 0;
    std::int32_t _damage = 0;
    std::int32_t _health = 0;
    std::int32_t _shield = 0;
};

}  // namespace zo
