/*
 * Turns the two volumes and the control mode into a JSON text and back, and keeps that text in the
 * key-value store. Reading goes through TryFromJson, where SettingsReader receives the parser's
 * calls and sets members on a default record, which is dropped as soon as one value fails.
 * FromJson and LoadFromDisk answer a bad text with the defaults, and LoadFromDisk sets the text
 * aside first. The reader does not hold volumes to 0 to 1; OutsideProblem checks that separately.
 */
#include "progress/game_settings.h"

#include <fmt/format.h>

#include "platform/core/log.h"
#include "platform/core/utf8.h"
#include "platform/storage/key_value_store.h"
#include "progress/json_reader.h"
#include "progress/json_text.h"
#include "progress/record_storage.h"

namespace zo {

namespace {

enum class Member { Unknown, MusicVolume, FxVolume, ControlMode };

Member Lookup(std::string_view name) {
    if (name == "MusicVolume") return Member::MusicVolume;
    if (name == "FxVolume") return Member::FxVolume;
    if (name == "ControlMode") return Member::ControlMode;
    return Member::Unknown;  // exact, case-sensitive names only
}

// Reads a settings text: one object of scalar members.
class SettingsReader final : public JsonRecordReader {
public:
    explicit SettingsReader(GameSettings& record) : _record(record) {}

protected:
    bool BeginObject() override {
        // The first object is the record itself. A later one can only be the value of a known
        // member, since unknown members are skipped whole, and no setting is an object.
        if (!_inRecord) {
            _inRecord = true;
            return true;
        }
        return WrongType("an object");
    }
    bool EndObject() override { return true; }
    bool BeginArray() override {
        if (!_inRecord) return Fail("the text is not a JSON object");
        return WrongType("an array");
    }
    bool EndArray() override { return true; }
    bool Key(std::string& name) override {
        _member = Lookup(name);
        _memberName = name;
        // Lets a text with additional members read normally, whatever the type of their values.
        if (_member == Member::Unknown) SkipNextValue();
        return true;
    }
    bool Value(JsonScalar& value) override {
        if (!_inRecord) return Fail("the text is not a JSON object");
        std::string why;
        switch (_member) {
            case Member::MusicVolume:
            case Member::FxVolume: {
                float volume = 0;
                // A failed read returns before either setter runs, so the record keeps its default
                // volume.
                if (!ReadJsonFloat(value, _memberName, volume, why)) return Fail(std::move(why));
                if (_member == Member::MusicVolume) {
                    _record.SetMusicVolume(volume);
                } else {
                    _record.SetFxVolume(volume);
                }
                return true;
            }
            case Member::ControlMode: {
                std::int32_t mode = 0;
                if (!ReadJsonInteger(value, _memberName, mode, why)) return Fail(std::move(why));
                // Tested before the cast, which would otherwise accept any number and give an enum
                // value that matches no control mode. A 2 is refused with "2 is not a control mode
                // (0 or 1)".
                if (mode != static_cast<std::int32_t>(ControlModeType::joystick) &&
                    mode != static_cast<std::int32_t>(ControlModeType::touch)) {
                    return Fail(
                        JsonMemberProblem(_memberName, std::to_string(mode) + " is not a control mode (0 or 1)"));
                }
                _record.SetControlMode(static_cast<ControlModeType>(mode));
                return true;
            }
            case Member::Unknown:
                return true;
        }
        return true;
    }

private:
    bool WrongType(std::string_view found) {
        const std::string_view expected = _member == Member::ControlMode ? "an integer" : "a number";
        return Fail(
            JsonMemberProblem(_memberName, "expected " + std::string(expected) + ", found " + std::string(found)));
    }

    GameSettings& _record;
    bool _inRecord = false;
    Member _member = Member::Unknown;
    std::string _memberName;
};

}  // namespace

std::string GameSettings::ToJson() const { return ToJson(GameConsts::JSON_SERIALIZER_SETTINGS); }

std::string GameSettings::ToJson(const JsonSerializerSettings& settings) const {
    std::string out = "{";
    const auto volume = [&](std::string_view name, float value) {
        // Remembers the length before the name is written, so the name can be taken back if the
        // value turns out to have no JSON form, as with NaN.
        const std::size_t start = out.size();
        out += '"';
        out += name;
        out += "\":";
        if (!AppendJsonFloat(out, value)) {
            // No JSON form: the member counts as none.
            out.resize(start);
            if (settings.OmitNullMembers) return;
            out += '"';
            out += name;
            out += "\":null";
        }
        // The trailing comma is always right because ControlMode follows and is never left out.
        // With both volumes omitted the text is just {"ControlMode":0}.
        out += ',';
    };
    // A volume of -0 (a text that says "-0.0") is silence like 0, and is written as 0.
    volume("MusicVolume", _musicVolume == 0.0f ? 0.0f : _musicVolume);
    volume("FxVolume", _fxVolume == 0.0f ? 0.0f : _fxVolume);
    out += "\"ControlMode\":";
    AppendJsonInteger(out, static_cast<std::int32_t>(_controlMode));
    out += '}';
    return out;
}

std::optional<GameSettings> GameSettings::TryFromJson(std::string_view value, std::string* why) {
    // Members the text does not name keep their default values, so {} is a valid text and gives
    // the defaults.
    GameSettings record;
    SettingsReader reader(record);
    if (!reader.Read(value)) {
        if (why != nullptr) *why = reader.Why();
        return std::nullopt;
    }
    return record;
}

GameSettings GameSettings::FromJson(std::string_view value) {
    std::string why;
    if (std::optional<GameSettings> record = TryFromJson(value, &why)) return *record;
    Log::Warning("FromJson: not a valid GameSettings ({0}), using the defaults", why);
    return GameSettings();
}

std::optional<std::string> GameSettings::OutsideProblem() const {
    const std::pair<const char*, float> volumes[] = {{"MusicVolume", _musicVolume}, {"FxVolume", _fxVolume}};
    // The range test is negated on purpose: every comparison with NaN is false, so NaN is refused
    // along with values such as -0.5 or 1.5. The first bad volume is reported, MusicVolume before
    // FxVolume.
    for (const auto& [name, value] : volumes)
        if (!(value >= 0.0f && value <= 1.0f))
            return std::string(name) + " is " + fmt::format("{}", value) + ", and a volume is from 0 to 1";
    return std::nullopt;
}

std::string GameSettings::ToString() const { return "GameSettings: " + ToJson(); }

GameSettings GameSettings::LoadFromDisk(KeyValueStore& store) {
    Log::Info("LoadFromDisk");
    const std::optional<std::string> stored = ReadStoredRecord(store, STORE_KEY);
    if (!stored) return GameSettings();
    if (IsBlankText(*stored)) {
        Log::Info("No GameSettings found, creating new");
        return GameSettings();
    }
    std::string why;
    if (std::optional<GameSettings> record = TryFromJson(*stored, &why)) return *record;
    // The unreadable text is handed over before the defaults are returned, because a later save
    // writes under the same key.
    SetAsideUnreadableRecord(store, STORE_KEY, *stored, why);
    return GameSettings();
}

// Keeps no record of unsaved changes: each call writes the full text, and false tells the caller
// that the write failed.
bool GameSettings::SaveToDisk(KeyValueStore& store) const { return WriteStoredRecord(store, STORE_KEY, ToJson()); }

}  // namespace zo
