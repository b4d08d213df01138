/*
 * Resolves the paths of the two faces by probing a list of folders for both file names. One source
 * supplies that list: the argument, else the environment variable, else the built-in folders, and
 * its description is kept for the error text.
 */
#include "platform/render/font_files.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace zo {
namespace {

constexpr const char* kRegular = "DejaVuSans.ttf";
constexpr const char* kBold = "DejaVuSans-Bold.ttf";

// The error_code overload turns a failed lookup into false instead of an exception.
bool IsFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

std::optional<FontFiles> FindFontFiles(std::string_view directory, std::string* error) {
    std::vector<std::filesystem::path> folders;
    std::string source;
    // A given directory is the only one searched, with no fallback to the system folders.
    if (!directory.empty()) {
        folders.emplace_back(directory);
        source = std::string(directory);
    } else if (const char* env = std::getenv("ZO_FONT_DIR"); env && *env) {
        folders.emplace_back(env);
        source = std::string(env) + " (ZO_FONT_DIR)";
    } else {
        folders = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
                   "/usr/local/share/fonts/dejavu", "/usr/share/fonts/truetype"};
        source = "/usr/share/fonts/truetype/dejavu (install fonts-dejavu-core, or set ZO_FONT_DIR)";
    }
    for (const auto& folder : folders) {
        // Both faces must sit in the same folder, so a folder holding just one is passed over.
        if (IsFile(folder / kRegular) && IsFile(folder / kBold))
            return FontFiles{(folder / kRegular).string(), (folder / kBold).string()};
    }
    if (error) *error = std::string("font ") + kRegular + " or " + kBold + " not found in " + source;
    return std::nullopt;
}

}  // namespace zo
