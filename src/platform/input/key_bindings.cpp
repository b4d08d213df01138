/*
 * Keeps a table of key names, two per action, and turns it into JSON text and back. Names enter
 * through SetKey, which stores the canonical spelling, or through Defaults, which writes the table
 * directly. That shared spelling lets IsBound and the conflict queries built on it compare plain
 * strings. Two actions may hold the same key: SetKey accepts it, and ConflictOf and HasConflicts
 * report it afterwards.
 */
#include "platform/input/key_bindings.h"

#include <nlohmann/json.hpp>

#include "platform/input/key_names.h"

namespace zo {

namespace {

// Indexed by the enum's value, so the order must match InputAction. The same strings are the JSON
// member names: after a rename, FromJson would skip the old member and leave that action on its
// defaults.
constexpr std::array<std::string_view, kInputActionCount> kActionNames{"MoveLeft", "MoveRight", "MoveUp",
                                                                       "MoveDown", "Fire",      "Pause"};
constexpr std::string_view kBackKey = "Escape";

std::size_t Index(InputAction action) { return static_cast<std::size_t>(action); }

}  // namespace

std::string_view ActionName(InputAction action) { return kActionNames[Index(action)]; }

std::optional<InputAction> ActionOfName(std::string_view name) {
    for (std::size_t i = 0; i < kInputActionCount; ++i)
        if (kActionNames[i] == name) return static_cast<InputAction>(i);
    return std::nullopt;
}

KeyBindings KeyBindings::Defaults() {
    KeyBindings b;
    // One row per action in enum order. These bypass SetKey, so they must already be in canonical
    // spelling or IsBound would miss them.
    b._keys = {{{"Left", "A"}, {"Right", "D"}, {"Up", "W"}, {"Down", "S"}, {"Space", ""}, {"P", ""}}};
    return b;
}

const std::string& KeyBindings::Key(InputAction action, std::size_t slot) const {
    // The result is a reference, so an out-of-range slot needs an empty string that outlives the
    // call.
    static const std::string kNone;
    return slot < kKeysPerAction ? _keys[Index(action)][slot] : kNone;
}

bool KeyBindings::SetKey(InputAction action, std::size_t slot, std::string_view key) {
    if (slot >= kKeysPerAction) return false;
    if (key.empty()) {
        _keys[Index(action)][slot].clear();
        return true;
    }
    const auto canonical = CanonicalKeyName(key);
    // Compared after the lookup, so "escape" in any mix of cases is refused too.
    if (!canonical || *canonical == kBackKey) return false;
    _keys[Index(action)][slot] = std::string(*canonical);
    return true;
}

bool KeyBindings::IsBound(InputAction action, std::string_view key) const {
    if (key.empty()) return false;
    for (const std::string& k : _keys[Index(action)])
        if (k == key) return true;
    return false;
}

std::optional<InputAction> KeyBindings::ConflictOf(InputAction action, std::size_t slot) const {
    const std::string& key = Key(action, slot);
    // Two free slots do not conflict with each other.
    if (key.empty()) return std::nullopt;
    for (std::size_t i = 0; i < kInputActionCount; ++i) {
        const auto other = static_cast<InputAction>(i);
        // The same key in both slots of one action is no conflict. With Fire's second slot set to
        // "A", asking about that slot gives MoveLeft, and asking about MoveLeft's "A" gives Fire.
        if (other != action && IsBound(other, key)) return other;
    }
    return std::nullopt;
}

bool KeyBindings::HasConflicts() const {
    for (std::size_t i = 0; i < kInputActionCount; ++i)
        for (std::size_t slot = 0; slot < kKeysPerAction; ++slot)
            if (ConflictOf(static_cast<InputAction>(i), slot)) return true;
    return false;
}

std::string KeyBindings::ToJson() const {
    // Written by hand so that the members keep the order of the actions.
    std::string out = "{";
    for (std::size_t i = 0; i < kInputActionCount; ++i) {
        if (i > 0) out += ',';
        out += '"' + std::string(kActionNames[i]) + "\":[";
        for (std::size_t slot = 0; slot < kKeysPerAction; ++slot) {
            if (slot > 0) out += ',';
            out += '"' + _keys[i][slot] + '"';  // key names are letters and digits only
        }
        out += ']';
    }
    return out + "}";
}

std::optional<KeyBindings> KeyBindings::FromJson(std::string_view text, std::string* why) {
    auto fail = [&](std::string reason) -> std::optional<KeyBindings> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    // The last argument turns parse exceptions off; bad syntax yields a discarded value, tested
    // next.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return fail("not a JSON object");
    KeyBindings bindings = Defaults();
    for (const auto& [name, keys] : json.items()) {
        const auto action = ActionOfName(name);
        if (!action) continue;
        if (!keys.is_array() || keys.size() > kKeysPerAction) return fail(name + ": expected a list of up to two keys");
        for (std::size_t slot = 0; slot < kKeysPerAction; ++slot) {
            // A short list frees the remaining slots instead of keeping their defaults:
            // "MoveLeft":["J"] gives "J" and an empty slot, so "A" is gone.
            const nlohmann::json key = slot < keys.size() ? keys[slot] : nlohmann::json("");
            if (!key.is_string()) return fail(name + ": a key is not a text");
            if (!bindings.SetKey(*action, slot, key.get<std::string>()))
                return fail(name + ": '" + key.get<std::string>() + "' is not a key that can be bound");
        }
    }
    return bindings;
}

}  // namespace zo
