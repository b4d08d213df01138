/*
 * Maps typed names and SDL key codes to one canonical spelling per key. CanonicalKeyName searches
 * the joined table without regard to case, while KeyNameOfSdlKey goes from the code straight to
 * the special keys, letters and digits. The views returned point into string literals, so they
 * stay valid for the whole run.
 */
#include "platform/input/key_names.h"

#include <SDL.h>

#include <array>
#include <cstdint>

namespace zo {

namespace {

struct KeyEntry {
    std::string_view name;
    SDL_Keycode code;
};

// Both directions read this table, so a new special key needs just an entry here and a larger
// array size.
constexpr std::array<KeyEntry, 15> kSpecialKeys{{
    {"Left", SDLK_LEFT},
    {"Right", SDLK_RIGHT},
    {"Up", SDLK_UP},
    {"Down", SDLK_DOWN},
    {"Space", SDLK_SPACE},
    {"Return", SDLK_RETURN},
    {"Escape", SDLK_ESCAPE},
    {"Backspace", SDLK_BACKSPACE},
    {"Tab", SDLK_TAB},
    {"LeftShift", SDLK_LSHIFT},
    {"RightShift", SDLK_RSHIFT},
    {"LeftCtrl", SDLK_LCTRL},
    {"RightCtrl", SDLK_RCTRL},
    {"LeftAlt", SDLK_LALT},
    {"RightAlt", SDLK_RALT},
}};

constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kDigits = "0123456789";

// All names in one table: the special keys, then the letters, then the digits.
const std::array<std::string_view, kSpecialKeys.size() + 26 + 10>& AllNames() {
    // Built on the first call and kept, so the span from KnownKeyNames stays valid.
    static const auto names = [] {
        std::array<std::string_view, kSpecialKeys.size() + 26 + 10> n{};
        std::size_t i = 0;
        for (const auto& k : kSpecialKeys) n[i++] = k.name;
        for (std::size_t c = 0; c < kLetters.size(); ++c) n[i++] = kLetters.substr(c, 1);
        for (std::size_t c = 0; c < kDigits.size(); ++c) n[i++] = kDigits.substr(c, 1);
        return n;
    }();
    return names;
}

// Folds ASCII letters alone, so the result does not depend on the locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    // Without equal lengths the loop could read past the end of b.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

}  // namespace

std::span<const std::string_view> KnownKeyNames() { return AllNames(); }

std::optional<std::string_view> CanonicalKeyName(std::string_view name) {
    for (std::string_view known : AllNames())
        if (EqualNoCase(known, name)) return known;
    return std::nullopt;
}

std::optional<std::string_view> KeyNameOfSdlKey(std::int32_t code) {
    if (code == SDLK_AC_BACK) return "Escape";  // a phone's back button: what Escape does here
    for (const auto& k : kSpecialKeys)
        if (k.code == code) return k.name;
    // SDL's letter codes are consecutive, starting at SDLK_a, so SDLK_d gives offset 3 and the
    // name "D".
    if (code >= SDLK_a && code <= SDLK_z) return kLetters.substr(static_cast<std::size_t>(code - SDLK_a), 1);
    if (code >= SDLK_0 && code <= SDLK_9) return kDigits.substr(static_cast<std::size_t>(code - SDLK_0), 1);
    return std::nullopt;
}

}  // namespace zo
