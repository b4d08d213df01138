#pragma once
/// Where the game keeps its files on this machine.
#include <filesystem>
#include <optional>
#include <string>

namespace zo {

/// The data directory from the given environment values: `<xdgDataHome>/zeltaorvo` when
/// `xdgDataHome` is an absolute path, otherwise `<home>/.local/share/zeltaorvo`. A relative or empty
/// XDG_DATA_HOME is ignored, as the XDG base directory rules ask. Either argument may be null.
/// Returns nothing (and sets `error` when given) when neither names an absolute directory.
std::optional<std::filesystem::path> ResolveDataDirectory(const char* xdgDataHome, const char* home,
                                                          std::string* error = nullptr);

/// The default data directory of this user, from $XDG_DATA_HOME and $HOME (falling back to the
/// home directory of the password database when $HOME is unset). Does not create it.
std::optional<std::filesystem::path> DefaultDataDirectory(std::string* error = nullptr);

}  // namespace zo
