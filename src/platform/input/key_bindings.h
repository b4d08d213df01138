#pragma once
/// Which keys play the game: two keys for each action, chosen by the player in the options and
/// kept in the key-value store as one compact JSON text, e.g.
///
///     {"MoveLeft":["Left","A"],"MoveRight":["Right","D"],"MoveUp":["Up","W"],
///      "MoveDown":["Down","S"],"Fire":["Space",""],"Pause":["P",""]}
///
/// The axes read them: "Horizontal" from MoveLeft and MoveRight, "Vertical" from MoveDown and
/// MoveUp, "Jump" from Fire. Escape is the fixed back key (a gamepad's Start and B and a phone's
/// back button arrive as Escape) and cannot be bound; it always pauses and closes dialogs.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zo {

enum class InputAction : std::uint8_t { MoveLeft, MoveRight, MoveUp, MoveDown, Fire, Pause };
inline constexpr std::size_t kInputActionCount = 6;

/// "MoveLeft", "MoveRight", "MoveUp", "MoveDown", "Fire", "Pause".
std::string_view ActionName(InputAction action);
/// The action of that name (exact spelling), or nothing.
std::optional<InputAction> ActionOfName(std::string_view name);

class KeyBindings {
public:
    static constexpr std::size_t kKeysPerAction = 2;

    /// Left/A, Right/D, Up/W, Down/S, Space, P.
    static KeyBindings Defaults();

    /// The key name in `slot` (0 or 1) of `action`; empty when the slot is free.
    const std::string& Key(InputAction action, std::size_t slot) const;
    /// Puts a key into a slot: `key` matched ignoring case against the known key names, or empty
    /// to free the slot. False, with nothing changed, for an unknown key, for Escape (the back
    /// key) and for a slot out of range.
    bool SetKey(InputAction action, std::size_t slot, std::string_view key);
    /// Whether one of the action's slots holds `key` (canonical spelling).
    bool IsBound(InputAction action, std::string_view key) const;
    /// Another action that holds the key of this slot too (the first such), or nothing.
    std::optional<InputAction> ConflictOf(InputAction action, std::size_t slot) const;
    /// Whether any key is held by two actions.
    bool HasConflicts() const;

    std::string ToJson() const;
    /// Reads the JSON text, starting from the defaults: an action the text names takes its keys
    /// from it (a list of up to two key names, "" for a free slot), the others keep theirs, and
    /// unknown members are skipped. Nothing, with the reason in `why`, for a text that is not
    /// such an object or names an unknown or reserved key.
    static std::optional<KeyBindings> FromJson(std::string_view text, std::string* why = nullptr);

    friend bool operator==(const KeyBindings&, const KeyBindings&) = default;

private:
    std::array<std::array<std::string, kKeysPerAction>, kInputActionCount> _keys;
};

}  // namespace zo
