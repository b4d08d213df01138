// The JSON text and byte forms of the progress record.
#include <array>
#include <span>
#include <string>

#include "platform/core/log.h"
#include "platform/core/utf8.h"
#include "progress/game_progress.h"
#include "progress/json_reader.h"
#include "progress/json_text.h"
#include "progress/record_storage.h"

namespace zo {

namespace {

// Writes the members of one object, with commas between them.
class ObjectWriter {
public:
    // The brace goes in at construction and its partner in the destructor, so an object's text is
    // complete only once its writer has gone out of scope. A nested object must therefore end
    // before the outer one gets its next member.
    ObjectWriter(std::string& out, const JsonSerializerSettings& settings) : _out(out), _settings(settings) {
        _out += '{';
    }
    ~ObjectWriter() { _out += '}'; }
    // A copy would share the output string and append a second closing brace when destroyed.
    ObjectWriter(const ObjectWriter&) = delete;
    ObjectWriter& operator=(const ObjectWriter&) = delete;

    // Starts a member; the caller appends its value.
    std::string& Member(std::string_view name) {
        // The comma is written before a member rather than after it, so the last member needs no
        // special case and a left-out member leaves no stray comma. With no Id and omitted nulls,
        // a ship starts {"Name":"x", not {,"Name":"x".
        if (!_first) _out += ',';
        _first = false;
        _out += '"';
        _out += name;  // member names are plain ASCII
        _out += "\":";
        // This is the shared output string, not a separate buffer: the value must be appended
        // before another member is started, or the text is broken.
        return _out;
    }
    void Integer(std::string_view name, std::int64_t value) { AppendJsonInteger(Member(name), value); }
    void String(std::string_view name, std::string_view value) { AppendJsonString(Member(name), value); }
    // A member that is none: left out, or null when the settings keep such members.
    void None(std::string_view name) {
        // Member is called only when null is really written, so an omitted member leaves _first as
        // it was.
        if (!_settings.OmitNullMembers) Member(name) += "null";
    }

private:
    std::string& _out;
    const JsonSerializerSettings& _settings;
    bool _first = true;
};

// Appends one ship at the end of the text so far; the closing brace comes when the local writer is
// destroyed on return. The four numbers are always written, while Id and Name depend on the
// settings when they are none.
void AppendShip(std::string& out, const ShipStats& ship, const JsonSerializerSettings& settings) {
    ObjectWriter object(out, settings);
    if (ship.Id())
        object.String("Id", *ship.Id());
    else
        object.None("Id");
    if (ship.Name())
        object.String("Name", *ship.Name());
    else
        object.None("Name");
    object.Integer("Level", ship.Level());
    object.Integer("Damage", ship.Damage());
    object.Integer("Health", ship.Health());
    object.Integer("Shield", ship.Shield());
}

// --- reading -------------------------------------------------------------------------------------

enum class Member {
    Unknown,
    Score,
    TotalWaves,
    Coins,
    TotalCoins,
    EnemiesKilled,
    CurrentShip,
    ShipCount,
    PlayingTime,
    LoadedDate,
    Ships,
    Dirty,
    // members of a ship object
    Id,
    Name,
    Level,
    Damage,
    Health,
    Shield,
};

struct MemberName {
    std::string_view name;
    Member member;
};

// Names that are valid only inside a ship, such as "Level", are absent here, so at the record's
// level they count as unknown and are skipped.
constexpr std::array kRecordMembers = {
    MemberName{"Score", Member::Score},
    MemberName{"TotalWaves", Member::TotalWaves},
    MemberName{"Coins", Member::Coins},
    MemberName{"TotalCoins", Member::TotalCoins},
    MemberName{"EnemiesKilled", Member::EnemiesKilled},
    MemberName{"CurrentShip", Member::CurrentShip},
    MemberName{"ShipCount", Member::ShipCount},
    MemberName{"PlayingTime", Member::PlayingTime},
    MemberName{"LoadedDate", Member::LoadedDate},
    MemberName{"Ships", Member::Ships},
    MemberName{"Dirty", Member::Dirty},
};
constexpr std::array kShipMembers = {
    MemberName{"Id", Member::Id},         MemberName{"Name", Member::Name},     MemberName{"Level", Member::Level},
    MemberName{"Damage", Member::Damage}, MemberName{"Health", Member::Health}, MemberName{"Shield", Member::Shield},
};

// Unknown is a normal result, not an error: Key answers it by skipping the value, so a text with
// additional members still reads.
Member Lookup(std::span<const MemberName> members, std::string_view name) {
    for (const MemberName& m : members) {
        if (m.name == name) return m.member;  // exact, case-sensitive
    }
    return Member::Unknown;
}

// What a member's value must be, for messages.
std::string_view Expected(Member member) {
    // The integer members share the default branch. Unknown and ShipCount would land there too,
    // but their values are skipped before a type can be judged.
    switch (member) {
        case Member::CurrentShip:
            return "an object or null";
        case Member::PlayingTime:
            return "a time span string";
        case Member::LoadedDate:
            return "a date string";
        case Member::Ships:
            return "an array of objects";
        case Member::Dirty:
            return "true or false";
        case Member::Id:
        case Member::Name:
            return "a string or null";
        default:
            return "an integer";
    }
}

// Reads a progress text into a new record. The text is one object; "CurrentShip" is an object (or
// null), "Ships" an array of objects; nothing else nests.
class ProgressReader final : public JsonRecordReader {
public:
    // The record is filled in place as the text is parsed, so after a failed read it may hold some
    // of the text's values. TryFromJson discards it in that case.
    explicit ProgressReader(GameProgress& record) : _record(record) {}

protected:
    bool BeginObject() override {
        // The position in the text decides what an object means. {"Ships":[{"Id":"a"}]} goes
        // through Start, Record, ShipList, Ship, back to ShipList, Record and then Done.
        switch (_where) {
            case Where::Start:
                _where = Where::Record;
                return true;
            case Where::Record:
                // CurrentShip is the one record member whose value may be an object. "Score":{}
                // fails here with "expected an integer, found an object".
                if (_member != Member::CurrentShip) return WrongType("an object");
                BeginShip(Where::Record);
                return true;
            case Where::ShipList:
                BeginShip(Where::ShipList);
                return true;
            case Where::Ship:
                return WrongType("an object");
            case Where::Done:
                break;  // the parser allows one value only
        }
        return Fail("the text holds more than one value");
    }
    bool EndObject() override {
        if (_where == Where::Ship) {
            // The ship is shared as const, so holders of the pointer cannot change it through that
            // pointer. The moved-from _ship is not used again until BeginShip resets it.
            auto ship = std::make_shared<const ShipStats>(std::move(_ship));
            if (_shipReturn == Where::ShipList) {
                _ships.push_back(std::move(ship));
            } else {
                _record.AssignCurrentShip(std::move(ship));
            }
            // BeginShip stored where the ship began, so the same code closes both a list element
            // and the current ship. Going back to the list also restores the member to Ships,
            // which the ship's own keys had overwritten.
            _where = _shipReturn;
            _member = _shipReturn == Where::ShipList ? Member::Ships : Member::Unknown;
            return true;
        }
        _where = Where::Done;
        return true;
    }
    bool BeginArray() override {
        if (_where == Where::Start) return Fail("the text is not a JSON object");
        // This has to come before the next test. Inside the list _member is still Ships, so a
        // nested array would pass that test as a new list and clear the ships already read.
        if (_where == Where::ShipList) return Fail(JsonMemberProblem("Ships", "every element must be an object"));
        if (_where == Where::Ship || _member != Member::Ships) return WrongType("an array");
        _where = Where::ShipList;
        _ships.clear();
        return true;
    }
    bool EndArray() override {
        // Replaces the whole list, including the starter ship that a new record begins with. After
        // "Ships":[] the record owns nothing until KeepStarterShip_ runs at the end of
        // TryFromJson.
        _record.SetShips(std::move(_ships));
        // A moved-from vector has an unspecified content, so it is made empty again explicitly.
        _ships = {};
        _where = Where::Record;
        _member = Member::Unknown;
        return true;
    }
    bool Key(std::string& name) override {
        // The same name can mean different things at the two levels, so the table follows the
        // position: "Id" is known only in a ship and "Score" only in the record.
        _member = Lookup(_where == Where::Ship ? std::span<const MemberName>(kShipMembers)
                                               : std::span<const MemberName>(kRecordMembers),
                         name);
        // Kept for error messages, which need the name after this call has returned.
        _memberName = name;
        // ShipCount is computed from the ships; a stored count means nothing.
        if (_member == Member::Unknown || _member == Member::ShipCount) SkipNextValue();
        return true;
    }
    bool Value(JsonScalar& value) override {
        // A scalar cannot be the whole text, nor an element of the list: 42 alone and
        // "Ships":[null] are both refused, although null is a valid CurrentShip.
        switch (_where) {
            case Where::Start:
                return Fail("the text is not a JSON object");
            case Where::ShipList:
                return Fail(JsonMemberProblem("Ships", "every element must be an object"));
            case Where::Ship:
                return ShipValue(value);
            default:
                return RecordValue(value);
        }
    }

private:
    enum class Where { Start, Record, Ship, ShipList, Done };

    void BeginShip(Where returnTo) {
        // Starting from a default ship keeps values from leaking between elements: a ship without
        // "Level" gets the default level, not that of the ship before it.
        _ship = ShipStats();
        _shipReturn = returnTo;
        _where = Where::Ship;
        _member = Member::Unknown;
    }

    bool WrongType(std::string_view found) {
        return Fail(JsonMemberProblem(_memberName,
                                      "expected " + std::string(Expected(_member)) + ", found " + std::string(found)));
    }
    bool WrongType(const JsonScalar& value) { return WrongType(value.TypeName()); }

    // T sets the accepted range, so it must match the property's type. 3000000000 fits Score (64
    // bits) but is refused for TotalWaves (32 bits, at most 2147483647). The setter runs only
    // after a successful read. Negative numbers are not refused for being negative; OutsideProblem
    // is the separate check for those.
    template <class T, class Setter>
    bool Integer(const JsonScalar& value, Setter set) {
        T number{};
        std::string why;
        if (!ReadJsonInteger(value, _memberName, number, why)) return Fail(std::move(why));
        set(number);
        return true;
    }

    bool RecordValue(JsonScalar& value) {
        GameProgress& r = _record;
        switch (_member) {
            case Member::Score:
                return Integer<std::int64_t>(value, [&](auto v) { r.SetScore(v); });
            case Member::TotalWaves:
                return Integer<std::int32_t>(value, [&](auto v) { r.SetTotalWaves(v); });
            case Member::Coins:
                return Integer<std::int64_t>(value, [&](auto v) { r.SetCoins(v); });
            case Member::TotalCoins:
                return Integer<std::int64_t>(value, [&](auto v) { r.SetTotalCoins(v); });
            case Member::EnemiesKilled:
                return Integer<std::int64_t>(value, [&](auto v) { r.SetEnemiesKilled(v); });
            case Member::CurrentShip:
                // A ship object arrives through BeginObject, so null is the only scalar that is
                // valid here.
                if (value.type != JsonScalar::Type::Null) return WrongType(value);
                r.AssignCurrentShip(nullptr);
                return true;
            case Member::PlayingTime: {
                if (value.type != JsonScalar::Type::String) return WrongType(value);
                const std::optional<TimeSpan> span = ParseTimeSpan(*value.text);
                if (!span) {
                    return Fail(JsonMemberProblem(
                        _memberName, "\"" + *value.text + "\" is not a time span [-][d.]hh:mm:ss[.fffffff]"));
                }
                r.SetPlayingTime(*span);
                return true;
            }
            case Member::LoadedDate: {
                if (value.type != JsonScalar::Type::String) return WrongType(value);
                const std::optional<DateTime> date = ParseIsoDateTime(*value.text);
                if (!date) {
                    return Fail(
                        JsonMemberProblem(_memberName, "\"" + *value.text + "\" is not an ISO 8601 date and time"));
                }
                r.SetLoadedDate(*date);
                return true;
            }
            case Member::Ships:
                // The array form goes through BeginArray. Every scalar is wrong here, null
                // included, so "Ships":null makes the whole read fail.
                return WrongType(value);
            case Member::Dirty:
                if (value.type != JsonScalar::Type::Boolean) return WrongType(value);
                r.SetDirty(value.boolean);
                return true;
            default:
                return true;  // skipped members never get here
        }
    }

    bool ShipValue(JsonScalar& value) {
        ShipStats& s = _ship;
        switch (_member) {
            case Member::Id:
            case Member::Name: {
                const bool isId = _member == Member::Id;
                if (value.type == JsonScalar::Type::Null) {
                    // Null makes the member none, which is different from an empty string.
                    isId ? s.SetId(std::nullopt) : s.SetName(std::nullopt);
                    return true;
                }
                if (value.type != JsonScalar::Type::String) return WrongType(value);
                isId ? s.SetId(std::move(*value.text)) : s.SetName(std::move(*value.text));
                return true;
            }
            case Member::Level:
                return Integer<std::int32_t>(value, [&](auto v) { s.SetLevel(v); });
            case Member::Damage:
                return Integer<std::int32_t>(value, [&](auto v) { s.SetDamage(v); });
            case Member::Health:
                return Integer<std::int32_t>(value, [&](auto v) { s.SetHealth(v); });
            case Member::Shield:
                return Integer<std::int32_t>(value, [&](auto v) { s.SetShield(v); });
            default:
                return true;
        }
    }

    GameProgress& _record;
    // The position in the text; together with _member it decides which parser calls are accepted.
    Where _where = Where::Start;
    Member _member = Member::Unknown;
    std::string _memberName;
    ShipStats _ship;
    // Set by BeginShip and read by EndObject; meaningful only while _where is Ship.
    Where _shipReturn = Where::Record;
    // Collects the ships of an open array. The record gets them in one step when the array ends,
    // so it never holds half a list.
    std::vector<ShipStatsRef> _ships;
};

}  // namespace

std::string GameProgress::ToJson() const { return ToJson(GameConsts::JSON_SERIALIZER_SETTINGS); }

std::string GameProgress::ToJson(const JsonSerializerSettings& settings) const {
    Log::Info("ToJson: {0}", *this);
    std::string out;
    // Only an estimate to save reallocations, such as 544 bytes for three ships; a longer text
    // still grows as needed.
    out.reserve(256 + _ships.size() * 96);
    {
        // The enclosing block matters: the writer's destructor adds the final brace, and that must
        // happen before the text is returned.
        ObjectWriter object(out, settings);
        object.Integer("Score", _score);
        object.Integer("TotalWaves", _totalWaves);
        object.Integer("Coins", _coins);
        object.Integer("TotalCoins", _totalCoins);
        object.Integer("EnemiesKilled", _enemiesKilled);
        if (_currentShip)
            AppendShip(object.Member("CurrentShip"), *_currentShip, settings);
        else
            object.None("CurrentShip");
        // Derived from the list and written for other readers of the text; ProgressReader ignores
        // it.
        object.Integer("ShipCount", ShipCount());
        AppendJsonString(object.Member("PlayingTime"), FormatTimeSpan(_playingTime));
        AppendJsonString(object.Member("LoadedDate"), FormatIsoDateTime(_loadedDate));
        // Refers to the same output string, so no other member may start until the closing bracket
        // is in.
        std::string& ships = object.Member("Ships");
        ships += '[';
        for (std::size_t i = 0; i < _ships.size(); ++i) {
            if (i != 0) ships += ',';
            // Dereferenced without a check, which relies on the list never holding null.
            AppendShip(ships, *_ships[i], settings);
        }
        ships += ']';
        object.Member("Dirty") += _dirty ? "true" : "false";
    }
    return out;
}

std::optional<GameProgress> GameProgress::TryFromJson(std::string_view value, std::string* why) {
    Log::Info(std::string("FromJson: ").append(RecordTextForLog(value)));
    GameProgress record;
    // The reader starts from a new record, so a member missing from the text keeps its new-record
    // value.
    ProgressReader reader(record);
    if (!reader.Read(value)) {
        if (why != nullptr) *why = reader.Why();
        return std::nullopt;
    }
    // Possible only after the whole text is read, because members may come in any order: ToJson
    // itself writes CurrentShip before the Ships it is checked against.
    record.KeepStarterShip_();
    return record;
}

GameProgress GameProgress::FromJson(std::string_view value) {
    std::string why;
    if (std::optional<GameProgress> record = TryFromJson(value, &why)) return std::move(*record);
    Log::Warning("FromJson: not a valid GameProgress ({0}), using a new record", why);
    return GameProgress();
}

std::vector<std::uint8_t> GameProgress::ToBytes() const {
    Log::Info("ToBytes");
    const std::string text = ToJson();  // always well-formed UTF-8: the writer replaces malformed bytes
    // A plain copy of the characters, with no terminating zero.
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::optional<GameProgress> GameProgress::TryFromBytes(std::span<const std::uint8_t> bytes, std::string* why) {
    Log::Info("FromBytes");
    // Malformed bytes do not fail by themselves. Inside a string the replacement character is read
    // as part of the value; elsewhere it makes the JSON invalid and the read fails with a reason.
    return TryFromJson(DecodeUtf8Lossy(bytes), why);
}

GameProgress GameProgress::FromBytes(std::span<const std::uint8_t> bytes) {
    Log::Info("FromBytes");
    return FromJson(DecodeUtf8Lossy(bytes));
}

}  // namespace zo
