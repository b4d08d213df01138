#pragma once
/// The progress record: everything the player has earned across games.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "progress/date_time.h"
#include "progress/game_consts.h"
#include "progress/ship_stats.h"
#include "progress/time_span.h"

namespace zo {

class KeyValueStore;

/// The most a progress record's text may hold when it comes from outside the device (a file to
/// import, the cloud's saved game): far more than any real record, which takes a few hundred bytes.
inline constexpr std::size_t kMaxRecordTextBytes = std::size_t{1} << 20;

/// Lifetime totals, the spendable coin balance and the owned ships. Stored as one compact JSON text
/// in the key-value store and carried to the cloud as the same text in UTF-8 (the byte form).
///
/// Property setters only store; they never set Dirty. The operations set Dirty whenever they change
/// something; only SaveToDisk clears it. Totals never overflow: additions stop at the type's bounds.
class GameProgress {
public:
    /// The key-value store key of the record.
    static constexpr std::string_view STORE_KEY = "ZELTA_ORVO_GAME_PROGRESS";

    /// A new record: every total 0, no current ship, zero playing time, the zero date, not dirty,
    /// and a new list holding the shared ShipStats::STARTER_SHIP.
    GameProgress();

    /// Sum of the final scores of all games played.
    std::int64_t Score() const { return _score; }
    void SetScore(std::int64_t score) { _score = score; }
    /// Sum of the waves reached in all games.
    std::int32_t TotalWaves() const { return _totalWaves; }
    void SetTotalWaves(std::int32_t waves) { _totalWaves = waves; }
    /// The spendable coin balance. The record sets no lower bound; buyers check the price first.
    std::int64_t Coins() const { return _coins; }
    void SetCoins(std::int64_t coins) { _coins = coins; }
    /// Sum of all coins collected in games; spending does not lower it.
    std::int64_t TotalCoins() const { return _totalCoins; }
    void SetTotalCoins(std::int64_t coins) { _totalCoins = coins; }
    /// Sum of the enemies destroyed in all games.
    std::int64_t EnemiesKilled() const { return _enemiesKilled; }
    void SetEnemiesKilled(std::int64_t kills) { _enemiesKilled = kills; }
    /// One of the owned ships, made current by SetCurrentShip; null (none) in a new record.
    const ShipStatsRef& CurrentShip() const { return _currentShip; }
    /// The property's setter: stores `ship` as it is (SetCurrentShip instead looks it up among the
    /// owned ships).
    void AssignCurrentShip(ShipStatsRef ship) { _currentShip = std::move(ship); }
    /// The number of owned ships.
    std::int32_t ShipCount() const;
    /// Total playing time; carried through reading and writing, changed by no operation.
    TimeSpan PlayingTime() const { return _playingTime; }
    void SetPlayingTime(TimeSpan time) { _playingTime = time; }
    /// Carried through reading and writing, changed by no operation; the zero date in a new record.
    const DateTime& LoadedDate() const { return _loadedDate; }
    void SetLoadedDate(DateTime date) { _loadedDate = date; }
    /// The owned ships in the order they were acquired. Never holds null.
    const std::vector<ShipStatsRef>& Ships() const { return _ships; }
    /// Replaces the list (null entries are dropped).
    void SetShips(std::vector<ShipStatsRef> ships);
    /// Whether the record has changes that are not yet in the key-value store.
    bool Dirty() const { return _dirty; }
    void SetDirty(bool dirty) { _dirty = dirty; }

    /// Folds one finished game into the totals (coins into both the balance and TotalCoins) and
    /// sets Dirty, also when every argument is 0.
    void SetProgress(std::int64_t score, std::int64_t coins, std::int32_t waves, std::int64_t enemiesKilled);
    /// Adds `coins` (negative to spend) to the balance and sets Dirty; TotalCoins does not change.
    void AddCoins(std::int32_t coins);
    /// Appends `ship` itself (not a copy) and sets Dirty, unless a ship with the same id is owned,
    /// which is logged and changes nothing. A null ship is refused the same way.
    void AddShip(ShipStatsRef ship);
    /// Makes the first owned ship with the same id as `ship` current (that list element, not the
    /// argument) and sets Dirty; does nothing when no owned ship has that id.
    void SetCurrentShip(const ShipStats& ship);
    /// Takes the larger of each of Score, TotalWaves, Coins and EnemiesKilled from `other`, and
    /// `other`'s whole ship list (copied) when it owns more ships. Sets Dirty when anything is
    /// taken. TotalCoins, CurrentShip, PlayingTime, LoadedDate and Dirty are never taken.
    void MergeWith(const GameProgress& other);

    /// Reads the record stored under STORE_KEY, or makes a new one when nothing (or only white
    /// space) is stored. A stored text that is not a valid record is logged as a warning, kept
    /// unchanged under STORE_KEY + ".corrupt" (see KeepUnreadableRecord) and replaced by a new record
    /// in memory; the stored text stays until the next save.
    static GameProgress LoadFromDisk(KeyValueStore& store);
    /// Clears Dirty and writes the JSON text under STORE_KEY. When the store cannot write, the
    /// failure is logged, Dirty is set again (so the next save tries again) and false is returned.
    bool SaveToDisk(KeyValueStore& store);

    /// The compact JSON text (logs "ToJson: " and the text form first).
    std::string ToJson() const;
    /// The JSON text written with other settings (ToJson uses GameConsts::JSON_SERIALIZER_SETTINGS).
    std::string ToJson(const JsonSerializerSettings& settings) const;
    /// Reads a JSON text (logs "FromJson: " and the text first). A text that is not a valid record is
    /// logged as a warning and gives a new record; use TryFromJson to tell the two apart.
    static GameProgress FromJson(std::string_view value);
    /// Reads a JSON text, starting from a new record and setting every member the text names; the
    /// record then owns the starter ship and a current ship among its own (see KeepStarterShip_).
    /// Returns nothing, with the reason in `why`, when the text is not a valid record: not JSON, not
    /// an object, a member of the wrong type, a number beyond its property's range, a malformed time
    /// span or date, "Ships" not an array of objects. Unknown members and "ShipCount" are skipped.
    static std::optional<GameProgress> TryFromJson(std::string_view value, std::string* why = nullptr);

    /// The JSON text as UTF-8 bytes without a byte-order mark (logs "ToBytes").
    std::vector<std::uint8_t> ToBytes() const;
    /// Decodes the bytes as UTF-8 (malformed sequences become U+FFFD) and reads the text like
    /// FromJson (logs "FromBytes").
    static GameProgress FromBytes(std::span<const std::uint8_t> bytes);
    /// FromBytes that tells a bad text apart, like TryFromJson.
    static std::optional<GameProgress> TryFromBytes(std::span<const std::uint8_t> bytes, std::string* why = nullptr);

    /// Why a record that reads is still refused from outside the device (an import, the cloud): a
    /// negative count would break the game's arithmetic (a total that goes backwards, a balance
    /// below nothing). Nothing when it may be taken.
    std::optional<std::string> OutsideProblem() const;

    /// "GameProgress: Score = {0}, Coins = {1}, Waves = {2}, ShipCount = {3}".
    std::string ToString() const;

    /// Same totals, same ships (by value) in the same order, same current ship, playing time, date
    /// and Dirty.
    friend bool operator==(const GameProgress& a, const GameProgress& b);

private:
    /// Every record read owns the starter ship (a player always has a ship to fly) and its current
    /// ship is one it owns: a text without the starter gets it back at the front of the list, and
    /// a current ship that is not owned becomes the starter. Both are logged as warnings.
    void KeepStarterShip_();

    std::int64_t _score = 0;
    std::int32_t _totalWaves = 0;
    std::int64_t _coins = 0;
    std::int64_t _totalCoins = 0;
    std::int64_t _enemiesKilled = 0;
    ShipStatsRef _currentShip;
    TimeSpan _playingTime;
    DateTime _loadedDate;
    std::vector<ShipStatsRef> _ships;
    bool _dirty = false;
};

}  // namespace zo
