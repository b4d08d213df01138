#pragma once
/// The local game-services platform's command line:
///
///     zeltaorvo [--data-dir DIR] [--services-dir DIR] services show
///         prints the platform's state as JSON (the account, the achievements, the leaderboard,
///         the saved games with the version kept beside each)
///     zeltaorvo [--data-dir DIR] [--services-dir DIR] services rename NAME
///         changes the account's display name
///
/// The services folder is --services-dir, else "services" in the data folder. A folder that does
/// not exist or holds no platform is one line on `err` and exit code 1; a command that is not one
/// of the above, 2.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace zo {

bool IsServicesCommand(const std::vector<std::string>& words);

int RunServicesCommand(const std::vector<std::string>& words, const std::filesystem::path& dataDir,
                       const std::filesystem::path& servicesDir, const std::filesystem::path& assetsDir,
                       std::ostream& out, std::ostream& err);

}  // namespace zo
