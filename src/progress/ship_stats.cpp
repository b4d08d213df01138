/*
 * Defines the shared starter ship record and the constructor that fills a whole record.
 */
#include "progress/ship_stats.h"

namespace zo {

// Built at run time, so another file's static initialiser could still find it null.
const ShipStatsRef ShipStats::STARTER_SHIP =
    std::make_shared<const ShipStats>("starter_ship", "Starter Ship", 1, 10, 100, 0);

ShipStats::ShipStats(std::optional<std::string> id, std::optional<std::string> name, std::int32_t level,
                     std::int32_t damage, std::int32_t health, std::int32_t shield)
    : _id(std::move(id)), _name(std::move(name)), _level(level), _damage(damage), _health(health), _shield(shield) {}

}  // namespace zo
