#pragma once
/// The gamepad mappings of a gamecontrollerdb.txt file, kept by pad so that only the lines of the
/// pads that are plugged in reach SDL.
///
/// The community's file (about 200 KB, a few thousand pads) is SDL's format: one
/// "GUID,name,a:b0,b:b1,...,platform:Linux," line per pad, '#' comments. Handing SDL every line
/// costs time that grows with the square of their number (each new mapping is looked up in all the
/// earlier ones): 40,000 lines held the start for 9 s. Reading them into a table by pad costs a
/// pass over the text, and SDL then gets the few lines of the pads it sees.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zo {

/// The most a mappings file may hold: twenty times the community's file.
inline constexpr std::size_t kMaxGamepadMappingsBytes = std::size_t{4} << 20;

class GamepadMappings {
public:
    /// Reads `text`, keeping the lines meant for `platform` (SDL_GetPlatform()'s name) and those
    /// that name no platform. A line is a GUID of 32 hex digits, a name and at least one binding;
    /// anything else (comments, blank lines, lines of another form) is skipped. A later line for a
    /// GUID replaces an earlier one, as it does in SDL.
    static GamepadMappings Parse(std::string_view text, std::string_view platform);

    /// The lines that may map a pad of `guid` (SDL_JoystickGetGUIDString's 32 hex digits): those
    /// of the same GUID, and those that differ only in the parts SDL itself may match loosely
    /// (the name's checksum, the version). At most kMaxLinesPerPad, the last read last.
    std::vector<std::string> For(std::string_view guid) const;

    /// The number of lines kept.
    std::size_t Count() const { return _count; }

    /// Lines kept for one pad (GUIDs that differ only in their checksum or version): real files
    /// hold one or two.
    static constexpr std::size_t kMaxLinesPerPad = 8;

private:
    /// By GUID with the checksum and version zeroed: each line's exact GUID and the line.
    std::unordered_map<std::string, std::vector<std::pair<std::string, std::string>>> _byPad;
    std::size_t _count = 0;
};

}  // namespace zo
