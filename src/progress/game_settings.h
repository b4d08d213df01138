#pragma once
/// The settings record: the player's preferences.
#include <optional>
#include <string>
#include <string_view>

#include "progress/control_mode_type.h"
#include "progress/game_consts.h"

namespace zo {

class KeyValueStore;

/// Music and effects volumes and the control mode, stored on the device as one compact JSON text.
/// The record does not enforce the 0-to-1 range of the volumes; the setters only store. There is
/// no change flag.
class GameSettings {
public:
    /// The key-value store key of the record.
    static constexpr std::string_view STORE_KEY = "ZELTA_ORVO_GAME_SETTINGS";

    /// The defaults: both volumes 0.5, control mode touch.
    GameSettings() = default;

    /// Music volume, 0 to 1.
    float MusicVolume() const { return _musicVolume; }
    void SetMusicVolume(float volume) { _musicVolume = volume; }
    /// Sound-effects volume, 0 to 1.
    float FxVolume() const { return _fxVolume; }
    void SetFxVolume(float volume) { _fxVolume = volume; }
    ControlModeType ControlMode() const { return _controlMode; }
    void SetControlMode(ControlModeType mode) { _controlMode = mode; }

    /// Reads the record stored under STORE_KEY, or the defaults when nothing (or only white space)
    /// is stored. A stored text that is not a valid record is logged as a warning, kept unchanged
    /// under STORE_KEY + ".corrupt" and replaced by the defaults in memory.
    static GameSettings LoadFromDisk(KeyValueStore& store);
    /// Writes the JSON text under STORE_KEY. Returns false (logged) when the store cannot write.
    bool SaveToDisk(KeyValueStore& store) const;

    /// The compact JSON text, e.g. {"MusicVolume":0.5,"FxVolume":0.5,"ControlMode":1}. A volume that
    /// is not a finite number has no JSON form and is left out (it reads back as the default).
    std::string ToJson() const;
    /// The JSON text written with other settings (ToJson uses GameConsts::JSON_SERIALIZER_SETTINGS).
    std::string ToJson(const JsonSerializerSettings& settings) const;
    /// Reads a JSON text; one that is not a valid record is logged as a warning and gives the
    /// defaults. Use TryFromJson to tell the two apart.
    static GameSettings FromJson(std::string_view value);
    /// Reads a JSON text, starting from the defaults and setting every member the text names.
    /// Returns nothing, with the reason in `why`, when the text is not a valid record: not JSON, not
    /// an object, a volume that is not a number or beyond the float range, a control mode other
    /// than 0 or 1. Unknown members are skipped.
    static std::optional<GameSettings> TryFromJson(std::string_view value, std::string* why = nullptr);

    /// Why a record that reads is still refused from outside the device (an import): a volume
    /// outside 0 to 1 is no position of the options' sliders. Nothing when it may be taken.
    std::optional<std::string> OutsideProblem() const;

    /// "GameSettings: " followed by the JSON text.
    std::string ToString() const;

    friend bool operator==(const GameSettings&, const GameSettings&) = default;

private:
    float _musicVolume = 0.5f;
    float _fxVolume = 0.5f;
    ControlModeType _controlMode = ControlModeType::touch;
};

}  // namespace zo
