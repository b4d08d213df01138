#pragma once
/// Where the game keeps its files on this machine, and where it finds its own data.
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
/// home directory of the password database when $HOME is unset); on Android, the app's internal
/// storage from SDL's preference path. Does not create it.
std::optional<std::filesystem::path> DefaultDataDirectory(std::string* error = nullptr);

/// The game's data folder for a program in `programDirectory`: `<prefix>/share/zeltaorvo` for a
/// program in `<prefix>/bin` (as `cmake --install` lays it out, wherever the prefix was moved
/// to), else a folder `assets` beside the program; `fallback` when neither holds the data (its
/// file `layers.json`).
std::string ResolveAssetsDirectory(const std::filesystem::path& programDirectory, const std::string& fallback);

/// ResolveAssetsDirectory for the running program's own folder (SDL's base path); `fallback` when
/// the platform cannot say where the program is.
std::string DefaultAssetsDirectory(const std::string& fallback);

}  // namespace zo
