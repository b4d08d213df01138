/*
 * Holds a player's running totals, owned ships and current ship, and changes them through methods
 * that set _dirty when they alter something worth noting. Ships are shared records matched by id,
 * and the list is kept free of nulls because the lookups dereference each entry. Game results are
 * added onto the totals, whereas merging two records takes the larger value, so merging the same
 * record again changes nothing. Replacing the list with SetShips leaves _dirty and the current
 * ship as they are.
 */
#include "progress/game_progress.h"

#include <algorithm>
#include <limits>

#include "platform/core/log.h"
#include "progress/saturating.h"

namespace zo {

namespace {

// Compares ships by content, so separate objects holding equal data match; a null matches only
// another null.
bool SameShip(const ShipStatsRef& a, const ShipStatsRef& b) {
    if (a == nullptr || b == nullptr) return a == b;
    return *a == *b;
}

}  // namespace

GameProgress::GameProgress() : _ships{ShipStats::STARTER_SHIP} {}

std::int32_t GameProgress::ShipCount() const {
    return static_cast<std::int32_t>(
        std::min<std::size_t>(_ships.size(), static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
}

void GameProgress::SetShips(std::vector<ShipStatsRef> ships) {
    // AddShip refuses null as well; together they let the id lookups skip a null check.
    std::erase(ships, nullptr);
    _ships = std::move(ships);
}

// Order matters: the starter ship is put back first, so that the fallback for an unowned current
// ship has something to find. A null current ship stays null.
void GameProgress::KeepStarterShip_() {
    const auto owned = [&](const std::optional<std::string>& id) {
        return std::find_if(_ships.begin(), _ships.end(), [&](const ShipStatsRef& s) { return s->Id() == id; });
    };
    const std::optional<std::string>& starterId = ShipStats::STARTER_SHIP->Id();
    if (owned(starterId) == _ships.end()) {
        Log::Warning("FromJson: the record does not own the starter ship; it is given back");
        _ships.insert(_ships.begin(), ShipStats::STARTER_SHIP);
    }
    if (_currentShip && owned(_currentShip->Id()) == _ships.end()) {
        Log::Warning("FromJson: the current ship {0} is not owned; the starter ship is current instead",
                     _currentShip->Id().value_or("(no id)"));
        // Looked up afresh because the insert above may have invalidated earlier iterators; the
        // dereference is valid since the starter ship is in the list by now.
        _currentShip = *owned(starterId);
    }
}

void GameProgress::SetProgress(std::int64_t score, std::int64_t coins, std::int32_t waves, std::int64_t enemiesKilled) {
    Log::Info("SetProgress: score = {0}, coins = {1}, waves = {2}, enemiesKilled = {3}", score, coins, waves,
              enemiesKilled);
    _dirty = true;
    _score = SaturatingAdd(_score, score);
    _totalWaves = SaturatingAdd(_totalWaves, waves);
    _enemiesKilled = SaturatingAdd(_enemiesKilled, enemiesKilled);
    // Coins earned go into both counters, whereas AddCoins changes _coins alone and leaves
    // _totalCoins untouched.
    _coins = SaturatingAdd(_coins, coins);
    _totalCoins = SaturatingAdd(_totalCoins, coins);
}

void GameProgress::AddCoins(std::int32_t coins) {
    Log::Info("AddCoins {0}", coins);
    _dirty = true;
    _coins = SaturatingAdd(_coins, static_cast<std::int64_t>(coins));
}

void GameProgress::AddShip(ShipStatsRef ship) {
    Log::Info("AddShip {0}", ShipStats{});  // a ship shows as its class name, whatever it holds
    if (ship == nullptr) {
        Log::Warning("Aborting ship add, no ship given");
        return;
    }
    // The id alone decides ownership. Two missing ids compare equal, so a second ship without an
    // id is refused too.
    const bool owned =
        std::any_of(_ships.begin(), _ships.end(), [&](const ShipStatsRef& s) { return s->Id() == ship->Id(); });
    if (owned) {
        Log::Info("Aborting ship add, ship already exists");
        return;
    }
    _ships.push_back(std::move(ship));
    _dirty = true;
}

void GameProgress::SetCurrentShip(const ShipStats& ship) {
    Log::Info("SetCurrentShip: ship = {0}", ship);
    const auto found =
        std::find_if(_ships.begin(), _ships.end(), [&](const ShipStatsRef& s) { return s->Id() == ship.Id(); });
    // An unowned ship is ignored and _dirty stays as it was. Otherwise the record from the list
    // becomes current, not the caller's object.
    if (found == _ships.end()) return;
    _dirty = true;
    _currentShip = *found;
}

void GameProgress::MergeWith(const GameProgress& other) {
    Log::Info("MergeWith: {0}", other);
    // Keeps the maximum rather than the sum: 500 here against 300 there stays 500 and does not set
    // _dirty.
    const auto takeLarger = [this](auto& mine, auto theirs) {
        if (mine < theirs) {
            mine = theirs;
            _dirty = true;
        }
    };
    takeLarger(_score, other._score);
    takeLarger(_totalWaves, other._totalWaves);
    takeLarger(_coins, other._coins);
    takeLarger(_enemiesKilled, other._enemiesKilled);
    // The longer list is taken whole, not combined: 2 ships against 3 gives the other record's 3,
    // and a tie keeps this one's.
    if (ShipCount() < other.ShipCount()) {
        _ships = other._ships;  // this record owns its list: a copy, sharing only the ship records
        _dirty = true;
    }
}

std::optional<std::string> GameProgress::OutsideProblem() const {
    const std::pair<const char*, std::int64_t> counts[] = {
        {"Score", _score},           {"TotalWaves", _totalWaves},       {"Coins", _coins},
        {"TotalCoins", _totalCoins}, {"EnemiesKilled", _enemiesKilled},
    };
    // Stops at the first negative count in table order, so a text names one problem even when
    // several exist.
    for (const auto& [name, value] : counts)
        if (value < 0) return std::string(name) + " is " + std::to_string(value) + ", and a count cannot be negative";
    return std::nullopt;
}

std::string GameProgress::ToString() const {
    return log_detail::Format(
        "GameProgress: Score = {0}, Coins = {1}, Waves = {2}, ShipCount = {3}",
        {std::to_string(_score), std::to_string(_coins), std::to_string(_totalWaves), std::to_string(ShipCount())});
}

bool operator==(const GameProgress& a, const GameProgress& b) {
    // _dirty takes part, so records with the same totals still differ when only one is marked
    // changed. Ships must match in number and order.
    return a._score == b._score && a._totalWaves == b._totalWaves && a._coins == b._coins &&
           a._totalCoins == b._totalCoins && a._enemiesKilled == b._enemiesKilled &&
           SameShip(a._currentShip, b._currentShip) && a._playingTime == b._playingTime &&
           a._loadedDate == b._loadedDate && a._dirty == b._dirty &&
           std::equal(a._ships.begin(), a._ships.end(), b._ships.begin(), b._ships.end(), SameShip);
}

}  // namespace zo
