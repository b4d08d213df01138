#pragma once
/// The keys the input facility knows, by name: what scenarios write ("key down Left") and what
/// the recorder writes for a real keyboard.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zo {

/// Every known key name in its canonical spelling: Left, Right, Up, Down, Space, Return, Escape,
/// Backspace, Tab, LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt, A to Z, 0 to 9.
std::span<const std::string_view> KnownKeyNames();

/// The canonical spelling of `name` (matched ignoring case), or nothing for an unknown key.
std::optional<std::string_view> CanonicalKeyName(std::string_view name);

/// The name of an SDL key code (SDL_Keycode), or nothing for a key the facility does not track.
std::optional<std::string_view> KeyNameOfSdlKey(std::int32_t sdlKeycode);

}  // namespace zo
