/*
 * Works out two folders: where the game keeps its files and where it finds its assets. The
 * Resolve... functions decide from their arguments (for assets, also by looking on the disk), and
 * the Default... functions feed them from the environment, the password database or SDL. On
 * Android the data directory comes straight from SDL, without ResolveDataDirectory.
 */
#include "platform/storage/data_directory.h"

#include <SDL.h>
#if !defined(__ANDROID__)
#include <pwd.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <memory>
#include <system_error>
#include <vector>

namespace zo {

namespace {
constexpr const char* kAppFolder = "zeltaorvo";

// Accepts null because getenv returns it for an unset variable; an empty string fails on its
// terminator.
bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

#if !defined(__ANDROID__)
// $HOME, or the password database's entry for this user when $HOME is unset.
std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit, hence the fallback size. The strings in `entry`
    // point into this buffer, so the folder must be copied out before it goes.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return {};
}
#endif
}  // namespace

std::optional<std::filesystem::path> ResolveDataDirectory(const char* xdgDataHome, const char* home,
                                                          std::string* error) {
    if (IsAbsolute(xdgDataHome)) return std::filesystem::path(xdgDataHome) / kAppFolder;
    if (IsAbsolute(home)) return std::filesystem::path(home) / ".local" / "share" / kAppFolder;
    if (error != nullptr) {
        *error = "cannot find a data directory: neither XDG_DATA_HOME nor HOME names an absolute path";
    }
    return std::nullopt;
}

#if defined(__ANDROID__)
// The app's private internal storage: kept across updates, removed with the app.
std::optional<std::filesystem::path> DefaultDataDirectory(std::string* error) {
    const std::unique_ptr<char, decltype(&SDL_free)> pref(SDL_GetPrefPath("", kAppFolder), SDL_free);
    if (pref) return std::filesystem::path(pref.get());
    if (error != nullptr) *error = std::string("cannot find a data directory: ") + SDL_GetError();
    return std::nullopt;
}
#else
std::optional<std::filesystem::path> DefaultDataDirectory(std::string* error) {
    const std::string home = HomeDirectory();
    return ResolveDataDirectory(std::getenv("XDG_DATA_HOME"), home.empty() ? nullptr : home.c_str(), error);
}
#endif

std::string ResolveAssetsDirectory(const std::filesystem::path& programDirectory, const std::string& fallback) {
    std::error_code ec;
    // The installed layout wins when both exist. For a program in /opt/zo/bin the first candidate
    // is /opt/zo/bin/../share/zeltaorvo, returned as /opt/zo/share/zeltaorvo. Passing `ec` makes a
    // folder that cannot be examined count as absent instead of throwing.
    for (const auto& candidate : {programDirectory / ".." / "share" / kAppFolder, programDirectory / "assets"}) {
        if (std::filesystem::is_regular_file(candidate / "layers.json", ec))
            return candidate.lexically_normal().string();
    }
    return fallback;
}

std::string DefaultAssetsDirectory(const std::string& fallback) {
    const std::unique_ptr<char, decltype(&SDL_free)> base(SDL_GetBasePath(), SDL_free);
    if (!base) return fallback;
    return ResolveAssetsDirectory(std::filesystem::path(base.get()), fallback);
}

}  // namespace zo
