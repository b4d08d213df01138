#pragma once
/// Finding the game's font files (DejaVu Sans, Debian's fonts-dejavu-core) on the system.
#include <optional>
#include <string>
#include <string_view>

namespace zo {

/// The regular and bold faces the text renderer uses.
struct FontFiles {
    std::string regular;  ///< path of DejaVuSans.ttf
    std::string bold;     ///< path of DejaVuSans-Bold.ttf
};

/// Looks for both faces in the first place that is set: `directory` if not empty, else the
/// ZO_FONT_DIR environment variable if set, else the system's font folders. Returns nothing when a
/// face is missing, with `error` set to one line that says what is missing where and how to fix it.
std::optional<FontFiles> FindFontFiles(std::string_view directory, std::string* error);

}  // namespace zo
